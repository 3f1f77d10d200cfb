// The channels of the formats that have an integer halving routine, for references that
// average each channel on its own.
#pragma once

#include <vector>

#include "platform/d3d8/d3d8types.h"

namespace zolk::test {

// The channels of a format as (lowest bit, width): the reference averages each on its own.
struct Field {
    unsigned shift, bits;
};

struct FormatLayout {
    D3DFORMAT format;
    unsigned bytes;
    std::vector<Field> fields;
};

inline const std::vector<FormatLayout>& Layouts()
{
    static const std::vector<FormatLayout> layouts = {
        {D3DFMT_A8R8G8B8, 4, {{0, 8}, {8, 8}, {16, 8}, {24, 8}}},
        {D3DFMT_X8R8G8B8, 4, {{0, 8}, {8, 8}, {16, 8}}},
        {D3DFMT_R5G6B5, 2, {{0, 5}, {5, 6}, {11, 5}}},
        {D3DFMT_X1R5G5B5, 2, {{0, 5}, {5, 5}, {10, 5}}},
        {D3DFMT_A1R5G5B5, 2, {{0, 5}, {5, 5}, {10, 5}, {15, 1}}},
        {D3DFMT_A4R4G4B4, 2, {{0, 4}, {4, 4}, {8, 4}, {12, 4}}},
        {D3DFMT_X4R4G4B4, 2, {{0, 4}, {4, 4}, {8, 4}}},
        {D3DFMT_R3G3B2, 1, {{0, 2}, {2, 3}, {5, 3}}},
        {D3DFMT_A8R3G3B2, 2, {{0, 2}, {2, 3}, {5, 3}, {8, 8}}},
        {D3DFMT_A8, 1, {{0, 8}}},
        {D3DFMT_L8, 1, {{0, 8}}},
        {D3DFMT_A8L8, 2, {{0, 8}, {8, 8}}},
        {D3DFMT_A4L4, 1, {{0, 4}, {4, 4}}},
    };
    return layouts;
}

inline const FormatLayout* FindLayout(D3DFORMAT format)
{
    for (const FormatLayout& layout : Layouts())
        if (layout.format == format)
            return &layout;
    return nullptr;
}

}  // namespace zolk::test
