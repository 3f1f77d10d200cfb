// Choosing a fused row conversion for a pair of codecs.
#include "zolk/format/fused_rows.h"

#include "zolk/core/cpu.h"
#include "zolk/format/field_rows.h"
#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

// The 8-bit code that widens exactly to `value` (compared as the colour key is), or -1.
int CodeWidenedTo(float value)
{
    for (int code = 0; code <= 255; ++code)
        if (float(code) * kRecip255 == value)
            return code;
    return -1;
}

// The quantised colour key as the codes a source texel must decode to, packed as A8R8G8B8; false
// when no texel of these formats can decode to it.
bool KeyCodes(const ZolkColor& key, std::uint32_t& codes)
{
    const int r = CodeWidenedTo(key.r), g = CodeWidenedTo(key.g), b = CodeWidenedTo(key.b), a = CodeWidenedTo(key.a);
    if (r < 0 || g < 0 || b < 0 || a < 0)
        return false;
    codes = std::uint32_t(a) << 24 | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | std::uint32_t(b);
    return true;
}

bool HasSsse3()
{
    const bool has = UsableRowSimdTier() >= RowSimdTier::Ssse3;
    return has;
}

bool HasAvx2()
{
    const bool has = UsableRowSimdTier() == RowSimdTier::Avx2;
    return has;
}

const FusedRowTable* RowTable(FusedInstructionSet set)
{
    switch (set) {
    case FusedInstructionSet::Best:
        return HasAvx2() ? &kFusedRowsAvx2 : HasSsse3() ? &kFusedRowsSsse3 : &kFusedRowsPlain;
    case FusedInstructionSet::Plain:
        return &kFusedRowsPlain;
    case FusedInstructionSet::Ssse3:
        return HasSsse3() ? &kFusedRowsSsse3 : nullptr;
    case FusedInstructionSet::Avx2:
        return HasAvx2() ? &kFusedRowsAvx2 : nullptr;
    }
    return nullptr;
}

// The field rows of an instruction set; the tier below AVX2 runs the SSE2 ones.
const FieldRowTable* FieldTable(FusedInstructionSet set)
{
    switch (set) {
    case FusedInstructionSet::Best:
        return HasAvx2() ? &kFieldRowsAvx2 : &kFieldRowsSse2;
    case FusedInstructionSet::Plain:
        return &kFieldRowsPlain;
    case FusedInstructionSet::Ssse3:
        return HasSsse3() ? &kFieldRowsSse2 : nullptr;
    case FusedInstructionSet::Avx2:
        return HasAvx2() ? &kFieldRowsAvx2 : nullptr;
    }
    return nullptr;
}

// The row between two formats and the key it compares, from the 8-bit rows where both formats
// are theirs, else from the field rows; null when neither has the pair.
FusedRowFunction FindRow(const PixelCodec& source, const PixelCodec& destination, FusedInstructionSet set,
                         std::uint32_t& key)
{
    const bool keyed = source.colorKey != 0;
    const int from = FusedFormatIndex(source.format);
    const int to = FusedFormatIndex(destination.format);
    if (from >= 0 && to >= 0) {
        const FusedRowTable* table = RowTable(set);
        // A key that no texel of these formats decodes to keys nothing: the unkeyed row is exact then.
        return table ? (*table)[from][to][keyed && KeyCodes(source.keyColor, key)] : nullptr;
    }
    const int fieldFrom = FieldFormatIndex(source.format);
    const int fieldTo = FieldFormatIndex(destination.format);
    const FieldRowTable* table = FieldTable(set);
    if (fieldFrom < 0 || fieldTo < 0 || !table)
        return nullptr;
    return (*table)[fieldFrom][fieldTo][keyed && FieldKeyBits(kFieldLayouts[fieldFrom], source.keyColor, key)];
}

template <class Byte>
Byte* RowAddress(Byte* pixels, INT rowPitch, INT slicePitch, UINT y, UINT z)
{
    return pixels + static_cast<ptrdiff_t>(rowPitch) * y + static_cast<ptrdiff_t>(slicePitch) * z;
}

}  // namespace

bool FusedInstructionSetAvailable(FusedInstructionSet set) { return RowTable(set) != nullptr; }

FusedRowConverter FindFusedRowConverter(const PixelCodec& source, const PixelCodec& destination,
                                        FusedInstructionSet set)
{
    if (!source.byteAddressable || !destination.byteAddressable)
        return {};
    if (source.width != destination.width || source.height != destination.height || source.depth != destination.depth)
        return {};
    if (source.range != destination.range || destination.convertFrom != kNoRangeConversion)
        return {};
    // Both kinds of row hold for the offsets of these two tables only (see the headers).
    if (destination.ditherTable != kDitherOffTable && destination.ditherTable != kDitherOnTable)
        return {};

    FusedRowConverter converter;
    converter.m_row = FindRow(source, destination, set, converter.m_key);
    if (!converter.m_row)
        return {};
    converter.m_source = source.pixels;
    converter.m_destination = destination.pixels;
    converter.m_sourceRowPitch = source.rowPitch;
    converter.m_sourceSlicePitch = source.slicePitch;
    converter.m_destinationRowPitch = destination.rowPitch;
    converter.m_destinationSlicePitch = destination.slicePitch;
    converter.m_width = destination.width;
    converter.m_height = destination.height;
    converter.m_depth = destination.depth;
    converter.m_ditherTable = destination.ditherTable;
    return converter;
}

HRESULT FusedRowConverter::ConvertRow(UINT y, UINT z) const
{
    if (!m_row || y >= m_height || z >= m_depth)
        return E_INVALIDARG;
    const BYTE* src = RowAddress(m_source, m_sourceRowPitch, m_sourceSlicePitch, y, z);
    BYTE* dst = RowAddress(m_destination, m_destinationRowPitch, m_destinationSlicePitch, y, z);
    // The offsets of row y, slice z: texel x takes offsets[x & 3], as the codecs arrange them.
    const float* offsets = m_ditherTable + (y & 3) * 8 + (z & 3);
    m_row(src, dst, m_width, offsets, m_key);
    return S_OK;
}

}  // namespace zolk
