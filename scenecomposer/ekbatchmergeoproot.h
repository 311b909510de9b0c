// EKBatchMergeOpRoot: merged root hierarchies for a list of tiled models, one after the other.
#pragma once

#include <cstdint>
#include <mutex>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekstring.h"

namespace EKC {

class EKMergeOpRoot;

// Runs one EKMergeOpRoot per source (a ".zfp" or a model folder) onto the save path of the same
// index, without a level limit, reporting "正在处理第%d个数据..." before each and
// (1.0, "所有数据处理完成！") after the last unless cancelled; each builder reports through the
// item callback. A failed model does not stop the batch; the first source without a save path
// ends it (no final report). The lists stay the caller's. SetEscape may come from any thread.
class EKBatchMergeOpRoot : public EKBuilderDataProcessor
{
public:
    EKBatchMergeOpRoot() = default;
    ~EKBatchMergeOpRoot() override = default;
    // The lists are shared; the copy has no running builder and a lock of its own.
    EKBatchMergeOpRoot(const EKBatchMergeOpRoot& other);
    EKBatchMergeOpRoot& operator=(const EKBatchMergeOpRoot& other);

    void SetSrcPathArry(EKArray<EKString>* sources) { m_pSrcPaths = sources; }
    void SetSavePathArry(EKArray<EKString>* saves) { m_pSavePaths = saves; }
    // Negative values leave the setting as it was.
    void SetConfTraingleNum(int count);
    void SetConfImgWidth(int width);
    void SetConfImgHeight(int height);
    void SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData);

    // Sets the batch's flag and passes it to the builder at work.
    void SetEscape(unsigned char escape) override;

    void Process();

private:
    void SetRunning(EKMergeOpRoot* builder);
    void Report(double fraction, const EKString& message) const;

    EKArray<EKString>* m_pSrcPaths = nullptr;
    EKArray<EKString>* m_pSavePaths = nullptr;
    int m_nTriangleLimit = 3000;
    int m_nImgWidth = 1024;
    int m_nImgHeight = 1024;
    // Guards the pointer against a SetEscape from another thread while Process replaces builders.
    std::mutex m_runningMutex;
    EKMergeOpRoot* m_pRunning = nullptr;
    EKProgressInfoFunc m_pItemProgressFunc = nullptr;
    int64_t m_nItemUserData = 0;
};

} // namespace EKC
