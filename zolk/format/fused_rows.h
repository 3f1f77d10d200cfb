// Row conversion among the common 8-bit-per-channel formats (A8R8G8B8, X8R8G8B8, R8G8B8, L8)
// straight from source bytes to destination bytes, without widening to ZolkColor.
//
// Why integer code can stand in for decode-then-encode here: an 8-bit code c widens to
// c * (1/255) and narrows again as truncate(that * 255 + offset), which gives c back for every
// offset of both rounding tables (0.5 and the dither offsets 1/32 ... 31/32). So between these
// formats a channel is copied, an absent alpha becomes 255, and X bits become 0. Only luminance
// really computes; the L8 destinations run the codec's own single-precision arithmetic in SIMD
// lanes, the dither offsets included. A colour key is reproduced exactly: on these formats a texel
// decodes equal to the quantised key exactly when its codes equal the key's codes, and a keyed
// texel (transparent black) encodes to all-zero bytes. The tests hold every pair to the codecs.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "zolk/format/format_rows.h"
#include "zolk/format/pixel_codec.h"

namespace zolk {

// The instruction sets the fused rows come in; Best asks for the best the processor has.
enum class FusedInstructionSet { Best, Plain, Ssse3, Avx2 };

bool FusedInstructionSetAvailable(FusedInstructionSet set);

// Converts `count` texels from `src` to `dst`. Texel x takes the rounding offset offsets[x & 3]
// (only the L8 destinations use it). Texels whose decoded codes, packed as A8R8G8B8, equal `key`
// become transparent black; the unkeyed rows ignore `key`.
using FusedRowFunction = void (*)(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key);

// Converts rows of one region into another, giving exactly the bytes that the source codec's
// DecodeRow followed by the destination codec's EncodeRow would give. Built once per blit, after
// PrepareConversionFrom, from codecs whose fields no longer change; it copies what it needs.
class FusedRowConverter {
public:
    FusedRowConverter() = default;

    // True when a fused path applies.
    explicit operator bool() const { return m_row != nullptr; }

    // Converts row y of slice z (region-relative). Rows outside the region give E_INVALIDARG.
    HRESULT ConvertRow(UINT y, UINT z) const;

private:
    friend FusedRowConverter FindFusedRowConverter(const PixelCodec&, const PixelCodec&, FusedInstructionSet);

    FusedRowFunction m_row = nullptr;
    std::uint32_t m_key = 0;
    const BYTE* m_source = nullptr;
    BYTE* m_destination = nullptr;
    INT m_sourceRowPitch = 0, m_sourceSlicePitch = 0;
    INT m_destinationRowPitch = 0, m_destinationSlicePitch = 0;
    UINT m_width = 0, m_height = 0, m_depth = 0;
    const float* m_ditherTable = nullptr;
};

// The fused converter from `source` to `destination`, or an empty one when none applies: a pair of
// formats that neither these rows nor the field rows (field_rows.h) have, regions of different sizes, a range
// conversion, or a rounding table other than the two of the codec family.
FusedRowConverter FindFusedRowConverter(const PixelCodec& source, const PixelCodec& destination,
                                        FusedInstructionSet set = FusedInstructionSet::Best);

// The formats of the fused rows, in the order of the row tables below, and their names for the
// row templates.
inline constexpr D3DFORMAT kFusedRowFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_L8};
enum class FusedFormat { A8R8G8B8, X8R8G8B8, R8G8B8, L8 };
inline constexpr int kFusedFormatCount = int(std::size(kFusedRowFormats));

// The index of `format` in kFusedRowFormats, or -1.
constexpr int FusedFormatIndex(D3DFORMAT format)
{
    for (int i = 0; i < kFusedFormatCount; ++i)
        if (kFusedRowFormats[i] == format)
            return i;
    return -1;
}

constexpr UINT FusedTexelBytes(FusedFormat f) { return format_rows::RowOf(kFusedRowFormats[int(f)]).bytesPerBlock; }

// Copying codes is exact only for whole bytes of 8-bit channels (see above): every fused format
// must be a packed colour or grey row of such channels, named in order by FusedFormat.
constexpr bool FusedFormatsHoldByteChannels()
{
    const D3DFORMAT named[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R8G8B8, D3DFMT_L8};
    for (int i = 0; i < kFusedFormatCount; ++i) {
        if (kFusedRowFormats[i] != named[i] || format_rows::FindRowIndex(named[i]) < 0)
            return false;
        const FormatInfo& row = format_rows::RowOf(named[i]);
        if (row.family != CodecFamily::Packed || (row.kind != FormatKind::Rgb && row.kind != FormatKind::Luminance))
            return false;
        for (int slot = 1; slot < 5; ++slot)
            if ((row.channelBits[slot] != 0 && row.channelBits[slot] != 8) || row.channelShift[slot] % 8 != 0)
                return false;
    }
    return int(std::size(named)) == kFusedFormatCount;
}
static_assert(FusedFormatsHoldByteChannels(), "the fused formats are whole bytes of 8-bit channels");

// Row functions by [source][destination][keyed], one table per instruction set. The SIMD tables
// hand their rows' last few texels to the plain ones.
using FusedRowTable = std::array<std::array<std::array<FusedRowFunction, 2>, kFusedFormatCount>, kFusedFormatCount>;

// The table of a family of rows given as Rows<source, destination, keyed>::Convert.
template <template <FusedFormat, FusedFormat, bool> class Rows, int... I>
constexpr FusedRowTable MakeFusedRowTable(std::integer_sequence<int, I...>)
{
    // I runs over source, destination and keyed, the last fastest.
    constexpr int n = kFusedFormatCount;
    FusedRowTable table{};
    ((table[I / (2 * n)][I / 2 % n][I % 2] =
          Rows<FusedFormat(I / (2 * n)), FusedFormat(I / 2 % n), I % 2 != 0>::Convert),
     ...);
    return table;
}
template <template <FusedFormat, FusedFormat, bool> class Rows>
constexpr FusedRowTable MakeFusedRowTable()
{
    return MakeFusedRowTable<Rows>(std::make_integer_sequence<int, kFusedFormatCount * kFusedFormatCount * 2>());
}

extern const FusedRowTable kFusedRowsPlain;
extern const FusedRowTable kFusedRowsSsse3;
extern const FusedRowTable kFusedRowsAvx2;

}  // namespace zolk
