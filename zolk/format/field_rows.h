// Row conversion among A8R8G8B8, X8R8G8B8 and the 16-bit and smaller formats (R5G6B5, X1R5G5B5,
// A1R5G5B5, A4R4G4B4, X4R4G4B4, A8R3G3B2, R3G3B2, A8, L8, A8L8, A4L4), straight from source bytes
// to destination bytes, without a row of ZolkColor in between.
//
// Unlike the 8-bit fused rows these cannot copy codes: narrowing 8 bits to 5 rounds, and so does
// widening 5 bits to 8 and narrowing again. So each row runs the codecs' own single-precision
// arithmetic on the fields: a field widens by one multiply with its reciprocal, narrows by scale,
// rounding offset and truncation, and luminance sums its weighted channels in the codec's order.
// The fields come from each format's row of the format table. A colour key is reproduced on the
// source bits: a texel decodes equal to the quantised key exactly when its fields hold the key's
// codes, since widening is one-to-one; a keyed texel, transparent black, encodes to all-zero bits.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "zolk/format/format_rows.h"
#include "zolk/format/fused_rows.h"
#include "zolk/format/texel_math.h"

namespace zolk {

// The formats of the field rows, in the order of the row tables below.
inline constexpr D3DFORMAT kFieldRowFormats[] = {
    D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4,
    D3DFMT_A8R3G3B2, D3DFMT_R3G3B2,   D3DFMT_A8,     D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_A4L4,
};
inline constexpr int kFieldFormatCount = int(std::size(kFieldRowFormats));

constexpr int FieldFormatIndex(D3DFORMAT format)
{
    for (int i = 0; i < kFieldFormatCount; ++i)
        if (kFieldRowFormats[i] == format)
            return i;
    return -1;
}

// One channel of a texel: `bits` at `shift`, or, when bits is 0, the value an absent channel
// decodes to.
struct FieldSpec {
    UINT shift = 0;
    UINT bits = 0;
    float absent = 0.0f;

    constexpr bool present() const { return bits != 0; }
    constexpr std::uint32_t mask() const { return bits == 0 ? 0u : (1u << bits) - 1u; }
    constexpr std::uint32_t placedMask() const { return mask() << shift; }
    constexpr float recip() const { return UnsignedRecip(int(bits)); }
    constexpr float scale() const { return UnsignedScale(int(bits)); }
};

// Where a format keeps its channels. A grey format describes its one value in r, g and b alike; it
// decodes into all three and encodes the luminance of the colour.
struct FieldLayout {
    UINT bytes = 0;
    FieldSpec r, g, b, a;
    bool grey = false;

    // The bits that decide what a texel decodes to.
    constexpr std::uint32_t usedBits() const
    {
        return r.placedMask() | g.placedMask() | b.placedMask() | a.placedMask();
    }
};

// A format's layout read from its row of the format table: the slots of an Rgb row are alpha, red,
// green, blue; those of a Luminance row alpha and the grey value. Absent colour decodes to 0,
// absent alpha to 1.
constexpr FieldLayout FieldLayoutOf(D3DFORMAT format)
{
    const FormatInfo& row = format_rows::RowOf(format);
    const auto field = [&row](int slot, float absent) {
        return FieldSpec{row.channelBits[slot] == 0 ? 0 : row.channelShift[slot], row.channelBits[slot], absent};
    };
    const bool grey = row.kind == FormatKind::Luminance;
    return {row.bytesPerBlock,         field(2, 0.0f), field(grey ? 2 : 3, 0.0f),
            field(grey ? 2 : 4, 0.0f), field(1, 1.0f), grey};
}

inline constexpr auto kFieldLayouts = [] {
    std::array<FieldLayout, kFieldFormatCount> layouts{};
    for (int i = 0; i < kFieldFormatCount; ++i)
        layouts[i] = FieldLayoutOf(kFieldRowFormats[i]);
    return layouts;
}();

// The arithmetic above holds for unsigned packed colour and grey rows of whole 1, 2 or 4 bytes whose
// fields have a reciprocal and do not overlap.
constexpr bool FieldFormatsAreUnsignedFields()
{
    for (int i = 0; i < kFieldFormatCount; ++i) {
        const FormatInfo& row = format_rows::RowOf(kFieldRowFormats[i]);
        if (row.family != CodecFamily::Packed || (row.kind != FormatKind::Rgb && row.kind != FormatKind::Luminance))
            return false;
        const FieldLayout& l = kFieldLayouts[i];
        if (l.bytes != 1 && l.bytes != 2 && l.bytes != 4)
            return false;
        // A grey format's three colour slots name one field; the others' fields are apart.
        const FieldSpec* fields[] = {&l.r, &l.g, &l.b, &l.a};
        std::uint32_t seen = 0;
        for (const FieldSpec* f : fields) {
            if (f->present() && (f->recip() == 0.0f || f->shift + f->bits > 8 * l.bytes))
                return false;
            if (l.grey && (f == &l.g || f == &l.b)) {
                if (f->shift != l.r.shift || f->bits != l.r.bits)
                    return false;
                continue;
            }
            if ((seen & f->placedMask()) != 0)
                return false;
            seen |= f->placedMask();
        }
    }
    return true;
}
static_assert(FieldFormatsAreUnsignedFields(), "the field formats are unsigned bit fields of whole texels");

// Shortcuts for one channel carried from a field of `from` bits to one of `to` bits, proven at
// compile time against the codecs' arithmetic for every code and every rounding offset the rows
// take (0.5 and the dither offsets (2m + 1) / 32).
namespace field_shortcuts {

// The codecs' code: widen, then scale, add the offset and truncate, each step in single precision.
constexpr int ReferenceCode(UINT from, UINT to, std::uint32_t code, float offset)
{
    const float widened = float(code) * UnsignedRecip(int(from));
    const float scaled = widened * UnsignedScale(int(to));
    const float sum = scaled + offset;
    return int(sum);
}

constexpr float RowOffset(int i) { return i == 16 ? 0.5f : float(2 * i + 1) / 32.0f; }

// Equal widths: the code passes unchanged.
constexpr bool CopiesCodes(UINT from, UINT to)
{
    if (from != to || from == 0)
        return false;
    for (std::uint32_t code = 0; code < (1u << from); ++code)
        for (int i = 0; i <= 16; ++i)
            if (ReferenceCode(from, to, code, RowOffset(i)) != int(code))
                return false;
    return true;
}

// The two multiplies by the reciprocal and the scale as one by their product.
constexpr float OneFactor(UINT from, UINT to) { return UnsignedRecip(int(from)) * UnsignedScale(int(to)); }

constexpr bool OneMultiplySuffices(UINT from, UINT to)
{
    if (from == 0 || to == 0)
        return false;
    for (std::uint32_t code = 0; code < (1u << from); ++code)
        for (int i = 0; i <= 16; ++i) {
            const float sum = float(code) * OneFactor(from, to) + RowOffset(i);
            if (int(sum) != ReferenceCode(from, to, code, RowOffset(i)))
                return false;
        }
    return true;
}

template <UINT kFrom, UINT kTo>
inline constexpr bool kCopiesCodes = CopiesCodes(kFrom, kTo);
template <UINT kFrom, UINT kTo>
inline constexpr bool kOneMultiplySuffices = OneMultiplySuffices(kFrom, kTo);

static_assert(kCopiesCodes<8, 8> && kCopiesCodes<5, 5> && kCopiesCodes<1, 1>, "equal widths copy their codes");

}  // namespace field_shortcuts

// The source bits a texel must hold (within usedBits) to decode exactly to `key`; false when no
// texel of the layout does.
bool FieldKeyBits(const FieldLayout& layout, const ZolkColor& key, std::uint32_t& bits);

// Row functions by [source][destination][keyed]; `key` is the keyed source bits. The SIMD tables
// hand their rows' last few texels to the plain one.
using FieldRowTable = std::array<std::array<std::array<FusedRowFunction, 2>, kFieldFormatCount>, kFieldFormatCount>;

template <template <int, int, bool> class Rows, int... I>
constexpr FieldRowTable MakeFieldRowTable(std::integer_sequence<int, I...>)
{
    // I runs over source, destination and keyed, the last fastest.
    // A list rather than a fold over the comma: clang nests a fold of this many terms past its
    // bracket depth.
    constexpr int n = kFieldFormatCount;
    constexpr FusedRowFunction rows[] = {Rows<I / (2 * n), I / 2 % n, I % 2 != 0>::Convert...};
    FieldRowTable table{};
    for (int i = 0; i < int(sizeof...(I)); ++i)
        table[i / (2 * n)][i / 2 % n][i % 2] = rows[i];
    return table;
}
template <template <int, int, bool> class Rows>
constexpr FieldRowTable MakeFieldRowTable()
{
    return MakeFieldRowTable<Rows>(std::make_integer_sequence<int, kFieldFormatCount * kFieldFormatCount * 2>());
}

extern const FieldRowTable kFieldRowsPlain;
extern const FieldRowTable kFieldRowsSse2;
extern const FieldRowTable kFieldRowsAvx2;

// The plain arithmetic of one texel, shared by the plain rows and the codec rows' tails.
namespace field_texel {

inline std::uint32_t Load(const BYTE* p, UINT bytes)
{
    if (bytes == 1)
        return p[0];
    if (bytes == 2)
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

inline void Store(BYTE* p, std::uint32_t t, UINT bytes)
{
    for (UINT k = 0; k < bytes; ++k)
        p[k] = BYTE(t >> (8 * k));
}

inline float Widen(const FieldSpec& f, std::uint32_t t)
{
    return f.present() ? float((t >> f.shift) & f.mask()) * f.recip() : f.absent;
}

inline std::uint32_t Narrow(const FieldSpec& f, float value, float offset)
{
    return f.present() ? UnsignedCode(value, f.scale(), offset, std::int32_t(f.mask())) << f.shift : 0u;
}

inline ZolkColor Decode(const FieldLayout& l, std::uint32_t t)
{
    return {Widen(l.r, t), Widen(l.g, t), Widen(l.b, t), Widen(l.a, t)};
}

inline std::uint32_t Encode(const FieldLayout& l, const ZolkColor& c, float offset)
{
    const std::uint32_t colour = l.grey
        ? Narrow(l.r, Luminance(c), offset)
        : Narrow(l.r, c.r, offset) | Narrow(l.g, c.g, offset) | Narrow(l.b, c.b, offset);
    return colour | Narrow(l.a, c.a, offset);
}

}  // namespace field_texel

}  // namespace zolk
