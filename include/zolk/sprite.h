// The sprite renderer: draws a rectangle of a texture as a textured, tinted quad, placed by a 2D
// scaling, rotation and translation or by any matrix. Between Begin and End it owns the device's
// states and gives them back at End; a draw outside Begin and End brackets itself.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "zolk/api.h"
#include "zolk/math_types.h"

inline constexpr IID IID_IZolkSprite = {0x5B0C7E21, 0x3A4D, 0x4F6E, {0x9C, 0x21, 0x7A, 0x0B, 0x5E, 0x43, 0xD1, 0x8F}};

struct IZolkSprite : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT STDMETHODCALLTYPE Begin() = 0;
    virtual HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture8* pSrcTexture, const RECT* pSrcRect,
                                           const ZolkVector2* pScaling, const ZolkVector2* pRotationCenter,
                                           float Rotation, const ZolkVector2* pTranslation, D3DCOLOR Color) = 0;
    virtual HRESULT STDMETHODCALLTYPE DrawTransform(IDirect3DTexture8* pSrcTexture, const RECT* pSrcRect,
                                                    const ZolkMatrix* pTransform, D3DCOLOR Color) = 0;
    virtual HRESULT STDMETHODCALLTYPE End() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;

protected:
    ~IZolkSprite() = default;
};

ZOLK_API HRESULT WINAPI ZolkCreateSprite(IDirect3DDevice8* pDevice, IZolkSprite** ppSprite);
