#pragma once

#include "ekdataprocessutility.h"

#include <QString>
#include <QThread>

#include <atomic>

namespace KVR {

// Converts one file of the reprojection dialog into another coordinate system off the GUI
// thread; everything it needs is copied in before each start.
class KVRReprojectionThread : public QThread
{
    Q_OBJECT

public:
    explicit KVRReprojectionThread(QObject* parent = nullptr);

    // Shared with the GUI thread: the fraction the progress function stored last, and the
    // request that makes it answer 0.
    static std::atomic<double>& Fraction();
    static std::atomic<bool>& CancelRequest();
    // The dialog's progress function: stores the fraction; 0 (stop) once a cancel was asked.
    static int Progress(double dFraction, const char* pszMessage, void* pUserData);

    void SetInputPath(const QString& strPath) { m_strInputPath = strPath; }
    void SetSourceProjection(const QString& strWkt) { m_strSourceProjection = strWkt; }
    void SetOutputPath(const QString& strPath) { m_strOutputPath = strPath; }
    void SetTargetProjection(const QString& strWkt) { m_strTargetProjection = strWkt; }
    void SetProgressFunc(EKC::EKDataProcessUtility::ProgressFunc pFunc) { m_pProgressFunc = pFunc; }

signals:
    void SignalReprojectionResult(bool bResult);

protected:
    void run() override;

private:
    QString m_strInputPath;
    QString m_strSourceProjection;
    QString m_strOutputPath;
    QString m_strTargetProjection;
    EKC::EKDataProcessUtility::ProgressFunc m_pProgressFunc = nullptr;
};

} // namespace KVR
