#include "zolk/image/tga_reader.h"

#include "zolk/core/result.h"
#include "zolk/image/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace zolk {

namespace {

constexpr UINT kHeaderBytes = 18;
constexpr BYTE kRunLengthBit = 0x08;
constexpr BYTE kRightToLeftBit = 0x10;
constexpr BYTE kTopDownBit = 0x20;
constexpr BYTE kRunPacketBit = 0x80;

enum ImageKind : BYTE { kColorMapped = 1, kTrueColor = 2, kGrey = 3 };

struct TgaHeader {
    BYTE idLength;
    BYTE colorMapType;
    BYTE imageType;
    WORD colorMapFirst;
    WORD colorMapLength;
    BYTE colorMapEntryBits;
    WORD width;
    WORD height;
    BYTE pixelBits;
    BYTE descriptor;
};

TgaHeader ParseHeader(const BYTE* p)
{
    return TgaHeader{
        .idLength = p[0],
        .colorMapType = p[1],
        .imageType = p[2],
        .colorMapFirst = ReadLe16(p + 3),
        .colorMapLength = ReadLe16(p + 5),
        .colorMapEntryBits = p[7],
        .width = ReadLe16(p + 12),
        .height = ReadLe16(p + 14),
        .pixelBits = p[16],
        .descriptor = p[17],
    };
}

struct PixelLayout {
    ImageKind kind;
    BYTE pixelBits;
    D3DFORMAT format;
    UINT bytesPerPixel;
};

// Each layout's byte order (blue, green, red, alpha, little-endian) is already the format's.
constexpr PixelLayout kPixelLayouts[] = {
    // kind          bits  format             bytes
    // clang-format off
    { kColorMapped,  8,    D3DFMT_P8,         1 },
    { kTrueColor,    15,   D3DFMT_X1R5G5B5,   2 },
    { kTrueColor,    16,   D3DFMT_A1R5G5B5,   2 },
    { kTrueColor,    24,   D3DFMT_R8G8B8,     3 },
    { kTrueColor,    32,   D3DFMT_A8R8G8B8,   4 },
    { kGrey,         8,    D3DFMT_L8,         1 },
    // clang-format on
};

const PixelLayout* FindPixelLayout(const TgaHeader& header)
{
    const auto kind = static_cast<ImageKind>(header.imageType & 3);
    if (kind == kColorMapped && header.colorMapType != 1)
        return nullptr;
    for (const PixelLayout& layout : kPixelLayouts) {
        if (layout.kind == kind && layout.pixelBits == header.pixelBits)
            return &layout;
    }
    return nullptr;
}

bool IsKnownColorMapEntrySize(BYTE bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Widens a 5-bit channel so that 0 stays 0 and 31 becomes 255.
constexpr BYTE Widen5(unsigned v) { return static_cast<BYTE>((v << 3) | (v >> 2)); }

PALETTEENTRY ColorMapEntry(const BYTE* p, BYTE entryBits)
{
    switch (entryBits) {
    case 24:
        return {p[2], p[1], p[0], 255};
    case 32:
        return {p[2], p[1], p[0], p[3]};
    default: {  // 15 or 16 bits: x1r5g5b5, the top bit being alpha only in 16-bit entries
        const unsigned v = ReadLe16(p);
        const BYTE alpha = (entryBits == 15 || (v & 0x8000)) ? 255 : 0;
        return {Widen5((v >> 10) & 31), Widen5((v >> 5) & 31), Widen5(v & 31), alpha};
    }
    }
}

// Where decoded pixels go: rows in file order, each row filled from one end.
struct Destination {
    BYTE* firstRow;
    std::ptrdiff_t rowStep;
    UINT width;
    UINT height;
    bool rightToLeft;
};

// Copies `count` pixels from `src` to logical columns x … x + count − 1 of `row`.
template <UINT Bpp>
void CopyPixels(BYTE* row, UINT x, UINT count, const BYTE* src, const Destination& dst)
{
    if (!dst.rightToLeft) {
        std::memcpy(row + std::size_t(x) * Bpp, src, std::size_t(count) * Bpp);
        return;
    }
    BYTE* out = row + std::size_t(dst.width - 1 - x) * Bpp;
    for (UINT i = 0; i < count; ++i, out -= Bpp, src += Bpp)
        std::memcpy(out, src, Bpp);
}

// Repeats one pixel over logical columns x … x + count − 1 of `row`, a contiguous span either way.
template <UINT Bpp>
void FillPixels(BYTE* row, UINT x, UINT count, const BYTE* pixel, const Destination& dst)
{
    const UINT first = dst.rightToLeft ? dst.width - x - count : x;
    BYTE value[Bpp];
    std::memcpy(value, pixel, Bpp);
    BYTE* out = row + std::size_t(first) * Bpp;
    for (UINT i = 0; i < count; ++i, out += Bpp)
        std::memcpy(out, value, Bpp);
}

template <UINT Bpp>
HRESULT DecodeRaw(ByteSpan& src, const Destination& dst)
{
    const std::size_t rowBytes = std::size_t(dst.width) * Bpp;
    if (src.Remaining() / rowBytes < dst.height)
        return E_FAIL;
    BYTE* row = dst.firstRow;
    for (UINT y = 0; y < dst.height; ++y, row += dst.rowStep)
        CopyPixels<Bpp>(row, 0, dst.width, src.Take(rowBytes), dst);
    return S_OK;
}

// Packets may run on from one row into the next; what is left of a packet after the last row is
// ignored. Nothing is ever written outside the current row.
template <UINT Bpp>
HRESULT DecodeRunLength(ByteSpan& src, const Destination& dst)
{
    UINT packetLeft = 0;
    bool isRun = false;
    const BYTE* runPixel = nullptr;
    BYTE* row = dst.firstRow;
    for (UINT y = 0; y < dst.height; ++y, row += dst.rowStep) {
        for (UINT x = 0; x < dst.width;) {
            if (packetLeft == 0) {
                if (src.Remaining() < 1)
                    return E_FAIL;
                const BYTE header = *src.Take(1);
                packetLeft = (header & 0x7F) + 1u;
                isRun = (header & kRunPacketBit) != 0;
                if (isRun) {
                    if (src.Remaining() < Bpp)
                        return E_FAIL;
                    runPixel = src.Take(Bpp);
                }
            }
            const UINT count = std::min(packetLeft, dst.width - x);
            if (isRun) {
                FillPixels<Bpp>(row, x, count, runPixel, dst);
            } else {
                if (src.Remaining() / Bpp < count)
                    return E_FAIL;
                CopyPixels<Bpp>(row, x, count, src.Take(std::size_t(count) * Bpp), dst);
            }
            packetLeft -= count;
            x += count;
        }
    }
    return S_OK;
}

using PixelDecoder = HRESULT (*)(ByteSpan&, const Destination&);

struct PixelDecoders {
    PixelDecoder raw;
    PixelDecoder runLength;
};

constexpr PixelDecoders kDecodersByBytesPerPixel[] = {
    {nullptr, nullptr},
    {DecodeRaw<1>, DecodeRunLength<1>},
    {DecodeRaw<2>, DecodeRunLength<2>},
    {DecodeRaw<3>, DecodeRunLength<3>},
    {DecodeRaw<4>, DecodeRunLength<4>},
};

// A run-length packet of one header byte and one pixel covers at most 128 pixels, so a file shorter
// than this cannot be complete; refusing it early avoids allocating for a picture that is not there.
bool CanHoldRunLengthImage(std::uint64_t pixelCount, UINT bytesPerPixel, std::size_t available)
{
    const std::uint64_t packets = (pixelCount + 127) / 128;
    return packets * (1 + bytesPerPixel) <= available;
}

HRESULT ReadColorMap(ImageBuffer& buffer, const TgaHeader& header, const BYTE* entries)
{
    if (UINT(header.colorMapFirst) + header.colorMapLength > 256)
        return E_FAIL;
    ZOLK_TRY(buffer.AllocatePalette());
    const UINT entryBytes = (header.colorMapEntryBits + 7u) / 8u;
    for (UINT i = 0; i < header.colorMapLength; ++i, entries += entryBytes)
        buffer.palette[header.colorMapFirst + i] = ColorMapEntry(entries, header.colorMapEntryBits);
    return S_OK;
}

}  // namespace

HRESULT ReadTga(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    if (size < kHeaderBytes)
        return E_FAIL;
    const TgaHeader header = ParseHeader(data);
    if (header.colorMapType > 1 || (header.imageType & ~0x0B) != 0 || header.width == 0 || header.height == 0)
        return E_FAIL;
    if (header.colorMapType == 1 && !IsKnownColorMapEntrySize(header.colorMapEntryBits))
        return E_FAIL;
    const PixelLayout* layout = FindPixelLayout(header);
    if (!layout)
        return E_FAIL;

    ByteSpan rest{data + kHeaderBytes, size - kHeaderBytes};
    if (rest.Remaining() < header.idLength)
        return E_FAIL;
    rest.Take(header.idLength);
    // The map is skipped by its declared size even when the colour-map type says there is none.
    const std::size_t colorMapBytes = std::size_t(header.colorMapLength) * ((header.colorMapEntryBits + 7u) / 8u);
    if (rest.Remaining() < colorMapBytes)
        return E_FAIL;
    const BYTE* colorMap = rest.Take(colorMapBytes);

    if (buffer.loadPixels && layout->format == D3DFMT_P8)
        ZOLK_TRY(ReadColorMap(buffer, header, colorMap));

    const UINT bpp = layout->bytesPerPixel;
    buffer.format = layout->format;
    buffer.BorrowPixels(rest.Position());
    buffer.rowPitch = header.width * bpp;
    buffer.slicePitch = 0;
    buffer.width = header.width;
    buffer.height = header.height;
    buffer.depth = 1;
    if (!buffer.loadPixels)
        return S_OK;

    const bool runLength = (header.imageType & kRunLengthBit) != 0;
    const bool rightToLeft = (header.descriptor & kRightToLeftBit) != 0;
    const bool topDown = (header.descriptor & kTopDownBit) != 0;
    const std::uint64_t pixelCount = std::uint64_t(header.width) * header.height;
    const std::uint64_t imageBytes = pixelCount * bpp;

    if (!runLength && topDown && !rightToLeft) {
        // The stored pixels already are the image.
        return rest.Remaining() >= imageBytes ? S_OK : E_FAIL;
    }
    if (runLength ? !CanHoldRunLengthImage(pixelCount, bpp, rest.Remaining()) : rest.Remaining() < imageBytes)
        return E_FAIL;

    if (imageBytes != std::size_t(imageBytes))
        return E_OUTOFMEMORY;
    ZOLK_TRY(buffer.AllocatePixels(std::size_t(imageBytes)));
    const std::ptrdiff_t pitch = buffer.rowPitch;
    const Destination destination{
        .firstRow = topDown ? buffer.pixels : buffer.pixels + pitch * (header.height - 1),
        .rowStep = topDown ? pitch : -pitch,
        .width = header.width,
        .height = header.height,
        .rightToLeft = rightToLeft,
    };
    const PixelDecoders& decoders = kDecodersByBytesPerPixel[bpp];
    return (runLength ? decoders.runLength : decoders.raw)(rest, destination);
}

}  // namespace zolk
