/*
 * Keeps the progress callback and cancel flag of a builder; the copies are written out because
 * std::atomic has no copy operations of its own.
 */
#include "ekbuilderdataprocessor.h"

namespace EKC {

EKBuilderDataProcessor::EKBuilderDataProcessor(const EKBuilderDataProcessor& other)
    : m_nUserData(other.m_nUserData), m_bEscape(other.m_bEscape.load()), m_pProgressFunc(other.m_pProgressFunc)
{
}

EKBuilderDataProcessor& EKBuilderDataProcessor::operator=(const EKBuilderDataProcessor& other)
{
    m_nUserData = other.m_nUserData;
    m_bEscape.store(other.m_bEscape.load());
    m_pProgressFunc = other.m_pProgressFunc;
    return *this;
}

void EKBuilderDataProcessor::SetEscape(unsigned char bEscape)
{
    // Zero withdraws a cancel; relaxed order is enough because no other data is published through
    // the flag.
    m_bEscape.store(bEscape != 0, std::memory_order_relaxed);
}

void EKBuilderDataProcessor::SetGetProgressInfoFunc(EKProgressInfoFunc pFunc, int64_t nUserData)
{
    m_pProgressFunc = pFunc;
    m_nUserData = nUserData;
}

} // namespace EKC
