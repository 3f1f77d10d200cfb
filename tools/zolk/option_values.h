// Option values as users write them: sizes, counts, filters with flags, colours, channels.
#pragma once

#include <optional>
#include <string_view>

#include <zolk/zolk.h>

namespace zolk::tool {

struct Size {
    UINT width;
    UINT height;
};

// "256x128", or "256" for a square.
std::optional<Size> ParseSize(std::string_view text);
// A whole number in [minimum, maximum].
std::optional<unsigned> ParseCount(std::string_view text, unsigned minimum, unsigned maximum);
// "all" (0, the whole chain) or a level count from 1.
std::optional<UINT> ParseMipLevels(std::string_view text);
// "none", "point", "linear", "triangle", "box" or "default", followed by flags joined with '+' or
// ',': "dither", "mirror", "mirror-u", "mirror-v", "mirror-w". "triangle+dither+mirror".
std::optional<DWORD> ParseFilter(std::string_view text);
// AARRGGBB in hexadecimal, with or without "0x" or "#".
std::optional<D3DCOLOR> ParseColor(std::string_view text);
std::optional<float> ParseAmplitude(std::string_view text);
// "red", "green", "blue", "alpha", "luminance".
std::optional<DWORD> ParseChannel(std::string_view text);
// "mirror", "mirror-u", "mirror-v", "invert-sign", "occlusion" joined with '+' or ','.
std::optional<DWORD> ParseNormalMapFlags(std::string_view text);

}  // namespace zolk::tool
