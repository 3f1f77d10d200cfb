// The SSE2 set's routines that are neither SSE routines nor shared kernels.
#pragma once

#include "zolk/math/types.h"

namespace zolk::sse2 {

ZolkMatrix* MatrixRotationX(ZolkMatrix* out, float angle);
ZolkMatrix* MatrixRotationY(ZolkMatrix* out, float angle);

}  // namespace zolk::sse2
