// The names users type and read for formats, file types and resource types.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <zolk/zolk.h>

namespace zolk::tool {

// "A8R8G8B8", "DXT1", ... (without the D3DFMT_ prefix); a number for a format without a name.
std::string FormatName(D3DFORMAT format);
// Accepts the names above in any case, with or without the D3DFMT_ prefix.
std::optional<D3DFORMAT> FormatFromName(std::string_view name);
// Every format name, separated by ", ", for help texts and messages.
std::string FormatNameList();

// "BMP", "DDS", ...
const char* FileTypeName(ZolkImageFileFormat type);
// The file types the library writes, by name ("dds", "bmp", "dib") in any case.
std::optional<ZolkImageFileFormat> SavedFileTypeFromName(std::string_view name);
// From a file name's extension, for the writable types.
std::optional<ZolkImageFileFormat> SavedFileTypeFromPath(std::string_view path);
const char* SavedFileExtension(ZolkImageFileFormat type);

// "texture", "cube texture", "volume texture".
const char* ResourceTypeName(D3DRESOURCETYPE type);

}  // namespace zolk::tool
