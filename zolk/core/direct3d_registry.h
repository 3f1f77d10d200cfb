// The Direct3D switches under HKEY_LOCAL_MACHINE\Software\Microsoft\Direct3D.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

// Reads the named value into buffer (bufferSize bytes). Returns 1 only when the value exists, fits
// and has expectedType; a value of another type may already have been copied into buffer.
int ReadDirect3DDword(DWORD expectedType, LPCSTR valueName, void* buffer, DWORD bufferSize);

}  // namespace zolk
