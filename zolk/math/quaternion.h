// Quaternion functions. Each writes into the caller's record and returns it; the output may be an input.
#pragma once

#include "zolk/core/api.h"
#include "zolk/math/types.h"

ZOLK_API float ZolkQuaternionDot(const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2);
ZOLK_API float ZolkQuaternionLengthSq(const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionConjugate(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
// Rotates by q1 first, then by q2.
ZOLK_API ZolkQuaternion* ZolkQuaternionMultiply(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1,
                                                const ZolkQuaternion* pQ2);
ZOLK_API ZolkQuaternion* ZolkQuaternionNormalize(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionInverse(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionLn(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionExp(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationAxis(ZolkQuaternion* pOut, const ZolkVector3* pAxis, float angle);
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationMatrix(ZolkQuaternion* pOut, const ZolkMatrix* pM);
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationYawPitchRoll(ZolkQuaternion* pOut, float yaw, float pitch, float roll);
// Both outputs are optional.
ZOLK_API void ZolkQuaternionToAxisAngle(const ZolkQuaternion* pQ, ZolkVector3* pAxis, float* pAngle);
ZOLK_API ZolkQuaternion* ZolkQuaternionSlerp(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2,
                                             float t);
ZOLK_API ZolkQuaternion* ZolkQuaternionSquad(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1, const ZolkQuaternion* pA,
                                             const ZolkQuaternion* pB, const ZolkQuaternion* pC, float t);
ZOLK_API void ZolkQuaternionSquadSetup(ZolkQuaternion* pAOut, ZolkQuaternion* pBOut, ZolkQuaternion* pCOut,
                                       const ZolkQuaternion* pQ0, const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2,
                                       const ZolkQuaternion* pQ3);
ZOLK_API ZolkQuaternion* ZolkQuaternionBaryCentric(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1,
                                                   const ZolkQuaternion* pQ2, const ZolkQuaternion* pQ3, float f,
                                                   float g);
