/*
 * Draws text by letting GDI render it, white on black, into a DIB section on a memory DC, turning
 * each pixel's coverage into a white texel with that alpha, uploading the result tile by tile into
 * small textures and drawing each tile through a sprite. One TextRenderer per device lives in a
 * process-wide linked list, counted by Acquire and Release. DrawText measures, aligns and grows
 * the DIB when needed, then brackets the tile draws in Begin and End unless the caller did.
 * OnLostDevice and OnResetDevice drop and rebuild state blocks and, with dynamic textures, the
 * tiles.
 */
#include "zolk/draw/text_renderer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/win32/codepage.h"
#include "platform/win32/version.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/filter.h"
#include "zolk/texture.h"

namespace zolk {
namespace {

// Fonts are created, drawn and destroyed on one thread, so the list needs no lock.
TextRenderer* g_rendererList = nullptr;

// Discard lets the single dynamic tile be refilled for each piece without waiting for the draw
// that last used it.
constexpr DWORD kDynamicLock = D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK;

// Coverage sits in the blue byte of a DIB pixel; as a tile texel it becomes alpha on white.
inline DWORD CoverageTexel(DWORD pixel) { return (pixel << 24) | 0x00FFFFFFu; }

// Non-NT platforms get ANSI text only; DrawText converts wide strings for them.
bool IsWindowsNt()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// Adds half the current size until needed fits: from 256 toward 600 gives 384, 576, then 864. The
// result is capped at the largest LONG.
LONG Grown(LONG size, LONG needed)
{
    long long grown = size;
    while (grown < needed)
        grown += grown / 2;
    return static_cast<LONG>(std::min<long long>(grown, 0x7FFFFFFF));
}

}  // namespace

TextRenderer* RendererListHead() { return g_rendererList; }

HRESULT TextRenderer::Acquire(IDirect3DDevice8* device, TextRenderer** renderer)
{
    // Devices are matched by pointer; a match gains a reference and no new renderer is made.
    for (TextRenderer* r = g_rendererList; r; r = r->m_next)
        if (r->m_device.Get() == device) {
            r->AddRef();
            *renderer = r;
            return S_OK;
        }
    TextRenderer* created = NewObject<TextRenderer>();
    if (!created)
        return E_OUTOFMEMORY;
    if (const HRESULT hr = created->Initialize(device); FAILED(hr)) {
        // Release destroys the half-built renderer, whose destructor unlinks it and frees whatever
        // Initialize already made.
        created->Release();
        return hr;
    }
    *renderer = created;
    return S_OK;
}

void TextRenderer::Release()
{
    if (--m_refs == 0)
        delete this;
}

HRESULT TextRenderer::Initialize(IDirect3DDevice8* device)
{
    // Linked first so the destructor, which searches the list, can unlink the renderer even if a
    // later step fails.
    m_next = g_rendererList;
    g_rendererList = this;
    m_device = ComPtr<IDirect3DDevice8>::Retain(device);
    D3DCAPS8 caps{};
    ZOLK_TRY(device->GetDeviceCaps(&caps));
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ZOLK_TRY(device->GetCreationParameters(&creation));
    // With dynamic textures a single default-pool tile is refilled with discard; otherwise eight
    // managed tiles take turns.
    m_useDynamic = (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) != 0;
    // Makes the tiles now, since m_tileTextures[0] is still empty.
    ZOLK_TRY(OnResetDevice());
    ZOLK_TRY(ZolkCreateSprite(device, m_sprite.ReleaseAndGetAddressOf()));

    m_header.biSize = sizeof(BITMAPINFOHEADER);
    // m_header keeps a positive height; only the BITMAPINFO given to CreateDIBSection is negated.
    m_header.biWidth = 256;
    m_header.biHeight = 256;
    m_header.biPlanes = 1;
    m_header.biBitCount = 32;
    m_header.biCompression = BI_RGB;
    m_dibFormat = D3DFMT_A8R8G8B8;

    m_dc = CreateCompatibleDC(nullptr);
    if (!m_dc)
        return E_OUTOFMEMORY;
    BITMAPINFO info{};
    info.bmiHeader = m_header;
    info.bmiHeader.biHeight = -m_header.biHeight;  // rows top-down
    void* bits = nullptr;
    m_dib = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_dib)
        return E_OUTOFMEMORY;
    m_dibBits = static_cast<DWORD*>(bits);
    // Opaque black background and white text leave the coverage equal in all three colour bytes,
    // of which CoverageTexel reads the blue one.
    SetBkMode(m_dc, OPAQUE);
    SetBkColor(m_dc, 0);
    SetTextColor(m_dc, 0xFFFFFF);
    // The DC's first bitmap is kept so it can be selected back before the DIB is deleted.
    m_previousBitmap = SelectObject(m_dc, m_dib);
    return S_OK;
}

TextRenderer::~TextRenderer()
{
    // State blocks go first, while m_device still holds the device; then textures, sprite and
    // device, then the GDI objects, with the first font and bitmap selected back before the DIB
    // and DC are deleted.
    DeleteStateBlocks();
    for (UINT i = 0; i < kTileCount; ++i) {
        m_tileSurfaces[i].Reset();
        m_tileTextures[i].Reset();
    }
    m_sprite.Reset();
    m_device.Reset();
    if (m_dc) {
        RestoreFont();
        if (m_previousBitmap)
            SelectObject(m_dc, m_previousBitmap);
        if (m_dib)
            DeleteObject(m_dib);
        DeleteDC(m_dc);
    }
    // Walks the links by address so the head and inner nodes unlink the same way.
    for (TextRenderer** link = &g_rendererList; *link; link = &(*link)->m_next)
        if (*link == this) {
            *link = m_next;
            break;
        }
}

void TextRenderer::RestoreFont()
{
    // m_previousFont is cleared so the next DrawText records the DC's font afresh.
    if (m_previousFont) {
        SelectObject(m_dc, m_previousFont);
        m_previousFont = nullptr;
    }
}

HRESULT TextRenderer::OnResetDevice()
{
    // Returns at once while tiles exist, as managed tiles still do after a reset; dynamic ones
    // were released in OnLostDevice and are made again here.
    if (m_tileTextures[0])
        return S_OK;
    const DWORD usage = m_useDynamic ? D3DUSAGE_DYNAMIC : 0;
    const D3DPOOL pool = m_useDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
    const UINT count = m_useDynamic ? 1 : kTileCount;
    // Starting from 64x16 and A8R8G8B8, the tile size and format are passed by address; whatever
    // they hold afterwards sizes every tile created below.
    ZOLK_TRY(
        ZolkCheckTextureRequirements(m_device.Get(), &m_tileWidth, &m_tileHeight, nullptr, usage, &m_tileFormat, pool));
    for (UINT i = 0; i < count; ++i) {
        ZOLK_TRY(ZolkCreateTexture(m_device.Get(), m_tileWidth, m_tileHeight, 1, usage, m_tileFormat, pool,
                                   m_tileTextures[i].ReleaseAndGetAddressOf()));
        ZOLK_TRY(m_tileTextures[i]->GetSurfaceLevel(0, m_tileSurfaces[i].ReleaseAndGetAddressOf()));
    }
    return S_OK;
}

void TextRenderer::DeleteStateBlocks()
{
    if (!m_device)
        return;
    if (m_savedStateBlock)
        m_device->DeleteStateBlock(m_savedStateBlock);
    if (m_textStateBlock)
        m_device->DeleteStateBlock(m_textStateBlock);
    m_savedStateBlock = m_textStateBlock = 0;
}

HRESULT TextRenderer::OnLostDevice()
{
    DeleteStateBlocks();
    if (m_sprite)
        m_sprite->OnLostDevice();
    // Default-pool textures must be gone before the device is reset; managed ones survive it.
    if (m_useDynamic)
        for (UINT i = 0; i < kTileCount; ++i) {
            m_tileSurfaces[i].Reset();
            m_tileTextures[i].Reset();
        }
    return S_OK;
}

HRESULT TextRenderer::RecordStateBlock(DWORD& token)
{
    // Both blocks record only Z-buffering off: capturing one saves the caller's setting and
    // applying the other turns it off for the text.
    ZOLK_TRY(m_device->BeginStateBlock());
    m_device->SetRenderState(D3DRS_ZENABLE, 0);
    return m_device->EndStateBlock(&token);
}

HRESULT TextRenderer::Begin()
{
    if (m_inBegin)
        return D3DERR_INVALIDCALL;
    // A missing block, as after OnLostDevice, makes both be recorded again.
    if (!m_savedStateBlock || !m_textStateBlock) {
        DeleteStateBlocks();
        ZOLK_TRY(RecordStateBlock(m_savedStateBlock));
        ZOLK_TRY(RecordStateBlock(m_textStateBlock));
    }
    // The sprite's Begin runs first, so the captured block holds states after the sprite changed
    // them, and End restores them before the sprite restores its own.
    ZOLK_TRY(m_sprite->Begin());
    m_device->CaptureStateBlock(m_savedStateBlock);
    m_device->ApplyStateBlock(m_textStateBlock);
    m_inBegin = true;
    return S_OK;
}

HRESULT TextRenderer::End()
{
    if (!m_inBegin)
        return D3DERR_INVALIDCALL;
    m_device->ApplyStateBlock(m_savedStateBlock);
    m_sprite->End();
    m_inBegin = false;
    return S_OK;
}

bool TextRenderer::GrowDib(LONG width, LONG height)
{
    // Example: a 256x256 DIB asked for 300x100 becomes 384 wide and stays 256 tall, since the
    // height already fits.
    if (width <= m_header.biWidth && height <= m_header.biHeight)
        return true;
    BITMAPINFO info{};
    info.bmiHeader = m_header;
    info.bmiHeader.biWidth = Grown(m_header.biWidth, width);
    info.bmiHeader.biHeight = Grown(m_header.biHeight, height);
    const LONG grownHeight = info.bmiHeader.biHeight;
    info.bmiHeader.biHeight = -grownHeight;
    void* bits = nullptr;
    HBITMAP grown = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!grown)
        return false;
    // The new bitmap is selected before the old one is deleted, so the DC never holds a deleted
    // bitmap; on failure the old DIB stays in use.
    SelectObject(m_dc, grown);
    DeleteObject(m_dib);
    m_dib = grown;
    m_dibBits = static_cast<DWORD*>(bits);
    m_header.biWidth = info.bmiHeader.biWidth;
    m_header.biHeight = grownHeight;
    return true;
}

bool TextRenderer::UploadTile(const RECT& source, const RECT& destination)
{
    IDirect3DSurface8* surface = m_tileSurfaces[m_currentTile].Get();
    if (!surface)
        return false;
    const UINT dibPitch = static_cast<UINT>(m_header.biWidth) * 4;
    // Other tile formats get rows DrawText already turned into coverage texels, converted by the
    // loader with point filtering; A8R8G8B8 tiles are locked and converted while copying.
    if (m_tileFormat != D3DFMT_A8R8G8B8)
        return SUCCEEDED(ZolkLoadSurfaceFromMemory(surface, nullptr, &destination, m_dibBits, m_dibFormat, dibPitch,
                                                   nullptr, &source, ZOLK_FILTER_POINT, 0));
    D3DLOCKED_RECT locked{};
    // A dynamic tile is locked whole with discard and written from its top-left, which matches
    // destination since it always starts at 0,0.
    if (FAILED(m_useDynamic ? surface->LockRect(&locked, nullptr, kDynamicLock)
                            : surface->LockRect(&locked, &destination, D3DLOCK_NOSYSLOCK)))
        return false;
    const LONG w = source.right - source.left;
    for (LONG y = 0; y < source.bottom - source.top; ++y) {
        // DIB rows lie biWidth pixels apart, the tile's rows Pitch bytes apart.
        const DWORD* from = m_dibBits + static_cast<size_t>(source.top + y) * m_header.biWidth + source.left;
        auto* to = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch);
        for (LONG x = 0; x < w; ++x)
            to[x] = CoverageTexel(from[x]);
    }
    surface->UnlockRect();
    return true;
}

INT TextRenderer::DrawText(HFONT font, const void* text, INT count, bool wide, RECT* rect, DWORD format, D3DCOLOR color)
{
    // Returns 0 for null text or rectangle, or when allocation or DIB growth fails; otherwise
    // GDI's result.
    if (!text || !rect)
        return 0;
    LONG width = rect->right - rect->left;
    LONG height = rect->bottom - rect->top;

    // A platform without wide GDI text gets the string in its code page.
    std::unique_ptr<char[]> converted;
    if (wide && !IsWindowsNt()) {
        const auto* wideText = static_cast<LPCWSTR>(text);
        const int size = WideCharToMultiByte(CP_ACP, 0, wideText, count, nullptr, 0, nullptr, nullptr);
        converted = NewArray<char>(static_cast<size_t>(std::max(size, 1)));
        if (!converted)
            return 0;
        // count becomes the number of bytes written, which DrawTextA then reads.
        count = WideCharToMultiByte(CP_ACP, 0, wideText, count, converted.get(), size, nullptr, nullptr);
        text = converted.get();
        wide = false;
    }
    const auto gdiDrawText = [&](RECT* into, UINT flags) {
        return wide ? ::DrawTextW(m_dc, static_cast<LPCWSTR>(text), count, into, flags)
                    : ::DrawTextA(m_dc, static_cast<LPCSTR>(text), count, into, flags);
    };

    // Only the first font replaced is remembered, so RestoreFont returns to the DC's original font
    // however many fonts were drawn.
    HGDIOBJ previous = SelectObject(m_dc, font);
    if (!m_previousFont)
        m_previousFont = previous;

    RECT measured{0, 0, width, height};
    // The measurement runs for every call, in a rectangle the size of the caller's.
    INT result = gdiDrawText(&measured, format | DT_CALCRECT);
    LONG textWidth = measured.right - measured.left;
    LONG textHeight = measured.bottom - measured.top;
    // DT_NOCLIP renders the full measured text; otherwise the box is cut down to the caller's
    // rectangle.
    if (!(format & DT_CALCRECT)) {
        if (format & DT_NOCLIP) {
            width = textWidth;
            height = textHeight;
        } else {
            textWidth = width = std::min(textWidth, width);
            textHeight = height = std::min(textHeight, height);
        }
    }

    RECT box;
    // Example: rect 0..200 and text 50 wide gives left 150 with DT_RIGHT, (0 - 50 + 200) >> 1 = 75
    // with DT_CENTER, else 0.
    box.left = (format & DT_RIGHT) ? rect->right - textWidth
        : (format & DT_CENTER)     ? (rect->left - textWidth + rect->right) >> 1
                                   : rect->left;
    box.top = (format & DT_BOTTOM) ? rect->bottom - textHeight
        : (format & DT_VCENTER)    ? (rect->top - textHeight + rect->bottom) >> 1
                                   : rect->top;
    box.right = box.left + textWidth;
    box.bottom = box.top + textHeight;
    // DT_CALCRECT only reports the aligned box and draws nothing.
    if (format & DT_CALCRECT) {
        *rect = box;
        return result;
    }
    // An empty or inverted rectangle shows nothing.
    if (width <= 0 || height <= 0)
        return result;
    if (!GrowDib(width, height))
        return 0;

    const size_t stride = static_cast<size_t>(m_header.biWidth);
    // Only the width-by-height block at the DIB's top-left is cleared, the area about to be drawn
    // and uploaded.
    for (LONG y = 0; y < height; ++y)
        std::memset(m_dibBits + y * stride, 0, static_cast<size_t>(width) * 4);
    RECT drawRect{0, 0, textWidth, textHeight};
    result = gdiDrawText(&drawRect, format);

    // The loader path copies DIB pixels as they are, so the alpha conversion happens here first.
    if (m_tileFormat != D3DFMT_A8R8G8B8)
        for (LONG y = 0; y < height; ++y) {
            DWORD* row = m_dibBits + y * stride;
            for (LONG x = 0; x < width; ++x)
                row[x] = CoverageTexel(row[x]);
        }

    const bool bracketed = !m_inBegin;
    if (bracketed && FAILED(Begin()))
        return result;
    bool failed = false;
    // Example: a 150x20 box with 64x16 tiles gives six tiles, the last in each row 22 wide and the
    // second row 4 tall, each drawn at its offset from the box's top-left.
    for (LONG y = 0; y < height && !failed; y += m_tileHeight)
        for (LONG x = 0; x < width && !failed; x += m_tileWidth) {
            const RECT source{x, y, std::min<LONG>(x + m_tileWidth, width), std::min<LONG>(y + m_tileHeight, height)};
            const RECT destination{0, 0, source.right - source.left, source.bottom - source.top};
            const ZolkVector2 at(static_cast<float>(box.left + x), static_cast<float>(box.top + y));
            failed = !UploadTile(source, destination) ||
                FAILED(m_sprite->Draw(m_tileTextures[m_currentTile].Get(), &destination, nullptr, nullptr, 0.f, &at,
                                      color));
            // Managed tiles rotate through all eight with a mask, kTileCount being a power of two;
            // the single dynamic tile is reused.
            if (!failed && !m_useDynamic)
                m_currentTile = (m_currentTile + 1) & (kTileCount - 1);
        }
    // End runs even after a failed tile, since Begin succeeded.
    if (bracketed)
        End();
    return result;
}

}  // namespace zolk
