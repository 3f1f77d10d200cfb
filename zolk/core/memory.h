// Non-throwing allocation. Every library allocation that can fail goes through these helpers so
// that failure becomes E_OUTOFMEMORY, and so that tests can make the n-th allocation fail.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace zolk {

namespace detail {
bool AllocationShouldFail();
}

// Test hook: after `successes` more allocations succeed, the next one fails (once); -1 disarms.
void SetAllocationFailureCountdown(long successes);

// Raw bytes, freed with FreeBytes. Null on failure.
void* AllocateBytes(std::size_t bytes);
void FreeBytes(void* p);

template <class T, class... Args>
T* NewObject(Args&&... args)
{
    if (detail::AllocationShouldFail())
        return nullptr;
    return new (std::nothrow) T(std::forward<Args>(args)...);
}

// An array of default-initialised (not zeroed) trivially constructible elements.
template <class T>
std::unique_ptr<T[]> NewArray(std::size_t count)
{
    if (detail::AllocationShouldFail())
        return nullptr;
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

}  // namespace zolk
