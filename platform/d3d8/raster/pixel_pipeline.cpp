#include "platform/d3d8/raster/pixel_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "platform/d3d8/raster/fast_paths.h"

namespace zolk::platform::raster {
namespace {

DWORD PackColor(float a, float r, float g, float b)
{
    const auto byte = [](float v) { return DWORD(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return (byte(a) << 24) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
}

// Texels per pixel along the larger screen axis at the first vertex: the triangle's level of detail.
float TexelsPerPixel(const Gradients& g, UINT stage, const TextureLevelView& level)
{
    const Plane& pu = g.attributes[TexCoordAttribute(stage)];
    const Plane& pv = g.attributes[TexCoordAttribute(stage) + 1];
    const float rhw = g.rhw.at;
    if (!(rhw > 0.0f))
        return 1.0f;
    const float u = pu.at / rhw, v = pv.at / rhw;
    // d(q * rhw) = rhw dq + q drhw, so dq = (d(q * rhw) - q drhw) / rhw.
    const float dudx = (pu.dx - u * g.rhw.dx) / rhw * float(level.width);
    const float dvdx = (pv.dx - v * g.rhw.dx) / rhw * float(level.height);
    const float dudy = (pu.dy - u * g.rhw.dy) / rhw * float(level.width);
    const float dvdy = (pv.dy - v * g.rhw.dy) / rhw * float(level.height);
    return std::sqrt(std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy));
}

// A texture coordinate at the first vertex and its change per pixel across and down the screen,
// undoing the perspective as above.
struct CoordinateSlope {
    float at, dx, dy;
};

CoordinateSlope SlopeOf(const Gradients& g, const Plane& p)
{
    const float rhw = g.rhw.at;
    const float at = p.at / rhw;
    return {at, (p.dx - at * g.rhw.dx) / rhw, (p.dy - at * g.rhw.dy) / rhw};
}

// The same for a volume texture, whose three coordinates each span their own texel count.
float VolumeTexelsPerPixel(const Gradients& g, UINT stage, const TextureLevelView& level)
{
    if (!(g.rhw.at > 0.0f))
        return 1.0f;
    const float sizes[3] = {float(level.width), float(level.height), float(level.depth)};
    float across = 0.0f, down = 0.0f;
    for (UINT k = 0; k < 3; ++k) {
        const CoordinateSlope c = SlopeOf(g, g.attributes[TexCoordAttribute(stage) + k]);
        const float dx = c.dx * sizes[k], dy = c.dy * sizes[k];
        across += dx * dx;
        down += dy * dy;
    }
    return std::sqrt(std::max(across, down));
}

// The same for a cube texture: how fast the position on the face that the first vertex points at
// moves, that face being `size` texels across two units of (minor axis / major axis). The quotient
// rule gives d(a / m) = (da - (a / m) dm) / m for each of the face's two axes.
float CubeTexelsPerPixel(const Gradients& g, UINT stage, UINT size)
{
    if (!(g.rhw.at > 0.0f))
        return 1.0f;
    CoordinateSlope d[3];
    for (UINT k = 0; k < 3; ++k)
        d[k] = SlopeOf(g, g.attributes[TexCoordAttribute(stage) + k]);
    UINT major = 0;  // ties go to x, then y, as the sampler chooses faces
    if (std::fabs(d[1].at) > std::fabs(d[major].at))
        major = 1;
    if (std::fabs(d[2].at) > std::fabs(d[major].at))
        major = 2;
    const float m = d[major].at;
    if (!(std::fabs(m) > 0.0f))
        return 1.0f;
    const float texelsPerUnit = float(size) * 0.5f;
    float across = 0.0f, down = 0.0f;
    for (UINT k = 0; k < 3; ++k) {
        if (k == major)
            continue;
        const float ratio = d[k].at / m;
        const float dx = (d[k].dx - ratio * d[major].dx) / m * texelsPerUnit;
        const float dy = (d[k].dy - ratio * d[major].dy) / m * texelsPerUnit;
        across += dx * dx;
        down += dy * dy;
    }
    return std::sqrt(std::max(across, down));
}

float TexelsPerPixelOf(const Gradients& g, UINT stage, const TextureView& texture)
{
    switch (texture.kind) {
    case TextureKind::Cube:
        return CubeTexelsPerPixel(g, stage, texture.levels[0].width);
    case TextureKind::Volume:
        return VolumeTexelsPerPixel(g, stage, texture.levels[0]);
    default:
        return TexelsPerPixel(g, stage, texture.levels[0]);
    }
}

// Whether the triangle puts texel centres exactly on pixel centres, one texel per pixel (a sprite
// drawn at its size with the half-pixel offset, perhaps mirrored): linear filtering then returns
// the texels themselves, and each pixel of a row takes the next texel of a texel row. The answer
// is the direction in which a row of pixels walks the texel row (+1 or -1), 0 when not so.
int TexelStepOntoPixels(const Gradients& g, UINT stage, const TextureLevelView& level)
{
    if (g.perspective || !(g.rhw.at > 0.0f))
        return 0;
    constexpr float kTolerance = 1.0f / 512;
    const float w = 1.0f / g.rhw.at;
    const Plane& pu = g.attributes[TexCoordAttribute(stage)];
    const Plane& pv = g.attributes[TexCoordAttribute(stage) + 1];
    const float width = float(level.width), height = float(level.height);
    const float dudx = pu.dx * w * width, dudy = pu.dy * w * width;
    const float dvdx = pv.dx * w * height, dvdy = pv.dy * w * height;
    if (std::fabs(std::fabs(dudx) - 1.0f) > 1e-5f || std::fabs(std::fabs(dvdy) - 1.0f) > 1e-5f ||
        std::fabs(dudy) > 1e-5f || std::fabs(dvdx) > 1e-5f)
        return 0;
    // Texel coordinates at the pixel centre nearest the origin, less half a texel, must be whole.
    const float cx = std::round(g.originX), cy = std::round(g.originY);
    const float u = pu.Eval(cx, cy, g.originX, g.originY) * w * width - 0.5f;
    const float v = pv.Eval(cx, cy, g.originX, g.originY) * w * height - 0.5f;
    // Across the largest texture the accumulated slope error stays far below the tolerance.
    const bool centred = std::fabs(u - std::round(u)) < kTolerance && std::fabs(v - std::round(v)) < kTolerance &&
        width <= 4096 && height <= 4096;
    return centred ? (dudx > 0.0f ? 1 : -1) : 0;
}

}  // namespace

PixelPipeline::PixelPipeline(const RenderTargets& targets, const RasterState& state, const ColorTargetFormat& color,
                             const DepthFormat* depth)
    : m_targets(targets), m_state(state), m_color(color), m_depth(depth), m_stages(state), m_blender(state),
      m_fastPaths(FastPathsEnabled())
{
    if (state.alphaTestEnable) {
        m_alphaTest = FindCompareWithReference(state.alphaFunc);
        m_alphaReference = state.alphaRef & 0xFF;
    }
    if (m_depth && state.zEnable != D3DZB_FALSE) {
        m_depthTest = FindCompareColumns(state.zFunc);
        m_depthWrite = state.zWriteEnable != FALSE;
    }
    for (UINT s = 0; s < m_stages.ActiveStages(); ++s) {
        const TextureView* texture = state.stages[s].texture;
        m_samples[s] = texture && m_stages.UsesTexture(s) && texture->levelCount > 0;
    }
    ChooseTexelRows();
}

// One stage of texture times diffuse (white diffuse leaves the texture), no test, a 32-bit
// texture and target, and a blender that replaces or blends by source alpha.
void PixelPipeline::ChooseTexelRows()
{
    const auto is32Bit = [](D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; };
    const auto aligned = [](const void* bits, INT pitch) {
        return reinterpret_cast<UINT_PTR>(bits) % alignof(DWORD) == 0 && pitch % INT(sizeof(DWORD)) == 0;
    };
    const TextureView* texture = m_state.stages[0].texture;
    if (!m_fastPaths || m_stages.ActiveStages() != 1 || !m_samples[0] || texture->kind != TextureKind::Planar ||
        !m_stages.ModulatesOnlyByDiffuse() || m_depthTest)
        return;
    // Any texel and target format, alpha test or not: a decoded texel run stands for the sampled
    // and combined colours, then tested, blended and written as a chunk is.
    m_decodedTexelRows = true;
    if (m_alphaTest || !is32Bit(texture->format) || !is32Bit(m_color.format) ||
        !aligned(m_targets.color.bits, m_targets.color.pitch))
        return;
    for (UINT level = 0; level < texture->levelCount && level < kMaxTextureLevels; ++level)
        if (!aligned(texture->levels[level].bits, texture->levels[level].pitch))
            return;
    if (m_blender.Replaces())
        m_texelRow = FindTexelRowFunction(TexelRowOp::Replace, BestSimdLevel());
    else if (m_blender.BlendsBySourceAlpha())
        m_texelRow = FindTexelRowFunction(TexelRowOp::BlendSourceAlpha, BestSimdLevel());
    m_texelRowTexelAlpha = texture->format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    m_texelRowTargetAlpha = m_color.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
}

void PixelPipeline::BeginTriangle(const Gradients& g)
{
    bool pointSamples[kMaxTextureStages] = {};
    for (UINT s = 0; s < m_stages.ActiveStages(); ++s) {
        m_triangleSamples[s] = false;
        if (!m_samples[s])
            continue;
        const StageState& stage = m_state.stages[s];
        const TextureView& texture = *stage.texture;
        // Magnification or minification, and the mip level, are chosen once per triangle.
        const float rho = TexelsPerPixelOf(g, s, texture);
        const bool minifying = rho > 1.0f;
        UINT level = 0;
        if (minifying && stage.mipFilter != D3DTEXF_NONE && texture.levelCount > 1) {
            const float lod = std::log2(rho);
            level = UINT(std::min<float>(std::floor(lod + 0.5f), float(texture.levelCount - 1)));
        }
        DWORD filter = minifying ? stage.minFilter : stage.magFilter;
        const int step = texture.kind == TextureKind::Planar ? TexelStepOntoPixels(g, s, texture.levels[level]) : 0;
        if (step != 0)
            filter = D3DTEXF_POINT;  // every bilinear weight would be zero
        m_triangleSamples[s] = PrepareSampler(stage, texture, level, filter, m_samplers[s]);
        pointSamples[s] = filter == D3DTEXF_POINT || filter == D3DTEXF_NONE;
        m_texelStep[s] = m_fastPaths && filter == D3DTEXF_POINT ? step : 0;
    }
    // Point sampling (chosen, or linear filtering that would only return texels) through planes
    // proven to land on texel centres: every pixel's texel follows from its position.
    m_triangleTexelRows = false;
    const bool rowsDrawable = m_texelRow || (m_decodedTexelRows && m_samplers[0].sampleRow);
    if (rowsDrawable && m_triangleSamples[0] && pointSamples[0] && g.constantColor && g.color == 0xFFFFFFFF) {
        // Without perspective the rhw plane is flat (its slopes are exactly 0): every pixel's w is this one.
        const float w = 1.0f / g.rhw.Eval(g.originX, g.originY, g.originX, g.originY);
        m_triangleTexelRows = FindTexelGrid(g, g.attributes[kColorAttributes], g.attributes[kColorAttributes + 1], w,
                                            m_samplers[0].width, m_samplers[0].height, m_texelGrid);
    }
}

// Two triangles share a state when both lay the same texel grid with the same sampler: then each
// pixel of either takes the texel its own triangle would give it.
bool PixelPipeline::BeginTrianglePair(const Gradients& first, const Gradients& second)
{
    if (!m_texelRow && !m_decodedTexelRows)
        return false;
    BeginTriangle(first);
    if (!m_triangleTexelRows)
        return false;
    const Sampler sampler = m_samplers[0];
    const int step = m_texelStep[0];
    const TexelGrid grid = m_texelGrid;
    BeginTriangle(second);
    const Sampler& other = m_samplers[0];
    const bool sameSampler = sampler.level.bits == other.level.bits && sampler.level.pitch == other.level.pitch &&
        sampler.width == other.width && sampler.height == other.height && sampler.addressU == other.addressU &&
        sampler.addressV == other.addressV && sampler.border == other.border && sampler.sample == other.sample &&
        sampler.sampleRow == other.sampleRow;
    const TexelGrid& next = m_texelGrid;
    const bool sameGrid = grid.uStep == next.uStep && grid.vStep == next.vStep && next.TexelX(grid.column) == grid.x0 &&
        next.TexelY(grid.row) == grid.y0;
    return m_triangleTexelRows && m_texelStep[0] == step && sameSampler && sameGrid;
}

void PixelPipeline::ShadeSpan(int y, int x, int count, const Gradients& g)
{
    if (m_triangleTexelRows && ShadeTexelRow(y, x, count))
        return;
    for (int start = 0; start < count; start += kSpanChunk)
        ShadeChunk(y, x + start, std::min(kSpanChunk, count - start), g);
}

void PixelPipeline::ReadDepth(const BYTE* row, int x, int count, DWORD* depth) const
{
    for (int i = 0; i < count; ++i) {
        DWORD p = 0;
        std::memcpy(&p, row + size_t(x + i) * m_depth->bytesPerPixel, m_depth->bytesPerPixel);
        depth[i] = (p >> m_depth->depthShift) & m_depth->depthMax;
    }
}

void PixelPipeline::WriteDepth(BYTE* row, int x, int count, const DWORD* depth, const BYTE* mask) const
{
    const DWORD depthBits = m_depth->depthMax << m_depth->depthShift;
    for (int i = 0; i < count; ++i) {
        if (!mask[i])
            continue;
        BYTE* at = row + size_t(x + i) * m_depth->bytesPerPixel;
        DWORD p = 0;
        std::memcpy(&p, at, m_depth->bytesPerPixel);
        p = (p & ~depthBits) | (depth[i] << m_depth->depthShift);
        std::memcpy(at, &p, m_depth->bytesPerPixel);
    }
}

void PixelPipeline::SampleStage(UINT s, int count, float fx, float fy, const float* w, const Gradients& g,
                                DWORD* texels) const
{
    const Plane& pu = g.attributes[TexCoordAttribute(s)];
    const Plane& pv = g.attributes[TexCoordAttribute(s) + 1];
    const float atU = pu.Eval(fx, fy, g.originX, g.originY);
    const float atV = pv.Eval(fx, fy, g.originX, g.originY);
    const Sampler& sampler = m_samplers[s];
    if (sampler.sample3) {
        const Plane& pw = g.attributes[TexCoordAttribute(s) + 2];
        const float atW = pw.Eval(fx, fy, g.originX, g.originY);
        float u[kSpanChunk], v[kSpanChunk], r[kSpanChunk];
        for (int i = 0; i < count; ++i)
            u[i] = (atU + pu.dx * float(i)) * w[i];
        for (int i = 0; i < count; ++i)
            v[i] = (atV + pv.dx * float(i)) * w[i];
        for (int i = 0; i < count; ++i)
            r[i] = (atW + pw.dx * float(i)) * w[i];
        sampler.sample3(sampler, u, v, r, count, texels);
        return;
    }
    if (const int step = m_texelStep[s]) {
        // The texels of the first and the last pixel, found as the span routine finds them, fix
        // the whole run: the coordinates in between move monotonically, one texel per pixel.
        const float last = float(count - 1);
        const int x0 = PointTexelIndex((atU + pu.dx * 0.0f) * w[0], sampler.width);
        const int y0 = PointTexelIndex((atV + pv.dx * 0.0f) * w[0], sampler.height);
        const int x1 = PointTexelIndex((atU + pu.dx * last) * w[count - 1], sampler.width);
        const int y1 = PointTexelIndex((atV + pv.dx * last) * w[count - 1], sampler.height);
        if (y1 == y0 && x1 == x0 + step * (count - 1)) {
            sampler.sampleRow(sampler, x0, step, y0, count, texels);
            return;
        }
    }
    float u[kSpanChunk], v[kSpanChunk];
    for (int i = 0; i < count; ++i)
        u[i] = (atU + pu.dx * float(i)) * w[i];
    for (int i = 0; i < count; ++i)
        v[i] = (atV + pv.dx * float(i)) * w[i];
    sampler.sample(sampler, u, v, count, texels);
}

// The span in one pass when its texels lie inside the texture; false (nothing drawn) when not.
bool PixelPipeline::ShadeTexelRow(int y, int x, int count)
{
    const Sampler& sampler = m_samplers[0];
    const TexelGrid& grid = m_texelGrid;
    const int x0 = grid.TexelX(x), x1 = x0 + grid.uStep * (count - 1), row = grid.TexelY(y);
    // Inside the texture every addressing mode leaves the indices as they are.
    if (row < 0 || row >= sampler.height || std::min(x0, x1) < 0 || std::max(x0, x1) >= sampler.width)
        return false;
    const BYTE* texelRow = sampler.level.bits + std::ptrdiff_t(row) * sampler.level.pitch;
    if (!m_texelRow) {
        ShadeDecodedTexelRow(y, x, count, x0, row);
        return true;
    }
    BYTE* colorRow = m_targets.color.bits + std::ptrdiff_t(y) * m_targets.color.pitch;
    m_texelRow(reinterpret_cast<const DWORD*>(texelRow) + x0, grid.uStep, reinterpret_cast<DWORD*>(colorRow) + x, count,
               m_texelRowTexelAlpha, m_texelRowTargetAlpha);
    return true;
}

// The texel run is what sampling and the white-modulating stage give; no depth test runs here.
void PixelPipeline::ShadeDecodedTexelRow(int y, int x, int count, int texelX, int texelY)
{
    const Sampler& sampler = m_samplers[0];
    const int step = m_texelGrid.uStep;
    BYTE mask[kSpanChunk];
    DWORD texels[kSpanChunk];
    for (int start = 0; start < count; start += kSpanChunk) {
        const int n = std::min(kSpanChunk, count - start);
        sampler.sampleRow(sampler, texelX + step * start, step, texelY, n, texels);
        if (m_alphaTest) {
            std::fill_n(mask, n, BYTE(1));
            AlphaTest(texels, n, mask);
        }
        WriteColors(y, x + start, n, texels, m_alphaTest ? mask : nullptr);
    }
}

void PixelPipeline::AlphaTest(const DWORD* color, int count, BYTE* mask) const
{
    DWORD alpha[kSpanChunk];
    for (int i = 0; i < count; ++i)
        alpha[i] = color[i] >> 24;
    m_alphaTest(alpha, m_alphaReference, count, mask);
}

namespace {

// Calls run(first, length) for each run of pixels that `mask` passes: the whole row without a mask.
template <typename Run>
void ForEachPassingRun(const BYTE* mask, int count, Run run)
{
    if (!mask) {
        run(0, count);
        return;
    }
    for (int i = 0; i < count;) {
        const BYTE* first = std::find(mask + i, mask + count, BYTE(1));
        i = int(first - mask);
        if (i == count)
            return;
        const int end = int(std::find(first, mask + count, BYTE(0)) - mask);
        run(i, end - i);
        i = end;
    }
}

// Copies the 32-bit pixels of `source` that `mask` passes into `target`; the others keep their bytes.
void TakePassing32(const BYTE* source, const BYTE* mask, int count, BYTE* target)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        int bits = 0;
        std::memcpy(&bits, mask + i, 4);
        __m128i passes = _mm_cvtsi32_si128(bits);
        passes = _mm_unpacklo_epi8(passes, passes);
        passes = _mm_cmpgt_epi32(_mm_unpacklo_epi16(passes, passes), zero);
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 4 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 4 * i),
                         _mm_or_si128(_mm_and_si128(passes, from), _mm_andnot_si128(passes, kept)));
    }
    for (; i < count; ++i)
        if (mask[i])
            std::memcpy(target + 4 * i, source + 4 * i, 4);
}

// The same for 16-bit pixels.
void TakePassing16(const BYTE* source, const BYTE* mask, int count, BYTE* target)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i passes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mask + i));
        passes = _mm_cmpgt_epi16(_mm_unpacklo_epi8(passes, passes), zero);
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 2 * i));
        const __m128i kept = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + 2 * i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 2 * i),
                         _mm_or_si128(_mm_and_si128(passes, from), _mm_andnot_si128(passes, kept)));
    }
    for (; i < count; ++i)
        if (mask[i])
            std::memcpy(target + 2 * i, source + 2 * i, 2);
}

}  // namespace

// Blends and writes the pixels that `mask` passes (all of them without a mask); the others keep
// their bytes.
void PixelPipeline::WriteColors(int y, int x, int count, const DWORD* color, const BYTE* mask)
{
    BYTE* colorRow = m_targets.color.bits + std::ptrdiff_t(y) * m_targets.color.pitch;
    if (m_blender.Replaces()) {  // the colours go to the target as they are
        if (!mask || (m_color.bytesPerPixel != 2 && m_color.bytesPerPixel != 4)) {
            ForEachPassingRun(mask, count,
                              [&](int i, int n) { m_color.write(colorRow, UINT(x + i), UINT(n), color + i); });
            return;
        }
        // Encoded as a whole row, then only the passing pixels taken: fewer, longer writes.
        alignas(16) BYTE encoded[kSpanChunk * 4];
        m_color.write(encoded, 0, UINT(count), color);
        BYTE* pixels = colorRow + size_t(x) * m_color.bytesPerPixel;
        if (m_color.bytesPerPixel == 4)
            TakePassing32(encoded, mask, count, pixels);
        else
            TakePassing16(encoded, mask, count, pixels);
        return;
    }
    DWORD target[kSpanChunk];
    ForEachPassingRun(mask, count, [&](int i, int n) {
        if (m_blender.ReadsDestination())
            m_color.read(colorRow, UINT(x + i), UINT(n), target);
        m_blender.Blend(color + i, target, n);
        m_color.write(colorRow, UINT(x + i), UINT(n), target);
    });
}

void PixelPipeline::ShadeChunk(int y, int x, int count, const Gradients& g)
{
    // The mask is kept only where a test can reject pixels.
    BYTE mask[kSpanChunk];
    const bool tests = m_depthTest || m_alphaTest;
    if (tests)
        std::fill_n(mask, count, BYTE(1));
    const float fy = float(y);
    const float fx = float(x);

    BYTE* depthRow = nullptr;
    DWORD* depthValues = m_depthValues;
    if (m_depthTest) {
        depthRow = m_targets.depth.bits + std::ptrdiff_t(y) * m_targets.depth.pitch;
        const float z0 = g.z.Eval(fx, fy, g.originX, g.originY);
        for (int i = 0; i < count; ++i)
            depthValues[i] = QuantizeDepth(*m_depth, z0 + g.z.dx * float(i));
        ReadDepth(depthRow, x, count, m_storedDepth);
        m_depthTest(depthValues, m_storedDepth, count, mask);
        if (std::find(mask, mask + count, BYTE(1)) == mask + count)
            return;
    }

    // 1 / rhw per pixel recovers perspective-correct values from the planes of value * rhw.
    float w[kSpanChunk];
    const float rhw0 = g.rhw.Eval(fx, fy, g.originX, g.originY);
    if (g.perspective) {
        for (int i = 0; i < count; ++i)
            w[i] = 1.0f / (rhw0 + g.rhw.dx * float(i));
    } else {
        std::fill_n(w, count, 1.0f / rhw0);
    }

    DWORD diffuse[kSpanChunk];
    if (g.constantColor) {
        std::fill_n(diffuse, count, g.color);
    } else {
        float channel[4][kSpanChunk];
        for (int c = 0; c < 4; ++c) {
            const Plane& p = g.attributes[c];
            const float at = p.Eval(fx, fy, g.originX, g.originY);
            for (int i = 0; i < count; ++i)
                channel[c][i] = (at + p.dx * float(i)) * w[i];
        }
        for (int i = 0; i < count; ++i)
            diffuse[i] = PackColor(channel[0][i], channel[1][i], channel[2][i], channel[3][i]);
    }

    StageInputs inputs{diffuse, {}, m_state.textureFactor};
    DWORD texels[kMaxTextureStages][kSpanChunk];
    for (UINT s = 0; s < m_stages.ActiveStages(); ++s) {
        if (!m_triangleSamples[s])
            continue;
        SampleStage(s, count, fx, fy, w, g, texels[s]);
        inputs.textures[s] = texels[s];
    }

    DWORD combined[kSpanChunk];
    const DWORD* color = combined;
    if (g.constantColor && g.color == 0xFFFFFFFF && m_stages.ModulatesOnlyByDiffuse() && inputs.textures[0])
        color = inputs.textures[0];  // texture times white is the texture
    else
        m_stages.Combine(inputs, count, combined);

    if (m_alphaTest)
        AlphaTest(color, count, mask);
    if (m_depthWrite)
        WriteDepth(depthRow, x, count, depthValues, mask);
    WriteColors(y, x, count, color, tests ? mask : nullptr);
}

}  // namespace zolk::platform::raster
