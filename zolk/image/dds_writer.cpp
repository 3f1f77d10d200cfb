/*
 * Writes a chain of ImageBuffers as a DDS file. Faces are linked by nextFace and levels by
 * nextLevel. The chain is first checked to be something one header can describe, namely equal
 * level counts, one format, and sizes that halve from the head's sizes. Then the header, the
 * palette for palettised formats, and each face's levels from largest to smallest go out through
 * one FileWriter, in the order ReadDds consumes them.
 */
#include "zolk/image/dds_writer.h"

#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/dds_format.h"
#include "zolk/image/file_writer.h"

#include <array>
#include <cstring>

namespace zolk {

namespace {

// Writes the value little-endian, in the same layout ReadLe32 reads.
void PutLe32(BYTE* p, DWORD value)
{
    p[0] = BYTE(value);
    p[1] = BYTE(value >> 8);
    p[2] = BYTE(value >> 16);
    p[3] = BYTE(value >> 24);
}

UINT Halve(UINT size) { return size > 1 ? size / 2 : 1; }

UINT LevelCount(const ImageBuffer& face)
{
    // The count includes the buffer passed in, so a lone buffer has one level.
    UINT levels = 1;
    for (const ImageBuffer* level = face.nextLevel; level; level = level->nextLevel)
        ++levels;
    return levels;
}

// The file stores only the head's sizes and the level count, so every face must have the head's
// levels, each the head's format and its sizes halved down the chain; anything else would be
// read back as different images.
bool IsDescribableChain(const ImageBuffer& head)
{
    const UINT levels = LevelCount(head);
    for (const ImageBuffer* face = &head; face; face = face->nextFace) {
        if (LevelCount(*face) != levels)
            return false;
        // Every face is checked against the head's sizes, not its own. A face of another size
        // fails even when its own chain halves correctly.
        UINT width = head.width, height = head.height, depth = head.depth;
        if (width == 0 || height == 0 || depth == 0)
            return false;
        for (const ImageBuffer* level = face; level; level = level->nextLevel) {
            if (level->format != head.format || level->width != width || level->height != height ||
                level->depth != depth || !level->pixels)
                return false;
            width = Halve(width);
            height = Halve(height);
            depth = Halve(depth);
        }
    }
    return true;
}

std::array<BYTE, kDdsHeaderBytes> BuildHeader(const ImageBuffer& head, const DdsPixelFormat& block)
{
    const UINT levels = LevelCount(head);
    // Any second face marks the file as a cube map, and a depth above 1 marks it as a volume.
    const bool mipChain = levels > 1, cube = head.nextFace != nullptr, volume = head.depth > 1;
    DWORD flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    DWORD caps = DDSCAPS_TEXTURE;
    DWORD caps2 = 0;
    if (block.flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
        caps |= DDSCAPS_ALPHA;
    if (block.flags & DDPF_PALETTEINDEXED8)
        caps |= DDSCAPS_PALETTE;
    if (mipChain) {
        flags |= DDSD_MIPMAPCOUNT;
        caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    }
    if (cube) {
        caps |= DDSCAPS_COMPLEX;
        caps2 |= DDSCAPS2_CUBEMAP | DDSCAPS2_CUBEMAP_ALLFACES;
    }
    if (volume) {
        flags |= DDSD_DEPTH;
        caps2 |= DDSCAPS2_VOLUME;
    }

    // The zero fill leaves every field that is not set below as 0.
    std::array<BYTE, kDdsHeaderBytes> header{};
    BYTE* p = header.data();
    PutLe32(p, kDdsMagic);
    // This is the size of the surface description that follows the magic.
    PutLe32(p + 4, 124);
    PutLe32(p + kDdsFlagsOffset, flags);
    PutLe32(p + kDdsHeightOffset, head.height);
    PutLe32(p + kDdsWidthOffset, head.width);
    // These fields are 0 when their flags are clear, and ReadDds then reads them as depth 1 and a
    // single level.
    PutLe32(p + kDdsDepthOffset, volume ? head.depth : 0);
    PutLe32(p + kDdsMipCountOffset, mipChain ? levels : 0);
    const DWORD fields[] = {block.size,    block.flags,     block.fourCC,   block.bitCount,
                            block.redMask, block.greenMask, block.blueMask, block.alphaMask};
    for (UINT i = 0; i < 8; ++i)
        PutLe32(p + kDdsPixelFormatOffset + 4 * i, fields[i]);
    PutLe32(p + kDdsCapsOffset, caps);
    PutLe32(p + kDdsCaps2Offset, caps2);
    return header;
}

// The rows (of units) of the level's box, slice by slice; rows that lie back to back in memory
// go out in one piece.
HRESULT WriteLevel(FileWriter& out, const ImageBuffer& level, const DdsUnit& unit)
{
    const D3DBOX& box = level.box;
    const DdsLevelSize size = DdsLevelSizeOf(unit, level.width, level.height);
    const std::size_t rowBytes = std::size_t(size.rowPitch);
    // The number of unit rows is recovered from the slice; a 96-byte slice with a 48-byte row
    // pitch gives 2.
    const UINT rows = UINT(size.slice / size.rowPitch);
    // The box origin, given in pixels, is converted to a unit row and column. It is assumed to lie
    // on unit boundaries.
    const std::size_t firstRow = box.Top / unit.height, firstUnit = box.Left / unit.width;
    for (UINT z = 0; z < level.depth; ++z) {
        const BYTE* slice = level.pixels + std::size_t(box.Front + z) * level.slicePitch + firstRow * level.rowPitch +
            firstUnit * unit.bytes;
        // When the buffer's pitch equals the packed row size, the rows are contiguous and the
        // slice goes out in one write.
        if (level.rowPitch == rowBytes) {
            ZOLK_TRY(out.Write(slice, rowBytes * rows));
            continue;
        }
        for (UINT y = 0; y < rows; ++y)
            ZOLK_TRY(out.Write(slice + std::size_t(y) * level.rowPitch, rowBytes));
    }
    return S_OK;
}

}  // namespace

HRESULT WriteDds(const ImageBuffer& head, HANDLE file)
{
    const DdsFormatRow* row = FindDdsFormat(head.format);
    if (!row || !IsDescribableChain(head))
        return E_FAIL;
    const bool palettised = LookupFormatInfo(head.format).kind == FormatKind::Palette;
    // A palettised format cannot be written without its palette, because the file requires the
    // table of kDdsPaletteBytes.
    if (palettised && !head.palette)
        return E_FAIL;

    FileWriter out(file);
    ZOLK_TRY(out.Start());
    const auto header = BuildHeader(head, row->block);
    ZOLK_TRY(out.Write(header.data(), header.size()));
    if (palettised)
        ZOLK_TRY(out.Write(head.palette, kDdsPaletteBytes));
    const DdsUnit unit = DdsUnitOf(head.format);
    // The faces and levels are written in the order ReadDds reads them back.
    for (const ImageBuffer* face = &head; face; face = face->nextFace)
        for (const ImageBuffer* level = face; level; level = level->nextLevel)
            ZOLK_TRY(WriteLevel(out, *level, unit));
    return out.Finish();
}

}  // namespace zolk
