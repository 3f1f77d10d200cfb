// The plain fused rows: one texel at a time through its decoded codes, packed as A8R8G8B8. They
// serve processors without SSSE3 and the last texels of the SIMD rows.
#include <cstring>

#include "zolk/format/fused_rows.h"
#include "zolk/format/texel_math.h"

namespace zolk {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

// The codes a texel decodes to: absent alpha is 255, grey is copied into r, g and b.
template <FusedFormat F>
std::uint32_t LoadCodes(const BYTE* p)
{
    if constexpr (F == FusedFormat::L8) {
        return kOpaque | std::uint32_t(p[0]) * 0x010101u;
    } else if constexpr (F == FusedFormat::R8G8B8) {
        return kOpaque | std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
    } else {
        std::uint32_t t;
        std::memcpy(&t, p, 4);
        return F == FusedFormat::X8R8G8B8 ? (t | kOpaque) : t;
    }
}

// The L8 code of a colour given by its codes: the codec's luminance of the widened channels.
std::uint32_t LuminanceCode(std::uint32_t codes, float offset)
{
    const ZolkColor c{float((codes >> 16) & 255) * kRecip255, float((codes >> 8) & 255) * kRecip255,
                      float(codes & 255) * kRecip255, 1.0f};
    return UnsignedCode(Luminance(c), 255.0f, offset, 255);
}

template <FusedFormat F>
void StoreCodes(BYTE* p, std::uint32_t codes, float offset)
{
    if constexpr (F == FusedFormat::L8) {
        p[0] = BYTE(LuminanceCode(codes, offset));
    } else if constexpr (F == FusedFormat::R8G8B8) {
        p[0] = BYTE(codes);
        p[1] = BYTE(codes >> 8);
        p[2] = BYTE(codes >> 16);
    } else {
        const std::uint32_t t = F == FusedFormat::X8R8G8B8 ? (codes & 0x00FFFFFFu) : codes;
        std::memcpy(p, &t, 4);
    }
}

template <FusedFormat S, FusedFormat D, bool kKeyed>
struct PlainRow {
    static void Convert(const BYTE* src, BYTE* dst, UINT count, const float* offsets, std::uint32_t key)
    {
        for (UINT x = 0; x < count; ++x, src += FusedTexelBytes(S), dst += FusedTexelBytes(D)) {
            std::uint32_t codes = LoadCodes<S>(src);
            if (kKeyed && codes == key)
                codes = 0;
            StoreCodes<D>(dst, codes, offsets[x & 3]);
        }
    }
};

}  // namespace

constinit const FusedRowTable kFusedRowsPlain = MakeFusedRowTable<PlainRow>();

}  // namespace zolk
