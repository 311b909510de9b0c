/*
 * Executes one raster job on a worker thread: types 0 and 1 go to Merge, 2 and 3 to Import, and
 * any other type does no work. The job objects, the lists and both fractions are function statics,
 * so two of these threads must not run at once. The lists and paths have to be filled before
 * start, and the progress callbacks publish through atomics that another thread can read.
 */
#include "thread/kvrupdataprogressbarthread.h"

#include "ekbatchrasterimporter.h"
#include "ekrastermerge.h"
#include "ekrastersource.h"

namespace KVR {

KVRUpDataProgressBarThread::KVRUpDataProgressBarThread(QObject* parent)
    : QThread(parent)
{
}

EKC::EKBatchRasterImporter& KVRUpDataProgressBarThread::BatchImporter()
{
    static EKC::EKBatchRasterImporter importer;
    return importer;
}

EKC::EKRasterMerge& KVRUpDataProgressBarThread::RasterMerge()
{
    static EKC::EKRasterMerge merge;
    return merge;
}

EKC::EKList<EKC::EKRasterSource*>& KVRUpDataProgressBarThread::SourceList()
{
    static EKC::EKList<EKC::EKRasterSource*> sources;
    return sources;
}

EKC::EKList<EKC::EKString>& KVRUpDataProgressBarThread::SavePathList()
{
    static EKC::EKList<EKC::EKString> paths;
    return paths;
}

std::atomic<double>& KVRUpDataProgressBarThread::ItemFraction()
{
    static std::atomic<double> fraction{0.0};
    return fraction;
}

std::atomic<double>& KVRUpDataProgressBarThread::BatchFraction()
{
    static std::atomic<double> fraction{0.0};
    return fraction;
}

void KVRUpDataProgressBarThread::ItemProgress(int64_t, double dFraction, const EKC::EKString&)
{
    ItemFraction() = dFraction;
}

void KVRUpDataProgressBarThread::BatchProgress(int64_t, double dFraction, const EKC::EKString&)
{
    BatchFraction() = dFraction;
}

void KVRUpDataProgressBarThread::ClearEscape()
{
    // Both flags are cleared because a static call cannot know which job type comes next.
    RasterMerge().SetEscape(false);
    BatchImporter().SetEscape(false);
}

void KVRUpDataProgressBarThread::SetLevels(int nFirstLevel, int nLastLevel, bool bAutomatic)
{
    m_nFirstLevel = nFirstLevel;
    m_nLastLevel = nLastLevel;
    m_bAutomaticLevels = bAutomatic;
}

void KVRUpDataProgressBarThread::run()
{
    // Set afresh so that an import does not report the failure of an earlier merge by the same
    // thread object.
    m_bMergeResult = true;
    if (m_nProcessType == 0 || m_nProcessType == 1)
        Merge();
    else if (m_nProcessType == 2 || m_nProcessType == 3)
        Import();
    // Sent for every type, after failures too; the merge outcome must be read from GetMergeResult.
    emit SignalDataProcessFinished();
}

void KVRUpDataProgressBarThread::Merge()
{
    EKC::EKRasterMerge& merge = RasterMerge();
    EKC::EKList<EKC::EKRasterSource*>& sources = SourceList();
    for (auto pos = sources.GetHeadPosition(); !sources.IsEOF(pos);) {
        // Null entries, such as those a batch import leaves behind, are passed over.
        if (EKC::EKRasterSource* pSource = sources.GetNext(pos))
            merge.AddRasterSource(pSource);
    }
    merge.SetGeoReferenceType(EKC::EKGRT_LATLON);
    m_bMergeResult = m_nProcessType == 0 ? merge.MergeToZRPImage() : merge.MergeToZRPTerrain();
}

void KVRUpDataProgressBarThread::Import()
{
    EKC::EKBatchRasterImporter& importer = BatchImporter();
    // The lists are handed over by address and the importer clears source entries as it goes, so
    // nothing else may change them during the run.
    importer.SetDataAccessorList(&SourceList());
    importer.SetSavePathList(&SavePathList());
    importer.SetImportType(m_nProcessType == 2 ? 0 : 1);
    // Levels apply to image imports only; a terrain import ignores what SetLevels stored.
    if (m_nProcessType == 2 && !m_bAutomaticLevels) {
        importer.SetMinLevel(m_nFirstLevel);
        importer.SetMaxLevel(m_nLastLevel);
    }
    importer.Import();
}

} // namespace KVR
