// The interchange texel between codecs and filters.
#pragma once

struct ZolkColor {
    float r, g, b, a;
};
static_assert(sizeof(ZolkColor) == 16);
