/*
 * Runs one blocking reprojection on a worker thread and reports success through a signal. The
 * strings are converted first, then the file kind picks the engine call. Fraction and cancel
 * request are function statics, so all instances share them, and run resets neither: a cancel left
 * set makes Progress answer 0 in the next job too.
 */
#include "thread/kvrreprojectionthread.h"

#include "tool/kvrfiletool.h"

namespace KVR {

namespace {

EKC::EKString Local(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

} // namespace

KVRReprojectionThread::KVRReprojectionThread(QObject* parent)
    : QThread(parent)
{
}

std::atomic<double>& KVRReprojectionThread::Fraction()
{
    static std::atomic<double> fraction{0.0};
    return fraction;
}

std::atomic<bool>& KVRReprojectionThread::CancelRequest()
{
    static std::atomic<bool> request{false};
    return request;
}

int KVRReprojectionThread::Progress(double dFraction, const char*, void*)
{
    Fraction() = dFraction;
    return CancelRequest() ? 0 : 1;
}

void KVRReprojectionThread::run()
{
    // An interruption seen here ends the thread without SignalReprojectionResult, leaving only
    // finished() to tell a listener.
    if (isInterruptionRequested())
        return;
    const EKC::EKString input = Local(m_strInputPath);
    const EKC::EKString output = Local(m_strOutputPath);
    const EKC::EKString source = Local(m_strSourceProjection);
    const EKC::EKString target = Local(m_strTargetProjection);
    EKC::EKDataProcessUtility& utility = EKC::EKDataProcessUtility::Instance();
    // The input path alone selects the vector or raster routine.
    const int nResult = KVRFileTool::IsVectorFile(m_strInputPath)
                            ? utility.ReprojectVectorData(input, output, source, target, m_pProgressFunc, nullptr)
                            : utility.ReprojectRasterData(input, output, source, target, m_pProgressFunc, nullptr);
    emit SignalReprojectionResult(nResult == EKC::EKDataProcessUtility::EKRP_OK);
}

} // namespace KVR
