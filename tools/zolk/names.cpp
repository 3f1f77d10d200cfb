/*
 * Maps D3D formats and image file types to and from the names the tool prints and accepts. Lookups
 * walk small constant tables in order and compare names without regard to letter case, and a
 * format may be named with or without its D3DFMT_ prefix. Only file types with an extension in the
 * table can be chosen as output types, so BMP, DDS and DIB are the types the saving lookups
 * return.
 */
#include "names.h"

#include <algorithm>
#include <cctype>

namespace zolk::tool {

namespace {

struct FormatEntry {
    D3DFORMAT format;
    const char* name;
};

constexpr FormatEntry kFormats[] = {
    {D3DFMT_R8G8B8, "R8G8B8"},
    {D3DFMT_A8R8G8B8, "A8R8G8B8"},
    {D3DFMT_X8R8G8B8, "X8R8G8B8"},
    {D3DFMT_R5G6B5, "R5G6B5"},
    {D3DFMT_X1R5G5B5, "X1R5G5B5"},
    {D3DFMT_A1R5G5B5, "A1R5G5B5"},
    {D3DFMT_A4R4G4B4, "A4R4G4B4"},
    {D3DFMT_R3G3B2, "R3G3B2"},
    {D3DFMT_A8, "A8"},
    {D3DFMT_A8R3G3B2, "A8R3G3B2"},
    {D3DFMT_X4R4G4B4, "X4R4G4B4"},
    {D3DFMT_A2B10G10R10, "A2B10G10R10"},
    {D3DFMT_G16R16, "G16R16"},
    {D3DFMT_A8P8, "A8P8"},
    {D3DFMT_P8, "P8"},
    {D3DFMT_L8, "L8"},
    {D3DFMT_A8L8, "A8L8"},
    {D3DFMT_A4L4, "A4L4"},
    {D3DFMT_V8U8, "V8U8"},
    {D3DFMT_L6V5U5, "L6V5U5"},
    {D3DFMT_X8L8V8U8, "X8L8V8U8"},
    {D3DFMT_Q8W8V8U8, "Q8W8V8U8"},
    {D3DFMT_V16U16, "V16U16"},
    {D3DFMT_W11V11U10, "W11V11U10"},
    {D3DFMT_A2W10V10U10, "A2W10V10U10"},
    {D3DFMT_UYVY, "UYVY"},
    {D3DFMT_YUY2, "YUY2"},
    {D3DFMT_DXT1, "DXT1"},
    {D3DFMT_DXT2, "DXT2"},
    {D3DFMT_DXT3, "DXT3"},
    {D3DFMT_DXT4, "DXT4"},
    {D3DFMT_DXT5, "DXT5"},
};

struct FileTypeEntry {
    ZolkImageFileFormat type;
    const char* name;
    const char* extension;  // null for types the library does not write
};

constexpr FileTypeEntry kFileTypes[] = {
    {ZOLK_IMAGE_FILE_BMP, "BMP", ".bmp"},  {ZOLK_IMAGE_FILE_JPG, "JPEG", nullptr},
    {ZOLK_IMAGE_FILE_TGA, "TGA", nullptr}, {ZOLK_IMAGE_FILE_PNG, "PNG", nullptr},
    {ZOLK_IMAGE_FILE_DDS, "DDS", ".dds"},  {ZOLK_IMAGE_FILE_PPM, "PPM", nullptr},
    {ZOLK_IMAGE_FILE_DIB, "DIB", ".dib"},
};

// std::ranges::equal also requires equal lengths: "dxt1" matches "DXT1", but "DXT" does not.
bool SameLetters(std::string_view a, std::string_view b)
{
    return std::ranges::equal(
        a, b, [](char x, char y) { return std::toupper((unsigned char)x) == std::toupper((unsigned char)y); });
}

}  // namespace

std::string FormatName(D3DFORMAT format)
{
    for (const FormatEntry& entry : kFormats)
        if (entry.format == format)
            return entry.name;
    // A format absent from the table prints as its decimal enum value rather than failing.
    return std::to_string(unsigned(format));
}

std::optional<D3DFORMAT> FormatFromName(std::string_view name)
{
    constexpr std::string_view kPrefix = "D3DFMT_";
    // The prefix is dropped only when something follows it: "d3dfmt_a8" becomes "a8" and matches
    // A8, while "D3DFMT_" alone is left whole and matches nothing.
    if (name.size() > kPrefix.size() && SameLetters(name.substr(0, kPrefix.size()), kPrefix))
        name.remove_prefix(kPrefix.size());
    for (const FormatEntry& entry : kFormats)
        if (SameLetters(name, entry.name))
            return entry.format;
    return std::nullopt;
}

std::string FormatNameList()
{
    std::string list;
    // Names are joined with ", " in table order, for listing the accepted formats.
    for (const FormatEntry& entry : kFormats)
        list.append(list.empty() ? "" : ", ").append(entry.name);
    return list;
}

const char* FileTypeName(ZolkImageFileFormat type)
{
    for (const FileTypeEntry& entry : kFileTypes)
        if (entry.type == type)
            return entry.name;
    return "unknown";
}

std::optional<ZolkImageFileFormat> SavedFileTypeFromName(std::string_view name)
{
    for (const FileTypeEntry& entry : kFileTypes)
        if (entry.extension && SameLetters(name, entry.extension + 1))
            return entry.type;
    return std::nullopt;
}

std::optional<ZolkImageFileFormat> SavedFileTypeFromPath(std::string_view path)
{
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot before the last slash belongs to a directory name: "out.v2/file" gives no type, while
    // "out/tex.DDS" gives DDS.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::nullopt;
    return SavedFileTypeFromName(path.substr(dot + 1));
}

const char* SavedFileExtension(ZolkImageFileFormat type)
{
    for (const FileTypeEntry& entry : kFileTypes)
        if (entry.type == type && entry.extension)
            return entry.extension;
    // Types the library does not write get an empty extension.
    return "";
}

const char* ResourceTypeName(D3DRESOURCETYPE type)
{
    switch (type) {
    case D3DRTYPE_TEXTURE:
        return "texture";
    case D3DRTYPE_CUBETEXTURE:
        return "cube texture";
    case D3DRTYPE_VOLUMETEXTURE:
        return "volume texture";
    default:
        return "unknown";
    }
}

}  // namespace zolk::tool
