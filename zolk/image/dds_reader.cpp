/*
 * Reads a DDS file in place. The header is parsed and checked, its block is matched against the
 * DDS format table, and ImageBuffers are then linked by nextFace and nextLevel. The buffers point
 * into the file's bytes and are never copied. One ByteSpan cursor advances through the data: first
 * the palette, then each face's levels from the largest down, so the order of the loops must match
 * the file order. Every size claim is checked against the bytes that remain before anything is
 * taken.
 */
#include "zolk/image/dds_reader.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/byte_reader.h"
#include "zolk/image/dds_format.h"

namespace zolk {

namespace {

struct DdsHeader {
    DWORD flags;
    UINT width;
    UINT height;
    UINT depth;
    UINT levels;
    DWORD caps2;
    DdsPixelFormat pixelFormat;
};

// The caller must already have checked that the data holds kDdsHeaderBytes, because nothing is
// bounds-checked here.
DdsHeader ParseHeader(const BYTE* p)
{
    const BYTE* pf = p + kDdsPixelFormatOffset;
    return DdsHeader{
        .flags = ReadLe32(p + kDdsFlagsOffset),
        .width = ReadLe32(p + kDdsWidthOffset),
        .height = ReadLe32(p + kDdsHeightOffset),
        .depth = ReadLe32(p + kDdsDepthOffset),
        .levels = ReadLe32(p + kDdsMipCountOffset),
        .caps2 = ReadLe32(p + kDdsCaps2Offset),
        .pixelFormat = {ReadLe32(pf), ReadLe32(pf + 4), ReadLe32(pf + 8), ReadLe32(pf + 12), ReadLe32(pf + 16),
                        ReadLe32(pf + 20), ReadLe32(pf + 24), ReadLe32(pf + 28)},
    };
}

// Sizes of 1 stay at 1, so 5 halves to 2, then 1, then 1.
UINT Halve(UINT size) { return size > 1 ? size / 2 : 1; }

// Describes one level at the cursor and moves past it; E_FAIL when the file ends first.
HRESULT ReadLevel(ImageBuffer& level, ByteSpan& rest, D3DFORMAT format, const DdsUnit& unit, PALETTEENTRY* palette,
                  UINT width, UINT height, UINT depth)
{
    const DdsLevelSize size = DdsLevelSizeOf(unit, width, height);
    // Dividing instead of multiplying keeps slice x depth from overflowing. With 100 bytes left, a
    // 40-byte slice and depth 3, 100 / 40 = 2 is less than 3, so the call fails. A zero slice is
    // refused before it could be used as a divisor.
    if (size.slice == 0 || size.slice > rest.Remaining() || rest.Remaining() / size.slice < depth)
        return E_FAIL;
    level.format = format;
    level.BorrowPixels(rest.Take(std::size_t(size.slice) * depth));
    level.palette = palette;
    level.width = width;
    level.height = height;
    level.depth = depth;
    level.box = D3DBOX{0, 0, width, height, 0, depth};
    // Both fit in 32 bits: a whole slice lies within a block whose size is a 32-bit count.
    level.rowPitch = UINT(size.rowPitch);
    level.slicePitch = UINT(size.slice);
    // The buffer borrows the file's bytes and palette, so the data must outlive the chain.
    level.ownsPixels = false;
    level.ownsPalette = false;
    return S_OK;
}

}  // namespace

HRESULT ReadDds(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    // The 4-byte check guards the magic read, and the header length is checked only after the
    // magic matches.
    if (size < 4 || ReadLe32(data) != kDdsMagic || size < kDdsHeaderBytes)
        return E_FAIL;
    const DdsHeader header = ParseHeader(data);
    const bool volume = (header.flags & DDSD_DEPTH) != 0;
    // The depth counts only when DDSD_DEPTH is set, and a stated depth of 0 is taken as 1.
    const UINT depth = volume && header.depth != 0 ? header.depth : 1;
    const DWORD faceBits = header.caps2 & DDSCAPS2_CUBEMAP_ALLFACES;
    // A cube map must name all six faces, so files with only some faces are refused.
    if (faceBits != 0 && faceBits != DDSCAPS2_CUBEMAP_ALLFACES)
        return E_FAIL;
    const UINT faces = faceBits ? 6 : 1;
    const UINT levels = header.levels ? header.levels : 1;
    // An empty image has nothing to load, and more levels than the sizes can halve to would only
    // repeat 1 x 1 levels: both are refused before anything is allocated.
    if (header.width == 0 || header.height == 0 || levels > DdsMaxLevels(header.width, header.height, depth))
        return E_FAIL;
    const DdsFormatRow* row = FindDdsFormat(header.pixelFormat);
    if (!row)
        return E_FAIL;
    // When the depth flag is set, the file is read as a volume even if cube bits are present.
    buffer.resourceType = volume ? D3DRTYPE_VOLUMETEXTURE : faces == 6 ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE;

    ByteSpan rest{data + kDdsHeaderBytes, size - kDdsHeaderBytes};
    PALETTEENTRY* palette = nullptr;
    if (LookupFormatInfo(row->format).kind == FormatKind::Palette) {
        if (rest.Remaining() < kDdsPaletteBytes)
            return E_FAIL;
        // The file's entries are red, green, blue, alpha: the platform's own order.
        palette = reinterpret_cast<PALETTEENTRY*>(const_cast<BYTE*>(rest.Take(kDdsPaletteBytes)));
    }

    const DdsUnit unit = DdsUnitOf(row->format);
    ImageBuffer* faceHead = &buffer;
    for (UINT face = 0; face < faces; ++face) {
        if (face > 0) {
            faceHead->nextFace = NewObject<ImageBuffer>();
            if (!faceHead->nextFace)
                return E_OUTOFMEMORY;
            faceHead = faceHead->nextFace;
        }
        // Sizes restart for each face, because every face repeats the head's chain.
        UINT width = header.width, height = header.height, levelDepth = depth;
        ImageBuffer* level = faceHead;
        for (UINT l = 0; l < levels; ++l) {
            if (l > 0) {
                level->nextLevel = NewObject<ImageBuffer>();
                if (!level->nextLevel)
                    return E_OUTOFMEMORY;
                level = level->nextLevel;
            }
            ZOLK_TRY(ReadLevel(*level, rest, row->format, unit, palette, width, height, levelDepth));
            width = Halve(width);
            height = Halve(height);
            levelDepth = Halve(levelDepth);
        }
    }
    return S_OK;
}

}  // namespace zolk
