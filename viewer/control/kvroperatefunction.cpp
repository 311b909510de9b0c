#include "control/kvroperatefunction.h"

#include <QWidget>

#include "dialog/kvrdatadownloaddialog.h"
#include "dialog/kvroperateinformationdialog.h"

namespace KVR {

KVROperateFunction::KVROperateFunction(QObject* parent)
    : QObject(parent)
{
}

void KVROperateFunction::SlotShowOperateDialog(KVROperateDialogType typ)
{
    m_type = typ;
    m_pOperateInformationDialog = new KVROperateInformationDialog(qobject_cast<QWidget*>(parent()));
    connect(m_pOperateInformationDialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalSetGUIEnabled(bool)));
    m_pOperateInformationDialog->move(m_dialogPosition);
    m_pOperateInformationDialog->show();
}

void KVROperateFunction::SlotSelectObject(EKPoint2i)
{
    // A pick only matters to operations that wait for one, which none of the panels here do.
}

void KVROperateFunction::SlotDrawRectObject(EKPoint2i)
{
    HandAreaToDownloadDialog();
}

void KVROperateFunction::SlotDrawPolygonObject(EKPoint2i)
{
    HandAreaToDownloadDialog();
}

void KVROperateFunction::HandAreaToDownloadDialog()
{
    if (m_pDataDownLoadDialog && m_pTrackPolygon)
        m_pDataDownLoadDialog->SetDownloadArea(m_pTrackPolygon);
}

} // namespace KVR
