#include "platform/d3d8/raster/pixel_pipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    const Plane& pu = g.attributes[kColorAttributes + 2 * stage];
    const Plane& pv = g.attributes[kColorAttributes + 2 * stage + 1];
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
    const Plane& pu = g.attributes[kColorAttributes + 2 * stage];
    const Plane& pv = g.attributes[kColorAttributes + 2 * stage + 1];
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
    : targets_(targets), state_(state), color_(color), depth_(depth), stages_(state), blender_(state),
      fastPaths_(FastPathsEnabled())
{
    if (state.alphaTestEnable) {
        alphaTest_ = FindCompareWithReference(state.alphaFunc);
        alphaReference_ = state.alphaRef & 0xFF;
    }
    if (depth_ && state.zEnable != D3DZB_FALSE) {
        depthTest_ = FindCompareColumns(state.zFunc);
        depthWrite_ = state.zWriteEnable != FALSE;
    }
    for (UINT s = 0; s < stages_.ActiveStages(); ++s) {
        const TextureView* texture = state.stages[s].texture;
        samples_[s] = texture && stages_.UsesTexture(s) && texture->levelCount > 0;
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
    const TextureView* texture = state_.stages[0].texture;
    if (!fastPaths_ || stages_.ActiveStages() != 1 || !samples_[0] || !stages_.ModulatesOnlyByDiffuse() || alphaTest_ ||
        depthTest_ || !is32Bit(texture->format) || !is32Bit(color_.format) ||
        !aligned(targets_.color.bits, targets_.color.pitch))
        return;
    for (UINT level = 0; level < texture->levelCount && level < kMaxTextureLevels; ++level)
        if (!aligned(texture->levels[level].bits, texture->levels[level].pitch))
            return;
    if (blender_.Replaces())
        texelRow_ = FindTexelRowFunction(TexelRowOp::Replace, BestSimdLevel());
    else if (blender_.BlendsBySourceAlpha())
        texelRow_ = FindTexelRowFunction(TexelRowOp::BlendSourceAlpha, BestSimdLevel());
    texelRowTexelAlpha_ = texture->format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
    texelRowTargetAlpha_ = color_.format == D3DFMT_X8R8G8B8 ? 0xFF000000u : 0;
}

void PixelPipeline::BeginTriangle(const Gradients& g)
{
    bool pointSamples[kMaxTextureStages] = {};
    for (UINT s = 0; s < stages_.ActiveStages(); ++s) {
        triangleSamples_[s] = false;
        if (!samples_[s])
            continue;
        const StageState& stage = state_.stages[s];
        const TextureView& texture = *stage.texture;
        // Magnification or minification, and the mip level, are chosen once per triangle.
        const float rho = TexelsPerPixel(g, s, texture.levels[0]);
        const bool minifying = rho > 1.0f;
        UINT level = 0;
        if (minifying && stage.mipFilter != D3DTEXF_NONE && texture.levelCount > 1) {
            const float lod = std::log2(rho);
            level = UINT(std::min<float>(std::floor(lod + 0.5f), float(texture.levelCount - 1)));
        }
        DWORD filter = minifying ? stage.minFilter : stage.magFilter;
        const int step = TexelStepOntoPixels(g, s, texture.levels[level]);
        if (step != 0)
            filter = D3DTEXF_POINT;  // every bilinear weight would be zero
        triangleSamples_[s] = PrepareSampler(stage, texture, level, filter, samplers_[s]);
        pointSamples[s] = filter == D3DTEXF_POINT || filter == D3DTEXF_NONE;
        texelStep_[s] = fastPaths_ && filter == D3DTEXF_POINT ? step : 0;
    }
    // Point sampling (chosen, or linear filtering that would only return texels) through planes
    // proven to land on texel centres: every pixel's texel follows from its position.
    triangleTexelRows_ = false;
    if (texelRow_ && triangleSamples_[0] && pointSamples[0] && g.constantColor && g.color == 0xFFFFFFFF) {
        // Without perspective the rhw plane is flat (its slopes are exactly 0): every pixel's w is this one.
        const float w = 1.0f / g.rhw.Eval(g.originX, g.originY, g.originX, g.originY);
        triangleTexelRows_ = FindTexelGrid(g, g.attributes[kColorAttributes], g.attributes[kColorAttributes + 1], w,
                                           samplers_[0].width, samplers_[0].height, texelGrid_);
    }
}

// Two triangles share a state when both lay the same texel grid with the same sampler: then each
// pixel of either takes the texel its own triangle would give it.
bool PixelPipeline::BeginTrianglePair(const Gradients& first, const Gradients& second)
{
    if (!texelRow_)
        return false;
    BeginTriangle(first);
    if (!triangleTexelRows_)
        return false;
    const Sampler sampler = samplers_[0];
    const int step = texelStep_[0];
    const TexelGrid grid = texelGrid_;
    BeginTriangle(second);
    const Sampler& other = samplers_[0];
    const bool sameSampler = sampler.level.bits == other.level.bits && sampler.level.pitch == other.level.pitch &&
        sampler.width == other.width && sampler.height == other.height && sampler.addressU == other.addressU &&
        sampler.addressV == other.addressV && sampler.border == other.border && sampler.sample == other.sample &&
        sampler.sampleRow == other.sampleRow;
    const TexelGrid& next = texelGrid_;
    const bool sameGrid = grid.uStep == next.uStep && grid.vStep == next.vStep && next.TexelX(grid.column) == grid.x0 &&
        next.TexelY(grid.row) == grid.y0;
    return triangleTexelRows_ && texelStep_[0] == step && sameSampler && sameGrid;
}

void PixelPipeline::ShadeSpan(int y, int x, int count, const Gradients& g)
{
    if (triangleTexelRows_ && ShadeTexelRow(y, x, count))
        return;
    for (int start = 0; start < count; start += kSpanChunk)
        ShadeChunk(y, x + start, std::min(kSpanChunk, count - start), g);
}

void PixelPipeline::ReadDepth(const BYTE* row, int x, int count, DWORD* depth) const
{
    for (int i = 0; i < count; ++i) {
        DWORD p = 0;
        std::memcpy(&p, row + size_t(x + i) * depth_->bytesPerPixel, depth_->bytesPerPixel);
        depth[i] = (p >> depth_->depthShift) & depth_->depthMax;
    }
}

void PixelPipeline::WriteDepth(BYTE* row, int x, int count, const DWORD* depth, const BYTE* mask) const
{
    const DWORD depthBits = depth_->depthMax << depth_->depthShift;
    for (int i = 0; i < count; ++i) {
        if (!mask[i])
            continue;
        BYTE* at = row + size_t(x + i) * depth_->bytesPerPixel;
        DWORD p = 0;
        std::memcpy(&p, at, depth_->bytesPerPixel);
        p = (p & ~depthBits) | (depth[i] << depth_->depthShift);
        std::memcpy(at, &p, depth_->bytesPerPixel);
    }
}

void PixelPipeline::SampleStage(UINT s, int count, float fx, float fy, const float* w, const Gradients& g,
                                DWORD* texels) const
{
    const Plane& pu = g.attributes[kColorAttributes + 2 * s];
    const Plane& pv = g.attributes[kColorAttributes + 2 * s + 1];
    const float atU = pu.Eval(fx, fy, g.originX, g.originY);
    const float atV = pv.Eval(fx, fy, g.originX, g.originY);
    const Sampler& sampler = samplers_[s];
    if (const int step = texelStep_[s]) {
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
    const Sampler& sampler = samplers_[0];
    const TexelGrid& grid = texelGrid_;
    const int x0 = grid.TexelX(x), x1 = x0 + grid.uStep * (count - 1), row = grid.TexelY(y);
    // Inside the texture every addressing mode leaves the indices as they are.
    if (row < 0 || row >= sampler.height || std::min(x0, x1) < 0 || std::max(x0, x1) >= sampler.width)
        return false;
    const BYTE* texelRow = sampler.level.bits + std::ptrdiff_t(row) * sampler.level.pitch;
    BYTE* colorRow = targets_.color.bits + std::ptrdiff_t(y) * targets_.color.pitch;
    texelRow_(reinterpret_cast<const DWORD*>(texelRow) + x0, grid.uStep, reinterpret_cast<DWORD*>(colorRow) + x, count,
              texelRowTexelAlpha_, texelRowTargetAlpha_);
    return true;
}

void PixelPipeline::ShadeChunk(int y, int x, int count, const Gradients& g)
{
    // The mask is kept only where a test can reject pixels.
    BYTE mask[kSpanChunk];
    const bool tests = depthTest_ || alphaTest_;
    if (tests)
        std::fill_n(mask, count, BYTE(1));
    const float fy = float(y);
    const float fx = float(x);

    BYTE* depthRow = nullptr;
    DWORD* depthValues = depthValues_;
    if (depthTest_) {
        depthRow = targets_.depth.bits + std::ptrdiff_t(y) * targets_.depth.pitch;
        const float z0 = g.z.Eval(fx, fy, g.originX, g.originY);
        for (int i = 0; i < count; ++i)
            depthValues[i] = QuantizeDepth(*depth_, z0 + g.z.dx * float(i));
        ReadDepth(depthRow, x, count, storedDepth_);
        depthTest_(depthValues, storedDepth_, count, mask);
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

    StageInputs inputs{diffuse, {}, state_.textureFactor};
    DWORD texels[kMaxTextureStages][kSpanChunk];
    for (UINT s = 0; s < stages_.ActiveStages(); ++s) {
        if (!triangleSamples_[s])
            continue;
        SampleStage(s, count, fx, fy, w, g, texels[s]);
        inputs.textures[s] = texels[s];
    }

    DWORD combined[kSpanChunk];
    const DWORD* color = combined;
    if (g.constantColor && g.color == 0xFFFFFFFF && stages_.ModulatesOnlyByDiffuse() && inputs.textures[0])
        color = inputs.textures[0];  // texture times white is the texture
    else
        stages_.Combine(inputs, count, combined);

    if (alphaTest_) {
        DWORD alpha[kSpanChunk];
        for (int i = 0; i < count; ++i)
            alpha[i] = color[i] >> 24;
        alphaTest_(alpha, alphaReference_, count, mask);
    }
    if (depthWrite_)
        WriteDepth(depthRow, x, count, depthValues, mask);

    BYTE* colorRow = targets_.color.bits + std::ptrdiff_t(y) * targets_.color.pitch;
    DWORD target[kSpanChunk];
    const bool allPass = !tests || std::find(mask, mask + count, BYTE(0)) == mask + count;
    if (allPass) {
        if (blender_.ReadsDestination())
            color_.read(colorRow, UINT(x), UINT(count), target);
        blender_.Blend(color, target, count);
        color_.write(colorRow, UINT(x), UINT(count), target);
        return;
    }
    // Only the runs of passing pixels are blended and written; the others keep their bytes.
    for (int i = 0; i < count;) {
        if (!mask[i]) {
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < count && mask[end])
            ++end;
        const UINT n = UINT(end - i);
        if (blender_.ReadsDestination())
            color_.read(colorRow, UINT(x + i), n, target);
        blender_.Blend(color + i, target, int(n));
        color_.write(colorRow, UINT(x + i), n, target);
        i = end;
    }
}

}  // namespace zolk::platform::raster
