// A small bitmap font for the labels of contact sheets: digits, a few letters and signs.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace zolk::tool {

inline constexpr unsigned kGlyphWidth = 5;
inline constexpr unsigned kGlyphHeight = 7;
inline constexpr unsigned kGlyphAdvance = kGlyphWidth + 1;

unsigned TextWidth(std::string_view text);

// Draws `text` in `rgba` (a picture `width` texels wide) with its top left at (x, y), clipped to
// `height` rows. Characters without a glyph leave a gap.
void DrawText(std::vector<std::uint8_t>& rgba, unsigned width, unsigned height, unsigned x, unsigned y,
              std::string_view text, const std::uint8_t (&color)[4]);

}  // namespace zolk::tool
