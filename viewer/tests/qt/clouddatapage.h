// A concrete cloud browser page for tests and benchmarks: it searches as the layers page does
// (from the root breadcrumb, every result shown) and leaves the other page actions empty.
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

    // Shows copies of the nodes, as a page shows a search result.
    void Show(const QList<KVR::KVRResultData>& nodes)
    {
        QList<KVR::KVRResultData*> records;
        records.reserve(nodes.size());
        for (const KVR::KVRResultData& node : nodes)
            records.append(new KVR::KVRResultData(node));
        SetNodeList(records);
    }

protected:
    void SlotUpload() override {}
    void SlotDownload() override {}
    void SlotNewFloder() override {}
    void SlotShare() override {}
    void SlotMove() override {}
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
