// Image files as plain RGBA pictures: every level, face and slice the file holds, decoded through
// the library into a software device's textures and read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <zolk/zolk.h>

namespace zolk::tool {

struct Plane {
    UINT level;
    int face;  // cube face 0-5 (+X -X +Y -Y +Z -Z), or -1
    int slice;  // volume slice, or -1
    UINT width;
    UINT height;
    std::vector<std::uint8_t> rgba;  // rows top first, four bytes a texel
};

// `path` "-" reads standard input. With `firstOnly` just level 0 of the first face or slice.
// False with `reason` set when the file cannot be read.
bool ReadPlanes(IDirect3DDevice8* device, const std::string& path, bool firstOnly, std::vector<Plane>& planes,
                ZolkImageInfo& info, std::string& reason);

}  // namespace zolk::tool
