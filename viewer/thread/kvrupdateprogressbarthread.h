#pragma once

#include <QString>
#include <QThread>

namespace KVR {

// Runs the contour generator over an elevation file; the generator advances the progress
// fraction (0 to 1) while the dialog polls it with EKC::EKReadProgress.
class KVRUpDateProgressBarThread : public QThread
{
    Q_OBJECT

public:
    explicit KVRUpDateProgressBarThread(QObject* parent = nullptr);

    // Written by the generator with relaxed atomic stores; read it with EKC::EKReadProgress.
    float m_fProgress = 0.0f;
    // Set by the dialog before start.
    QString m_strDemPath;
    QString m_strOutPath;
    double m_dInterval = 20.0;

signals:
    void SignalContourGenerateFinished();

protected:
    void run() override;
};

} // namespace KVR
