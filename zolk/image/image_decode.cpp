/*
 * Runs the image readers in turn over one block of data until one accepts it, then describes the
 * result and sets every face's and level's box to the whole image. State left by a failing reader
 * is released, and the per-reader fields are reset before the next reader runs, so each reader
 * starts from an empty buffer.
 */
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/image_readers.h"

namespace zolk {

namespace {

void DescribeImage(const ImageBuffer& head, ZolkImageInfo& info)
{
    UINT levels = 1;
    // The level count follows only the head face's nextLevel links.
    for (const ImageBuffer* level = head.nextLevel; level; level = level->nextLevel)
        ++levels;
    info.width = head.width;
    info.height = head.height;
    info.depth = head.depth;
    info.mipLevels = levels;
    info.format = ToDeviceFormat(head.format);
    info.resourceType = head.resourceType;
    info.imageFileFormat = head.fileFormat;
}

void SetWholeImageBoxes(ImageBuffer& head)
{
    for (ImageBuffer* face = &head; face; face = face->nextFace) {
        for (ImageBuffer* level = face; level; level = level->nextLevel)
            level->box = D3DBOX{0, 0, level->width, level->height, 0, level->depth};
    }
}

}  // namespace

HRESULT DecodeWithReaders(ImageBuffer& buffer, std::span<const ImageReaderEntry> readers, const void* data, UINT size,
                          ZolkImageInfo* info, bool loadPixels)
{
    const BYTE* bytes = static_cast<const BYTE*>(data);
    bool outOfMemory = false;
    for (const ImageReaderEntry& reader : readers) {
        buffer.loadPixels = loadPixels;
        buffer.fileFormat = reader.fileFormat;
        buffer.resourceType = D3DRTYPE_TEXTURE;
        // A reader's own failure code only means "not mine, or not readable": the next one tries.
        const HRESULT hr = reader.read(buffer, bytes, size);
        if (SUCCEEDED(hr)) {
            if (info)
                DescribeImage(buffer, *info);
            SetWholeImageBoxes(buffer);
            return S_OK;
        }
        // Releasing clears whatever the failed reader allocated or chained, so none of it carries
        // into the next reader's result.
        buffer.Release();
        // An out-of-memory failure from any reader is remembered even when later readers fail for
        // other reasons.
        outOfMemory = outOfMemory || hr == E_OUTOFMEMORY;
    }
    // A file that a reader could not finish for want of memory is not bad data.
    return outOfMemory ? E_OUTOFMEMORY : ZOLKERR_INVALIDDATA;
}

HRESULT ImageBuffer::Decode(const void* data, UINT size, ZolkImageInfo* info, bool loadPixels)
{
    return DecodeWithReaders(*this, kImageReaders, data, size, info, loadPixels);
}

}  // namespace zolk
