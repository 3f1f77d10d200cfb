/*
 * Turns the enabled texture stages of a raster state into per-stage function pointers once, then
 * runs them in order over a chunk of pixels. Each operation is looked up in a table by its stage
 * operation code. Combine keeps a `current` buffer that starts as diffuse and that each stage
 * replaces. Arguments are resolved into scratch buffers when they need filling or modifiers. Every
 * operation works byte by byte on the four channels and clamps each result to 0..255, so Add of
 * 200 and 100 gives 255 and Subtract of 50 and 100 gives 0.
 */
#include "platform/d3d8/raster/texture_stages.h"

#include <emmintrin.h>

#include <algorithm>

namespace zolk::platform::raster {
namespace {

constexpr DWORD kWhite = 0xFFFFFFFF;

// a * b / 255 rounded to nearest, exact for bytes.
constexpr DWORD MulDiv255(DWORD a, DWORD b)
{
    // Exact rounding without a division, e.g. 255 * 255: t = 65153, t >> 8 = 254, (65153 + 254) >>
    // 8 = 255; 128 * 128: t = 16512, (16512 + 64) >> 8 = 64.
    const DWORD t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

template <typename F>
inline DWORD PerChannel(DWORD a, DWORD b, DWORD blend, F f)
{
    // The blend weight is always the alpha byte of `blend`, applied to all four channels, alpha
    // included.
    DWORD out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= DWORD(std::clamp<int>(f(int((a >> shift) & 0xFF), int((b >> shift) & 0xFF), int(blend >> 24)), 0, 255))
            << shift;
    return out;
}

template <typename F>
void Column(const DWORD* a, const DWORD* b, const DWORD* blend, int count, DWORD* out, F f)
{
    // A null `blend` gives a weight of 0 to every pixel; only the blend operations read it.
    for (int i = 0; i < count; ++i)
        out[i] = PerChannel(a[i], b[i], blend ? blend[i] : 0, f);
}

void SelectArg1(const DWORD* a, const DWORD*, const DWORD*, int count, DWORD* out) { std::copy_n(a, count, out); }
void SelectArg2(const DWORD*, const DWORD* b, const DWORD*, int count, DWORD* out) { std::copy_n(b, count, out); }

#define ZOLK_COLUMN_OP(name, expression)                                                                               \
    void name(const DWORD* a, const DWORD* b, const DWORD* blend, int count, DWORD* out)                               \
    {                                                                                                                  \
        Column(a, b, blend, count, out, [](int x, int y, [[maybe_unused]] int s) { return expression; });              \
    }

// The sprite's operation, four pixels at a time: x * y / 255 rounded, as MulDiv255.
void Modulate(const DWORD* a, const DWORD* b, const DWORD*, int count, DWORD* out)
{
    // Each byte is widened to a 16-bit lane; the largest product plus rounding, 65153, and then
    // 65407 after adding its high byte, still fit unsigned in 16 bits, so the logical shifts give
    // the same bytes as MulDiv255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(128);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)), round);
        __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)), round);
        lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
        hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
    // Handles the last count % 4 pixels with the scalar formula, so any count works.
    for (; i < count; ++i) {
        DWORD v = 0;
        for (int shift = 0; shift < 32; shift += 8)
            v |= MulDiv255((a[i] >> shift) & 0xFF, (b[i] >> shift) & 0xFF) << shift;
        out[i] = v;
    }
}
ZOLK_COLUMN_OP(Modulate2x, int(MulDiv255(DWORD(x), DWORD(y))) * 2)
ZOLK_COLUMN_OP(Modulate4x, int(MulDiv255(DWORD(x), DWORD(y))) * 4)
ZOLK_COLUMN_OP(Add, x + y)
ZOLK_COLUMN_OP(AddSigned, x + y - 128)
ZOLK_COLUMN_OP(AddSigned2x, 2 * (x + y - 128))
ZOLK_COLUMN_OP(Subtract, x - y)
ZOLK_COLUMN_OP(AddSmooth, x + int(MulDiv255(DWORD(y), DWORD(255 - x))))
ZOLK_COLUMN_OP(BlendAlpha, int(MulDiv255(DWORD(x), DWORD(s)) + MulDiv255(DWORD(y), DWORD(255 - s))))
ZOLK_COLUMN_OP(BlendAlphaPremultiplied, x + int(MulDiv255(DWORD(y), DWORD(255 - s))))

#undef ZOLK_COLUMN_OP

struct OperationRow {
    DWORD op;
    ColumnOperation run;
    DWORD blendSource;  // argument whose alpha weighs the blend operations
};

// Marks operations with no blend weight; Combine then passes a null blend pointer.
constexpr DWORD kNoBlend = 0xFFFFFFFF;

// Operations not listed (bump mapping, dot products, the three-argument ones) select argument 1.
constexpr OperationRow kOperations[] = {
    {D3DTOP_SELECTARG1, SelectArg1, kNoBlend},
    {D3DTOP_SELECTARG2, SelectArg2, kNoBlend},
    {D3DTOP_MODULATE, Modulate, kNoBlend},
    {D3DTOP_MODULATE2X, Modulate2x, kNoBlend},
    {D3DTOP_MODULATE4X, Modulate4x, kNoBlend},
    {D3DTOP_ADD, Add, kNoBlend},
    {D3DTOP_ADDSIGNED, AddSigned, kNoBlend},
    {D3DTOP_ADDSIGNED2X, AddSigned2x, kNoBlend},
    {D3DTOP_SUBTRACT, Subtract, kNoBlend},
    {D3DTOP_ADDSMOOTH, AddSmooth, kNoBlend},
    {D3DTOP_BLENDDIFFUSEALPHA, BlendAlpha, D3DTA_DIFFUSE},
    {D3DTOP_BLENDTEXTUREALPHA, BlendAlpha, D3DTA_TEXTURE},
    {D3DTOP_BLENDFACTORALPHA, BlendAlpha, D3DTA_TFACTOR},
    {D3DTOP_BLENDCURRENTALPHA, BlendAlpha, D3DTA_CURRENT},
    {D3DTOP_BLENDTEXTUREALPHAPM, BlendAlphaPremultiplied, D3DTA_TEXTURE},
};

const OperationRow& FindOperation(DWORD op)
{
    for (const OperationRow& row : kOperations)
        if (row.op == op)
            return row;
    // An unlisted code falls back to SelectArg1, matching the note above the table.
    return kOperations[0];
}

// The values one argument selects, with its modifiers applied, in `scratch` when they needed a copy.
const DWORD* ResolveArgument(DWORD arg, const StageInputs& in, UINT stage, const DWORD* current, int count,
                             DWORD* scratch)
{
    const DWORD* source;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_CURRENT:
        source = current;
        break;
    case D3DTA_TEXTURE:
        source = in.textures[stage];
        // A stage with no sampled texture reads as opaque white.
        if (!source) {
            std::fill_n(scratch, count, kWhite);
            source = scratch;
        }
        break;
    case D3DTA_TFACTOR:
        std::fill_n(scratch, count, in.textureFactor);
        source = scratch;
        break;
    case D3DTA_DIFFUSE:
    default:  // specular and temporary registers are not kept; diffuse stands in
        source = in.diffuse;
        break;
    }
    if (!(arg & (D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)))
        return source;
    // Modifiers write into `scratch`, even when `source` is `scratch` itself; each pixel is read
    // before it is written. Replicate runs before complement, so alpha 0x80 gives 0x80808080 and
    // then 0x7F7F7F7F.
    for (int i = 0; i < count; ++i) {
        DWORD v = source[i];
        if (arg & D3DTA_ALPHAREPLICATE)
            v = (v >> 24) * 0x01010101u;
        if (arg & D3DTA_COMPLEMENT)
            v = ~v;
        scratch[i] = v;
    }
    return scratch;
}

}  // namespace

TextureStages::TextureStages(const RasterState& state)
{
    for (UINT s = 0; s < kMaxTextureStages; ++s) {
        const StageState& stage = state.stages[s];
        // Stages after the first disabled colour operation are never compiled, even when enabled,
        // and m_count counts only those before it.
        if (stage.colorOp == D3DTOP_DISABLE)
            break;
        CompiledStage& compiled = m_stages[m_count++];
        const OperationRow& color = FindOperation(stage.colorOp);
        compiled.colorOp = color.run;
        compiled.colorArgs[0] = stage.colorArg1;
        compiled.colorArgs[1] = stage.colorArg2;
        compiled.colorBlendSource = color.blendSource;
        // A disabled alpha operation under an enabled colour one passes the current alpha on.
        const bool alphaDisabled = stage.alphaOp == D3DTOP_DISABLE;
        const OperationRow& alpha = FindOperation(alphaDisabled ? D3DTOP_SELECTARG1 : stage.alphaOp);
        compiled.alphaOp = alpha.run;
        // D3DTA_CURRENT with SelectArg1 keeps the previous alpha unchanged.
        compiled.alphaArgs[0] = alphaDisabled ? D3DTA_CURRENT : stage.alphaArg1;
        compiled.alphaArgs[1] = stage.alphaArg2;
        compiled.alphaBlendSource = alpha.blendSource;
        // Function pointers and raw argument words are compared, so any difference in modifiers or
        // blend source keeps the two halves apart.
        compiled.sameForAlpha = compiled.colorOp == compiled.alphaOp &&
            compiled.colorArgs[0] == compiled.alphaArgs[0] && compiled.colorArgs[1] == compiled.alphaArgs[1] &&
            compiled.colorBlendSource == compiled.alphaBlendSource;
    }
}

bool TextureStages::UsesTexture(UINT stage) const
{
    if (stage >= m_count)
        return false;
    const CompiledStage& s = m_stages[stage];
    const auto uses = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    // A blend operation weighted by texture alpha needs the texture even when neither argument
    // names it.
    return uses(s.colorArgs[0]) || uses(s.colorArgs[1]) || uses(s.alphaArgs[0]) || uses(s.alphaArgs[1]) ||
        s.colorBlendSource == D3DTA_TEXTURE || s.alphaBlendSource == D3DTA_TEXTURE;
}

bool TextureStages::ModulatesOnlyByDiffuse() const
{
    if (m_count != 1)
        return false;
    const CompiledStage& s = m_stages[0];
    // Arguments must match exactly, so a modifier such as D3DTA_COMPLEMENT on either one rules
    // this path out.
    const bool texDiffuse = (s.colorArgs[0] == D3DTA_TEXTURE && s.colorArgs[1] == D3DTA_DIFFUSE) ||
        (s.colorArgs[0] == D3DTA_DIFFUSE && s.colorArgs[1] == D3DTA_TEXTURE);
    return s.colorOp == Modulate && s.sameForAlpha && texDiffuse;
}

void TextureStages::Combine(const StageInputs& in, int count, DWORD* out) const
{
    // With no stage at all the diffuse colour is the result.
    DWORD current[kSpanChunk];
    // The fixed arrays hold kSpanChunk pixels, so `count` must not exceed it.
    std::copy_n(in.diffuse, count, current);
    DWORD color[kSpanChunk], alpha[kSpanChunk];
    DWORD scratch[4][kSpanChunk];
    for (UINT s = 0; s < m_count; ++s) {
        const CompiledStage& stage = m_stages[s];
        const auto blendValues = [&](DWORD source, DWORD* buffer) -> const DWORD* {
            // Blend weights go to their own buffers (scratch[2] for colour, scratch[3] for alpha),
            // so they never overwrite the resolved arguments.
            return source == kNoBlend ? nullptr : ResolveArgument(source, in, s, current, count, buffer);
        };
        const DWORD* c1 = ResolveArgument(stage.colorArgs[0], in, s, current, count, scratch[0]);
        const DWORD* c2 = ResolveArgument(stage.colorArgs[1], in, s, current, count, scratch[1]);
        if (stage.sameForAlpha) {
            // One pass gives colour and alpha alike (the sprite's texture-times-diffuse).
            stage.colorOp(c1, c2, blendValues(stage.colorBlendSource, scratch[2]), count, current);
            continue;
        }
        // Colour goes to a separate buffer because the alpha arguments may still read
        // D3DTA_CURRENT, which must hold the previous stage's value.
        stage.colorOp(c1, c2, blendValues(stage.colorBlendSource, scratch[2]), count, color);
        // scratch[0] and scratch[1] are reused here; the colour pass that used them has already
        // finished.
        const DWORD* a1 = ResolveArgument(stage.alphaArgs[0], in, s, current, count, scratch[0]);
        const DWORD* a2 = ResolveArgument(stage.alphaArgs[1], in, s, current, count, scratch[1]);
        stage.alphaOp(a1, a2, blendValues(stage.alphaBlendSource, scratch[3]), count, alpha);
        // The low three bytes come from the colour result and the top byte from the alpha result.
        for (int i = 0; i < count; ++i)
            current[i] = (color[i] & 0x00FFFFFF) | (alpha[i] & 0xFF000000);
    }
    std::copy_n(current, count, out);
}

}  // namespace zolk::platform::raster
