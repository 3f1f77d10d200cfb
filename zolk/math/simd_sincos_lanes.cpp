// The four-lane constants of the SIMD sine and cosine (see simd_sincos.h for why they live here).
#include "zolk/math/simd_sincos.h"

namespace zolk::math {

// Expands to a braced list of the same value four times, filling one four-float field of the
// record.
#define ZOLK_LANES(c)                                                                                                  \
    {                                                                                                                  \
        c, c, c, c                                                                                                     \
    }
// constinit makes the record constant-initialised, so it holds these values before any dynamic
// initialisation runs. The high part of pi/2, 1.5703125 = 201/128, has eight significant bits, so
// its product with any quadrant below 2^16 in magnitude is exact; the middle and low parts carry
// the rest of pi/2.
constinit const SinCosLanes kSinCosLanes = {
    .twoOverPi = ZOLK_LANES(0.63661977236f),
    .piOver2High = ZOLK_LANES(1.5703125f),
    .piOver2Middle = ZOLK_LANES(4.837512969970703125e-4f),
    .piOver2Low = ZOLK_LANES(7.54978995489188216e-8f),
    .sin7 = ZOLK_LANES(-1.9515295891e-4f),
    .sin5 = ZOLK_LANES(8.3321608736e-3f),
    .sin3 = ZOLK_LANES(-1.6666654611e-1f),
    .cos8 = ZOLK_LANES(2.443315711809948e-5f),
    .cos6 = ZOLK_LANES(-1.388731625493765e-3f),
    .cos4 = ZOLK_LANES(4.166664568298827e-2f),
    .half = ZOLK_LANES(0.5f),
    .one = ZOLK_LANES(1.0f),
    .oneOverPi = ZOLK_LANES(0.63661977236f * 0.5f),  // exactly half of twoOverPi
    .roundingShift = ZOLK_LANES(12582912.0f),
    .quarter = ZOLK_LANES(0.25f),
    .threeEighths = ZOLK_LANES(0.375f),
    .two = ZOLK_LANES(2.0f),
    .three = ZOLK_LANES(3.0f),
    .four = ZOLK_LANES(4.0f),
    .negativeZero = ZOLK_LANES(-0.0f),
};
#undef ZOLK_LANES

}  // namespace zolk::math
