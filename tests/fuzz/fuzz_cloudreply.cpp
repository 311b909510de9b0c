// Fuzzes the readers of the cloud servers' replies: the web server's envelope and records for
// every operation, the plots read back from its nodes, and the account service's answers.
#include <QByteArray>
#include <QString>

#include "ekfeaturearray.h"
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudreplyreader.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrlogintool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    for (int operation = 0; operation <= 16; ++operation) {
        KVR::KVRServicesReturnedData record;
        KVR::KVRCloudServiceTool::ParseReplyBody(KVR::KVRServiceInterface(operation), body, record);
        if (operation != int(KVR::KVRServiceInterface::GetChildNodeStruct))
            continue;
        EKC::EKFeatureArray features;
        for (KVR::KVRResultData node : record.nodes) {
            node.nodeType = KVR::KVRCloudPlot;
            KVR::AppendPlotFeature(node, node.featureType.toInt(), features);
        }
        EKC::ReleaseFeatures(features);
    }
    QString userId;
    KVR::KVRCloudReplyReader::ReadLoginUserId(body, userId);
    KVR::KVRCloudUserInfo user;
    KVR::KVRCloudReplyReader::ReadLoginUserInfo(body, user);
    KVR::KVRCloudReplyReader::IsLegacyLoginSuccess(body);
    KVR::KVRLogInResult result = KVR::LogInNone;
    QString token;
    KVR::KVRLoginTool::ReadLoginAnswer(body, result, token);
    return 0;
}
