// DrawText, text metrics and extents.
#include <algorithm>
#include <vector>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_layout.h"
#include "platform/gdi/text_painter.h"
#include "platform/win32/guarded_call.h"

using namespace zolk::platform;
using namespace zolk::platform::gdi;

namespace {

// Positions far outside any bitmap are held here so that sums of them cannot overflow.
constexpr long long kFarAway = 1 << 28;

// kFarAway is 2^28, so two clamped values sum to at most 2^29 and still fit in int. For example,
// 3,000,000,000 clamps to 268,435,456.
int Clamped(long long v) { return static_cast<int>(std::clamp(v, -kFarAway, kFarAway)); }

int DrawTextCore(HDC hdc, const std::u32string& text, LPRECT rect, const UINT fullFormat)
{
    const UINT format = FormatFlags(fullFormat);
    DeviceContext* dc = FindDC(hdc);
    if (!dc)
        return 0;
    FontFace* face = dc->m_font->Face();
    if (!face)
        return 0;
    // The width is taken in long long because right - left can overflow int, as with left = -2e9
    // and right = 2e9.
    const long long rectWidth = static_cast<long long>(rect->right) - rect->left;
    // Each thread reuses one layout, so its vectors keep their capacity between calls; the GDI
    // lock is still held while it is used.
    thread_local TextLayout layout;
    // The full format goes to layout because ParagraphLayout reads the tab-stop count from its
    // bits 8 to 15.
    LayOutText(*face, text, fullFormat, Clamped(rectWidth), layout);
    const int height = layout.Height();
    // DT_CALCRECT only measures: the rect is resized to the laid-out width and height, and nothing
    // is painted.
    if (format & DT_CALCRECT) {
        rect->right = Clamped(static_cast<long long>(rect->left) + layout.width);
        rect->bottom = Clamped(static_cast<long long>(rect->top) + height);
        return height;
    }

    // Vertical alignment applies to a single line only, as on the platform.
    long long top = rect->top;
    const bool single = format & DT_SINGLELINE;
    // With top 0, bottom 100 and height 20, DT_BOTTOM gives 80 and DT_VCENTER gives (0 + 100 - 20)
    // >> 1 = 40.
    if (single && (format & DT_BOTTOM))
        top = static_cast<long long>(rect->bottom) - height;
    else if (single && (format & DT_VCENTER))
        top = (static_cast<long long>(rect->top) + rect->bottom - height) >> 1;

    std::vector<int> lineLefts(layout.lines.size());
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const int width = layout.lines[i].width;
        // Each line is aligned by its own width. With left 0, right 100 and a 30-pixel line,
        // DT_RIGHT gives 70 and DT_CENTER gives 35.
        long long left = rect->left;
        if (format & DT_RIGHT)
            left = static_cast<long long>(rect->right) - width;
        else if (format & DT_CENTER)
            left = (static_cast<long long>(rect->left) + rect->right - width) >> 1;
        lineLefts[i] = Clamped(left);
    }
    // DT_NOCLIP replaces the rect with one spanning plus or minus kFarAway, larger than any
    // bitmap.
    RECT clip = (format & DT_NOCLIP) ? RECT{-kFarAway, -kFarAway, kFarAway, kFarAway} : *rect;
    PaintLayout(*dc, *face, layout, clip, lineLefts.data(), Clamped(top));
    // When the text is moved down, the result is the distance from the rect top to the text
    // bottom. For example, top 40 and height 20 in a rect starting at 0 return 60.
    if (single && (format & (DT_BOTTOM | DT_VCENTER)))
        return Clamped(top + height - rect->top);
    return height;
}

// A count of -1 means the text is terminated; any other negative count is refused.
bool ValidCount(const void* text, int count) { return text && count >= -1; }

BOOL TextExtent(HDC hdc, const std::u32string& text, SIZE* size)
{
    DeviceContext* dc = FindDC(hdc);
    FontFace* face = dc ? dc->m_font->Face() : nullptr;
    if (!face)
        return FALSE;
    TextLayout layout;
    // Measurement lays out one line without prefix handling, so an '&' is measured as itself. A
    // single line never wraps, so the zero width is never consulted.
    LayOutText(*face, text, DT_SINGLELINE | DT_NOPREFIX, 0, layout);
    size->cx = layout.width;
    size->cy = face->Metrics().Height();
    return TRUE;
}

}  // namespace

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    if (!ValidCount(lpchText, cchText) || !lprc)
        return 0;
    return GuardedCall(0, [&] {
        auto lock = LockGdi();
        return DrawTextCore(hdc, DecodeAnsi(lpchText, cchText), lprc, format);
    });
}

int WINAPI DrawTextW(HDC hdc, LPCWSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    if (!ValidCount(lpchText, cchText) || !lprc)
        return 0;
    return GuardedCall(0, [&] {
        auto lock = LockGdi();
        return DrawTextCore(hdc, DecodeWide(lpchText, cchText), lprc, format);
    });
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, SIZE* psizl)
{
    if (!lpString || c < 0 || !psizl)
        return FALSE;
    return GuardedCall<BOOL>(FALSE, [&] {
        auto lock = LockGdi();
        return TextExtent(hdc, DecodeAnsi(lpString, c), psizl);
    });
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, SIZE* psizl)
{
    if (!lpString || c < 0 || !psizl)
        return FALSE;
    return GuardedCall<BOOL>(FALSE, [&] {
        auto lock = LockGdi();
        return TextExtent(hdc, DecodeWide(lpString, c), psizl);
    });
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    if (!lptm)
        return FALSE;
    return GuardedCall<BOOL>(FALSE, [&] {
        auto lock = LockGdi();
        DeviceContext* dc = FindDC(hdc);
        FontFace* face = dc ? dc->m_font->Face() : nullptr;
        if (!face)
            return FALSE;
        const FaceMetrics& m = face->Metrics();
        const LOGFONTW& description = dc->m_font->Description();
        TEXTMETRICA tm{};
        tm.tmHeight = m.Height();
        tm.tmAscent = m.ascent;
        tm.tmDescent = m.descent;
        tm.tmInternalLeading = m.internalLeading;
        tm.tmExternalLeading = m.externalLeading;
        tm.tmAveCharWidth = m.averageWidth;
        tm.tmMaxCharWidth = m.maxWidth;
        tm.tmWeight = face->Weight();
        tm.tmDigitizedAspectX = 96;
        tm.tmDigitizedAspectY = 96;
        tm.tmFirstChar = 0x20;
        tm.tmLastChar = 0xFF;
        tm.tmDefaultChar = 0x1F;
        tm.tmBreakChar = 0x20;
        tm.tmItalic = face->Italic() ? 1 : 0;
        tm.tmUnderlined = description.lfUnderline ? 1 : 0;
        tm.tmStruckOut = description.lfStrikeOut ? 1 : 0;
        // TMPF_FIXED_PITCH keeps the platform's inverted meaning: it is set when the face is not
        // fixed pitch. The family nibble comes from the description and the TrueType and vector
        // bits are always set.
        tm.tmPitchAndFamily = static_cast<BYTE>((description.lfPitchAndFamily & 0xF0) | TMPF_VECTOR | TMPF_TRUETYPE |
                                                (face->FixedPitch() ? 0 : TMPF_FIXED_PITCH));
        tm.tmCharSet = ANSI_CHARSET;
        *lptm = tm;
        return TRUE;
    });
}
