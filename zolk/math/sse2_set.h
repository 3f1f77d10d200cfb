// The SSE2 set's routines that are neither SSE routines nor shared kernels.
#pragma once

#include "zolk/math/types.h"

namespace zolk::sse2 {

ZolkMatrix* MatrixRotationX(ZolkMatrix* out, float angle);
ZolkMatrix* MatrixRotationY(ZolkMatrix* out, float angle);
ZolkQuaternion* QuaternionSlerp(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2, float t);

}  // namespace zolk::sse2
