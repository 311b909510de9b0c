#include "model/kvrtreewidgetmodel.h"

#include <QWidget>

#include "ekfeaturefolder.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"

namespace KVR {

KVRTreeWidgetModel::KVRTreeWidgetModel(QObject* parent)
    : QObject(parent)
    , m_pParentWidget(qobject_cast<QWidget*>(parent))
    , m_pTreeWidgetTool(new KVRTreeWidgetTool())
{
    m_pTreeWidgetTool->setParent(this);
}

KVRTreeWidgetModel::~KVRTreeWidgetModel()
{
    // The clipboard copies never joined a layer: they are ours.
    delete m_pClipboardFeature;
    delete m_pClipboardFolder;
}

void KVRTreeWidgetModel::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pLayerTool = new KVRLayerTool(pEngine, m_pParentWidget);
    m_pTerrainTool = new KVRTerrainTool(pEngine, m_pParentWidget);
    // Without a parent widget the tools would outlive the model.
    if (!m_pParentWidget) {
        m_pLayerTool->setParent(this);
        m_pTerrainTool->setParent(this);
    }
    connect(m_pLayerTool, SIGNAL(SignalShowProjectionConfigDialog(const QString&, bool)), this,
            SIGNAL(SignalShowProjectionConfigDialog(const QString&, bool)));
}

} // namespace KVR
