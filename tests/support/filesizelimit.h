// A lowered file-size limit, for tests of writes that fail part-way.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace TestSupport {

// Lowers this process's file-size limit for its lifetime, so every write beyond the limit fails
// as it would on a full disk (the limit binds root too); SIGXFSZ is ignored meanwhile.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();

    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool IsSet() const { return m_set; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_set = false;
};

} // namespace TestSupport
