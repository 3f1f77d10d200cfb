// The plain field rows, one texel at a time in the codecs' arithmetic. They serve processors whose
// SIMD rows are switched off and the last texels of the SIMD rows.
#include "zolk/format/field_rows.h"

namespace zolk {
namespace {

template <int S, int D, bool kKeyed>
struct PlainFieldRow {
    static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        constexpr FieldLayout kFrom = kFieldLayouts[S];
        constexpr FieldLayout kTo = kFieldLayouts[D];
        for (UINT x = 0; x < count; ++x, src += kFrom.bytes, dst += kTo.bytes) {
            const std::uint32_t t = field_texel::Load(src, kFrom.bytes);
            std::uint32_t out = 0;
            if (!kKeyed || (t & kFrom.usedBits()) != key)
                out = field_texel::Encode(kTo, field_texel::Decode(kFrom, t), offsets[x & 3]);
            field_texel::Store(dst, out, kTo.bytes);
        }
    }
};

// The code of a field that widens exactly to `value`, or -1.
int CodeWidenedTo(const FieldSpec& field, float value)
{
    for (std::uint32_t code = 0; code <= field.mask(); ++code)
        if (float(code) * field.recip() == value)
            return int(code);
    return -1;
}

}  // namespace

bool FieldKeyBits(const FieldLayout& layout, const ZolkColor& key, std::uint32_t& bits)
{
    const FieldSpec* fields[] = {&layout.r, &layout.g, &layout.b, &layout.a};
    const float values[] = {key.r, key.g, key.b, key.a};
    bits = 0;
    std::uint32_t assigned = 0;
    for (int i = 0; i < 4; ++i) {
        const FieldSpec& f = *fields[i];
        if (!f.present()) {
            if (values[i] != f.absent)
                return false;
            continue;
        }
        const int code = CodeWidenedTo(f, values[i]);
        if (code < 0)
            return false;
        const std::uint32_t placed = std::uint32_t(code) << f.shift;
        // A grey field is asked three times; the key must name one value for it.
        if ((assigned & f.placedMask()) != 0 && (bits & f.placedMask()) != placed)
            return false;
        bits |= placed;
        assigned |= f.placedMask();
    }
    return true;
}

constinit const FieldRowTable kFieldRowsPlain = MakeFieldRowTable<PlainFieldRow>();

}  // namespace zolk
