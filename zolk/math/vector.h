// Vector, plane and colour functions. Each writes into the caller's record and returns it (scalar
// functions return the float); the output may be an input of the same record type.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/core/api.h"
#include "zolk/math/types.h"

ZOLK_API float ZolkVec2LengthSq(const ZolkVector2* pV);
ZOLK_API ZolkVector2* ZolkVec2Normalize(ZolkVector2* pOut, const ZolkVector2* pV);
ZOLK_API ZolkVector4* ZolkVec2Transform(ZolkVector4* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector2* ZolkVec2TransformCoord(ZolkVector2* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector2* ZolkVec2TransformNormal(ZolkVector2* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector2* ZolkVec2Hermite(ZolkVector2* pOut, const ZolkVector2* pV1, const ZolkVector2* pT1,
                                      const ZolkVector2* pV2, const ZolkVector2* pT2, float s);
ZOLK_API ZolkVector2* ZolkVec2CatmullRom(ZolkVector2* pOut, const ZolkVector2* pV0, const ZolkVector2* pV1,
                                         const ZolkVector2* pV2, const ZolkVector2* pV3, float s);
ZOLK_API ZolkVector2* ZolkVec2BaryCentric(ZolkVector2* pOut, const ZolkVector2* pV1, const ZolkVector2* pV2,
                                          const ZolkVector2* pV3, float f, float g);

ZOLK_API float ZolkVec3LengthSq(const ZolkVector3* pV);
ZOLK_API float ZolkVec3Dot(const ZolkVector3* pV1, const ZolkVector3* pV2);
ZOLK_API ZolkVector3* ZolkVec3Subtract(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2);
ZOLK_API ZolkVector3* ZolkVec3Lerp(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2, float s);
ZOLK_API ZolkVector3* ZolkVec3Normalize(ZolkVector3* pOut, const ZolkVector3* pV);
ZOLK_API ZolkVector4* ZolkVec3Transform(ZolkVector4* pOut, const ZolkVector3* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector3* ZolkVec3TransformCoord(ZolkVector3* pOut, const ZolkVector3* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector3* ZolkVec3TransformNormal(ZolkVector3* pOut, const ZolkVector3* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector3* ZolkVec3Hermite(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pT1,
                                      const ZolkVector3* pV2, const ZolkVector3* pT2, float s);
ZOLK_API ZolkVector3* ZolkVec3CatmullRom(ZolkVector3* pOut, const ZolkVector3* pV0, const ZolkVector3* pV1,
                                         const ZolkVector3* pV2, const ZolkVector3* pV3, float s);
ZOLK_API ZolkVector3* ZolkVec3BaryCentric(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2,
                                          const ZolkVector3* pV3, float f, float g);
// The viewport and the three matrices are optional.
ZOLK_API ZolkVector3* ZolkVec3Project(ZolkVector3* pOut, const ZolkVector3* pV, const D3DVIEWPORT8* pViewport,
                                      const ZolkMatrix* pProjection, const ZolkMatrix* pView, const ZolkMatrix* pWorld);
ZOLK_API ZolkVector3* ZolkVec3Unproject(ZolkVector3* pOut, const ZolkVector3* pV, const D3DVIEWPORT8* pViewport,
                                        const ZolkMatrix* pProjection, const ZolkMatrix* pView,
                                        const ZolkMatrix* pWorld);

ZOLK_API float ZolkVec4LengthSq(const ZolkVector4* pV);
ZOLK_API ZolkVector4* ZolkVec4Normalize(ZolkVector4* pOut, const ZolkVector4* pV);
ZOLK_API ZolkVector4* ZolkVec4Transform(ZolkVector4* pOut, const ZolkVector4* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector4* ZolkVec4Cross(ZolkVector4* pOut, const ZolkVector4* pU, const ZolkVector4* pV,
                                    const ZolkVector4* pW);
ZOLK_API ZolkVector4* ZolkVec4Hermite(ZolkVector4* pOut, const ZolkVector4* pV1, const ZolkVector4* pT1,
                                      const ZolkVector4* pV2, const ZolkVector4* pT2, float s);
ZOLK_API ZolkVector4* ZolkVec4CatmullRom(ZolkVector4* pOut, const ZolkVector4* pV0, const ZolkVector4* pV1,
                                         const ZolkVector4* pV2, const ZolkVector4* pV3, float s);
ZOLK_API ZolkVector4* ZolkVec4BaryCentric(ZolkVector4* pOut, const ZolkVector4* pV1, const ZolkVector4* pV2,
                                          const ZolkVector4* pV3, float f, float g);

ZOLK_API float ZolkPlaneDot(const ZolkPlane* pP, const ZolkVector4* pV);
ZOLK_API float ZolkPlaneDotCoord(const ZolkPlane* pP, const ZolkVector3* pV);
ZOLK_API float ZolkPlaneDotNormal(const ZolkPlane* pP, const ZolkVector3* pV);
ZOLK_API ZolkPlane* ZolkPlaneNormalize(ZolkPlane* pOut, const ZolkPlane* pP);
ZOLK_API ZolkPlane* ZolkPlaneFromPointNormal(ZolkPlane* pOut, const ZolkVector3* pPoint, const ZolkVector3* pNormal);
ZOLK_API ZolkPlane* ZolkPlaneFromPoints(ZolkPlane* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2,
                                        const ZolkVector3* pV3);
// Null when the line through v1 and v2 is parallel to the plane.
ZOLK_API ZolkVector3* ZolkPlaneIntersectLine(ZolkVector3* pOut, const ZolkPlane* pP, const ZolkVector3* pV1,
                                             const ZolkVector3* pV2);
ZOLK_API ZolkPlane* ZolkPlaneTransform(ZolkPlane* pOut, const ZolkPlane* pP, const ZolkMatrix* pM);

ZOLK_API ZolkColor* ZolkColorLerp(ZolkColor* pOut, const ZolkColor* pC1, const ZolkColor* pC2, float s);
ZOLK_API ZolkColor* ZolkColorAdjustSaturation(ZolkColor* pOut, const ZolkColor* pC, float s);
ZOLK_API ZolkColor* ZolkColorAdjustContrast(ZolkColor* pOut, const ZolkColor* pC, float s);
ZOLK_API float ZolkFresnelTerm(float cosTheta, float refractionIndex);
