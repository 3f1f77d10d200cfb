// A small A8R8G8B8 render target and pre-transformed vertices for rasteriser tests.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster::testing {

// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, the sprite renderer's pre-transformed layout.
struct TLVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kTLVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct LVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
constexpr DWORD kLVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

class RasterTest : public ::testing::Test {
protected:
    static constexpr DWORD kBackground = 0xFF000000;

    void MakeTarget(UINT width, UINT height, DWORD fill = kBackground)
    {
        width_ = width;
        height_ = height;
        pixels_.assign(size_t(width) * height, fill);
        targets_.color =
            SurfaceView{reinterpret_cast<BYTE*>(pixels_.data()), INT(width * 4), width, height, D3DFMT_A8R8G8B8};
        state_.cullMode = D3DCULL_NONE;
        state_.stages[0].colorOp = D3DTOP_SELECTARG1;
        state_.stages[0].colorArg1 = D3DTA_DIFFUSE;
        state_.stages[0].alphaOp = D3DTOP_SELECTARG1;
        state_.stages[0].alphaArg1 = D3DTA_DIFFUSE;
    }

    void SetUp() override { MakeTarget(16, 16); }

    HRESULT Draw(D3DPRIMITIVETYPE type, const std::vector<TLVertex>& v, UINT primitives)
    {
        return DrawPrimitives(targets_, state_, type, primitives, v.data(), UINT(v.size()), sizeof(TLVertex),
                              kTLVertexFormat);
    }

    // A screen-aligned rectangle as a two-triangle fan, texture coordinates 0..1 unless given.
    HRESULT DrawRect(float left, float top, float right, float bottom, D3DCOLOR color, float u0 = 0, float v0 = 0,
                     float u1 = 1, float v1 = 1)
    {
        const std::vector<TLVertex> quad = {{left, top, 0.5f, 1, color, u0, v0},
                                            {right, top, 0.5f, 1, color, u1, v0},
                                            {right, bottom, 0.5f, 1, color, u1, v1},
                                            {left, bottom, 0.5f, 1, color, u0, v1}};
        return Draw(D3DPT_TRIANGLEFAN, quad, 2);
    }

    // Use the texture of stage 0 as the colour, diffuse ignored.
    void SampleOnly(const TextureView* texture, DWORD filter = D3DTEXF_POINT)
    {
        StageState& s = state_.stages[0];
        s.texture = texture;
        s.colorOp = s.alphaOp = D3DTOP_SELECTARG1;
        s.colorArg1 = s.alphaArg1 = D3DTA_TEXTURE;
        s.magFilter = s.minFilter = filter;
    }

    DWORD At(UINT x, UINT y) const { return pixels_[size_t(y) * width_ + x]; }

    // Pixels that differ from `background`, as a string of rows ('#' drawn, '.' not) for readable failures.
    std::string Coverage(DWORD background = kBackground) const
    {
        std::string out;
        for (UINT y = 0; y < height_; ++y) {
            for (UINT x = 0; x < width_; ++x)
                out += At(x, y) == background ? '.' : '#';
            out += '\n';
        }
        return out;
    }

    UINT width_ = 0, height_ = 0;
    std::vector<DWORD> pixels_;
    RenderTargets targets_;
    RasterState state_;
};

// A texture of one level over caller-owned texels.
inline TextureView OneLevel(D3DFORMAT format, const void* bits, INT pitch, UINT width, UINT height)
{
    TextureView view;
    view.format = format;
    view.levelCount = 1;
    view.levels[0] = TextureLevelView{static_cast<const BYTE*>(bits), pitch, width, height};
    return view;
}

}  // namespace zolk::platform::raster::testing
