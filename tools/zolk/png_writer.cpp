/*
 * Writes a tightly packed RGBA8 buffer as a PNG through libpng's simplified png_image API, to a
 * named file or, for "-", to standard output.
 */
#include "png_writer.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace zolk::tool {

bool WritePng(const std::string& path, unsigned width, unsigned height, const std::vector<std::uint8_t>& rgba,
              std::string& reason)
{
    png_image image;
    // The simplified API needs the structure zeroed, with only the version set, before the size
    // and format are filled in.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // Four bytes per texel with no row padding: a 256-wide image has a 1024-byte stride.
    const png_int_32 stride = png_int_32(width * 4);
    const int written = path == "-" ? png_image_write_to_stdio(&image, stdout, 0, rgba.data(), stride, nullptr)
                                    : png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), stride, nullptr);
    if (!written) {
        // On failure libpng leaves its text in image.message; png_image_free releases any state it
        // still holds.
        reason = image.message[0] ? image.message : "cannot write";
        png_image_free(&image);
        return false;
    }
    // Standard output is buffered, so a write error may only show when it is flushed, for example
    // on a closed pipe.
    if (path == "-" && std::fflush(stdout) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace zolk::tool
