#include "dialog/kvrlayerpropertydialog.h"

#include "eklayer.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRLayerPropertyDialog::KVRLayerPropertyDialog(KVREngine* pEngine, EKC::EKLayer* pLayer, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pLayer(pLayer)
    , m_pVisibleBox(new QCheckBox(QStringLiteral("可见"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("图层属性"));
    auto* layout = new QVBoxLayout(this);
    const QString name = pLayer ? QString::fromLocal8Bit(pLayer->GetName().Cstr()) : QString();
    layout->addWidget(new QLabel(name, this));
    layout->addWidget(m_pVisibleBox);
    m_pVisibleBox->setChecked(pLayer && pLayer->IsVisible());
    m_pVisibleBox->setEnabled(pLayer != nullptr);
    connect(m_pVisibleBox, &QCheckBox::toggled, this, &KVRLayerPropertyDialog::SetLayerVisible);
}

void KVRLayerPropertyDialog::SetLayerVisible(bool bVisible)
{
    if (!m_pLayer || m_pLayer->IsVisible() == bVisible)
        return;
    m_pLayer->SetVisible(bVisible);
    m_pVisibleBox->setChecked(bVisible);
    emit SignalSynItemCheckableByLayerVisibleChanged(bVisible);
}

void KVRLayerPropertyDialog::done(int nResult)
{
    QDialog::done(nResult);
    emit SignalSetGUIEnabled(true);
}

} // namespace KVR
