// The SSE2 set's spherical linear interpolation: the plain arithmetic with the once-rounded sine and
// arc tangent, which give the plain routine's bits without its calls into the C library.
#include "zolk/math/once_rounded_trig.h"
#include "zolk/math/slerp.h"
#include "zolk/math/sse2_set.h"

namespace zolk::sse2 {

namespace {

struct OnceRoundedTrig {
    static float Atan2(float y, float x) { return math::Atan2RoundedOnce(y, x); }
    static math::SinPair SinOfBoth(float a0, float a1) { return math::SinRoundedOnce(a0, a1); }
};

}  // namespace

ZolkQuaternion* QuaternionSlerp(ZolkQuaternion* out, const ZolkQuaternion* q1, const ZolkQuaternion* q2, float t)
{
    return math::Slerp<OnceRoundedTrig>(out, q1, q2, t);
}

}  // namespace zolk::sse2
