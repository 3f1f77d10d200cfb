// Row functions of the packed formats, generated from a description of where each channel lives in
// the little-endian texel. These are the reference rows: plain code that follows the rounding rules
// literally. Faster variants of the common formats (fast_rows.h) are tested against them.
#pragma once

#include <cstring>
#include <type_traits>

#include "zolk/format/row_functions.h"
#include "zolk/format/texel_math.h"

namespace zolk {

// One channel's place in the texel word: `bits` bits starting at bit `shift`. Layouts pass it as a
// template argument, so it must stay usable as a constant.
struct ChannelField {
    int shift = 0;
    int bits = 0;  // 0: the format lacks the channel and decodes its default
    bool isSigned = false;
    float fallback = 0.0f;  // the decoded value of an absent channel

    // An absent channel decodes to `fallback` and encodes to no bits at all.
    constexpr bool present() const { return bits != 0; }
};

constexpr ChannelField Unsigned(int shift, int bits) { return {shift, bits, false, 0.0f}; }
constexpr ChannelField Signed(int shift, int bits) { return {shift, bits, true, 0.0f}; }
// Only `fallback` matters for an absent channel; e.g. Absent(kOne) as alpha makes X8R8G8B8 decode
// opaque.
constexpr ChannelField Absent(float value) { return {0, 0, false, value}; }

// `bytes` is the texel size; it picks the word type, the load and store width and the stride of
// the row loops.
struct MaskedLayout {
    int bytes;
    ChannelField r, g, b, a;
    // Grey formats store one value: r describes it, it decodes into r, g and b, and encoding
    // stores the luminance of the colour.
    bool luminance = false;
};

namespace detail {

// Up to four bytes fit a 32-bit word, five to eight a 64-bit one; e.g. R16G16B16 (6 bytes) uses 64
// bits with its top two bytes zero.
template <int Bytes>
using TexelWord = std::conditional_t<(Bytes <= 4), std::uint32_t, std::uint64_t>;

template <int Bytes>
inline TexelWord<Bytes> LoadTexel(const BYTE* p)
{
    // Zeroing first keeps bytes past `Bytes` at zero, so a 3-byte R8G8B8 texel has bits 24 to 31
    // clear.
    TexelWord<Bytes> t = 0;
    std::memcpy(&t, p, Bytes);  // little-endian machine: byte k is bits 8k to 8k + 7
    return t;
}

template <int Bytes>
inline void StoreTexel(BYTE* p, TexelWord<Bytes> t)
{
    // Only the low `Bytes` bytes are written, so the next texel in the row is not overwritten.
    std::memcpy(p, &t, Bytes);
}

template <ChannelField F, class Word>
inline float DecodeField(Word t)
{
    if constexpr (!F.present()) {
        return F.fallback;
    } else {
        // Shift, then mask to `bits` bits; e.g. the green of R5G6B5 is (t >> 5) & 63. Shifting the
        // full word first lets 64-bit layouts reach channels at bit 32 and above.
        const auto field = static_cast<std::uint32_t>(t >> F.shift) & ((1u << F.bits) - 1u);
        // Signed fields are sign-extended from their own width before scaling.
        if constexpr (F.isSigned)
            return float(SignExtend(field, F.bits)) * SignedRecip(F.bits);
        else
            return float(field) * UnsignedRecip(F.bits);
    }
}

template <ChannelField F, class Word>
inline Word EncodeField(float value, float offset)
{
    if constexpr (!F.present()) {
        return 0;
    } else {
        std::uint32_t code;
        if constexpr (F.isSigned)
            code = SignedCode(value, F.bits, offset);
        else
            code = UnsignedCode(value, UnsignedScale(F.bits), offset, (1 << F.bits) - 1);
        // The caller ORs the fields of a texel together, so each code is placed at its own shift;
        // unsigned codes are capped at (1 << bits) - 1.
        return static_cast<Word>(code) << F.shift;
    }
}

}  // namespace detail

template <MaskedLayout L>
void DecodeMaskedRow(const BYTE* src, ZolkColor* out, UINT count)
{
    for (UINT x = 0; x < count; ++x, src += L.bytes) {
        const auto t = detail::LoadTexel<L.bytes>(src);
        ZolkColor& c = out[x];
        c.r = detail::DecodeField<L.r>(t);
        // A grey format's one stored value goes to r, g and b alike; alpha is still decoded from
        // its own field.
        if constexpr (L.luminance) {
            c.g = c.r;
            c.b = c.r;
        } else {
            c.g = detail::DecodeField<L.g>(t);
            c.b = detail::DecodeField<L.b>(t);
        }
        c.a = detail::DecodeField<L.a>(t);
    }
}

template <MaskedLayout L>
void EncodeMaskedRow(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets)
{
    using Word = detail::TexelWord<L.bytes>;
    for (UINT x = 0; x < count; ++x, dst += L.bytes) {
        const ZolkColor& c = in[x];
        // Texel x takes offsets[x & 3], so the caller must supply four offsets; every channel of
        // one texel shares that offset.
        const float offset = offsets[x & 3];
        Word t;
        // Grey formats store only the luminance of the colour in the r field; g and b are absent
        // in those layouts.
        if constexpr (L.luminance)
            t = detail::EncodeField<L.r, Word>(Luminance(c), offset);
        else
            t = detail::EncodeField<L.r, Word>(c.r, offset) | detail::EncodeField<L.g, Word>(c.g, offset) |
                detail::EncodeField<L.b, Word>(c.b, offset);
        // Alpha is added for both kinds; an absent alpha contributes zero bits.
        t |= detail::EncodeField<L.a, Word>(c.a, offset);
        detail::StoreTexel<L.bytes>(dst, t);
    }
}

// The layouts of every packed format with a codec.
namespace layouts {
constexpr float kOne = 1.0f;
// Blue is the low byte and red the high byte of the three; the absent alpha decodes to 1.
constexpr MaskedLayout R8G8B8{3, Unsigned(16, 8), Unsigned(8, 8), Unsigned(0, 8), Absent(kOne)};
constexpr MaskedLayout A8R8G8B8{4, Unsigned(16, 8), Unsigned(8, 8), Unsigned(0, 8), Unsigned(24, 8)};
constexpr MaskedLayout X8R8G8B8{4, Unsigned(16, 8), Unsigned(8, 8), Unsigned(0, 8), Absent(kOne)};
constexpr MaskedLayout R5G6B5{2, Unsigned(11, 5), Unsigned(5, 6), Unsigned(0, 5), Absent(kOne)};
constexpr MaskedLayout X1R5G5B5{2, Unsigned(10, 5), Unsigned(5, 5), Unsigned(0, 5), Absent(kOne)};
constexpr MaskedLayout A1R5G5B5{2, Unsigned(10, 5), Unsigned(5, 5), Unsigned(0, 5), Unsigned(15, 1)};
constexpr MaskedLayout A4R4G4B4{2, Unsigned(8, 4), Unsigned(4, 4), Unsigned(0, 4), Unsigned(12, 4)};
constexpr MaskedLayout X4R4G4B4{2, Unsigned(8, 4), Unsigned(4, 4), Unsigned(0, 4), Absent(kOne)};
constexpr MaskedLayout R3G3B2{1, Unsigned(5, 3), Unsigned(2, 3), Unsigned(0, 2), Absent(kOne)};
constexpr MaskedLayout A8R3G3B2{2, Unsigned(5, 3), Unsigned(2, 3), Unsigned(0, 2), Unsigned(8, 8)};
// The colour channels are absent and decode to 0, so only alpha carries data.
constexpr MaskedLayout A8{1, Absent(0.0f), Absent(0.0f), Absent(0.0f), Unsigned(0, 8)};
// Here red sits in the low bits and blue above green, unlike the ARGB layouts.
constexpr MaskedLayout A2B10G10R10{4, Unsigned(0, 10), Unsigned(10, 10), Unsigned(20, 10), Unsigned(30, 2)};
constexpr MaskedLayout G16R16{4, Unsigned(0, 16), Unsigned(16, 16), Absent(kOne), Absent(kOne)};
// The trailing true selects the grey paths; the g and b entries are not read when decoding.
constexpr MaskedLayout L8{1, Unsigned(0, 8), Absent(0.0f), Absent(0.0f), Absent(kOne), true};
constexpr MaskedLayout A8L8{2, Unsigned(0, 8), Absent(0.0f), Absent(0.0f), Unsigned(8, 8), true};
constexpr MaskedLayout A4L4{1, Unsigned(0, 4), Absent(0.0f), Absent(0.0f), Unsigned(4, 4), true};
constexpr MaskedLayout L16{2, Unsigned(0, 16), Absent(0.0f), Absent(0.0f), Absent(kOne), true};
constexpr MaskedLayout A16L16{4, Unsigned(0, 16), Absent(0.0f), Absent(0.0f), Unsigned(16, 16), true};
// Six bytes, so red at bit 32 is reached through a 64-bit word.
constexpr MaskedLayout R16G16B16{6, Unsigned(32, 16), Unsigned(16, 16), Unsigned(0, 16), Absent(kOne)};
constexpr MaskedLayout A16R16G16B16{8, Unsigned(32, 16), Unsigned(16, 16), Unsigned(0, 16), Unsigned(48, 16)};
// The two signed channels decode into r and g; b decodes to 0 and alpha to 1.
constexpr MaskedLayout V8U8{2, Signed(0, 8), Signed(8, 8), Absent(0.0f), Absent(kOne)};
constexpr MaskedLayout L6V5U5{2, Signed(0, 5), Signed(5, 5), Absent(0.0f), Unsigned(10, 6)};
constexpr MaskedLayout X8L8V8U8{4, Signed(0, 8), Signed(8, 8), Absent(0.0f), Unsigned(16, 8)};
constexpr MaskedLayout Q8W8V8U8{4, Signed(0, 8), Signed(8, 8), Signed(16, 8), Signed(24, 8)};
constexpr MaskedLayout V16U16{4, Signed(0, 16), Signed(16, 16), Absent(0.0f), Absent(kOne)};
constexpr MaskedLayout W11V11U10{4, Signed(0, 10), Signed(10, 11), Signed(21, 11), Absent(kOne)};
constexpr MaskedLayout A2W10V10U10{4, Signed(0, 10), Signed(10, 10), Signed(20, 10), Unsigned(30, 2)};
}  // namespace layouts

}  // namespace zolk
