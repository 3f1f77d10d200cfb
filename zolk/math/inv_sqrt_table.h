// Piecewise-linear reciprocal square root of a reduced mantissa, used by the x87 normalisation.
#pragma once

namespace zolk {

struct InvSqrtRow {
    float slope, intercept;
};

extern const InvSqrtRow InvSqrtTable[512];

}  // namespace zolk
