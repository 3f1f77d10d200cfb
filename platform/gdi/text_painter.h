// Internal: writes laid-out text into a device context's bitmap: opaque backgrounds, glyph
// coverage blended from the pixel beneath towards the text colour, and underlines, all clipped.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/text_layout.h"

namespace zolk::platform::gdi {

class TextPainter {
public:
    TextPainter(const DeviceContext& dc, const RECT& clip);

    void FillRect(int left, int top, int right, int bottom, std::uint32_t pixel);
    void DrawGlyph(const Glyph& glyph, int penX, int baseline);
    std::uint32_t TextPixel() const { return m_text; }
    std::uint32_t BackgroundPixel() const { return m_background; }
    // The clip rectangle within the bitmap.
    const RECT& Clip() const { return m_clip; }

private:
    const Bitmap& m_bitmap;
    RECT m_clip;
    std::uint32_t m_text;
    std::uint32_t m_background;
};

// Draws every line of a layout, the first line's top-left cell at (x of each line, top).
void PaintLayout(const DeviceContext& dc, FontFace& face, const TextLayout& layout, const RECT& clip,
                 const int* lineLefts, int top);

}  // namespace zolk::platform::gdi
