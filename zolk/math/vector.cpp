// The vector, plane and colour functions that are not dispatched.
#include "zolk/math/vector.h"

#include <algorithm>
#include <cmath>

#include "zolk/math/scalar.h"

// Squared lengths skip the square root and are plain float sums taken left to right.
float ZolkVec2LengthSq(const ZolkVector2* pV) { return pV->x * pV->x + pV->y * pV->y; }
float ZolkVec3LengthSq(const ZolkVector3* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z; }
float ZolkVec4LengthSq(const ZolkVector4* pV) { return pV->x * pV->x + pV->y * pV->y + pV->z * pV->z + pV->w * pV->w; }

float ZolkVec3Dot(const ZolkVector3* pV1, const ZolkVector3* pV2)
{
    return pV1->x * pV2->x + pV1->y * pV2->y + pV1->z * pV2->z;
}

ZolkVector3* ZolkVec3Subtract(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2)
{
    *pOut = *pV1 - *pV2;
    return pOut;
}

// The inputs are copied first, so pOut may alias pV1 or pV2. Values of s outside [0, 1]
// extrapolate: a.x = 0, b.x = 10, s = 0.25 gives 2.5.
ZolkVector3* ZolkVec3Lerp(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2, float s)
{
    const ZolkVector3 a = *pV1, b = *pV2;
    *pOut = {a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z)};
    return pOut;
}

// PlaneDot takes w from the vector. DotCoord treats w as 1 and DotNormal treats it as 0.
float ZolkPlaneDot(const ZolkPlane* pP, const ZolkVector4* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d * pV->w;
}

float ZolkPlaneDotCoord(const ZolkPlane* pP, const ZolkVector3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z + pP->d;
}

float ZolkPlaneDotNormal(const ZolkPlane* pP, const ZolkVector3* pV)
{
    return pP->a * pV->x + pP->b * pV->y + pP->c * pV->z;
}

// Alpha is interpolated like the colour channels, and copying the inputs first allows pOut to
// alias either one.
ZolkColor* ZolkColorLerp(ZolkColor* pOut, const ZolkColor* pC1, const ZolkColor* pC2, float s)
{
    const ZolkColor a = *pC1, b = *pC2;
    *pOut = {a.r + s * (b.r - a.r), a.g + s * (b.g - a.g), a.b + s * (b.b - a.b), a.a + s * (b.a - a.a)};
    return pOut;
}

ZolkColor* ZolkColorAdjustSaturation(ZolkColor* pOut, const ZolkColor* pC, float s)
{
    const ZolkColor c = *pC;
    // The three weights sum to 1, so a grey input stays unchanged. s = 0 gives pure grey, s = 1
    // returns the colour, and alpha is kept. The result is not clamped.
    const float grey = 0.2125f * c.r + 0.7154f * c.g + 0.0721f * c.b;
    *pOut = {grey + s * (c.r - grey), grey + s * (c.g - grey), grey + s * (c.b - grey), c.a};
    return pOut;
}

ZolkColor* ZolkColorAdjustContrast(ZolkColor* pOut, const ZolkColor* pC, float s)
{
    // Channels scale about 0.5 without clamping: r = 0.75 with s = 2 gives 1.0, and with s = 3
    // gives 1.25.
    const ZolkColor c = *pC;
    *pOut = {0.5f + s * (c.r - 0.5f), 0.5f + s * (c.g - 0.5f), 0.5f + s * (c.b - 0.5f), c.a};
    return pOut;
}

float ZolkFresnelTerm(float cosTheta, float refractionIndex)
{
    const float c = cosTheta, n = refractionIndex;
    // Grazing incidence reflects everything; this also keeps the divisions by c finite.
    if (c < zolk::math::kSmallestNormal)
        return 1.0f;
    const float c2 = c * c;
    // fabs keeps sqrt defined when n is below 1 and c2 + n*n falls under 1.
    const float g2 = std::fabs(c2 + n * n - 1.0f);
    const float g = std::sqrt(g2);
    // The numerator is (c - g)^2 and the denominator (c + g)^2. With c = 1 and n = 1, g = 1 and f0
    // = 0, and k2 and gk2 are 0, so f = 0.
    const float f0 = (c2 + g2 - 2.0f * c * g) / (c2 + g2 + 2.0f * c * g);
    const float oneMinusC2 = 1.0f - c2;
    const float k2 = oneMinusC2 * oneMinusC2 / c2;
    const float gk2 = 2.0f * g * oneMinusC2 / c;
    const float f = 0.5f * (f0 + f0 * (k2 + g2 - gk2) / (g2 + k2 + gk2));
    // The clamp keeps rounding error from producing a term outside [0, 1].
    return std::clamp(f, 0.0f, 1.0f);
}
