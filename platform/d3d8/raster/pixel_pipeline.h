// Shades the spans of one draw: interpolation, depth test, texture sampling, texture stages,
// alpha test, depth write, blending and the write to the render target, a chunk of pixels at a
// time with every per-draw choice made in the constructor.
#pragma once

#include "platform/d3d8/raster/output_merger.h"
#include "platform/d3d8/raster/sampler.h"
#include "platform/d3d8/raster/target_formats.h"
#include "platform/d3d8/raster/texel_grid.h"
#include "platform/d3d8/raster/texel_rows.h"
#include "platform/d3d8/raster/texture_stages.h"
#include "platform/d3d8/raster/triangle_setup.h"

namespace zolk::platform::raster {

class PixelPipeline final : public SpanShader {
public:
    PixelPipeline(const RenderTargets& targets, const RasterState& state, const ColorTargetFormat& color,
                  const DepthFormat* depth);

    UINT StageCount() const { return m_stages.ActiveStages(); }

    void BeginTriangle(const Gradients& gradients) override;
    void ShadeSpan(int y, int x, int count, const Gradients& gradients) override;
    bool BeginTrianglePair(const Gradients& first, const Gradients& second) override;
    bool ShadeJoinedSpan(int y, int x, int count) override { return ShadeTexelRow(y, x, count); }

private:
    void ChooseTexelRows();
    void ShadeChunk(int y, int x, int count, const Gradients& g);
    bool ShadeTexelRow(int y, int x, int count);
    void ShadeDecodedTexelRow(int y, int x, int count, int texelX, int texelY);
    void AlphaTest(const DWORD* color, int count, BYTE* mask) const;
    void WriteColors(int y, int x, int count, const DWORD* color, const BYTE* mask);
    void SampleStage(UINT stage, int count, float fx, float fy, const float* w, const Gradients& g,
                     DWORD* texels) const;
    void ReadDepth(const BYTE* row, int x, int count, DWORD* depth) const;
    void WriteDepth(BYTE* row, int x, int count, const DWORD* depth, const BYTE* mask) const;

    const RenderTargets& m_targets;
    const RasterState& m_state;
    const ColorTargetFormat& m_color;
    const DepthFormat* m_depth;
    TextureStages m_stages;
    Blender m_blender;
    CompareColumn m_alphaTest = nullptr;
    DWORD m_alphaReference = 0;
    CompareColumns m_depthTest = nullptr;
    bool m_depthWrite = false;

    // Per stage: whether it samples, the texture's levels and the sampler chosen for the triangle.
    bool m_samples[kMaxTextureStages] = {};
    Sampler m_samplers[kMaxTextureStages];
    bool m_triangleSamples[kMaxTextureStages] = {};
    // Per stage: +1 or -1 when each pixel of a row takes the next texel of a texel row, else 0.
    int m_texelStep[kMaxTextureStages] = {};
    bool m_fastPaths;
    // The whole pixel pipeline as one pass over a texel row (see texel_rows.h), when the draw
    // allows it (`m_texelRow` set) and the triangle puts texels onto pixels one to one.
    TexelRowFunction m_texelRow = nullptr;
    // Otherwise, when set, such triangles decode a texel run and test, blend and write it.
    bool m_decodedTexelRows = false;
    DWORD m_texelRowTexelAlpha = 0;
    DWORD m_texelRowTargetAlpha = 0;
    bool m_triangleTexelRows = false;
    TexelGrid m_texelGrid{};

    DWORD m_depthValues[kSpanChunk] = {};
    DWORD m_storedDepth[kSpanChunk] = {};
};

}  // namespace zolk::platform::raster
