#include "zolk/draw/env_map_mesh.h"

#include <array>
#include <cmath>

#include "zolk/math/vector.h"

namespace zolk {

namespace {

// The terms a face direction is made of, kept as written so that every face rounds alike.
enum class Term { One, MinusOne, TwoUMinusOne, OneMinusTwoU, TwoVMinusOne, OneMinusTwoV };

float Evaluate(Term term, float u, float v)
{
    switch (term) {
    case Term::One:
        return 1.f;
    case Term::MinusOne:
        return -1.f;
    case Term::TwoUMinusOne:
        return 2.f * u - 1.f;
    case Term::OneMinusTwoU:
        return 1.f - 2.f * u;
    case Term::TwoVMinusOne:
        return 2.f * v - 1.f;
    case Term::OneMinusTwoV:
        return 1.f - 2.f * v;
    }
    return 0.f;
}

//                                              x                     y                     z
constexpr std::array<std::array<Term, 3>, kCubeFaceCount> kFaceTerms = {{
    {Term::One, Term::OneMinusTwoV, Term::TwoUMinusOne},  // +X
    {Term::MinusOne, Term::OneMinusTwoV, Term::OneMinusTwoU},  // -X
    {Term::TwoUMinusOne, Term::One, Term::OneMinusTwoV},  // +Y
    {Term::TwoUMinusOne, Term::MinusOne, Term::TwoVMinusOne},  // -Y
    {Term::TwoUMinusOne, Term::OneMinusTwoV, Term::MinusOne},  // +Z
    {Term::OneMinusTwoU, Term::OneMinusTwoV, Term::One},  // -Z
}};

constexpr int kGridSteps = 16;
constexpr UINT kSphereRimFace = D3DCUBEMAP_FACE_POSITIVE_Z;
constexpr int kRimRings = 8;
constexpr int kRimColumn = kRimRings + 1;  // the rings and the outer vertex of one edge point
constexpr D3DCOLOR kOpaqueWhite = 0xFFFFFFFF;
constexpr D3DCOLOR kTransparentWhite = 0x00FFFFFF;

// How far past the middle of a face, in sixteenths, the grid reaches into the far side: one cell for
// hemispheres, four for parabolic maps, whose far side fades out through the diffuse alpha.
struct FarSideBounds {
    int start, end;
};
constexpr FarSideBounds kHemisphereBounds{7, 9};
constexpr FarSideBounds kParabolicBounds{4, 12};

bool IsFarSide(float z, int destination) { return destination == 0 ? z < 0.f : z > 0.f; }

// Parameter bounds L-M (s) and K-J (t) of a face's grid, in sixteenths.
struct GridBounds {
    int sFirst = 0, sLast = kGridSteps, tFirst = 0, tLast = kGridSteps;
    bool Empty() const { return sFirst == sLast || tFirst == tLast; }
};

GridBounds FaceGridBounds(MapKind kind, int destination, UINT face)
{
    GridBounds bounds;
    if (kind == MapKind::Sphere)
        return bounds;
    if (kind == MapKind::Parabolic &&
        face == (destination == 0 ? UINT(D3DCUBEMAP_FACE_POSITIVE_Z) : UINT(D3DCUBEMAP_FACE_NEGATIVE_Z)))
        return GridBounds{0, 0, 0, 0};
    const FarSideBounds far = kind == MapKind::Hemisphere ? kHemisphereBounds : kParabolicBounds;
    auto edgeIsFar = [&](float u, float v) { return IsFarSide(FaceDirection(face, u, v).z, destination); };
    // s = 0 is u = 1 and t = 0 is v = 1.
    if (edgeIsFar(1.f, 0.5f))
        bounds.sFirst = far.start;
    if (edgeIsFar(0.f, 0.5f))
        bounds.sLast = far.end;
    if (edgeIsFar(0.5f, 1.f))
        bounds.tFirst = far.start;
    if (edgeIsFar(0.5f, 0.f))
        bounds.tLast = far.end;
    return bounds;
}

ZolkVector3 Normalized(const ZolkVector3& v)
{
    ZolkVector3 unit;
    ZolkVec3Normalize(&unit, &v);
    return unit;
}

// Appends vertices and indices, or only counts them when there is nowhere to write.
class MeshWriter {
public:
    MeshWriter(MapVertex* vertices, WORD* indices) : m_vertices(vertices), m_indices(indices) { }

    void Vertex(const ZolkVector3& position, D3DCOLOR diffuse, float u, float v)
    {
        if (m_vertices)
            m_vertices[m_totals.vertices] = MapVertex{position.x, position.y, position.z, diffuse, u, v};
        ++m_totals.vertices;
    }
    // The two triangles of the cell whose first corner is `b`, the next row `rowStep` further on.
    void Cell(UINT b, UINT rowStep)
    {
        const UINT corners[6] = {b, b + rowStep, b + 1, b + 1, b + rowStep, b + rowStep + 1};
        if (m_indices)
            for (int i = 0; i < 6; ++i)
                m_indices[m_totals.indices + i] = WORD(corners[i]);
        m_totals.indices += 6;
    }
    const MeshTotals& Totals() const { return m_totals; }

private:
    MapVertex* m_vertices;
    WORD* m_indices;
    MeshTotals m_totals;
};

void WriteGrid(MeshWriter& mesh, MapKind kind, int destination, UINT face)
{
    const GridBounds bounds = FaceGridBounds(kind, destination, face);
    if (bounds.Empty())
        return;
    const UINT first = mesh.Totals().vertices;
    for (int i = bounds.tFirst; i <= bounds.tLast; ++i)
        for (int j = bounds.sFirst; j <= bounds.sLast; ++j) {
            const float u = 1.f - float(j) / float(kGridSteps);
            const float v = 1.f - float(i) / float(kGridSteps);
            const ZolkVector3 direction = Normalized(FaceDirection(face, u, v));
            ZolkVector3 position = ProjectDirection(direction, kind, destination);
            D3DCOLOR diffuse = kOpaqueWhite;
            if (kind != MapKind::Sphere && IsFarSide(direction.z, destination)) {
                if (kind == MapKind::Hemisphere)
                    position = position * 2.f;
                else
                    diffuse = kTransparentWhite;
            }
            mesh.Vertex(position, diffuse, u, v);
        }
    const UINT width = UINT(bounds.sLast - bounds.sFirst + 1);
    for (UINT r = 0; r < UINT(bounds.tLast - bounds.tFirst); ++r)
        for (UINT c = 0; c + 1 < width; ++c)
            mesh.Cell(first + r * width + c, width);
}

// The middle of the rim face maps to the whole rim of the sphere map, so that face is a fan of rings
// from its border toward the middle, stopping short of the singular point, with a last band out to
// the border of the map square.
void WriteSphereRim(MeshWriter& mesh)
{
    struct Point {
        float s, t;
    };
    constexpr Point kQuarterEdges[4][2] = {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}, {{1, 1}, {0, 1}}, {{0, 1}, {0, 0}}};
    const UINT first = mesh.Totals().vertices;
    for (const auto& edge : kQuarterEdges)
        for (int j = 0; j <= kGridSteps; ++j) {
            const float along = float(j) / float(kGridSteps);
            const Point e{edge[0].s + along * (edge[1].s - edge[0].s), edge[0].t + along * (edge[1].t - edge[0].t)};
            for (int k = 0; k < kRimRings; ++k) {
                const float w = float(k) / float(kRimRings - 1);
                const Point g{e.s + 0.99f * w * (0.5f - e.s), e.t + 0.99f * w * (0.5f - e.t)};
                const Point h{e.s + w * (0.5f - e.s), e.t + w * (0.5f - e.t)};
                const ZolkVector3 direction = Normalized(FaceDirection(kSphereRimFace, 1.f - g.s, 1.f - g.t));
                mesh.Vertex(ProjectDirection(direction, MapKind::Sphere, 0), kOpaqueWhite, 1.f - h.s, 1.f - h.t);
            }
            mesh.Vertex(FaceDirection(kSphereRimFace, 1.f - e.s, 1.f - e.t), kOpaqueWhite, 0.5f, 0.5f);
        }
    const UINT edgePoints = kGridSteps + 1;
    for (UINT q = 0; q < 4; ++q)
        for (UINT j = 0; j < UINT(kGridSteps); ++j)
            for (UINT r = 0; r < UINT(kRimRings); ++r)
                mesh.Cell(first + (edgePoints * q + j) * kRimColumn + r, kRimColumn);
}

}  // namespace

ZolkVector3 FaceDirection(UINT face, float u, float v)
{
    const auto& terms = kFaceTerms[face];
    return {Evaluate(terms[0], u, v), Evaluate(terms[1], u, v), Evaluate(terms[2], u, v)};
}

ZolkVector3 ProjectDirection(const ZolkVector3& d, MapKind kind, int destination)
{
    switch (kind) {
    case MapKind::Sphere: {
        const float a = std::sqrt(0.5f * d.z + 0.5f);
        return {0.5f * d.x / a, 0.5f * d.y / a, a};
    }
    case MapKind::Hemisphere:
        return {d.x, d.y, destination == 0 ? d.z : -d.z};
    case MapKind::Parabolic:
        if (destination == 0) {
            const float k = 1.f / (1.f + d.z);
            return {k * d.x, k * d.y, d.z};
        } else {
            const float k = 1.f / (1.f - d.z);
            return {k * d.x, k * d.y, -d.z};
        }
    }
    return d;
}

MeshTotals WriteProjectionMesh(MapKind kind, int destination, MapVertex* vertices, WORD* indices, FaceRange* ranges)
{
    MeshWriter mesh(vertices, indices);
    for (UINT face = 0; face < UINT(kCubeFaceCount); ++face) {
        const MeshTotals before = mesh.Totals();
        if (kind == MapKind::Sphere && face == kSphereRimFace)
            WriteSphereRim(mesh);
        else
            WriteGrid(mesh, kind, destination, face);
        if (ranges)
            ranges[face] = FaceRange{before.vertices, mesh.Totals().vertices - before.vertices, before.indices,
                                     mesh.Totals().indices - before.indices};
    }
    return mesh.Totals();
}

}  // namespace zolk
