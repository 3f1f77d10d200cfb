/*
 * Builds a compile-time table that gives each Packed format its texel width, value range and a
 * pair of row functions: generic mask-driven rows, hand-written rows or SIMD field rows. Each
 * entry is made through a helper whose static_assert checks its layout against the format's row in
 * format_rows, and a final static_assert requires exactly one entry per Packed row.
 * FindPackedFormat looks a format up in that table. PackedCodec keeps the entry's two function
 * pointers and calls them on region-checked row addresses, with the colour key applied after
 * decoding and range conversion and dither before encoding.
 */
#include "zolk/format/packed_codec.h"

#include <iterator>

#include "zolk/format/fast_rows.h"
#include "zolk/format/field_codec_rows.h"
#include "zolk/format/format_rows.h"
#include "zolk/format/masked_rows.h"

namespace zolk {
namespace {

using format_rows::FindRowIndex;

// Bit counts must always agree, but the shift is compared only when the field has bits. An absent
// field (0 bits) therefore matches a slot of width 0 whatever shift that slot records.
constexpr bool FieldIs(const FormatInfo& row, int slot, const ChannelField& field)
{
    return row.channelBits[slot] == UINT(field.bits) &&
        (field.bits == 0 || row.channelShift[slot] == UINT(field.shift));
}

// Whether a layout stores its channels where the format's row says, read by the slots of its kind.
constexpr bool LayoutMatchesRow(const MaskedLayout& l, int index)
{
    // A negative index means FindRowIndex found no row for the format, so no layout can match it.
    if (index < 0)
        return false;
    const FormatInfo& r = format_rows::kRows[index];
    // Example: a 4-byte layout passes only against a Packed row with bitsPerPixel 32.
    if (r.family != CodecFamily::Packed || UINT(l.bytes) * 8 != r.bitsPerPixel)
        return false;
    switch (r.kind) {
    case FormatKind::Rgb:
        // Slot 0 must be empty and slots 1 to 4 must hold a, r, g, b in that order.
        return !l.luminance && FieldIs(r, 0, Absent(0.0f)) && FieldIs(r, 1, l.a) && FieldIs(r, 2, l.r) &&
            FieldIs(r, 3, l.g) && FieldIs(r, 4, l.b);
    case FormatKind::Luminance:
        // The single luminance field is stored in r, and the row must list it in all three colour
        // slots 2, 3 and 4.
        return l.luminance && FieldIs(r, 1, l.a) && FieldIs(r, 2, l.r) && FieldIs(r, 3, l.r) && FieldIs(r, 4, l.r);
    case FormatKind::Signed:
        // U, V, W decode into r, g, b; the fourth channel is Q when signed, else the unsigned L or A.
        return FieldIs(r, 4, l.r) && FieldIs(r, 3, l.g) && FieldIs(r, 2, l.b) &&
            FieldIs(r, l.a.isSigned ? 1 : 0, l.a) && FieldIs(r, l.a.isSigned ? 0 : 1, Absent(0.0f));
    // Only slot 4 holds depth and slot 3 must be empty; the layout must be luminance so that
    // decoding spreads depth to grey.
    case FormatKind::DepthStencil:
        // The lockable depth format reads and writes as a grey image of its depth.
        return l.luminance && FieldIs(r, 4, l.r) && FieldIs(r, 3, Absent(0.0f)) && FieldIs(r, 1, l.a);
    case FormatKind::Palette:
        // A palette row never matches, so any Masked, Fast or Field entry naming a palette format
        // fails its static_assert.
        break;
    }
    return false;
}

// Uses the generic rows instantiated for layout L. Only the signed formats in the table pass a
// range other than the default.
template <D3DFORMAT F, MaskedLayout L>
constexpr PackedFormat Masked(ChannelRange range = RangeUnsigned)
{
    static_assert(LayoutMatchesRow(L, FindRowIndex(F)), "the layout stores the channels of the format's row");
    // The texel width is taken from the layout, and the static_assert above has already checked it
    // against the row's bitsPerPixel.
    return {F, UINT(L.bytes * 8), range, DecodeMaskedRow<L>, EncodeMaskedRow<L>};
}

// A hand-written pair of rows for a format, checked against the layout it must agree with.
template <D3DFORMAT F, MaskedLayout L>
constexpr PackedFormat Fast(DecodeRowFunction decode, EncodeRowFunction encode)
{
    static_assert(LayoutMatchesRow(L, FindRowIndex(F)), "the layout stores the channels of the format's row");
    // Hand-written and field rows always decode to RangeUnsigned.
    return {F, UINT(L.bytes * 8), RangeUnsigned, decode, encode};
}

// The SIMD rows of a field format, checked against the layout as the hand-written ones are.
template <D3DFORMAT F, MaskedLayout L>
constexpr PackedFormat Field()
{
    // A format without SIMD field rows gives a negative index and stops compilation here, before
    // any negative template argument is used.
    constexpr int index = FieldFormatIndex(F);
    static_assert(index >= 0, "a format of the field rows");
    return Fast<F, L>(DecodeFieldRow<index>, EncodeFieldRow<index>);
}

using namespace layouts;

// D3DFMT_D16_LOCKABLE and ZOLK_FMT_L16 share the L16 layout and its rows. FindPackedFormat returns
// the first match, and MembersMatchTheTable rules out a second one.
constexpr PackedFormat kPackedFormats[] = {
    Fast<D3DFMT_R8G8B8, R8G8B8>(DecodeR8G8B8Fast, EncodeR8G8B8Fast),
    Fast<D3DFMT_A8R8G8B8, A8R8G8B8>(DecodeA8R8G8B8Fast, EncodeA8R8G8B8Fast),
    Fast<D3DFMT_X8R8G8B8, X8R8G8B8>(DecodeX8R8G8B8Fast, EncodeX8R8G8B8Fast),
    Field<D3DFMT_R5G6B5, R5G6B5>(),
    Field<D3DFMT_X1R5G5B5, X1R5G5B5>(),
    Field<D3DFMT_A1R5G5B5, A1R5G5B5>(),
    Field<D3DFMT_A4R4G4B4, A4R4G4B4>(),
    Field<D3DFMT_X4R4G4B4, X4R4G4B4>(),
    Field<D3DFMT_R3G3B2, R3G3B2>(),
    Field<D3DFMT_A8R3G3B2, A8R3G3B2>(),
    Field<D3DFMT_A8, A8>(),
    Masked<D3DFMT_A2B10G10R10, A2B10G10R10>(),
    Masked<D3DFMT_G16R16, G16R16>(),
    Fast<D3DFMT_L8, L8>(DecodeL8Fast, EncodeL8Fast),
    Field<D3DFMT_A8L8, A8L8>(),
    Field<D3DFMT_A4L4, A4L4>(),
    Masked<D3DFMT_D16_LOCKABLE, L16>(),
    Masked<ZOLK_FMT_L16, L16>(),
    Masked<ZOLK_FMT_A16L16, A16L16>(),
    Masked<ZOLK_FMT_R16G16B16, R16G16B16>(),
    Masked<ZOLK_FMT_A16R16G16B16, A16R16G16B16>(),
    Masked<D3DFMT_V8U8, V8U8>(RangeSignedRgb),
    Masked<D3DFMT_L6V5U5, L6V5U5>(RangeSignedRgb),
    Masked<D3DFMT_X8L8V8U8, X8L8V8U8>(RangeSignedRgb),
    Masked<D3DFMT_Q8W8V8U8, Q8W8V8U8>(RangeSignedRgba),
    Masked<D3DFMT_V16U16, V16U16>(RangeSignedRgb),
    Masked<D3DFMT_W11V11U10, W11V11U10>(RangeSignedRgb),
    Masked<D3DFMT_A2W10V10U10, A2W10V10U10>(RangeSignedRgb),
};

// Every Packed row of the table has exactly one member here, and nothing else does.
constexpr bool MembersMatchTheTable()
{
    // First half of the check: the number of Packed rows must equal the number of entries.
    size_t packedRows = 0;
    for (const FormatInfo& row : format_rows::kRows)
        packedRows += row.family == CodecFamily::Packed ? 1 : 0;
    if (packedRows != std::size(kPackedFormats))
        return false;
    // Second half: each entry must map to a Packed row and no format may appear twice. With equal
    // counts, this makes the entries and the Packed rows correspond one to one.
    for (size_t i = 0; i < std::size(kPackedFormats); ++i) {
        const int row = FindRowIndex(kPackedFormats[i].format);
        if (row < 0 || format_rows::kRows[row].family != CodecFamily::Packed)
            return false;
        for (size_t j = i + 1; j < std::size(kPackedFormats); ++j)
            if (kPackedFormats[j].format == kPackedFormats[i].format)
                return false;
    }
    return true;
}
static_assert(MembersMatchTheTable(), "one packed member per Packed row");

}  // namespace

// Linear search of the static table. The returned pointer stays valid for the whole program.
const PackedFormat* FindPackedFormat(D3DFORMAT format)
{
    for (const PackedFormat& member : kPackedFormats)
        if (member.format == format)
            return &member;
    return nullptr;
}

// The base builds the geometry from the texel width, so RowAddress and width are ready before any
// row call.
PackedCodec::PackedCodec(const BlitEndpoint& endpoint, const PackedFormat& member)
    : PixelCodec(endpoint, member.bitsPerTexel, member.range), m_decode(member.decode), m_encode(member.encode)
{
}

HRESULT PackedCodec::DecodeRow(UINT y, UINT z, ZolkColor* out)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    // The row is decoded first because the key comparison works on decoded colours.
    m_decode(RowAddress(y, z), out, width);
    ApplyColorKey(out, width);
    return S_OK;
}

HRESULT PackedCodec::EncodeRow(UINT y, UINT z, const ZolkColor* in)
{
    if (!RowInRegion(y, z))
        return E_INVALIDARG;
    // ConvertForEncoding hands back either `in` itself or the converted row, and the encoder then
    // rounds with the four offsets of this row and slice.
    m_encode(ConvertForEncoding(in, width), RowAddress(y, z), width, DitherRow(y, z));
    return S_OK;
}

}  // namespace zolk
