// 4x4 matrix functions. Each writes its result into the caller's record and returns it, so calls nest;
// the output may be the same record as any input.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/core/api.h"
#include "zolk/math/types.h"

// Defined in matrix.cpp without dispatch, like the look-at, perspective and ortho functions below.
// The other functions here go through the slot table.
ZOLK_API ZolkMatrix* ZolkMatrixIdentity(ZolkMatrix* pOut);
// Dispatched through slot 3, so the implementation that runs depends on the set bound at the first
// call.
ZOLK_API ZolkMatrix* ZolkMatrixMultiply(ZolkMatrix* pOut, const ZolkMatrix* pM1, const ZolkMatrix* pM2);
ZOLK_API ZolkMatrix* ZolkMatrixMultiplyTranspose(ZolkMatrix* pOut, const ZolkMatrix* pM1, const ZolkMatrix* pM2);
ZOLK_API ZolkMatrix* ZolkMatrixTranspose(ZolkMatrix* pOut, const ZolkMatrix* pM);
// Dispatched through slot 11, so the result comes from whichever set is bound.
ZOLK_API float ZolkMatrixDeterminant(const ZolkMatrix* pM);
// Null for a singular matrix, leaving pOut untouched; pDeterminant (optional) receives the determinant.
ZOLK_API ZolkMatrix* ZolkMatrixInverse(ZolkMatrix* pOut, float* pDeterminant, const ZolkMatrix* pM);

// This and the functions through yaw-pitch-roll are all dispatched, each through its own slot.
ZOLK_API ZolkMatrix* ZolkMatrixScaling(ZolkMatrix* pOut, float sx, float sy, float sz);
ZOLK_API ZolkMatrix* ZolkMatrixTranslation(ZolkMatrix* pOut, float x, float y, float z);
ZOLK_API ZolkMatrix* ZolkMatrixRotationX(ZolkMatrix* pOut, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationY(ZolkMatrix* pOut, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationZ(ZolkMatrix* pOut, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationAxis(ZolkMatrix* pOut, const ZolkVector3* pAxis, float angle);
ZOLK_API ZolkMatrix* ZolkMatrixRotationQuaternion(ZolkMatrix* pOut, const ZolkQuaternion* pQ);
ZOLK_API ZolkMatrix* ZolkMatrixRotationYawPitchRoll(ZolkMatrix* pOut, float yaw, float pitch, float roll);

// Every pointer argument is optional.
ZOLK_API ZolkMatrix* ZolkMatrixTransformation(ZolkMatrix* pOut, const ZolkVector3* pScalingCenter,
                                              const ZolkQuaternion* pScalingRotation, const ZolkVector3* pScaling,
                                              const ZolkVector3* pRotationCenter, const ZolkQuaternion* pRotation,
                                              const ZolkVector3* pTranslation);
// Takes the scale as one float, unlike the per-axis scaling vector of ZolkMatrixTransformation.
ZOLK_API ZolkMatrix* ZolkMatrixAffineTransformation(ZolkMatrix* pOut, float scaling, const ZolkVector3* pRotationCenter,
                                                    const ZolkQuaternion* pRotation, const ZolkVector3* pTranslation);

// pUp need not be unit length, since only its normalised cross product with the viewing direction
// is used.
ZOLK_API ZolkMatrix* ZolkMatrixLookAtLH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                                        const ZolkVector3* pUp);
ZOLK_API ZolkMatrix* ZolkMatrixLookAtRH(ZolkMatrix* pOut, const ZolkVector3* pEye, const ZolkVector3* pAt,
                                        const ZolkVector3* pUp);
// w and h are the view volume's width and height at the near plane, giving m11 = 2·zn/w.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveLH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveRH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
// aspect is width over height. The y scale is cosine over sine of half of fovy, and the x scale is
// that divided by aspect.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveFovLH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveFovRH(ZolkMatrix* pOut, float fovy, float aspect, float zn, float zf);
// l, r, b and t bound the view volume at the near plane.
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                      float zf);
ZOLK_API ZolkMatrix* ZolkMatrixPerspectiveOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                      float zf);
// w and h are the full extents, so a width of 4 gives an x scale of 0.5.
ZOLK_API ZolkMatrix* ZolkMatrixOrthoLH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixOrthoRH(ZolkMatrix* pOut, float w, float h, float zn, float zf);
ZOLK_API ZolkMatrix* ZolkMatrixOrthoOffCenterLH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                float zf);
// Uses the same x and y terms as the left-handed form; only the depth terms change sign.
ZOLK_API ZolkMatrix* ZolkMatrixOrthoOffCenterRH(ZolkMatrix* pOut, float l, float r, float b, float t, float zn,
                                                float zf);

// Flattens geometry onto the plane as seen from the light (w = 0: a direction, w = 1: a point).
ZOLK_API ZolkMatrix* ZolkMatrixShadow(ZolkMatrix* pOut, const ZolkVector4* pLight, const ZolkPlane* pPlane);
// Dispatched through slot 28, and ZolkMatrixShadow through slot 27.
ZOLK_API ZolkMatrix* ZolkMatrixReflect(ZolkMatrix* pOut, const ZolkPlane* pPlane);
