// The file-format readers in the order ImageBuffer::Decode tries them. Formats with a signature come
// first; TGA, which has none, after all of them; DIB last, since bitmap resources have no signature
// either and their first bytes make an image type that the TGA reader refuses.
#pragma once

#include "zolk/image/bmp_reader.h"
#include "zolk/image/dds_reader.h"
#include "zolk/image/dib_reader.h"
#include "zolk/image/image_buffer.h"
#include "zolk/image/jpeg_reader.h"
#include "zolk/image/png_reader.h"
#include "zolk/image/ppm_reader.h"
#include "zolk/image/tga_reader.h"

#include <span>

namespace zolk {

// Fills the buffer from a whole file image, or fails leaving whatever it allocated in the buffer
// with its owns flag set, for the dispatcher to free.
using ImageReader = HRESULT (*)(ImageBuffer& buffer, const BYTE* data, UINT size);

struct ImageReaderEntry {
    ZolkImageFileFormat fileFormat;
    ImageReader read;
};

inline constexpr ImageReaderEntry kImageReaders[] = {
    {ZOLK_IMAGE_FILE_BMP, ReadBmp},  {ZOLK_IMAGE_FILE_PPM, ReadPpm}, {ZOLK_IMAGE_FILE_DDS, ReadDds},
    {ZOLK_IMAGE_FILE_JPG, ReadJpeg}, {ZOLK_IMAGE_FILE_PNG, ReadPng}, {ZOLK_IMAGE_FILE_TGA, ReadTga},
    {ZOLK_IMAGE_FILE_DIB, ReadDib},
};

// ImageBuffer::Decode over another list of readers, so that the dispatching can be tested on its own.
[[nodiscard]] HRESULT DecodeWithReaders(ImageBuffer& buffer, std::span<const ImageReaderEntry> readers,
                                        const void* data, UINT size, ZolkImageInfo* info, bool loadPixels);

}  // namespace zolk
