/*
 * Runs one blocking mosaic export on its own thread, with settings taken from the fields.
 */
#include "thread/exportimagethread.h"

#include "ekgeometry.h"

#include <QTime>

namespace KVR {

ExportImageThread::ExportImageThread(QObject* parent)
    : QThread(parent)
{
}

ExportImageThread::~ExportImageThread() = default;

void ExportImageThread::run()
{
    // Dashes keep the time usable in a file name, where Windows forbids colons.
    const QString strName = QStringLiteral("Export") + QTime::currentTime().toString(QStringLiteral("hh-mm-ss"));
    m_bSucceeded = m_fetchContext.ExportTerrainMosaic(EKC::EKString(strName.toUtf8().constData()),
                                                      m_pRangeGeometry.get(), m_nLevel, &m_fProgress,
                                                      m_fBlockSizeMB, m_bSingleFile, m_bCompress, m_bWorldFile);
    // Sent after m_bSucceeded is set, so a receiver can read the result.
    emit SignalExportFinished();
}

} // namespace KVR
