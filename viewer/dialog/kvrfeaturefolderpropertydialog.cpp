#include "dialog/kvrfeaturefolderpropertydialog.h"

#include "tool/kvrlayertool.h"

#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace KVR {

KVRFeatureFolderPropertyDialog::KVRFeatureFolderPropertyDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pStylePages(new QTabWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("属性/样式"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pStylePages);
}

KVRFeatureFolderPropertyDialog::~KVRFeatureFolderPropertyDialog()
{
    EKC::ReleaseFeatures(m_backupFeatures);
}

void KVRFeatureFolderPropertyDialog::SetFeatureFolder(EKC::EKFeatureFolder* pFolder)
{
    m_features.RemoveAll();
    EKC::ReleaseFeatures(m_backupFeatures);
    if (!pFolder)
        return;
    pFolder->GetFeatureArray(m_features);
    EKC::CopyFeaturesDeep(m_features, m_backupFeatures);
}

int KVRFeatureFolderPropertyDialog::GetFeatureCount() const
{
    return int(m_features.GetSize());
}

void KVRFeatureFolderPropertyDialog::InitStyleWidget()
{
    while (m_pStylePages->count() > 0) {
        QWidget* page = m_pStylePages->widget(0);
        m_pStylePages->removeTab(0);
        delete page;
    }
    bool bMarker = false;
    bool bLine = false;
    bool bPolygon = false;
    KVRLayerTool::GetGeometryKinds(m_features, bMarker, bLine, bPolygon);
    const struct
    {
        bool present;
        const char* title;
    } pages[] = {{bMarker, "地标"}, {bLine, "线"}, {bPolygon, "面"}};
    for (const auto& page : pages) {
        if (page.present)
            m_pStylePages->addTab(new QLabel(this), QString::fromUtf8(page.title));
    }
}

QStringList KVRFeatureFolderPropertyDialog::GetStylePageTitles() const
{
    QStringList titles;
    for (int i = 0; i < m_pStylePages->count(); ++i)
        titles << m_pStylePages->tabText(i);
    return titles;
}

void KVRFeatureFolderPropertyDialog::done(int nResult)
{
    QDialog::done(nResult);
    emit SignalSetGUIEnabled(true);
}

} // namespace KVR
