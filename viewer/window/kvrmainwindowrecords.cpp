// Usage records: every record that climbs to the main window is completed with who and when
// and handed to the usage-log poster.
#include "window/kvrmainwindow.h"

#include "model/kvrusagerecords.h"
#include "tool/kvrstartupinfotool.h"
#include "tool/kvrstatisticsservicetool.h"

namespace KVR {

void KVRMainWindow::SlotRecordUserOperation(QString strOperation, QString strStatus, QString strTarget)
{
    const KVRStartupInfo* startup = KVRStartupInfoTool::GetStartupInfo();
    KVROperationLogInfo info;
    info.menuCode = strOperation;
    info.status = strStatus;
    info.target = strTarget;
    info.productType = startup->productType;
    info.loginTimeStamp = startup->loginTimeStamp;
    info.userId = startup->userId;
    m_pStatisticsServiceTool->SaveOperationLog(info);
}

} // namespace KVR
