// The textured grids that project the faces of a cube of directions into sphere, hemisphere and
// parabolic maps, computed on the processor. The map frame is right-handed: a direction (x, y, z)
// of the device's cube-map convention is (x, y, -z) in it, so face +Z lies at map-frame z = -1.
#pragma once

#include "platform/d3d8/d3d8states.h"
#include "platform/d3d8/d3d8types.h"
#include "zolk/math_types.h"

namespace zolk {

enum class MapKind { Sphere, Hemisphere, Parabolic };
inline constexpr int kMapKindCount = 3;
inline constexpr int kCubeFaceCount = 6;

inline constexpr DWORD kMapVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct MapVertex {
    float x, y, z;
    D3DCOLOR diffuse;
    float u, v;
};
static_assert(sizeof(MapVertex) == 24);

struct FaceRange {
    UINT vertexStart, vertexCount, indexStart, indexCount;
};

// The direction, not normalised, through texel position (u, v) in 0 ... 1 of `face`.
ZolkVector3 FaceDirection(UINT face, float u, float v);

// Where a unit map-frame direction lands in the first (0) or second (1) map of `kind`: x and y in
// the map square -1 ... 1, and a depth value z.
ZolkVector3 ProjectDirection(const ZolkVector3& direction, MapKind kind, int destination);

// The number of destination maps a kind fills.
inline int DestinationCount(MapKind kind) { return kind == MapKind::Sphere ? 1 : 2; }

struct MeshTotals {
    UINT vertices = 0;
    UINT indices = 0;
};

// Walks the six faces of the mesh of `kind` and `destination` in order. With null `vertices` and
// `indices` it only counts; otherwise it writes both, which must hold the counted totals. `ranges`
// (six records, may be null) receives each face's part.
MeshTotals WriteProjectionMesh(MapKind kind, int destination, MapVertex* vertices, WORD* indices, FaceRange* ranges);

}  // namespace zolk
