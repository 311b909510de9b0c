/*
 * Builds merged roots for a list of sources by running a new EKMergeOpRoot for each source and its
 * save path, in list order. The setters only store values, which Process hands to each builder, so
 * they and both lists must be set before it is called. Process and a SetEscape from another thread
 * meet in m_pRunning, which changes under m_runningMutex. The cancel flag is tested before and
 * after each builder runs.
 */
#include "ekbatchmergeoproot.h"

#include <memory>

#include "ekmergeoproot.h"

namespace EKC {

// Written out because the std::mutex member cannot be copied, which would delete a default copy. A
// new setting must be added both here and in operator=, or copies lose it.
EKBatchMergeOpRoot::EKBatchMergeOpRoot(const EKBatchMergeOpRoot& other)
    : EKBuilderDataProcessor(other), m_pSrcPaths(other.m_pSrcPaths), m_pSavePaths(other.m_pSavePaths),
      m_nTriangleLimit(other.m_nTriangleLimit), m_nImgWidth(other.m_nImgWidth), m_nImgHeight(other.m_nImgHeight),
      m_pItemProgressFunc(other.m_pItemProgressFunc), m_nItemUserData(other.m_nItemUserData)
{
}

EKBatchMergeOpRoot& EKBatchMergeOpRoot::operator=(const EKBatchMergeOpRoot& other)
{
    if (this == &other)
        return *this;
    EKBuilderDataProcessor::operator=(other);
    m_pSrcPaths = other.m_pSrcPaths;
    m_pSavePaths = other.m_pSavePaths;
    m_nTriangleLimit = other.m_nTriangleLimit;
    m_nImgWidth = other.m_nImgWidth;
    m_nImgHeight = other.m_nImgHeight;
    m_pItemProgressFunc = other.m_pItemProgressFunc;
    m_nItemUserData = other.m_nItemUserData;
    return *this;
}

void EKBatchMergeOpRoot::SetConfTraingleNum(int count)
{
    if (count >= 0)
        m_nTriangleLimit = count;
}

void EKBatchMergeOpRoot::SetConfImgWidth(int width)
{
    if (width >= 0)
        m_nImgWidth = width;
}

void EKBatchMergeOpRoot::SetConfImgHeight(int height)
{
    if (height >= 0)
        m_nImgHeight = height;
}

void EKBatchMergeOpRoot::SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData)
{
    m_pItemProgressFunc = func;
    m_nItemUserData = userData;
}

void EKBatchMergeOpRoot::SetEscape(unsigned char escape)
{
    std::lock_guard<std::mutex> lock(m_runningMutex);
    EKBuilderDataProcessor::SetEscape(escape);
    if (m_pRunning != nullptr)
        m_pRunning->SetEscape(escape);
}

void EKBatchMergeOpRoot::SetRunning(EKMergeOpRoot* builder)
{
    std::lock_guard<std::mutex> lock(m_runningMutex);
    m_pRunning = builder;
}

void EKBatchMergeOpRoot::Report(double fraction, const EKString& message) const
{
    if (m_pProgressFunc != nullptr)
        m_pProgressFunc(m_nUserData, fraction, message);
}

void EKBatchMergeOpRoot::Process()
{
    if (m_pSrcPaths == nullptr || m_pSavePaths == nullptr)
        return;
    const EKint count = m_pSrcPaths->GetSize();
    for (EKint i = 0; i < count; ++i)
    {
        // Callers that give fewer save paths than sources get the models before the gap.
        if (i >= m_pSavePaths->GetSize())
            return;
        auto builder = std::make_unique<EKMergeOpRoot>();
        builder->SetGetProgressInfoFunc(m_pItemProgressFunc, m_nItemUserData);
        builder->SetSrcPath((*m_pSrcPaths)[i]);
        builder->SetSavePath((*m_pSavePaths)[i]);
        builder->SetLevelNum(10000);
        builder->SetConfTraingleNum(m_nTriangleLimit);
        builder->SetConfImgWidth(m_nImgWidth);
        builder->SetConfImgHeight(m_nImgHeight);
        // The builder is published before the flag is read. A cancel that comes before the read is
        // seen by IsEscape, and a later one finds the builder through m_pRunning. With the two
        // steps swapped, a cancel between them would not reach this builder.
        SetRunning(builder.get());
        if (IsEscape())
        {
            SetRunning(nullptr);
            return;
        }
        EKString message;
        Report(double(i) / double(count), message.Format("正在处理第%d个数据...", int(i + 1)));
        builder->Process();
        // Withdrawn before the unique_ptr destroys the builder at the end of the pass, so
        // SetEscape cannot call a deleted object.
        SetRunning(nullptr);
        if (IsEscape())
            return;
    }
    Report(1.0, "所有数据处理完成！");
}

} // namespace EKC
