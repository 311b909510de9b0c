/*
 * Measures the peak of heap use by keeping a live byte count and its highest value in two atomics
 * shared by the whole process. Allocations and frees reach Taken and Given through the sanitizer's
 * hooks in a sanitizer build, otherwise through replacements of the malloc family that forward to
 * glibc. PeakBytesDuring resets the peak, runs the code and reads the difference.
 */
#include "allocationcounter.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <malloc.h>

namespace {

std::atomic<int64_t> g_nLive{0};
std::atomic<int64_t> g_nPeak{0};

void Taken(size_t nBytes)
{
    // fetch_add returns the count before the addition, so the bytes are added again to get this
    // thread's new total.
    const int64_t nLive = g_nLive.fetch_add(int64_t(nBytes), std::memory_order_relaxed) + int64_t(nBytes);
    int64_t nPeak = g_nPeak.load(std::memory_order_relaxed);
    // A failed exchange reloads nPeak, so the loop ends once this total is stored or another
    // thread has stored one as high.
    while (nLive > nPeak && !g_nPeak.compare_exchange_weak(nPeak, nLive, std::memory_order_relaxed))
    {
    }
}

void Given(size_t nBytes)
{
    g_nLive.fetch_sub(int64_t(nBytes), std::memory_order_relaxed);
}

} // namespace

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)

// The sanitizer owns malloc: it tells us about every block through its hooks instead.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* p);

namespace {

void OnMalloc(const volatile void*, size_t nBytes)
{
    Taken(nBytes);
}

void OnFree(const volatile void* p)
{
    Given(__sanitizer_get_allocated_size(p));
}

// Initialising this constant installs the hooks, so counting starts during static initialisation.
[[maybe_unused]] const int g_nHooks = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);

} // namespace

#else

// glibc's own allocator under its exported names; the replacements below count and forward,
// as glibc allows a program to replace malloc.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {

// Counts the usable size, not the requested one, because free can ask only for the former and both
// sides must match.
void* Counted(void* p)
{
    if (p)
        Taken(malloc_usable_size(p));
    return p;
}

} // namespace

extern "C" {

void* malloc(size_t n) noexcept
{
    return Counted(__libc_malloc(n));
}

void* calloc(size_t count, size_t n) noexcept
{
    return Counted(__libc_calloc(count, n));
}

void* realloc(void* p, size_t n) noexcept
{
    // The old size must be read first, as the block may be gone after the call.
    const size_t nOld = p ? malloc_usable_size(p) : 0;
    void* q = __libc_realloc(p, n);
    // A failed realloc keeps the old block; realloc(p, 0) frees it.
    if (q || n == 0)
        Given(nOld);
    return Counted(q);
}

void free(void* p) noexcept
{
    // Asked while the block is still allocated.
    if (p)
        Given(malloc_usable_size(p));
    __libc_free(p);
}

void* memalign(size_t alignment, size_t n) noexcept
{
    return Counted(__libc_memalign(alignment, n));
}

void* aligned_alloc(size_t alignment, size_t n) noexcept
{
    return Counted(__libc_memalign(alignment, n));
}

int posix_memalign(void** pp, size_t alignment, size_t n) noexcept
{
    // 24 is a multiple of 8 but not a power of two: 24 & 23 is 16, so it is refused.
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = Counted(__libc_memalign(alignment, n));
    if (!p)
        return ENOMEM;
    *pp = p;
    return 0;
}

void* valloc(size_t n) noexcept
{
    return Counted(__libc_valloc(n));
}

void* pvalloc(size_t n) noexcept
{
    return Counted(__libc_pvalloc(n));
}

} // extern "C"

#endif

namespace AllocationCounter {

// Calls must not nest or overlap, because they share one peak. What other threads allocate
// meanwhile is counted as well.
size_t PeakBytesDuring(const std::function<void()>& fn)
{
    const int64_t nStart = g_nLive.load();
    // Starting the peak at the present count leaves out earlier, higher peaks.
    g_nPeak.store(nStart);
    fn();
    const int64_t nPeak = g_nPeak.load() - nStart;
    return nPeak > 0 ? size_t(nPeak) : 0;
}

} // namespace AllocationCounter
