// What every public header needs: the platform's base types, the mark of a public entry point
// (exported from a shared build, C linkage throughout) and the value that asks for a default.
#pragma once

#include "platform/win32/types.h"

#define ZOLK_API extern "C" __attribute__((visibility("default")))
#define ZOLK_DEFAULT 0xFFFFFFFFu
