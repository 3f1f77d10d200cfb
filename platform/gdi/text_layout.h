// Internal: DrawText's layout. Characters become lines of placed glyphs: prefixes taken out,
// line breaks and tabs obeyed, words wrapped to the rectangle's width, pairs kerned.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi/font_face.h"

namespace zolk::platform::gdi {

struct PlacedGlyph {
    const Glyph* glyph;
    int x;  // pen position from the line's left edge
    bool prefixMarked;  // the character after an '&': underlined
};

struct TextLine {
    std::size_t first = 0;  // range in TextLayout::glyphs
    std::size_t end = 0;
    int width = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;
    std::vector<TextLine> lines;
    int lineHeight = 0;
    int width = 0;  // of the widest line
    int Height() const { return static_cast<int>(lines.size()) * lineHeight; }
};

// With DT_TABSTOP the second byte of a format is the tab stop in characters, not flags.
constexpr UINT FormatFlags(UINT format) { return (format & DT_TABSTOP) ? format & ~0xFF00u : format; }

// Lays the text out for a rectangle of the given width (used only with DT_WORDBREAK).
void LayOutText(FontFace& face, std::u32string_view text, UINT format, int rectWidth, TextLayout& layout);

// Windows-1252 bytes and UTF-16 units as characters; a count of -1 reads to the terminator.
std::u32string DecodeAnsi(LPCSTR text, int count);
std::u32string DecodeWide(LPCWSTR text, int count);

}  // namespace zolk::platform::gdi
