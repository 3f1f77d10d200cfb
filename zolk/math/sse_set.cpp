// The SSE set: the routines of sse_kernels.h with single-precision moves and broadcasts.
#include "zolk/math/sse_set.h"

namespace zolk {

constinit const MathImplementationSet SseSet = kSseSlots;

}  // namespace zolk
