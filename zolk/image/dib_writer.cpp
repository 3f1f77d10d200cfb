/*
 * Writes a bitmap file through a FileWriter. FindLayout maps the head's format to a bit count and
 * an optional colour-table builder. WriteDib then sizes the file in 64 bits and refuses sizes that
 * the 32-bit header fields cannot hold. After that it writes the headers, then the 256-entry table
 * when the layout has one, then the rows bottom-up with zero padding to the stride, and finally
 * zeros up to the rounded file size. Nothing reaches the file until every check has passed.
 */
#include "zolk/image/dib_writer.h"

#include "zolk/core/result.h"
#include "zolk/image/file_writer.h"

#include <array>
#include <cstdint>

namespace zolk {

namespace {

constexpr UINT kFileHeaderBytes = 14;
constexpr UINT kInfoHeaderBytes = 40;
constexpr UINT kColorTableBytes = 256 * 4;
constexpr LONG kPixelsPerMetre = 2834;  // 72 dots per inch

using ColorTable = std::array<BYTE, kColorTableBytes>;  // blue, green, red, 0 per entry

struct DibLayout {
    D3DFORMAT format;
    WORD bitCount;
    void (*fillColorTable)(const ImageBuffer& image, ColorTable& table);
};

void SetEntry(ColorTable& table, UINT i, BYTE red, BYTE green, BYTE blue)
{
    table[i * 4 + 0] = blue;
    table[i * 4 + 1] = green;
    table[i * 4 + 2] = red;
    table[i * 4 + 3] = 0;
}

// The palette's alpha has no place in a bitmap's colour table.
void PaletteTable(const ImageBuffer& image, ColorTable& table)
{
    for (UINT i = 0; i < 256; ++i)
        SetEntry(table, i, image.palette[i].peRed, image.palette[i].peGreen, image.palette[i].peBlue);
}

void GreyRampTable(const ImageBuffer&, ColorTable& table)
{
    for (UINT i = 0; i < 256; ++i)
        SetEntry(table, i, BYTE(i), BYTE(i), BYTE(i));
}

void R3G3B2Table(const ImageBuffer&, ColorTable& table)
{
    static constexpr BYTE kLevels3[8] = {0, 36, 73, 109, 146, 182, 219, 255};
    static constexpr BYTE kLevels2[4] = {0, 85, 170, 255};
    // The top three bits of an index pick the red level, the next three green and the low two
    // blue, so index 0xE3 gives red 255, green 0, blue 255.
    for (UINT i = 0; i < 256; ++i)
        SetEntry(table, i, kLevels3[i >> 5], kLevels3[(i >> 2) & 7], kLevels2[i & 3]);
}

constexpr DibLayout kLayouts[] = {
    // format          bits  colour table
    // clang-format off
    { D3DFMT_R8G8B8,   24,   nullptr        },
    { D3DFMT_P8,       8,    PaletteTable   },
    { D3DFMT_L8,       8,    GreyRampTable  },
    { D3DFMT_R3G3B2,   8,    R3G3B2Table    },
    // clang-format on
};

const DibLayout* FindLayout(D3DFORMAT format)
{
    for (const DibLayout& layout : kLayouts) {
        if (layout.format == format)
            return &layout;
    }
    return nullptr;
}

void PutLe16(BYTE*& p, unsigned v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
    p += 2;
}

void PutLe32(BYTE*& p, DWORD v)
{
    PutLe16(p, v & 0xFFFF);
    PutLe16(p, v >> 16);
}

struct DibSizes {
    DWORD stride;  // bytes per stored row, padded to 4
    DWORD tableBytes;
    DWORD total;  // with the file header, which the tail is counted from even when it is not written
    DWORD fileSize;  // total rounded up to 4
};

}  // namespace

HRESULT WriteDib(const ImageBuffer& head, HANDLE file, bool withFileHeader)
{
    const DibLayout* layout = FindLayout(head.format);
    // A P8 head must carry a palette, because PaletteTable reads its 256 entries.
    if (!layout || (layout->format == D3DFMT_P8 && !head.palette))
        return E_FAIL;
    const UINT bytesPerPixel = layout->bitCount / 8u;
    const std::uint64_t stride = (std::uint64_t(head.width) * bytesPerPixel + 3) & ~std::uint64_t(3);
    const std::uint64_t tableBytes = layout->fillColorTable ? kColorTableBytes : 0;
    // For a 24-bit head 3 pixels wide and 2 high, the stride is 12, total is 14 + 40 + 24 = 78 and
    // fileSize is 80, so two zero bytes end the file.
    const std::uint64_t total = kFileHeaderBytes + kInfoHeaderBytes + tableBytes + stride * head.height;
    const std::uint64_t fileSize = (total + 3) & ~std::uint64_t(3);
    // Width and height go into signed 32-bit header fields, and the file size into an unsigned
    // one.
    if (head.width > 0x7FFFFFFFu || head.height > 0x7FFFFFFFu || fileSize > 0xFFFFFFFFu)
        return E_FAIL;
    const DibSizes sizes{DWORD(stride), DWORD(tableBytes), DWORD(total), DWORD(fileSize)};

    std::array<BYTE, kFileHeaderBytes + kInfoHeaderBytes> headers{};
    BYTE* p = headers.data();
    *p++ = 'B';
    *p++ = 'M';
    PutLe32(p, sizes.fileSize);
    PutLe32(p, 0);  // two reserved words
    // The pixels' offset from the start of the file, which counts the file header even when that
    // header is skipped.
    PutLe32(p, kFileHeaderBytes + kInfoHeaderBytes + sizes.tableBytes);
    PutLe32(p, kInfoHeaderBytes);
    PutLe32(p, head.width);
    PutLe32(p, head.height);  // positive: bottom row first
    PutLe16(p, 1);
    PutLe16(p, layout->bitCount);
    PutLe32(p, 0);  // uncompressed
    PutLe32(p, 0);  // image size, implied
    PutLe32(p, kPixelsPerMetre);
    PutLe32(p, kPixelsPerMetre);
    PutLe32(p, 0);  // colours used: all of them
    PutLe32(p, 0);  // important colours: all of them

    FileWriter out(file);
    ZOLK_TRY(out.Start());
    // Without the file header, only the 40-byte info header is written, taken from the same array.
    const std::size_t skipped = withFileHeader ? 0 : kFileHeaderBytes;
    ZOLK_TRY(out.Write(headers.data() + skipped, headers.size() - skipped));
    if (layout->fillColorTable) {
        ColorTable table;
        layout->fillColorTable(head, table);
        ZOLK_TRY(out.Write(table.data(), table.size()));
    }
    const std::size_t rowBytes = std::size_t(head.width) * bytesPerPixel;
    const BYTE* left = head.pixels + std::size_t(head.box.Left) * bytesPerPixel;
    // y runs from height - 1 down to 0, so the bottom row of the box is written first, matching
    // the positive height in the header.
    for (UINT y = head.height; y-- > 0;) {
        ZOLK_TRY(out.Write(left + std::size_t(head.box.Top + y) * head.rowPitch, rowBytes));
        ZOLK_TRY(out.WriteZeros(sizes.stride - rowBytes));
    }
    ZOLK_TRY(out.WriteZeros(sizes.fileSize - sizes.total));
    return out.Finish();
}

}  // namespace zolk
