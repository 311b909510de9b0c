// EKRasterImporter: the level passes of pyramid workers that both multi-threaded kinds of import
// run for their coarser levels.
#include "ekrasterimporter.h"

#include "ekimportworkerbatch.h"
#include "ekrasterbuildpyramidthread.h"

namespace EKC {

// Builds the coarser levels from fine to coarse, each level's workers being given the files of the
// level below. Those files are merged only after the workers have run, so merging trails by one
// level and the call after the loop handles the last.
bool EKRasterImporter::RunPyramidPasses(EKArray<EKSLevelRangeTileFile>& files, int nStartLevel, unsigned char* pBuffer,
                                        const EKPyramidWorkerMaker& makeWorkers, bool& bLostTiles)
{
    for (int nLevel = nStartLevel; nLevel >= m_nMinLevel; --nLevel)
    {
        std::vector<std::unique_ptr<EKRasterBuildPyramidThread>> workers;
        makeWorkers(nLevel, &files, workers);
        RunImportWorkers(*this, workers);
        if (IsEscape() || !WriteTempParentLevelTile(files, pBuffer, MERGE_BUFFER_SIZE) || m_bDestinationFailed)
            return false;

        // The list now changes to this level's files, which the next pass reads and merges.
        files.RemoveAll();
        for (const auto& worker : workers)
        {
            // A failed worker does not stop the passes; the caller must check bLostTiles as well
            // as the result.
            if (!worker->GetResult())
                bLostTiles = true;
            EKSLevelRangeTileFile record;
            worker->GetLevelRangeTileFile(record);
            files.Add(record);
        }
    }
    return !IsEscape() && WriteTempParentLevelTile(files, pBuffer, MERGE_BUFFER_SIZE) && !m_bDestinationFailed;
}

} // namespace EKC
