/*
 * Paints a TextLayout into the 32-bit bitmap selected into a device context. PaintLayout builds
 * one TextPainter per call, whose clip is the given rectangle narrowed to the bitmap. It then
 * walks the lines top to bottom, drawing an optional opaque fill, each glyph, an underline under
 * prefix-marked glyphs, and the font's underline and strikeout bars. Every write goes through
 * FillRect or DrawGlyph, and both intersect with that clip first.
 */
#include "platform/gdi/text_painter.h"

#include <algorithm>

namespace zolk::platform::gdi {
namespace {

// COLORREF holds red in its low byte; a DIB pixel holds blue there, and 0 in its fourth byte.
std::uint32_t PixelOf(COLORREF color) { return ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF); }

// Mixes each of the three low bytes separately as below + (text − below) × coverage / 255, rounded
// to nearest, and leaves the fourth byte 0. For example, below 0, text 255 and coverage 128 give
// (255 × 128 + 127) / 255 = 128.
std::uint32_t Blend(std::uint32_t below, std::uint32_t text, unsigned coverage)
{
    std::uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const unsigned b = (below >> shift) & 0xFF;
        const unsigned t = (text >> shift) & 0xFF;
        out |= ((b * (255 - coverage) + t * coverage + 127) / 255) << shift;
    }
    return out;
}

}  // namespace

// Colours are converted to pixel order once here. The clip is narrowed to the bitmap so later
// Row(y) calls and offsets stay within its pixels. A clip wholly outside the bitmap leaves left ≥
// right or top ≥ bottom, and then nothing is drawn.
TextPainter::TextPainter(const DeviceContext& dc, const RECT& clip)
    : m_bitmap(*dc.m_bitmap), m_clip(clip), m_text(PixelOf(dc.m_textColor)), m_background(PixelOf(dc.m_bkColor))
{
    m_clip.left = std::max<LONG>(m_clip.left, 0);
    m_clip.top = std::max<LONG>(m_clip.top, 0);
    m_clip.right = std::min<LONG>(m_clip.right, m_bitmap.Width());
    m_clip.bottom = std::min<LONG>(m_clip.bottom, m_bitmap.Height());
}

void TextPainter::FillRect(int left, int top, int right, int bottom, std::uint32_t pixel)
{
    left = std::max<int>(left, m_clip.left);
    top = std::max<int>(top, m_clip.top);
    right = std::min<int>(right, m_clip.right);
    bottom = std::min<int>(bottom, m_clip.bottom);
    // An empty width returns early, while an empty height simply runs no rows.
    if (left >= right)
        return;
    for (int y = top; y < bottom; ++y)
        std::fill(m_bitmap.Row(y) + left, m_bitmap.Row(y) + right, pixel);
}

void TextPainter::DrawGlyph(const Glyph& glyph, int penX, int baseline)
{
    // The glyph's box starts glyph.left to the right of the pen and glyph.top above the baseline.
    // Only the part of it inside the clip is visited.
    const int x0 = penX + glyph.left;
    const int y0 = baseline - glyph.top;
    const int left = std::max<int>(x0, m_clip.left);
    const int right = std::min<int>(x0 + glyph.width, m_clip.right);
    const int top = std::max<int>(y0, m_clip.top);
    const int bottom = std::min<int>(y0 + glyph.height, m_clip.bottom);
    for (int y = top; y < bottom; ++y) {
        // Coverage is stored row by row, glyph.width bytes per row, so the byte for (x, y) is at
        // (y − y0) × width + (x − x0).
        const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(y - y0) * glyph.width;
        std::uint32_t* row = m_bitmap.Row(y);
        for (int x = left; x < right; ++x) {
            const unsigned c = coverage[x - x0];
            // Full coverage writes the text pixel directly and zero leaves the pixel alone, so
            // only edge pixels pay for a blend.
            if (c == 255)
                row[x] = m_text;
            else if (c != 0)
                row[x] = Blend(row[x], m_text, c);
        }
    }
}

void PaintLayout(const DeviceContext& dc, FontFace& face, const TextLayout& layout, const RECT& clip,
                 const int* lineLefts, int top)
{
    TextPainter painter(dc, clip);
    const FaceMetrics& m = face.Metrics();
    const LOGFONTW& description = dc.m_font->Description();
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        // Lines wholly above or below the clip are skipped, which also keeps the sums in range.
        const long long lineTop = top + static_cast<long long>(i) * layout.lineHeight;
        // Lines advance downwards, so once one starts at or below the clip's bottom, every later
        // one does too.
        if (lineTop >= painter.Clip().bottom)
            break;
        if (lineTop + m.Height() <= painter.Clip().top)
            continue;
        const TextLine& line = layout.lines[i];
        // lineLefts must hold one entry for every line of the layout.
        const int x = lineLefts[i];
        const int y = static_cast<int>(lineTop);
        const int baseline = y + m.ascent;
        // The background covers the line's width and the font's height, not lineHeight.
        if (dc.m_bkMode == OPAQUE)
            painter.FillRect(x, y, x + line.width, y + m.Height(), painter.BackgroundPixel());
        for (std::size_t g = line.first; g < line.end; ++g) {
            const PlacedGlyph& placed = layout.glyphs[g];
            painter.DrawGlyph(*placed.glyph, x + placed.x, baseline);
            // A prefix-marked character is underlined across its own advance only, at the font's
            // underline position.
            if (placed.prefixMarked) {
                const int underline = baseline + m.underlineTop;
                painter.FillRect(x + placed.x, underline, x + placed.x + placed.glyph->advance,
                                 underline + m.underlineThickness, painter.TextPixel());
            }
        }
        if (description.lfUnderline)
            painter.FillRect(x, baseline + m.underlineTop, x + line.width,
                             baseline + m.underlineTop + m.underlineThickness, painter.TextPixel());
        // The strikeout offset is measured upward from the baseline, the underline offset
        // downward.
        if (description.lfStrikeOut)
            painter.FillRect(x, baseline - m.strikeoutTop, x + line.width,
                             baseline - m.strikeoutTop + m.strikeoutThickness, painter.TextPixel());
    }
}

}  // namespace zolk::platform::gdi
