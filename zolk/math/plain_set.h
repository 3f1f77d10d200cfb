// The plain implementations: they define the results that every other set reproduces.
#pragma once

#include "zolk/math/dispatch.h"

namespace zolk::plain {
ZOLK_MATH_SLOTS(ZOLK_DECLARE_MATH_SLOT)
}  // namespace zolk::plain
