#pragma once

#include "eklist.h"
#include "ekstring.h"

#include <QThread>

#include <atomic>
#include <cstdint>

namespace EKC {
class EKBatchRasterImporter;
class EKRasterMerge;
class EKRasterSource;
} // namespace EKC

namespace KVR {

// Runs one raster merge or batch import of the data process dialog off the GUI thread, on the
// program-wide importer, merge object and lists that every such dialog shares.
class KVRUpDataProgressBarThread : public QThread
{
    Q_OBJECT

public:
    explicit KVRUpDataProgressBarThread(QObject* parent = nullptr);

    // Made on first use and released at exit.
    static EKC::EKBatchRasterImporter& BatchImporter();
    static EKC::EKRasterMerge& RasterMerge();
    // The opened sources, entry i for table row i; owned by the dialog. A batch import deletes
    // what it imported and leaves a null entry.
    static EKC::EKList<EKC::EKRasterSource*>& SourceList();
    // Batch outputs in the local 8-bit code page, one per source.
    static EKC::EKList<EKC::EKString>& SavePathList();
    // Written by the callbacks below on SceneComposer's threads, read by the dialog's timer.
    static std::atomic<double>& ItemFraction();
    static std::atomic<double>& BatchFraction();
    static void ItemProgress(int64_t nUserData, double dFraction, const EKC::EKString& strMessage);
    static void BatchProgress(int64_t nUserData, double dFraction, const EKC::EKString& strMessage);

    // 0 merge images, 1 merge terrains, 2 batch images, 3 batch terrains.
    void SetProcessType(int nType) { m_nProcessType = nType; }
    int GetProcessType() const { return m_nProcessType; }
    // Clears the cancel flags of the merge object and the importer. Called before start, not by
    // run: a cancel that comes before the thread gets going must not be undone.
    static void ClearEscape();
    void SetCancelled(bool bCancelled) { m_bCancelled = bCancelled; }
    bool IsCancelled() const { return m_bCancelled; }
    // With automatic levels the importer keeps the range it computed itself.
    void SetLevels(int nFirstLevel, int nLastLevel, bool bAutomatic);
    // What the last merge answered; a batch run leaves it true (its failures are counted by
    // the importer).
    bool GetMergeResult() const { return m_bMergeResult; }

signals:
    void SignalDataProcessFinished();

protected:
    void run() override;

private:
    void Merge();
    void Import();

    int m_nProcessType = -1;
    std::atomic<bool> m_bCancelled{false};
    int m_nLastLevel = 0;
    int m_nFirstLevel = 0;
    bool m_bAutomaticLevels = true;
    bool m_bMergeResult = true;
};

} // namespace KVR
