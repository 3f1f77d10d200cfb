#include "zolk/core/memory.h"

#include <cstdlib>

namespace zolk {

namespace {
// Process-wide and unsynchronised: the library runs on its caller's thread, and the hook is for tests.
long g_failureCountdown = -1;
}  // namespace

void SetAllocationFailureCountdown(long successes) { g_failureCountdown = successes; }

bool detail::AllocationShouldFail()
{
    if (g_failureCountdown < 0)
        return false;
    if (g_failureCountdown == 0) {
        g_failureCountdown = -1;
        return true;
    }
    --g_failureCountdown;
    return false;
}

void* AllocateBytes(std::size_t bytes)
{
    if (detail::AllocationShouldFail())
        return nullptr;
    return std::malloc(bytes == 0 ? 1 : bytes);
}

void FreeBytes(void* p) { std::free(p); }

}  // namespace zolk
