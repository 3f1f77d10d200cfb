// Whether the MMX paths of the JPEG reader and the box filter may run.
#pragma once

#include "platform/win32/types.h"

namespace zolk {

// 1 if the processor has MMX and the "DisableMMX" switch is not set, else 0. Once the switch has
// been seen set, the answer stays 0 for the life of the process.
BOOL IsMmxAvailable();

}  // namespace zolk
