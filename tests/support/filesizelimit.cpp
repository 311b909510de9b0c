/*
 * Saves the old signal handler and limit on construction and puts both back on destruction.
 */
#include "filesizelimit.h"

namespace TestSupport {

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &m_old);
    // Only the soft limit changes; the hard limit stays, so the destructor may raise it again.
    rlimit lowered = m_old;
    lowered.rlim_cur = bytes;
    m_set = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_old);
    ::signal(SIGXFSZ, m_oldHandler);
}

} // namespace TestSupport
