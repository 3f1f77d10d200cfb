// The quaternion functions that are not dispatched.
#include "zolk/math/quaternion.h"

float ZolkQuaternionDot(const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2)
{
    return pQ1->x * pQ2->x + pQ1->y * pQ2->y + pQ1->z * pQ2->z + pQ1->w * pQ2->w;
}

// The squared length as the dot with itself; no square root is taken.
float ZolkQuaternionLengthSq(const ZolkQuaternion* pQ) { return ZolkQuaternionDot(pQ, pQ); }

// The braced list is built before the store, so pOut may be pQ.
ZolkQuaternion* ZolkQuaternionConjugate(ZolkQuaternion* pOut, const ZolkQuaternion* pQ)
{
    *pOut = {-pQ->x, -pQ->y, -pQ->z, pQ->w};
    return pOut;
}
