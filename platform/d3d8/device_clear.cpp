// Clear: fills rectangles of the viewport in the render target, the depth buffer and the stencil
// buffer.
#include <emmintrin.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/surface.h"

namespace zolk::platform::d3d8 {

namespace {

constexpr const char* kClear = "IDirect3DDevice8::Clear";

struct Channel {
    UINT bits;
    UINT shift;
};

// How a D3DCOLOR lands in each render-target format.
struct ColorPacking {
    D3DFORMAT format;
    Channel alpha, red, green, blue;
};

//                                         format            alpha    red       green     blue
constexpr std::array kColorPackings = {
    ColorPacking{D3DFMT_A8R8G8B8,  {8, 24}, {8, 16}, {8, 8},  {8, 0}},
    ColorPacking{D3DFMT_X8R8G8B8,  {8, 24}, {8, 16}, {8, 8},  {8, 0}},
    ColorPacking{D3DFMT_R5G6B5,    {0, 0},  {5, 11}, {6, 5},  {5, 0}},
    ColorPacking{D3DFMT_X1R5G5B5,  {0, 0},  {5, 10}, {5, 5},  {5, 0}},
    ColorPacking{D3DFMT_A1R5G5B5,  {1, 15}, {5, 10}, {5, 5},  {5, 0}},
};

// How depth and stencil share a texel of each depth format.
struct DepthPacking {
    D3DFORMAT format;
    Channel depth, stencil;
};

//                                         format                depth      stencil
constexpr std::array kDepthPackings = {
    DepthPacking{D3DFMT_D16_LOCKABLE,  {16, 0}, {0, 0}},
    DepthPacking{D3DFMT_D32,           {32, 0}, {0, 0}},
    DepthPacking{D3DFMT_D15S1,         {15, 1}, {1, 0}},
    DepthPacking{D3DFMT_D24S8,         {24, 8}, {8, 0}},
    DepthPacking{D3DFMT_D16,           {16, 0}, {0, 0}},
    DepthPacking{D3DFMT_D24X8,         {24, 8}, {0, 0}},
    DepthPacking{D3DFMT_D24X4S4,       {24, 8}, {4, 0}},
};

template <class Table>
auto Find(const Table& table, D3DFORMAT format) -> const typename Table::value_type*
{
    for (const auto& row : table)
        if (row.format == format)
            return &row;
    return nullptr;
}

constexpr std::uint32_t Mask(Channel channel)
{
    return channel.bits == 0 ? 0u : std::uint32_t((std::uint64_t(1) << channel.bits) - 1) << channel.shift;
}

// An 8-bit channel scaled to `bits`, rounded to nearest.
std::uint32_t Pack8(std::uint32_t value8, Channel channel)
{
    if (channel.bits == 0)
        return 0;
    const std::uint32_t max = (1u << channel.bits) - 1;
    return ((value8 * max + 127) / 255) << channel.shift;
}

std::uint32_t PackColor(const ColorPacking& packing, D3DCOLOR color)
{
    return Pack8(color >> 24, packing.alpha) | Pack8((color >> 16) & 0xFF, packing.red)
        | Pack8((color >> 8) & 0xFF, packing.green) | Pack8(color & 0xFF, packing.blue);
}

std::uint32_t PackDepth(const DepthPacking& packing, float z, DWORD stencil)
{
    const double max = double((std::uint64_t(1) << packing.depth.bits) - 1);
    const std::uint32_t depth = std::uint32_t(std::lround(double(z) * max));
    const std::uint32_t depthBits = packing.depth.bits == 32 ? depth : depth << packing.depth.shift;
    return (depthBits & Mask(packing.depth)) | ((stencil << packing.stencil.shift) & Mask(packing.stencil));
}

// Sets `count` texels from `row` on to `value`, four or two bytes wide, sixteen bytes at a time.
template <class Texel>
void FillRun(BYTE* row, size_t count, Texel value)
{
    const __m128i pattern = sizeof(Texel) == 4 ? _mm_set1_epi32(int(value)) : _mm_set1_epi16(short(value));
    constexpr size_t kPerStore = 16 / sizeof(Texel);
    size_t i = 0;
    for (; i + kPerStore <= count; i += kPerStore)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i * sizeof(Texel)), pattern);
    for (; i < count; ++i)
        std::memcpy(row + i * sizeof(Texel), &value, sizeof(Texel));
}

// Replaces the bits of `mask` in every texel of the rectangle with those of `value`.
void Fill(const Surface& surface, const RECT& area, std::uint32_t value, std::uint32_t mask)
{
    const TexelMemory& memory = surface.Memory();
    const UINT bytes = surface.Layout().blockBytes;
    const std::uint32_t whole = bytes == 4 ? 0xFFFFFFFFu : 0xFFFFu;
    if ((mask & whole) == whole) {
        // Every bit is replaced: plain fills, all rows at once when nothing lies between them.
        const size_t count = size_t(area.right - area.left);
        const bool contiguous = count * bytes == memory.RowPitch();
        const LONG runs = contiguous ? 1 : area.bottom - area.top;
        const size_t runLength = contiguous ? count * size_t(area.bottom - area.top) : count;
        for (LONG r = 0; r < runs; ++r) {
            BYTE* run = memory.Bits() + size_t(area.top + r) * memory.RowPitch() + size_t(area.left) * bytes;
            if (bytes == 4)
                FillRun<std::uint32_t>(run, runLength, value);
            else
                FillRun<std::uint16_t>(run, runLength, std::uint16_t(value));
        }
        return;
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        BYTE* texel = memory.Bits() + size_t(y) * memory.RowPitch() + size_t(area.left) * bytes;
        for (LONG x = area.left; x < area.right; ++x, texel += bytes) {
            if (bytes == 4) {
                std::uint32_t old;
                std::memcpy(&old, texel, 4);
                const std::uint32_t next = (old & ~mask) | (value & mask);
                std::memcpy(texel, &next, 4);
            } else {
                std::uint16_t old;
                std::memcpy(&old, texel, 2);
                const std::uint16_t next = std::uint16_t((old & ~mask) | (value & mask));
                std::memcpy(texel, &next, 2);
            }
        }
    }
}

bool Intersect(const RECT& a, const RECT& b, RECT& out)
{
    out = RECT{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
               a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
    return out.left < out.right && out.top < out.bottom;
}

}  // namespace

HRESULT Device::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil)
{
    if (count != 0 && !rects)
        return ReportFailure(kClear, "rectangles counted but not given", D3DERR_INVALIDCALL);
    if (flags == 0 || (flags & ~(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
        return ReportFailure(kClear, "nothing or something unknown to clear", D3DERR_INVALIDCALL);
    if (!m_renderTarget)
        return ReportFailure(kClear, "no render target", D3DERR_INVALIDCALL);
    const DepthPacking* depth = m_depthStencil ? Find(kDepthPackings, m_depthStencil->Shape().format) : nullptr;
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth)
        return ReportFailure(kClear, "no depth-stencil surface to clear", D3DERR_INVALIDCALL);
    if ((flags & D3DCLEAR_STENCIL) && depth->stencil.bits == 0)
        return ReportFailure(kClear, "the depth-stencil surface has no stencil", D3DERR_INVALIDCALL);
    if ((flags & D3DCLEAR_ZBUFFER) && !(z >= 0.f && z <= 1.f))
        return ReportFailure(kClear, "depth outside 0 to 1", D3DERR_INVALIDCALL);
    const ColorPacking* packing = Find(kColorPackings, m_renderTarget->Shape().format);
    if ((flags & D3DCLEAR_TARGET) && !packing)
        return ReportFailure(kClear, "render-target format cannot be cleared", D3DERR_INVALIDCALL);

    const RECT viewport{LONG(m_viewport.X), LONG(m_viewport.Y), LONG(m_viewport.X + m_viewport.Width),
                        LONG(m_viewport.Y + m_viewport.Height)};
    std::uint32_t depthMask = 0;
    if (flags & D3DCLEAR_ZBUFFER)
        depthMask |= Mask(depth->depth);
    if (flags & D3DCLEAR_STENCIL)
        depthMask |= Mask(depth->stencil);
    const DWORD areas = count ? count : 1;
    for (DWORD i = 0; i < areas; ++i) {
        RECT area = viewport;
        if (count && !Intersect(viewport, RECT{rects[i].x1, rects[i].y1, rects[i].x2, rects[i].y2}, area))
            continue;
        if (flags & D3DCLEAR_TARGET)
            Fill(*m_renderTarget, area, PackColor(*packing, color), 0xFFFFFFFFu);
        if (depthMask) {
            RECT depthArea;
            const RECT depthBounds{0, 0, LONG(m_depthStencil->Shape().width), LONG(m_depthStencil->Shape().height)};
            if (Intersect(area, depthBounds, depthArea))
                Fill(*m_depthStencil, depthArea, PackDepth(*depth, z, stencil), depthMask);
        }
    }
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
