/*
 * Generates contours from an elevation file in one blocking call on a worker thread, then signals
 * that the call has returned. The signal carries no result.
 */
#include "thread/kvrupdateprogressbarthread.h"

#include "ekdatahubutility.h"

namespace KVR {

KVRUpDateProgressBarThread::KVRUpDateProgressBarThread(QObject* parent)
    : QThread(parent)
{
}

void KVRUpDateProgressBarThread::run()
{
    const EKC::EKString out(m_strOutPath.toLocal8Bit().constData());
    const EKC::EKString dem(m_strDemPath.toLocal8Bit().constData());
    EKC::EKDataHubUtility::EKGenerateContourFromDem(dem, out, m_fProgress, float(m_dInterval));
    emit SignalContourGenerateFinished();
}

} // namespace KVR
