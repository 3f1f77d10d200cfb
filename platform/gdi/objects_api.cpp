// Fonts, bitmaps and device contexts: creation, description, selection and deletion.
#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/gdi/gdi_objects.h"
#include "platform/win32/guarded_call.h"
#include "platform/win32/windows_1252.h"

using namespace zolk::platform;
using namespace zolk::platform::gdi;

namespace {

// The largest DIB section made: 16384 x 16384 pixels, far beyond what text needs.
constexpr LONG kMaxBitmapSide = 16384;

// LOGFONTA and LOGFONTW share their layout up to lfFaceName, so the numeric fields are copied as
// bytes and each name byte is then widened through Windows-1252. A name that fills all LF_FACESIZE
// bytes stays unterminated; FaceNameUtf8 handles that by stopping at the end of the field.
LOGFONTW WideDescription(const LOGFONTA& narrow)
{
    LOGFONTW wide{};
    std::memcpy(&wide, &narrow, offsetof(LOGFONTA, lfFaceName));
    for (int i = 0; i < LF_FACESIZE && narrow.lfFaceName[i]; ++i)
        wide.lfFaceName[i] = Windows1252ToUnicode(static_cast<unsigned char>(narrow.lfFaceName[i]));
    return wide;
}

// Characters the ANSI code page cannot hold become '?', as in the platform's own conversion.
LOGFONTA NarrowDescription(const LOGFONTW& wide)
{
    LOGFONTA narrow{};
    std::memcpy(&narrow, &wide, offsetof(LOGFONTA, lfFaceName));
    // Each UTF-16 unit is converted on its own. Writing stops at LF_FACESIZE - 1 bytes, so the
    // zeroed last byte always terminates the name.
    for (int i = 0, out = 0; i < LF_FACESIZE && wide.lfFaceName[i] && out < LF_FACESIZE - 1; ++i) {
        const int byte = UnicodeToWindows1252(wide.lfFaceName[i]);
        narrow.lfFaceName[out++] = byte < 0 ? '?' : static_cast<char>(byte);
    }
    return narrow;
}

HFONT AddFont(const LOGFONTW& description)
{
    return static_cast<HFONT>(AddObject(std::make_unique<Font>(description, false)));
}

// A null buffer asks for the record size and a nonpositive count gives 0. A short buffer gets a
// truncated copy, so c = 10 copies 10 bytes and returns 10.
int CopyOut(const void* record, int size, int c, LPVOID pv)
{
    if (!pv)
        return size;
    if (c <= 0)
        return 0;
    const int n = std::min(c, size);
    std::memcpy(pv, record, n);
    return n;
}

BITMAP BitmapRecord(const Bitmap& bitmap)
{
    BITMAP record{};
    record.bmWidth = bitmap.Width();
    record.bmHeight = bitmap.Height();
    // Rows are 32-bit pixels with no padding, so a width of 100 gives 400 bytes per row. The stock
    // bitmap reports a null bmBits instead of its pixels.
    record.bmWidthBytes = bitmap.Width() * 4;
    record.bmPlanes = 1;
    record.bmBitsPixel = 32;
    record.bmBits = bitmap.IsStock() ? nullptr : bitmap.Bits();
    return record;
}

template <class Description, class Convert>
int GetObjectOf(HGDIOBJ h, int c, LPVOID pv, Convert convert)
{
    auto lock = LockGdi();
    // Device contexts and unknown handles fall through to 0.
    if (Font* font = FindFont(h)) {
        const Description description = convert(font->Description());
        return CopyOut(&description, sizeof(description), c, pv);
    }
    if (Bitmap* bitmap = FindBitmap(h)) {
        const BITMAP record = BitmapRecord(*bitmap);
        return CopyOut(&record, sizeof(record), c, pv);
    }
    return 0;
}

}  // namespace

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
{
    return GuardedCall<HFONT>(nullptr, [&]() -> HFONT {
        if (!lplf)
            return nullptr;
        auto lock = LockGdi();
        return AddFont(WideDescription(*lplf));
    });
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    return GuardedCall<HFONT>(nullptr, [&]() -> HFONT {
        if (!lplf)
            return nullptr;
        auto lock = LockGdi();
        return AddFont(*lplf);
    });
}

int WINAPI GetObjectA(HGDIOBJ h, int c, LPVOID pv) { return GetObjectOf<LOGFONTA>(h, c, pv, NarrowDescription); }

int WINAPI GetObjectW(HGDIOBJ h, int c, LPVOID pv)
{
    return GetObjectOf<LOGFONTW>(h, c, pv, [](const LOGFONTW& d) { return d; });
}

BOOL WINAPI DeleteObject(HGDIOBJ ho)
{
    auto lock = LockGdi();
    GdiObject* object = FindObject(ho);
    // Device contexts go through DeleteDC instead. Stock objects are refused, and so are objects
    // still selected into any device context, so no context is left pointing at a freed object.
    if (!object || object->Kind() == GdiKind::DeviceContext || object->IsStock() || object->m_selections > 0)
        return FALSE;
    RemoveObject(object);
    return TRUE;
}

HGDIOBJ ZolkPlatformGdiStockObject(int i)
{
    return GuardedCall<HGDIOBJ>(nullptr, [&]() -> HGDIOBJ {
        // The lock is needed because the first request creates the stock font and adds it to the
        // table.
        auto lock = LockGdi();
        switch (i) {
        case SYSTEM_FONT:
            return StockSystemFont();
        case DEFAULT_GUI_FONT:
            return StockGuiFont();
        default:
            return nullptr;
        }
    });
}

HDC WINAPI CreateCompatibleDC(HDC)
{
    return GuardedCall<HDC>(nullptr, [&]() -> HDC {
        auto lock = LockGdi();
        // The reference device context is ignored. Each new context starts with the system font
        // and the stock one-pixel bitmap, and its constructor counts both as selected.
        return static_cast<HDC>(AddObject(std::make_unique<DeviceContext>(StockSystemFont(), StockBitmap())));
    });
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    if (!dc)
        return FALSE;
    // Destroying the context releases its selections, so its font and bitmap can then be deleted.
    RemoveObject(dc);
    return TRUE;
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    if (!dc)
        return nullptr;
    // A font may be selected into any number of device contexts. Moving the count from the
    // previous font to the new one keeps DeleteObject's check exact.
    if (Font* font = FindFont(h)) {
        Font* previous = dc->m_font;
        --previous->m_selections;
        ++font->m_selections;
        dc->m_font = font;
        return previous;
    }
    if (Bitmap* bitmap = FindBitmap(h)) {
        Bitmap* previous = dc->m_bitmap;
        // Reselecting the current bitmap must return early, since its own selection would
        // otherwise trip the check below. Only the stock bitmap may sit in several contexts at
        // once.
        if (bitmap == previous)
            return previous;
        if (!bitmap->IsStock() && bitmap->m_selections > 0)
            return nullptr;  // already in another device context
        --previous->m_selections;
        ++bitmap->m_selections;
        dc->m_bitmap = bitmap;
        return previous;
    }
    return nullptr;
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection, DWORD)
{
    // Cleared first, so that every failure path below leaves the caller's pointer null.
    if (ppvBits)
        *ppvBits = nullptr;
    return GuardedCall<HBITMAP>(nullptr, [&]() -> HBITMAP {
        if (!pbmi || usage != DIB_RGB_COLORS || hSection)
            return nullptr;
        const BITMAPINFOHEADER& header = pbmi->bmiHeader;
        const LONG width = header.biWidth;
        // A negative height means top-down rows. LONG's minimum has no positive counterpart, so it
        // is rejected before negating.
        const bool topDown = header.biHeight < 0;
        if (header.biHeight == std::numeric_limits<LONG>::min())
            return nullptr;
        const LONG height = topDown ? -header.biHeight : header.biHeight;
        // Only uncompressed, single-plane, 32-bit headers with positive sides no larger than
        // kMaxBitmapSide are accepted.
        if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 32 ||
            header.biCompression != BI_RGB || width <= 0 || height <= 0 || width > kMaxBitmapSide ||
            height > kMaxBitmapSide)
            return nullptr;
        // The product is formed in size_t; at the 16384 x 16384 limit it is 2^28 pixels, or 1 GiB.
        // The trailing () zero-fills the pixels, and nothrow turns an allocation failure into a
        // null handle. The allocation happens before LockGdi, so the lock is not held during it.
        std::unique_ptr<std::uint32_t[]> pixels(new (std::nothrow)
                                                    std::uint32_t[static_cast<std::size_t>(width) * height]());
        if (!pixels)
            return nullptr;
        auto lock = LockGdi();
        auto bitmap = std::make_unique<Bitmap>(width, height, topDown, std::move(pixels), false);
        // The pixel pointer is taken before the unique_ptr is moved into the table.
        void* bits = bitmap->Bits();
        HBITMAP handle = static_cast<HBITMAP>(AddObject(std::move(bitmap)));
        if (ppvBits)
            *ppvBits = bits;
        return handle;
    });
}

int WINAPI SetBkMode(HDC hdc, int mode)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    // Returns the previous mode, or 0 for a bad context or for any mode other than OPAQUE and
    // TRANSPARENT.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(dc->m_bkMode, mode);
}

int WINAPI GetBkMode(HDC hdc)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    return dc ? dc->m_bkMode : 0;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    // The top byte of the COLORREF is dropped, so only the RGB part is stored. A bad context gives
    // CLR_INVALID.
    return dc ? std::exchange(dc->m_bkColor, color & 0xFFFFFF) : CLR_INVALID;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color)
{
    auto lock = LockGdi();
    DeviceContext* dc = FindDC(hdc);
    return dc ? std::exchange(dc->m_textColor, color & 0xFFFFFF) : CLR_INVALID;
}

int ZolkPlatformGdiObjectCount()
{
    auto lock = LockGdi();
    // Stock objects are left out of this count.
    return LiveObjectCount();
}

int ZolkPlatformGdiFaceCount() { return OpenFaceCount(); }
