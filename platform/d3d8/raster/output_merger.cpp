/*
 * Alpha and depth comparisons are template instances, one per comparison function, gathered in a
 * table that is looked up by function code; unknown codes fall back to always passing. A Blender
 * turns the "both" alpha factors into separate source and destination factors. It then chooses a
 * column routine: a plain copy, the source-alpha texel-row routine, or none, which leaves the
 * per-channel Generic path. Blend runs that routine directly when every channel is written.
 * Otherwise it blends a scratch copy and merges it through the write mask.
 */
#include "platform/d3d8/raster/output_merger.h"

#include <algorithm>

#include "platform/d3d8/raster/texel_rows.h"

namespace zolk::platform::raster {
namespace {

// Chosen at compile time; any code outside the seven listed, ALWAYS included, passes.
template <DWORD Func>
constexpr bool Passes(DWORD a, DWORD b)
{
    if constexpr (Func == D3DCMP_NEVER)
        return false;
    else if constexpr (Func == D3DCMP_LESS)
        return a < b;
    else if constexpr (Func == D3DCMP_EQUAL)
        return a == b;
    else if constexpr (Func == D3DCMP_LESSEQUAL)
        return a <= b;
    else if constexpr (Func == D3DCMP_GREATER)
        return a > b;
    else if constexpr (Func == D3DCMP_NOTEQUAL)
        return a != b;
    else if constexpr (Func == D3DCMP_GREATEREQUAL)
        return a >= b;
    else
        return true;
}

template <DWORD Func>
void CompareWithReference(const DWORD* values, DWORD reference, int count, BYTE* mask)
{
    // The mask is only ever cleared, never set, so a pixel rejected by an earlier test stays
    // rejected.
    for (int i = 0; i < count; ++i)
        mask[i] &= BYTE(Passes<Func>(values[i], reference));
}

template <DWORD Func>
void CompareWithStored(const DWORD* values, const DWORD* stored, int count, BYTE* mask)
{
    for (int i = 0; i < count; ++i)
        mask[i] &= BYTE(Passes<Func>(values[i], stored[i]));
}

struct CompareRow {
    DWORD func;
    CompareColumn withReference;
    CompareColumns withStored;
};

template <DWORD Func>
constexpr CompareRow Row()
{
    return {Func, CompareWithReference<Func>, CompareWithStored<Func>};
}

// FindCompare scans these rows, so only the position of ALWAYS matters, because the fallback
// indexes it as 7.
constexpr CompareRow kCompares[] = {
    Row<D3DCMP_NEVER>(),   Row<D3DCMP_LESS>(),     Row<D3DCMP_EQUAL>(),        Row<D3DCMP_LESSEQUAL>(),
    Row<D3DCMP_GREATER>(), Row<D3DCMP_NOTEQUAL>(), Row<D3DCMP_GREATEREQUAL>(), Row<D3DCMP_ALWAYS>(),
};

const CompareRow& FindCompare(DWORD func)
{
    for (const CompareRow& row : kCompares)
        if (row.func == func)
            return row;
    return kCompares[7];  // unknown functions pass everything
}

constexpr DWORD MulDiv255(DWORD a, DWORD b)
{
    // Rounded a * b / 255 for bytes: 255 * 255 gives t = 65153, then (65153 + 254) >> 8 = 255; 128
    // * 255 gives t = 32768, then (32768 + 128) >> 8 = 128.
    const DWORD t = a * b + 128;
    return (t + (t >> 8)) >> 8;
}

// The factor's four channels (a, r, g, b as bytes in ARGB order) for one pixel.
DWORD Factor(DWORD blend, DWORD src, DWORD dst)
{
    const DWORD sa = src >> 24, da = dst >> 24;
    switch (blend) {
    case D3DBLEND_ZERO:
        return 0;
    case D3DBLEND_ONE:
        return 0xFFFFFFFF;
    case D3DBLEND_SRCCOLOR:
        return src;
    case D3DBLEND_INVSRCCOLOR:
        return ~src;
    case D3DBLEND_SRCALPHA:
        // Multiplying a byte by 0x01010101 copies it into all four channels, so 0x80 gives
        // 0x80808080.
        return sa * 0x01010101u;
    case D3DBLEND_INVSRCALPHA:
        return (255 - sa) * 0x01010101u;
    case D3DBLEND_DESTALPHA:
        return da * 0x01010101u;
    case D3DBLEND_INVDESTALPHA:
        return (255 - da) * 0x01010101u;
    case D3DBLEND_DESTCOLOR:
        return dst;
    case D3DBLEND_INVDESTCOLOR:
        return ~dst;
    case D3DBLEND_SRCALPHASAT: {
        // Colour channels take min(sa, 255 - da) and alpha takes 255: sa = 200 and da = 100 give
        // 0xFF9B9B9B.
        const DWORD f = std::min(sa, 255 - da);
        return 0xFF000000u | (f * 0x00010101u);
    }
    default:
        // Unknown factors act as ONE.
        return 0xFFFFFFFF;
    }
}

// Results stay within 0..255. ADD and any unknown op saturate at 255, and the subtractions floor
// at 0.
int ApplyOp(DWORD op, int s, int d)
{
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return std::max(0, s - d);
    case D3DBLENDOP_REVSUBTRACT:
        return std::max(0, d - s);
    case D3DBLENDOP_MIN:
        return std::min(s, d);
    case D3DBLENDOP_MAX:
        return std::max(s, d);
    default:
        return std::min(255, s + d);
    }
}

// The common transparency blend: source * alpha + destination * (1 - alpha), by the texel-row
// routine that reads a texel row forwards, in the widest instruction set the processor has.
void BlendSourceAlpha(const DWORD* source, DWORD* destination, int count)
{
    // Looked up once, on the first call, and shared by every Blender after that.
    static const TexelRowFunction blend = FindTexelRowFunction(TexelRowOp::BlendSourceAlpha, BestSimdLevel());
    blend(source, 1, destination, count, 0, 0);
}

void Replace(const DWORD* source, DWORD* destination, int count) { std::copy_n(source, count, destination); }

// Maps the channel-enable bits to byte lanes in ARGB order, so red plus alpha gives 0xFFFF0000.
DWORD ExpandWriteMask(DWORD enable)
{
    return ((enable & D3DCOLORWRITEENABLE_RED) ? 0x00FF0000u : 0) |
        ((enable & D3DCOLORWRITEENABLE_GREEN) ? 0x0000FF00u : 0) |
        ((enable & D3DCOLORWRITEENABLE_BLUE) ? 0x000000FFu : 0) |
        ((enable & D3DCOLORWRITEENABLE_ALPHA) ? 0xFF000000u : 0);
}

}  // namespace

CompareColumn FindCompareWithReference(DWORD func) { return FindCompare(func).withReference; }
CompareColumns FindCompareColumns(DWORD func) { return FindCompare(func).withStored; }

Blender::Blender(const RasterState& state)
    : m_source(state.srcBlend), m_destination(state.destBlend), m_op(state.blendOp),
      m_writeMask(ExpandWriteMask(state.colorWriteEnable)), m_enabled(state.alphaBlendEnable != FALSE)
{
    // The "both" factors set the source and destination factors together.
    if (m_source == D3DBLEND_BOTHSRCALPHA) {
        m_source = D3DBLEND_SRCALPHA;
        m_destination = D3DBLEND_INVSRCALPHA;
    } else if (m_source == D3DBLEND_BOTHINVSRCALPHA) {
        m_source = D3DBLEND_INVSRCALPHA;
        m_destination = D3DBLEND_SRCALPHA;
    }
    // Disabled blending and ONE/ZERO/ADD both give the source unchanged, so a copy stands in for
    // them; any other setting leaves m_column null.
    if (!m_enabled || (m_source == D3DBLEND_ONE && m_destination == D3DBLEND_ZERO && m_op == D3DBLENDOP_ADD))
        m_column = Replace;
    else if (m_source == D3DBLEND_SRCALPHA && m_destination == D3DBLEND_INVSRCALPHA && m_op == D3DBLENDOP_ADD)
        m_column = BlendSourceAlpha;
    // Only a full-mask copy may skip reading the target; a partial mask must keep the old
    // channels.
    m_readsDestination = m_column != Replace || m_writeMask != 0xFFFFFFFFu;
    // Both shortcut flags require every channel to be written, since texel-row routines store
    // whole pixels.
    m_replaces = m_column == Replace && m_writeMask == 0xFFFFFFFFu;
    m_blendsBySourceAlpha = m_column == BlendSourceAlpha && m_writeMask == 0xFFFFFFFFu;
}

void Blender::Generic(const DWORD* source, DWORD* destination, int count) const
{
    for (int i = 0; i < count; ++i) {
        const DWORD s = source[i], d = destination[i];
        // Both factors come from the unmodified destination pixel, before it is overwritten below.
        const DWORD sf = Factor(m_source, s, d), df = Factor(m_destination, s, d);
        DWORD out = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            // Each channel is scaled by its own factor byte, so SRCALPHA with alpha 0x80 halves
            // every channel.
            const int sv = int(MulDiv255((s >> shift) & 0xFF, (sf >> shift) & 0xFF));
            const int dv = int(MulDiv255((d >> shift) & 0xFF, (df >> shift) & 0xFF));
            out |= DWORD(ApplyOp(m_op, sv, dv)) << shift;
        }
        destination[i] = out;
    }
}

void Blender::Blend(const DWORD* source, DWORD* destination, int count) const
{
    if (m_writeMask == 0xFFFFFFFFu) {
        if (m_column)
            m_column(source, destination, count);
        else
            Generic(source, destination, count);
        return;
    }
    // The blend goes into a scratch copy, so that the original destination stays readable for the
    // masked merge.
    DWORD blended[256];
    for (int start = 0; start < count; start += 256) {
        const int n = std::min(256, count - start);
        std::copy_n(destination + start, n, blended);
        if (m_column)
            m_column(source + start, blended, n);
        else
            Generic(source + start, blended, n);
        for (int i = 0; i < n; ++i)
            destination[start + i] = (blended[i] & m_writeMask) | (destination[start + i] & ~m_writeMask);
    }
}

}  // namespace zolk::platform::raster
