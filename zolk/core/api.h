// Marks the library's public entry points: exported from a shared build, C linkage throughout.
#pragma once

#include "platform/win32/types.h"

#define ZOLK_API extern "C" __attribute__((visibility("default")))
#define ZOLK_DEFAULT 0xFFFFFFFFu
