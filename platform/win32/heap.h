// Process heap, for buffers the platform hands out and callers free with HeapFree.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008u;

// The stand-in has one heap, the process heap; other handles are refused (ERROR_INVALID_HANDLE).
HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
// Freeing null succeeds and does nothing.
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
