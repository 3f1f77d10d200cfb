// Vector, matrix, quaternion, plane and colour functions, bound at first use to the routines for
// the processor at hand. Each writes its result into the caller's record and returns it (scalar
// functions return the float), so calls nest; the output may be the same record as any input.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/api.h"
#include "zolk/math_types.h"

// 4x4 matrices.
ZOLK_API ZolkMatrix* ZolkMatrixIdentity(ZolkMatrix* pOut);
// Under the row-vector convention of ZolkMatrix the product M1 M2 applies M1 to a point first and
// M2 after it, so a world matrix built as scaling times rotation times translation reads in the
// order the steps take effect.
ZOLK_API ZolkMatrix* ZolkMatrixMultiply(ZolkMatrix* pOut, const ZolkMatrix* pM1, const ZolkMatrix* pM2);
// The result is the transpose of the product M1 M2, so the pair can be handed on in column-major
// order without a separate ZolkMatrixTranspose call.
ZOLK_API ZolkMatrix* ZolkMatrixMultiplyTranspose(ZolkMatrix* pOut, const ZolkMatrix* pM1, const ZolkMatrix* pM2);
ZOLK_API ZolkMatrix* ZolkMatrixTranspose(ZolkMatrix* pOut, const ZolkMatrix* pM);
// A determinant of zero marks a singular matrix, the case in which ZolkMatrixInverse gives null
// and writes nothing.
ZOLK_API float ZolkMatrixDeterminant(const ZolkMatrix* pM);
// Null for a singular matrix, leaving pOut untouched; pDeterminant (optional) receives the determinant.
ZOLK_API ZolkMatrix* ZolkMatrixInverse(ZolkMatrix* pOut, float* pDeterminant, const ZolkMatrix* pM);

// The three factors sit on the diagonal; scaling (2, 3, 1) takes the point (1, 1, 1) to (2, 3, 1),
// and a factor of 0 flattens that axis and makes the matrix singular.
ZOLK_API ZolkMatrix* ZolkMatrixScaling(ZolkMatrix* pOut, float sx, float sy, float sz);
// Translation (5, 0, 0) moves the point (1, 2, 3) to (6, 2, 3); a direction transformed with w = 0
// keeps its value, because only row 4 holds the offset.
ZOLK_API ZolkMatrix* ZolkMatrixTranslation(ZolkMatrix* pOut, float x, float y, float z);
ZOLK_API ZolkMatrix* ZolkMatrixRotationX(ZolkMatrix* pOut, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationY(ZolkMatrix* pOut, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationZ(ZolkMatrix* pOut, float angle);
// The axis gives the direction of the rotation axis through the origin; a zero-length axis defines
// no rotation.
ZOLK_API ZolkMatrix* ZolkMatrixRotationAxis(ZolkMatrix* pOut, const ZolkVector3* pAxis, float angle);
// A unit quaternion gives a pure rotation; ZolkQuaternionRotationMatrix goes the other way.
ZOLK_API ZolkMatrix* ZolkMatrixRotationQuaternion(ZolkMatrix* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkMatrix* ZolkMatrixRotationYawPitchRoll(ZolkMatrix* pOut, float yaw, float pitch, float roll);

// Every pointer argument is optional.
ZOLK_API ZolkMatrix* ZolkMatrixTransformation(ZolkMatrix* pOut, const ZolkVector3* pScalingCenter,
                                              const ZolkQuaternion* pScalingRotation, const ZolkVector3* pScaling,
                                              const ZolkVector3* pRotationCenter, const ZolkQuaternion* pRotation,
                                              const ZolkVector3* pTranslation);
// Combines a uniform scale, a rotation about the given centre and a translation into one matrix,
// with the same optional pointers as ZolkMatrixTransformation but only a single scale factor.
ZOLK_API ZolkMatrix* ZolkMatrixAffineTransformation(ZolkMatrix* pOut, float scaling, const ZolkVector3* pRotationCenter,
                                                    const ZolkQuaternion* pRotation, const ZolkVector3* pTranslation);

// Builds a view matrix that moves the eye to the origin looking along the direction from eye to
// at; when up is parallel to that direction no sideways axis exists and the result is undefined.
ZOLK_API ZolkMatrix* ZolkMatrixLookAtLH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                                        const ZolkVector3* pUp);
// The right-handed twin of ZolkMatrixLookAtLH; the two differ only in which way the view axis
// points, so a scene must use LH or RH forms throughout.
ZOLK_API ZolkMatrix* ZolkMatrixLookAtRH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                                        const ZolkVector3* pUp);
// w and h give the size of the view volume at the near distance zn; zf is the far distance, and zn
// equal to zf divides by zero.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveLH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveRH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
// fovy is the vertical field of view and aspect the width divided by the height, for example 800 /
// 600 = 1.333 for an 800 by 600 viewport.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveFovLH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveFovRH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf);
// l, r, b and t bound the view volume at the near plane, so its centre need not lie on the view
// axis, as when one screen is split into tiles.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                      float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                      float zf);
// An orthographic projection keeps w at 1, so objects keep their size at any depth; w and h are
// the width and height of the visible box.
ZOLK_API ZolkMatrix* ZolkMatrixOrthoLH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixOrthoRH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixOrthoOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                float zf);
ZOLK_API ZolkMatrix* ZolkMatrixOrthoOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                float zf);

// Flattens geometry onto the plane as seen from the light (w = 0: a direction, w = 1: a point).
ZOLK_API ZolkMatrix* ZolkMatrixShadow(ZolkMatrix* pOut, const ZolkVector4* pLight, const ZolkPlane* pPlane);
// Mirrors every point across the plane, so a point on the plane stays where it is.
ZOLK_API ZolkMatrix* ZolkMatrixReflect(ZolkMatrix* pOut, const ZolkPlane* pPlane);

// Quaternions.
ZOLK_API float ZolkQuaternionDot(const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2);
// The squared length needs no square root; compare it with the square of a threshold, for example
// 0.01 for a length limit of 0.1.
ZOLK_API float ZolkQuaternionLengthSq(const ZolkQuaternion* pQ);
// Negates x, y and z and keeps w; for a unit quaternion the conjugate is also its inverse.
ZOLK_API ZolkQuaternion* ZolkQuaternionConjugate(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
// Rotates by q1 first, then by q2.
ZOLK_API ZolkQuaternion* ZolkQuaternionMultiply(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1,
                                                const ZolkQuaternion* pQ2);
ZOLK_API ZolkQuaternion* ZolkQuaternionNormalize(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
// The conjugate divided by the squared length, so for a unit quaternion it matches
// ZolkQuaternionConjugate.
ZOLK_API ZolkQuaternion* ZolkQuaternionInverse(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
// ZolkQuaternionLn and ZolkQuaternionExp are each other's inverse for unit quaternions.
ZOLK_API ZolkQuaternion* ZolkQuaternionLn(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionExp(ZolkQuaternion* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationAxis(ZolkQuaternion* pOut, const ZolkVector3* pAxis, float angle);
// The reverse of ZolkMatrixRotationQuaternion; only the rotation part of the matrix has a
// quaternion equivalent.
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationMatrix(ZolkQuaternion* pOut, const ZolkMatrix* pM);
ZOLK_API ZolkQuaternion* ZolkQuaternionRotationYawPitchRoll(ZolkQuaternion* pOut, float yaw, float pitch, float roll);
// Both outputs are optional.
ZOLK_API void ZolkQuaternionToAxisAngle(const ZolkQuaternion* pQ, ZolkVector3* pAxis, float* pAngle);
// t = 0 gives q1 and t = 1 gives q2 at constant angular speed; halfway between the identity and a
// quarter turn about z lies an eighth of a turn about z.
ZOLK_API ZolkQuaternion* ZolkQuaternionSlerp(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2,
                                             float t);
// q1 and the control points a, b and c come from ZolkQuaternionSquadSetup; t runs from 0 at q1 to
// 1 at the segment's end.
ZOLK_API ZolkQuaternion* ZolkQuaternionSquad(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1, const ZolkQuaternion* pA,
                                             const ZolkQuaternion* pB, const ZolkQuaternion* pC, float t);
// Takes four consecutive keys q0 to q3 and produces the control points for ZolkQuaternionSquad on
// the segment from q1 to q2, so neighbouring segments join smoothly.
ZOLK_API void ZolkQuaternionSquadSetup(ZolkQuaternion* pAOut, ZolkQuaternion* pBOut, ZolkQuaternion* pCOut,
                                       const ZolkQuaternion* pQ0, const ZolkQuaternion* pQ1, const ZolkQuaternion* pQ2,
                                       const ZolkQuaternion* pQ3);
// f = g = 0 gives q1, f = 1 with g = 0 gives q2, and f = 0 with g = 1 gives q3.
ZOLK_API ZolkQuaternion* ZolkQuaternionBaryCentric(ZolkQuaternion* pOut, const ZolkQuaternion* pQ1,
                                                   const ZolkQuaternion* pQ2, const ZolkQuaternion* pQ3, float f,
                                                   float g);

// Vectors, planes and colours.
ZOLK_API float ZolkVec2LengthSq(const ZolkVector2* pV);
ZOLK_API ZolkVector2* ZolkVec2Normalize(ZolkVector2* pOut, const ZolkVector2* pV);
// The vector is taken as (x, y, 0, 1); TransformCoord divides the result by its w, and
// TransformNormal uses w = 0 so the translation row is ignored.
ZOLK_API ZolkVector4* ZolkVec2Transform(ZolkVector4* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector2* ZolkVec2TransformCoord(ZolkVector2* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
ZOLK_API ZolkVector2* ZolkVec2TransformNormal(ZolkVector2* pOut, const ZolkVector2* pV, const ZolkMatrix* pM);
// s = 0 gives v1 and s = 1 gives v2; t1 and t2 are the curve's tangents at those two ends.
ZOLK_API ZolkVector2* ZolkVec2Hermite(ZolkVector2* pOut, const ZolkVector2* pV1, const ZolkVector2* pT1,
                                      const ZolkVector2* pV2, const ZolkVector2* pT2, float s);
// The curve passes through v1 at s = 0 and v2 at s = 1; v0 and v3 only shape the tangents there.
ZOLK_API ZolkVector2* ZolkVec2CatmullRom(ZolkVector2* pOut, const ZolkVector2* pV0, const ZolkVector2* pV1,
                                         const ZolkVector2* pV2, const ZolkVector2* pV3, float s);
// The result is v1 + f (v2 - v1) + g (v3 - v1); f = g = 0.25 lands halfway between v1 and the
// middle of the edge from v2 to v3.
ZOLK_API ZolkVector2* ZolkVec2BaryCentric(ZolkVector2* pOut, const ZolkVector2* pV1, const ZolkVector2* pV2,
                                          const ZolkVector2* pV3, float f, float g);

ZOLK_API float ZolkVec3LengthSq(const ZolkVector3* pV);
ZOLK_API float ZolkVec3Dot(const ZolkVector3* pV1, const ZolkVector3* pV2);
ZOLK_API ZolkVector3* ZolkVec3Subtract(ZolkVector3* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2);
// Computes v1 + s (v2 - v1); an s outside 0 to 1 extrapolates beyond the two points.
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
// The inverse of ZolkVec3Project: a viewport position with its depth maps back to a point in the
// space that the world matrix transforms from.
ZOLK_API ZolkVector3* ZolkVec3Unproject(ZolkVector3* pOut, const ZolkVector3* pV, const D3DVIEWPORT8* pViewport,
                                        const ZolkMatrix* pProjection, const ZolkMatrix* pView,
                                        const ZolkMatrix* pWorld);

ZOLK_API float ZolkVec4LengthSq(const ZolkVector4* pV);
ZOLK_API ZolkVector4* ZolkVec4Normalize(ZolkVector4* pOut, const ZolkVector4* pV);
ZOLK_API ZolkVector4* ZolkVec4Transform(ZolkVector4* pOut, const ZolkVector4* pV, const ZolkMatrix* pM);
// The four-dimensional cross product gives a vector perpendicular to all three inputs.
ZOLK_API ZolkVector4* ZolkVec4Cross(ZolkVector4* pOut, const ZolkVector4* pU, const ZolkVector4* pV,
                                    const ZolkVector4* pW);
ZOLK_API ZolkVector4* ZolkVec4Hermite(ZolkVector4* pOut, const ZolkVector4* pV1, const ZolkVector4* pT1,
                                      const ZolkVector4* pV2, const ZolkVector4* pT2, float s);
ZOLK_API ZolkVector4* ZolkVec4CatmullRom(ZolkVector4* pOut, const ZolkVector4* pV0, const ZolkVector4* pV1,
                                         const ZolkVector4* pV2, const ZolkVector4* pV3, float s);
ZOLK_API ZolkVector4* ZolkVec4BaryCentric(ZolkVector4* pOut, const ZolkVector4* pV1, const ZolkVector4* pV2,
                                          const ZolkVector4* pV3, float f, float g);

// Computes a x + b y + c z + d w; DotCoord takes w = 1 and DotNormal w = 0, so for plane (0, 1, 0,
// -2) the point (0, 5, 0) gives 3 and the normal part alone gives 5.
ZOLK_API float ZolkPlaneDot(const ZolkPlane* pP, const ZolkVector4* pV);
ZOLK_API float ZolkPlaneDotCoord(const ZolkPlane* pP, const ZolkVector3* pV);
ZOLK_API float ZolkPlaneDotNormal(const ZolkPlane* pP, const ZolkVector3* pV);
// Scales all four values by the reciprocal length of (a, b, c), after which DotCoord yields true
// signed distances.
ZOLK_API ZolkPlane* ZolkPlaneNormalize(ZolkPlane* pOut, const ZolkPlane* pP);
// d becomes minus the dot product of point and normal, so the point itself gives DotCoord 0.
ZOLK_API ZolkPlane* ZolkPlaneFromPointNormal(ZolkPlane* pOut, const ZolkVector3* pPoint, const ZolkVector3* pNormal);
// The normal follows the winding of the three points, so swapping two of them turns the plane to
// face the other way.
ZOLK_API ZolkPlane* ZolkPlaneFromPoints(ZolkPlane* pOut, const ZolkVector3* pV1, const ZolkVector3* pV2,
                                        const ZolkVector3* pV3);
// Null when the line through v1 and v2 is parallel to the plane.
ZOLK_API ZolkVector3* ZolkPlaneIntersectLine(ZolkVector3* pOut, const ZolkPlane* pP, const ZolkVector3* pV1,
                                             const ZolkVector3* pV2);
ZOLK_API ZolkPlane* ZolkPlaneTransform(ZolkPlane* pOut, const ZolkPlane* pP, const ZolkMatrix* pM);

// Interpolates each channel, alpha included, as c1 + s (c2 - c1).
ZOLK_API ZolkColor* ZolkColorLerp(ZolkColor* pOut, const ZolkColor* pC1, const ZolkColor* pC2, float s);
ZOLK_API ZolkColor* ZolkColorAdjustSaturation(ZolkColor* pOut, const ZolkColor* pC, float s);
ZOLK_API ZolkColor* ZolkColorAdjustContrast(ZolkColor* pOut, const ZolkColor* pC, float s);
ZOLK_API float ZolkFresnelTerm(float cosTheta, float refractionIndex);
