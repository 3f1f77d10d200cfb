// From vertex memory to screen-space vertices: the layout read once per draw from the vertex
// format, the world-view-projection transform, clipping and the viewport mapping.
#pragma once

#include "platform/d3d8/raster/raster.h"

namespace zolk::platform::raster {

// Interpolated per-vertex values: diffuse a, r, g, b (0..255) then u, v, w for each active stage.
// w is read only for stages sampling a cube or volume texture, and is 0 where the set lacks it.
constexpr UINT kColorAttributes = 4;
constexpr UINT kStageAttributes = 3;
constexpr UINT kMaxAttributes = kColorAttributes + kStageAttributes * kMaxTextureStages;

// The first of stage `stage`'s texture coordinates among the attributes.
constexpr UINT TexCoordAttribute(UINT stage) { return kColorAttributes + kStageAttributes * stage; }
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

    UINT AttributeCount() const { return m_attributeCount; }

    // Reads and transforms one vertex; false when it holds values that cannot be drawn (NaN, infinities).
    bool Load(const BYTE* vertex, Vertex& out) const;

    // Clips the triangle and maps it to the screen as a convex polygon of up to kMaxPolygon vertices;
    // returns the vertex count (0 when nothing is left).
    static constexpr int kMaxPolygon = 12;
    int ClipAndMap(const Vertex& a, const Vertex& b, const Vertex& c, Vertex* polygon) const;

private:
    int ClipHomogeneous(Vertex* polygon, int count) const;
    int ClipScreen(Vertex* polygon, int count) const;

    const VertexLayout& m_layout;
    UINT m_attributeCount;
    UINT m_stageCount;
    int m_stageSet[kMaxTextureStages];
    UINT m_stageCoordinates[kMaxTextureStages];  // 2, or 3 for cube and volume textures
    float m_matrix[4][4];
    float m_viewportX, m_viewportY, m_halfWidth, m_halfHeight, m_minZ, m_depthRange;
    float m_guardLeft, m_guardTop, m_guardRight, m_guardBottom;
};

}  // namespace zolk::platform::raster
