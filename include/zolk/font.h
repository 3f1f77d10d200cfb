// Text in any GDI font on a Direct3D 8 device. GDI rasterises the string; the result is drawn as
// small textured tiles with the sprite renderer, tinted by the text colour. All fonts of a device
// share one renderer, so Begin, End, OnLostDevice and OnResetDevice of any of them act on all.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/gdi/wingdi.h"
#include "zolk/api.h"

inline constexpr IID IID_IZolkFont = {0x2D7A6C43, 0x91E4, 0x4B58, {0xA6, 0x0F, 0x3C, 0x52, 0xE8, 0x17, 0x9B, 0x64}};

struct IZolkFont : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetLogFont(LOGFONTA* pLogFont) = 0;
    virtual HRESULT STDMETHODCALLTYPE Begin() = 0;
    // Returns the height of the text as GDI measured it, 0 when nothing was drawn. A count of -1
    // reads to the terminator; DT_CALCRECT places the text's box in the rectangle without drawing.
    virtual INT STDMETHODCALLTYPE DrawTextA(LPCSTR pString, INT Count, LPRECT pRect, DWORD Format, D3DCOLOR Color) = 0;
    virtual INT STDMETHODCALLTYPE DrawTextW(LPCWSTR pString, INT Count, LPRECT pRect, DWORD Format, D3DCOLOR Color) = 0;
    virtual HRESULT STDMETHODCALLTYPE End() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnLostDevice() = 0;
    virtual HRESULT STDMETHODCALLTYPE OnResetDevice() = 0;

protected:
    ~IZolkFont() = default;
};

ZOLK_API HRESULT WINAPI ZolkCreateFont(IDirect3DDevice8* pDevice, HFONT hFont, IZolkFont** ppFont);
ZOLK_API HRESULT WINAPI ZolkCreateFontIndirect(IDirect3DDevice8* pDevice, const LOGFONTA* pLogFont, IZolkFont** ppFont);
