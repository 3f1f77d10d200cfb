// From vertex memory to screen-space vertices: the layout read once per draw from the vertex
// format, the world-view-projection transform, clipping and the viewport mapping.
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

// Interpolated per-vertex values: diffuse a, r, g, b (0..255) then u, v for each active stage.
constexpr UINT kColorAttributes = 4;
constexpr UINT kMaxAttributes = kColorAttributes + 2 * kMaxTextureStages;
constexpr UINT kMaxTexCoordSets = 8;
constexpr UINT kNoOffset = 0xFFFFFFFFu;

struct VertexLayout {
    UINT size = 0;
    bool pretransformed = false;
    UINT diffuseOffset = kNoOffset;
    UINT texCoordCount = 0;
    UINT texCoordOffset[kMaxTexCoordSets] = {};
    UINT texCoordFloats[kMaxTexCoordSets] = {};
};

// False for formats without a position or with reserved bits.
bool ComputeVertexLayout(DWORD fvf, VertexLayout& layout);

// Clip space (x, y, z, w) before clipping; screen space (x, y, z, rhw) after.
struct Vertex {
    float position[4];
    float attributes[kMaxAttributes];
};

struct ViewportRect {
    int left, top, right, bottom;  // pixels, right and bottom exclusive
};

class VertexProcessor {
public:
    // `stageCount` stages get texture coordinates; `viewport` already clipped to the target.
    VertexProcessor(const RasterState& state, const VertexLayout& layout, UINT stageCount,
                    const D3DVIEWPORT8& viewport);

    UINT AttributeCount() const { return attributeCount_; }

    // Reads and transforms one vertex; false when it holds values that cannot be drawn (NaN, infinities).
    bool Load(const BYTE* vertex, Vertex& out) const;

    // Clips the triangle and maps it to the screen as a convex polygon of up to kMaxPolygon vertices;
    // returns the vertex count (0 when nothing is left).
    static constexpr int kMaxPolygon = 12;
    int ClipAndMap(const Vertex& a, const Vertex& b, const Vertex& c, Vertex* polygon) const;

private:
    int ClipHomogeneous(Vertex* polygon, int count) const;
    int ClipScreen(Vertex* polygon, int count) const;

    const VertexLayout& layout_;
    UINT attributeCount_;
    UINT stageCount_;
    int stageSet_[kMaxTextureStages];
    float matrix_[4][4];
    float viewportX_, viewportY_, halfWidth_, halfHeight_, minZ_, depthRange_;
    float guardLeft_, guardTop_, guardRight_, guardBottom_;
};

}  // namespace zolk::platform::raster
