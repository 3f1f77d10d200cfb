// The table of the once-rounded arc tangent, in double precision (from 80-bit evaluations,
// rounded to nearest; the tests check every entry against the library's functions).
#include "zolk/math/once_rounded_trig.h"

namespace zolk::math {

const double kAtanOfSixteenths[kAtanTableSize] = {
    0x0p+0,  // 0/16
    0x1.ff55bb72cfdeap-5,  // 1/16
    0x1.fd5ba9aac2f6ep-4,  // 2/16
    0x1.7b97b4bce5b02p-3,  // 3/16
    0x1.f5b75f92c80ddp-3,  // 4/16
    0x1.362773707ebccp-2,  // 5/16
    0x1.6f61941e4def1p-2,  // 6/16
    0x1.a64eec3cc23fdp-2,  // 7/16
    0x1.dac670561bb4fp-2,  // 8/16
    0x1.0657e94db30dp-1,  // 9/16
    0x1.1e00babdefeb4p-1,  // 10/16
    0x1.345f01cce37bbp-1,  // 11/16
    0x1.4978fa3269ee1p-1,  // 12/16
    0x1.5d58987169b18p-1,  // 13/16
    0x1.700a7c5784634p-1,  // 14/16
    0x1.819d0b7158a4dp-1,  // 15/16
    0x1.921fb54442d18p-1,  // 16/16
};

}  // namespace zolk::math
