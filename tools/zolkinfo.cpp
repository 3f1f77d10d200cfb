// zolkinfo FILE...: prints what the library reads from each image file without decoding its pixels.
// The exit status is 0 when every file could be read, 1 otherwise (2 for a usage error).
#include <zolk/zolk.h>

#include <cstdio>

namespace {

// One numeric value and the text to print for it; all three tables below use this type, so one
// Lookup serves them all.
struct Name {
    DWORD value;
    const char* text;
};

// Stringizes its argument, so each format entry prints the constant's full name, prefix included,
// such as D3DFMT_DXT1.
#define ZOLK_NAME(value)                                                                                               \
    {                                                                                                                  \
        DWORD(value), #value                                                                                           \
    }

// PrintInfo prints any format missing from this table by its number.
constexpr Name kFormatNames[] = {
    // clang-format off
    ZOLK_NAME(D3DFMT_R8G8B8),   ZOLK_NAME(D3DFMT_A8R8G8B8),    ZOLK_NAME(D3DFMT_X8R8G8B8),
    ZOLK_NAME(D3DFMT_R5G6B5),   ZOLK_NAME(D3DFMT_X1R5G5B5),    ZOLK_NAME(D3DFMT_A1R5G5B5),
    ZOLK_NAME(D3DFMT_A4R4G4B4), ZOLK_NAME(D3DFMT_R3G3B2),      ZOLK_NAME(D3DFMT_A8),
    ZOLK_NAME(D3DFMT_A8R3G3B2), ZOLK_NAME(D3DFMT_X4R4G4B4),    ZOLK_NAME(D3DFMT_A2B10G10R10),
    ZOLK_NAME(D3DFMT_G16R16),   ZOLK_NAME(D3DFMT_A8P8),        ZOLK_NAME(D3DFMT_P8),
    ZOLK_NAME(D3DFMT_L8),       ZOLK_NAME(D3DFMT_A8L8),        ZOLK_NAME(D3DFMT_A4L4),
    ZOLK_NAME(D3DFMT_V8U8),     ZOLK_NAME(D3DFMT_L6V5U5),      ZOLK_NAME(D3DFMT_X8L8V8U8),
    ZOLK_NAME(D3DFMT_Q8W8V8U8), ZOLK_NAME(D3DFMT_V16U16),      ZOLK_NAME(D3DFMT_W11V11U10),
    ZOLK_NAME(D3DFMT_A2W10V10U10), ZOLK_NAME(D3DFMT_UYVY),     ZOLK_NAME(D3DFMT_YUY2),
    ZOLK_NAME(D3DFMT_DXT1),     ZOLK_NAME(D3DFMT_DXT2),        ZOLK_NAME(D3DFMT_DXT3),
    ZOLK_NAME(D3DFMT_DXT4),     ZOLK_NAME(D3DFMT_DXT5),
    // clang-format on
};

// The values are converted to DWORD so that they can be compared with the info fields in Lookup.
constexpr Name kResourceTypeNames[] = {
    {D3DRTYPE_TEXTURE, "texture"},
    {D3DRTYPE_VOLUMETEXTURE, "volume texture"},
    {D3DRTYPE_CUBETEXTURE, "cube texture"},
};

constexpr Name kFileFormatNames[] = {
    {ZOLK_IMAGE_FILE_BMP, "BMP"}, {ZOLK_IMAGE_FILE_JPG, "JPEG"}, {ZOLK_IMAGE_FILE_TGA, "TGA"},
    {ZOLK_IMAGE_FILE_PNG, "PNG"}, {ZOLK_IMAGE_FILE_DDS, "DDS"},  {ZOLK_IMAGE_FILE_PPM, "PPM"},
    {ZOLK_IMAGE_FILE_DIB, "DIB"},
};

// A linear search that returns nullptr for a value not in the table; each caller replaces that
// with a number or "unknown".
template <std::size_t N>
const char* Lookup(const Name (&names)[N], DWORD value)
{
    for (const Name& name : names) {
        if (name.value == value)
            return name.text;
    }
    return nullptr;
}

void PrintInfo(const char* path, const ZolkImageInfo& info)
{
    std::printf("%s\n", path);
    std::printf("  width          %u\n", info.width);
    std::printf("  height         %u\n", info.height);
    std::printf("  depth          %u\n", info.depth);
    std::printf("  mip levels     %u\n", info.mipLevels);
    if (const char* name = Lookup(kFormatNames, info.format))
        std::printf("  format         %s\n", name);
    else
        std::printf("  format         %u\n", unsigned(info.format));
    const char* resource = Lookup(kResourceTypeNames, info.resourceType);
    std::printf("  resource type  %s\n", resource ? resource : "unknown");
    const char* file = Lookup(kFileFormatNames, info.imageFileFormat);
    std::printf("  file format    %s\n", file ? file : "unknown");
}

}  // namespace

int main(int argc, char** argv)
{
    // With no files the exit status is 2, which keeps usage errors apart from read failures (1).
    if (argc < 2) {
        std::fprintf(stderr, "usage: zolkinfo FILE...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        ZolkImageInfo info = {};
        const HRESULT hr = ZolkGetImageInfoFromFileA(argv[i], &info);
        if (FAILED(hr)) {
            // Zero-filled, so the text stays terminated even if ZolkGetErrorStringA writes
            // nothing.
            char reason[128] = {};
            ZolkGetErrorStringA(hr, reason, sizeof(reason));
            std::fprintf(stderr, "%s: cannot read image information: %s\n", argv[i], reason);
            // A failure sets the status, but the loop goes on, so every file is tried and the
            // readable ones still print.
            status = 1;
            continue;
        }
        PrintInfo(argv[i], info);
    }
    return status;
}
