// Process heap, for buffers the platform hands out and callers free with HeapFree.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD HEAP_ZERO_MEMORY = 0x00000008u;

HANDLE WINAPI GetProcessHeap();
LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes);
BOOL WINAPI HeapFree(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem);
