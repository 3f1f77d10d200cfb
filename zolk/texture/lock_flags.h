// The flags of SurfaceLock::Lock and VolumeLock::Lock; other bits are ignored.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

// The caller only reads: the platform lock is read-only and nothing is written back.
constexpr DWORD LOCK_READ_ONLY = 0x1;
// Read or write a private copy even where a direct lock would work; a surface read this way while
// the same surface is written (loading a surface from itself) sees its old contents.
constexpr DWORD LOCK_USE_SCRATCH = 0x10000;
// The caller overwrites the whole resource, so a whole write lock of a dynamic resource may discard.
constexpr DWORD LOCK_ALLOW_DISCARD = 0x20000;

}  // namespace zolk
