#include "zolk/image/dib_reader.h"

#include "zolk/core/result.h"
#include "zolk/image/byte_reader.h"
#include "zolk/image/dib_run_length.h"

#include <cstdint>
#include <cstring>

namespace zolk {

namespace {

constexpr UINT kInfoHeaderBytes = 40;
// Headers this long or longer carry the four colour masks at offset 40.
constexpr UINT kMasksInHeaderBytes = 108;
constexpr UINT kTrailingMaskBytes = 12;

enum Compression : DWORD { kUncompressed = 0, kRunLength8 = 1, kRunLength4 = 2, kBitFields = 3 };

// A decoded image is allocated whole before the first row is read. Uncompressed rows must be in the
// block, so their buffer is at most eight times the block (1-bit indices widened), and no more than
// 1 GiB (16384 x 16384 x 32 bits). A run-length stream of a few bytes (an early end of bitmap) may
// claim any size, the pixels it never writes being cleared: beyond 4096 x 4096 indices such an image
// needs a byte of stream for every 1024 pixels (real encoders spend one for at most 255), and it
// never exceeds 16384 x 16384, so that a small file cannot make the reader clear gigabytes.
constexpr std::uint64_t kMaxAllocatedBytes = std::uint64_t(1) << 30;
constexpr std::uint64_t kMaxRunLengthBytes = std::uint64_t(1) << 28;
constexpr std::uint64_t kFreeRunLengthBytes = std::uint64_t(1) << 24;
constexpr std::uint64_t kRunLengthBytesPerStreamByte = 1024;

bool IsPlausibleRunLengthImage(std::uint64_t imageBytes, std::size_t streamBytes)
{
    return imageBytes <= kFreeRunLengthBytes ||
        (imageBytes <= kMaxRunLengthBytes && imageBytes / kRunLengthBytesPerStreamByte <= streamBytes);
}

struct DibHeader {
    DWORD headerSize;
    LONG width;
    LONG height;
    WORD planes;
    WORD bitCount;
    DWORD compression;
    DWORD colorsUsed;
};

DibHeader ParseHeader(const BYTE* p)
{
    return DibHeader{
        .headerSize = ReadLe32(p),
        .width = static_cast<LONG>(ReadLe32(p + 4)),
        .height = static_cast<LONG>(ReadLe32(p + 8)),
        .planes = ReadLe16(p + 12),
        .bitCount = ReadLe16(p + 14),
        .compression = ReadLe32(p + 16),
        .colorsUsed = ReadLe32(p + 32),
    };
}

struct PlainFormat {
    WORD bitCount;
    D3DFORMAT format;
};

// Compressions 0, 1 and 2. Indices of 1 and 4 bits are widened to a byte each.
constexpr PlainFormat kPlainFormats[] = {
    // bits  format
    // clang-format off
    {  1,    D3DFMT_P8        },
    {  4,    D3DFMT_P8        },
    {  8,    D3DFMT_P8        },
    { 16,    D3DFMT_X1R5G5B5  },
    { 24,    D3DFMT_R8G8B8    },
    { 32,    D3DFMT_X8R8G8B8  },
    // clang-format on
};

struct MaskedFormat {
    WORD bitCount;
    DWORD red, green, blue, alpha;
    D3DFORMAT format;
};

// Compression 3: the bit-field layouts that are stored as they are. Any other combination is refused.
constexpr MaskedFormat kMaskedFormats[] = {
    // bits  red         green       blue        alpha       format
    // clang-format off
    { 16,    0x00FF,     0x00FF,     0x00FF,     0xFF00,     D3DFMT_A8L8          },
    { 16,    0xF800,     0x07E0,     0x001F,     0,          D3DFMT_R5G6B5        },
    { 16,    0x7C00,     0x03E0,     0x001F,     0,          D3DFMT_X1R5G5B5      },
    { 16,    0x7C00,     0x03E0,     0x001F,     0x8000,     D3DFMT_A1R5G5B5      },
    { 16,    0x0F00,     0x00F0,     0x000F,     0xF000,     D3DFMT_A4R4G4B4      },
    { 16,    0x0F00,     0x00F0,     0x000F,     0,          D3DFMT_X4R4G4B4      },
    { 16,    0x00E0,     0x001C,     0x0003,     0xFF00,     D3DFMT_A8R3G3B2      },
    { 24,    0xFF0000,   0x00FF00,   0x0000FF,   0,          D3DFMT_R8G8B8        },
    { 32,    0xFF0000,   0x00FF00,   0x0000FF,   0,          D3DFMT_X8R8G8B8      },
    { 32,    0xFF0000,   0x00FF00,   0x0000FF,   0xFF000000, D3DFMT_A8R8G8B8      },
    { 32,    0x3FF,      0xFFC00,    0x3FF00000, 0xC0000000, D3DFMT_A2B10G10R10   },
    { 32,    0xFFFF,     0xFFFF0000, 0,          0,          D3DFMT_G16R16        },
    // clang-format on
};

D3DFORMAT ChoosePlainFormat(WORD bitCount)
{
    for (const PlainFormat& row : kPlainFormats) {
        if (row.bitCount == bitCount)
            return row.format;
    }
    return D3DFMT_UNKNOWN;
}

// `masks` holds red, green and blue, and alpha when `withAlpha` is set.
D3DFORMAT ChooseMaskedFormat(WORD bitCount, const BYTE* masks, bool withAlpha)
{
    const DWORD red = ReadLe32(masks), green = ReadLe32(masks + 4), blue = ReadLe32(masks + 8);
    const DWORD alpha = withAlpha ? ReadLe32(masks + 12) : 0;
    for (const MaskedFormat& row : kMaskedFormats) {
        if (row.bitCount == bitCount && row.red == red && row.green == green && row.blue == blue && row.alpha == alpha)
            return row.format;
    }
    return D3DFMT_UNKNOWN;
}

void ReadColorTable(PALETTEENTRY* palette, const BYTE* table, UINT entries)
{
    // Entries beyond the palette's 256 cannot be addressed by an index byte; they are skipped.
    for (UINT i = 0; i < entries && i < 256; ++i, table += 4)
        palette[i] = PALETTEENTRY{table[2], table[1], table[0], 255};
}

// Widens each row of 1- or 4-bit indices, most significant bits first, to one byte per pixel.
template <UINT Bits>
void WidenIndexRow(BYTE* out, const BYTE* in, UINT width)
{
    constexpr UINT kPerByte = 8 / Bits;
    constexpr BYTE kMask = (1u << Bits) - 1;
    for (UINT x = 0; x < width; ++x) {
        const UINT shift = 8 - Bits - (x % kPerByte) * Bits;
        out[x] = static_cast<BYTE>((in[x / kPerByte] >> shift) & kMask);
    }
}

void CopyRow(BYTE* out, const BYTE* in, std::size_t bytes) { std::memcpy(out, in, bytes); }

struct RowSource {
    const BYTE* first;
    std::size_t stride;  // stored bytes per row, padded to 4
};

// Copies or widens the stored rows into the buffer: the first stored row is its top row when the
// bitmap is top-down, its bottom row otherwise.
void DecodeUncompressed(const ImageBuffer& buffer, WORD bitCount, const RowSource& source, bool topDown)
{
    const std::ptrdiff_t pitch = buffer.rowPitch;
    BYTE* row = topDown ? buffer.pixels : buffer.pixels + pitch * std::ptrdiff_t(buffer.height - 1);
    const std::ptrdiff_t step = topDown ? pitch : -pitch;
    const std::size_t rowBytes = std::size_t(buffer.width) * (bitCount / 8);
    const BYTE* in = source.first;
    for (UINT y = 0; y < buffer.height; ++y, row += step, in += source.stride) {
        if (bitCount == 1)
            WidenIndexRow<1>(row, in, buffer.width);
        else if (bitCount == 4)
            WidenIndexRow<4>(row, in, buffer.width);
        else
            CopyRow(row, in, rowBytes);
    }
}

}  // namespace

HRESULT ReadDib(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    if (size < kInfoHeaderBytes)
        return E_FAIL;
    const DibHeader header = ParseHeader(data);
    const bool topDown = header.height < 0;
    if (header.headerSize < kInfoHeaderBytes || header.planes != 1)
        return E_FAIL;
    if (topDown && header.compression != kUncompressed && header.compression != kBitFields)
        return E_FAIL;

    const bool masksFollowHeader = header.compression == kBitFields && header.headerSize < kMasksInHeaderBytes;
    const std::uint64_t tableEntries =
        header.colorsUsed == 0 && header.bitCount <= 8 ? std::uint64_t(1) << header.bitCount : header.colorsUsed;
    const std::uint64_t pixelOffset =
        std::uint64_t(header.headerSize) + (masksFollowHeader ? kTrailingMaskBytes : 0) + tableEntries * 4;
    if (pixelOffset > size)
        return E_FAIL;
    if (header.compression > kBitFields)
        return E_NOTIMPL;

    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (header.compression == kBitFields) {
        const BYTE* masks = data + (masksFollowHeader ? header.headerSize : kInfoHeaderBytes);
        format = ChooseMaskedFormat(header.bitCount, masks, !masksFollowHeader);
    } else if (header.compression == kUncompressed) {
        format = ChoosePlainFormat(header.bitCount);
    } else if (ChoosePlainFormat(header.bitCount) == D3DFMT_P8) {
        // A run-length stream decodes to one index byte a pixel, which only an indexed format can hold.
        format = D3DFMT_P8;
    }
    if (format == D3DFMT_UNKNOWN)
        return E_FAIL;

    // Widths of 0 or below and rows whose size a 32-bit pitch cannot hold are refused; so are images
    // without rows, which no texture could hold.
    const std::uint64_t height =
        topDown ? 0 - std::uint64_t(std::int64_t(header.height)) : std::uint64_t(header.height);
    if (header.width <= 0 || height == 0)
        return E_FAIL;
    const UINT bytesPerPixel = header.bitCount <= 8 ? 1 : header.bitCount / 8u;
    const std::uint64_t rowPitch = (std::uint64_t(header.width) * bytesPerPixel + 3) & ~std::uint64_t(3);
    if (rowPitch > UINT(~0u))
        return E_FAIL;

    const BYTE* table = data + pixelOffset - tableEntries * 4;
    if (buffer.loadPixels && format == D3DFMT_P8) {
        ZOLK_TRY(buffer.AllocatePalette());
        ReadColorTable(buffer.palette, table, UINT(tableEntries));
    }

    buffer.format = format;
    buffer.width = UINT(header.width);
    buffer.height = UINT(height);
    buffer.depth = 1;
    buffer.rowPitch = UINT(rowPitch);
    buffer.slicePitch = 0;
    if (!buffer.loadPixels)
        return S_OK;

    const std::uint64_t imageBytes = rowPitch * height;
    ByteSpan rest{data + pixelOffset, size - std::size_t(pixelOffset)};
    if (header.compression == kRunLength8 || header.compression == kRunLength4) {
        if (!IsPlausibleRunLengthImage(imageBytes, rest.Remaining()))
            return E_FAIL;
        ZOLK_TRY(buffer.AllocatePixels(std::size_t(imageBytes)));
        std::memset(buffer.pixels, 0, std::size_t(imageBytes));
        return header.compression == kRunLength8 ? DecodeRunLength8(buffer, rest) : DecodeRunLength4(buffer, rest);
    }

    // Stored rows are padded to 4 bytes; the last one may lack its padding.
    const std::uint64_t storedStride = ((std::uint64_t(header.width) * header.bitCount + 31) / 32) * 4;
    const std::uint64_t storedRowBytes = (std::uint64_t(header.width) * header.bitCount + 7) / 8;
    if (topDown && header.bitCount >= 8 && rest.Remaining() >= imageBytes) {
        // The stored rows already have the buffer's layout.
        buffer.BorrowPixels(rest.Position());
        return S_OK;
    }
    if (storedStride * (height - 1) + storedRowBytes > rest.Remaining())
        return E_FAIL;
    if (imageBytes > kMaxAllocatedBytes)
        return E_FAIL;
    ZOLK_TRY(buffer.AllocatePixels(std::size_t(imageBytes)));
    DecodeUncompressed(buffer, header.bitCount, RowSource{rest.Position(), std::size_t(storedStride)}, topDown);
    return S_OK;
}

}  // namespace zolk
