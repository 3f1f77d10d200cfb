// The renderer every font of a device shares: a memory DC and DIB section that GDI draws text
// into, white on black, and tile textures that carry the coverage, as alpha, to the sprite
// renderer. RendererList finds the one of a device.
#pragma once

#include <array>

#include "platform/d3d8/d3d8.h"
#include "platform/gdi/wingdi.h"
#include "zolk/core/com_ptr.h"
#include "zolk/sprite.h"

namespace zolk {

class TextRenderer {
public:
    // The device's renderer with a reference added, or a new one.
    static HRESULT Acquire(IDirect3DDevice8* device, TextRenderer** renderer);

    void AddRef() { ++m_refs; }
    void Release();

    HRESULT Begin();
    HRESULT End();
    HRESULT OnLostDevice();
    HRESULT OnResetDevice();

    // Text of 8-bit (wide = false) or 16-bit characters in a font; returns GDI's height.
    INT DrawText(HFONT font, const void* text, INT count, bool wide, RECT* rect, DWORD format, D3DCOLOR color);

    // Gives the DC back the font it had before any text was drawn, so that a font can be deleted.
    void RestoreFont();

    IDirect3DDevice8* Device() const { return m_device.Get(); }

    // What tests look at.
    UINT TileWidth() const { return m_tileWidth; }
    UINT TileHeight() const { return m_tileHeight; }
    D3DFORMAT TileFormat() const { return m_tileFormat; }
    bool UsesDynamicTextures() const { return m_useDynamic; }
    UINT CurrentTile() const { return m_currentTile; }
    LONG DibWidth() const { return m_header.biWidth; }
    LONG DibHeight() const { return m_header.biHeight; }
    IDirect3DTexture8* TileTexture(UINT i) const { return m_tileTextures[i].Get(); }

    // Made by Acquire, destroyed by the last Release.
    TextRenderer() = default;
    ~TextRenderer();

private:
    static constexpr UINT kTileCount = 8;

    HRESULT Initialize(IDirect3DDevice8* device);
    HRESULT RecordStateBlock(DWORD& token);
    void DeleteStateBlocks();
    bool GrowDib(LONG width, LONG height);
    bool UploadTile(const RECT& source, const RECT& destination);

    ULONG m_refs = 1;
    ComPtr<IDirect3DDevice8> m_device;
    UINT m_currentTile = 0;
    ComPtr<IZolkSprite> m_sprite;
    std::array<ComPtr<IDirect3DTexture8>, kTileCount> m_tileTextures;
    std::array<ComPtr<IDirect3DSurface8>, kTileCount> m_tileSurfaces;
    bool m_useDynamic = false;
    D3DFORMAT m_tileFormat = D3DFMT_A8R8G8B8;
    UINT m_tileWidth = 64;
    UINT m_tileHeight = 16;
    bool m_inBegin = false;
    DWORD m_savedStateBlock = 0;
    DWORD m_textStateBlock = 0;
    HDC m_dc = nullptr;
    BITMAPINFOHEADER m_header{};
    HBITMAP m_dib = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    DWORD* m_dibBits = nullptr;
    D3DFORMAT m_dibFormat = D3DFMT_A8R8G8B8;
    HGDIOBJ m_previousFont = nullptr;
    TextRenderer* m_next = nullptr;
};

// The renderers alive in the process, newest first.
TextRenderer* RendererListHead();

}  // namespace zolk
