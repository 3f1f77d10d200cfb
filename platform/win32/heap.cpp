#include "platform/win32/heap.h"

#include <cstdlib>

#include "platform/win32/errors.h"

namespace {

// Only its address matters: it is the handle of the process heap.
struct ProcessHeap {
    char unused;
} g_processHeap;

bool IsProcessHeap(HANDLE heap)
{
    if (heap == &g_processHeap)
        return true;
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

}  // namespace

HANDLE WINAPI GetProcessHeap() { return &g_processHeap; }

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes)
{
    if (!IsProcessHeap(hHeap))
        return nullptr;
    // A zero-byte block is still a distinct, freeable block.
    const SIZE_T bytes = dwBytes == 0 ? 1 : dwBytes;
    void* block = (dwFlags & HEAP_ZERO_MEMORY) ? std::calloc(1, bytes) : std::malloc(bytes);
    if (!block)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return block;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD /*dwFlags*/, LPVOID lpMem)
{
    if (!IsProcessHeap(hHeap))
        return FALSE;
    std::free(lpMem);
    return TRUE;
}
