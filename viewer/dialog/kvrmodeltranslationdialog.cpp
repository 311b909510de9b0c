#include "dialog/kvrmodeltranslationdialog.h"

#include <QComboBox>
#include <QVBoxLayout>

#include "ekfeaturepagelod.h"
#include "eklayer.h"
#include "ekpagelodfeaturelayer.h"
#include "tool/kvrlayertool.h"

namespace KVR {

KVRModelTranslationDialog::KVRModelTranslationDialog(KVREngine* pEngine, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
    , m_pModelBox(new QComboBox(this))
{
    SetTitle(QStringLiteral("倾斜模型平移"));
    setModal(false);
    auto* layout = new QVBoxLayout;
    layout->addWidget(m_pModelBox);
    AddContentLayout(layout);
}

void KVRModelTranslationDialog::SetModelList(QList<KVRObliqueModelInfo> modelList)
{
    m_modelList = std::move(modelList);
    m_pModelBox->clear();
    for (KVRObliqueModelInfo& info : m_modelList) {
        if (auto* pageLOD = dynamic_cast<EKC::EKPageLODFeatureLayer*>(info.pLayer))
            info.pntPosition = pageLOD->GetFeaturePageLOD()->GetPosition();
        EKC::EKString name;
        KVRLayerTool::GetShowName(info.pLayer, name);
        m_pModelBox->addItem(QString::fromUtf8(name.Cstr()));
    }
    m_pModelBox->setCurrentIndex(m_modelList.isEmpty() ? -1 : 0);
}

bool KVRModelTranslationDialog::BeforeClose()
{
    emit SignalSetGUIEnabled(true);
    return true;
}

} // namespace KVR
