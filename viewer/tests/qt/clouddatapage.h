// A concrete cloud browser page for tests and benchmarks: it searches as the layers page does
// (from the root breadcrumb, every result shown), creates layer folders, moves, shares with the
// record the test prepared, and leaves upload and download empty.
#pragma once

#include "tool/kvrcloudservicetool.h"
#include "widget/kvrclouddatawidget.h"
#include "widget/kvrenteredlineedit.h"

class CloudDataPage : public KVR::KVRCloudDataWidget
{
public:
    CloudDataPage()
        : KVRCloudDataWidget(KVR::KVRCloudLayerFolder)
    {
    }

    // Lists the user's layer folder as the page's root, with the tool's login.
    void OpenLayers(KVR::KVRCloudServiceTool* tool, const QString& layers)
    {
        SetCloudServiceTool(tool);
        SetLayerRootNodeID(layers);
        SetCurrentRootNodeID(layers);
        SlotReInitNavigateBar({{layers, QStringLiteral("云端图层")}});
    }

    // Shows copies of the nodes, as a page shows a search result.
    void Show(const QList<KVR::KVRResultData>& nodes)
    {
        QList<KVR::KVRResultData*> records;
        records.reserve(nodes.size());
        for (const KVR::KVRResultData& node : nodes)
            records.append(new KVR::KVRResultData(node));
        SetNodeList(records);
    }

    // What a share sends: the test sets the object type ("1" plots, "2" files).
    KVR::KVRShareInfo shareRecord;

protected:
    void SlotUpload() override {}
    void SlotDownload() override {}
    void SlotNewFloder() override { NewFolderOnCloud(KVR::KVRCloudLayerFolder); }
    void SlotShare() override
    {
        KVR::KVRShareInfo share = shareRecord;
        ShareNode(share);
    }
    void SlotMove() override { ShowMoveDialog(); }
    void SlotDoSearch() override
    {
        KVR::KVRCloudSearchParam param;
        param.parentGuid = m_listNavigateInfo.isEmpty() ? QString() : m_listNavigateInfo.first().strNodeGuid;
        param.pageIndex = "1";
        param.count = "10000";
        KVR::KVRServicesReturnedData reply;
        if (!DoSearchByParam(param, reply)) {
            m_pSearchEdit->setEnabled(true);
            return;
        }
        Show(reply.nodes);
    }
};
