// One conversion: image files in, one texture file out, through a worker's own device.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <zolk/zolk.h>

namespace zolk::tool {

enum class Assembly {
    None,  // each input is a texture of its own (2D, cube or volume, as the file says)
    Cube,  // six face files (+X, -X, +Y, -Y, +Z, -Z) or one horizontal cross
    Volume,  // slice files, front to back
};

struct NormalMapSettings {
    float amplitude = 1.0f;
    DWORD channel = ZOLK_CHANNEL_RED;
    DWORD flags = 0;
};

struct ConvertSettings {
    ZolkImageFileFormat fileType = ZOLK_IMAGE_FILE_DDS;
    D3DFORMAT format = D3DFMT_UNKNOWN;  // unknown: the nearest to the file's own
    UINT width = 0;  // 0: the file's
    UINT height = 0;
    UINT mipLevels = 0;  // 0: the whole chain
    DWORD filter = ZOLK_DEFAULT;
    DWORD mipFilter = ZOLK_DEFAULT;
    D3DCOLOR colorKey = 0;
    Assembly assembly = Assembly::None;
    std::optional<NormalMapSettings> normalMap;
};

struct ConvertJob {
    std::vector<std::string> inputs;  // "-" is standard input
    std::string output;  // "-" is standard output
};

// False when the job failed; the reason, naming the file, has then been reported.
bool RunConvertJob(IDirect3DDevice8* device, const ConvertJob& job, const ConvertSettings& settings);

}  // namespace zolk::tool
