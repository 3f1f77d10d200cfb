/*
 * Checks WriteProjectionMesh and ProjectDirection for sphere, hemisphere and parabolic maps. Each
 * mesh is written twice: first with null outputs to get its totals, then into buffers of exactly
 * those sizes, and both calls must agree. Per-face grid bounds in sixteenths yield the expected
 * vertex and index counts, face ranges packed back to back, corner texel coordinates, and index
 * limits. The other tests check how far-side vertices are marked, the sphere's rim face, and where
 * single directions project.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "zolk/draw/env_map_mesh.h"

namespace zolk {
namespace {

// Each case holds a kind, a destination half, the expected mesh totals, and per-face bounds from
// which each face's counts are derived.
struct MeshCase {
    const char* name;
    MapKind kind;
    int destination;
    UINT vertices, indices;
    // Grid bounds per face as s first, s last, t first, t last in sixteenths; all -1 for the
    // sphere's rim fan, all 0 for a face without geometry.
    int bounds[6][4];
};

//                                  face 0           face 1           face 2           face 3           face 4 face 5
const MeshCase kMeshCases[] = {
    {"Sphere",
     MapKind::Sphere,
     0,
     2057,
     10752,
     {{0, 16, 0, 16}, {0, 16, 0, 16}, {0, 16, 0, 16}, {0, 16, 0, 16}, {-1, -1, -1, -1}, {0, 16, 0, 16}}},
    {"HemisphereFirst",
     MapKind::Hemisphere,
     0,
     978,
     5016,
     {{0, 9, 0, 16}, {7, 16, 0, 16}, {0, 16, 7, 16}, {0, 16, 0, 9}, {7, 9, 7, 9}, {0, 16, 0, 16}}},
    {"HemisphereSecond",
     MapKind::Hemisphere,
     1,
     978,
     5016,
     {{7, 16, 0, 16}, {0, 9, 0, 16}, {0, 16, 0, 9}, {0, 16, 7, 16}, {0, 16, 0, 16}, {7, 9, 7, 9}}},
    {"ParabolicFirst",
     MapKind::Parabolic,
     0,
     1173,
     6144,
     {{0, 12, 0, 16}, {4, 16, 0, 16}, {0, 16, 4, 16}, {0, 16, 0, 12}, {0, 0, 0, 0}, {0, 16, 0, 16}}},
    {"ParabolicSecond",
     MapKind::Parabolic,
     1,
     1173,
     6144,
     {{4, 16, 0, 16}, {0, 12, 0, 16}, {0, 16, 0, 12}, {0, 16, 4, 16}, {0, 16, 0, 16}, {0, 0, 0, 0}}},
};

class EnvMapMeshTest : public ::testing::TestWithParam<MeshCase> { };

TEST_P(EnvMapMeshTest, TotalsAndFaceGridsAreTheDefinedOnes)
{
    const MeshCase& c = GetParam();
    // Null vertex, index and range pointers ask only for the totals.
    const MeshTotals counted = WriteProjectionMesh(c.kind, c.destination, nullptr, nullptr, nullptr);
    EXPECT_EQ(counted.vertices, c.vertices);
    EXPECT_EQ(counted.indices, c.indices);

    std::vector<MapVertex> vertices(counted.vertices);
    std::vector<WORD> indices(counted.indices);
    // The ranges are zero-filled so a face the call skips would fail the start checks below.
    FaceRange ranges[6]{};
    const MeshTotals written = WriteProjectionMesh(c.kind, c.destination, vertices.data(), indices.data(), ranges);
    EXPECT_EQ(written.vertices, counted.vertices);
    EXPECT_EQ(written.indices, counted.indices);

    // Faces must follow one another in face order, so running sums give each face's expected
    // start.
    UINT vertexStart = 0, indexStart = 0;
    for (UINT face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        const int* b = c.bounds[face];
        const FaceRange& range = ranges[face];
        EXPECT_EQ(range.vertexStart, vertexStart);
        EXPECT_EQ(range.indexStart, indexStart);
        // The sphere's rim fan has fixed counts instead of a grid.
        if (b[0] == -1) {
            EXPECT_EQ(range.vertexCount, 612u);
            EXPECT_EQ(range.indexCount, 3072u);
        } else {
            // For example, face 0 of HemisphereFirst, {0,9,0,16}, gives 10 columns and 17 rows:
            // 170 vertices and 9*16*6 = 864 indices. Its six faces sum to 170*4 + 9 + 289 = 978
            // vertices.
            const UINT columns = UINT(b[1] - b[0] + 1), rows = UINT(b[3] - b[2] + 1);
            // The all-zero bounds mark a face with no geometry, so both of its counts must be 0.
            const bool empty = b[0] == b[1];
            EXPECT_EQ(range.vertexCount, empty ? 0u : columns * rows);
            EXPECT_EQ(range.indexCount, empty ? 0u : (columns - 1) * (rows - 1) * 6);
            if (!empty) {
                // The first vertex of the grid carries the texel position of its corner (s, t) = (L, K).
                const MapVertex& corner = vertices[range.vertexStart];
                // The texture coordinate runs backwards from the bound: s first = 7 gives u = 1 -
                // 7/16 = 0.5625.
                EXPECT_EQ(corner.u, 1.f - float(b[0]) / 16.f);
                EXPECT_EQ(corner.v, 1.f - float(b[2]) / 16.f);
                const MapVertex& last = vertices[range.vertexStart + range.vertexCount - 1];
                EXPECT_EQ(last.u, 1.f - float(b[1]) / 16.f);
                EXPECT_EQ(last.v, 1.f - float(b[3]) / 16.f);
            }
        }
        // Every index stays inside its own face's vertices.
        for (UINT i = range.indexStart; i < range.indexStart + range.indexCount; ++i) {
            // ASSERT stops at the first index that leaves its own face's vertices.
            ASSERT_GE(indices[i], range.vertexStart);
            ASSERT_LT(indices[i], range.vertexStart + range.vertexCount);
        }
        vertexStart += range.vertexCount;
        indexStart += range.indexCount;
    }
    EXPECT_EQ(vertexStart, c.vertices);
    EXPECT_EQ(indexStart, c.indices);
}

// Each instance is named after its case, for example Kinds/Sphere.
INSTANTIATE_TEST_SUITE_P(Kinds, EnvMapMeshTest, ::testing::ValuesIn(kMeshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnvMapMeshVertices, FarSideVerticesAreMarked)
{
    for (MapKind kind : {MapKind::Hemisphere, MapKind::Parabolic})
        for (int destination = 0; destination < 2; ++destination) {
            // The trace joins kind and destination into one number so a failure shows which map it
            // came from.
            SCOPED_TRACE(int(kind) * 2 + destination);
            const MeshTotals totals = WriteProjectionMesh(kind, destination, nullptr, nullptr, nullptr);
            std::vector<MapVertex> vertices(totals.vertices);
            std::vector<WORD> indices(totals.indices);
            WriteProjectionMesh(kind, destination, vertices.data(), indices.data(), nullptr);
            int far = 0;
            for (const MapVertex& vertex : vertices) {
                // r is the vertex's distance from the map centre in the x-y plane.
                const float r = std::sqrt(vertex.x * vertex.x + vertex.y * vertex.y);
                if (kind == MapKind::Hemisphere) {
                    EXPECT_EQ(vertex.diffuse, 0xFFFFFFFFu);
                    // Far-side vertices are pushed out twice as far, which turns their depth value negative.
                    const float length = std::sqrt(r * r + vertex.z * vertex.z);
                    const bool isFar = vertex.z < 0.f;
                    far += isFar;
                    // Near vertices lie on the unit sphere and far ones at length 2, within 1e-5.
                    EXPECT_NEAR(length, isFar ? 2.f : 1.f, 1e-5f);
                } else {
                    // Parabolic vertices carry one of exactly two diffuse values, and one of them
                    // marks the far side.
                    const bool isFar = vertex.diffuse == 0x00FFFFFFu;
                    EXPECT_TRUE(isFar || vertex.diffuse == 0xFFFFFFFFu);
                    far += isFar;
                    // Beyond the unit circle exactly when beyond the destination's half.
                    if (isFar)
                        EXPECT_GT(r, 1.f);
                    else
                        EXPECT_LE(r, 1.0001f);
                }
            }
            // Each half of each kind must contain at least one far vertex.
            EXPECT_GT(far, 0);
        }
}

TEST(EnvMapMeshVertices, SphereCornersShowTheRimFacesMiddle)
{
    const MeshTotals totals = WriteProjectionMesh(MapKind::Sphere, 0, nullptr, nullptr, nullptr);
    std::vector<MapVertex> vertices(totals.vertices);
    std::vector<WORD> indices(totals.indices);
    FaceRange ranges[6];
    WriteProjectionMesh(MapKind::Sphere, 0, vertices.data(), indices.data(), ranges);
    int outer = 0;
    for (UINT i = ranges[4].vertexStart; i < ranges[4].vertexStart + ranges[4].vertexCount; ++i) {
        const MapVertex& vertex = vertices[i];
        // The outer ring of the rim face has z = -1 and all of it maps to the map centre (0.5,
        // 0.5), placed on the square's border.
        if (vertex.z == -1.f) {
            ++outer;
            EXPECT_EQ(vertex.u, 0.5f);
            EXPECT_EQ(vertex.v, 0.5f);
            EXPECT_EQ(std::max(std::fabs(vertex.x), std::fabs(vertex.y)), 1.f);
        } else {
            // Close to the singular middle the square root of 0.5 z + 0.5 loses digits, a little past the rim.
            EXPECT_LE(vertex.x * vertex.x + vertex.y * vertex.y, 1.001f);
        }
    }
    // The outer ring of a 17-by-17 grid is counted as four sides of 17.
    EXPECT_EQ(outer, 4 * 17);
}

TEST(EnvMapMeshVertices, ProjectDirectionPlacesTheAxes)
{
    struct Case {
        ZolkVector3 direction;
        MapKind kind;
        int destination;
        ZolkVector3 expected;
    };
    // Worked cases: (1,0,0) on the sphere gives x = 0.5/sqrt(0.5) ≈ 0.7071 and z = sqrt(0.5). For
    // the hemisphere, destination 1 negates z. For the parabolic map, the tangent part is divided
    // by 1 + |z| = 1.8, so 0.6 becomes ≈ 0.3333.
    const Case cases[] = {
        {{0, 0, 1}, MapKind::Sphere, 0, {0, 0, 1}},
        {{1, 0, 0}, MapKind::Sphere, 0, {0.5f / std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
        {{0, 1, 0}, MapKind::Hemisphere, 1, {0, 1, 0}},
        {{0.6f, 0, 0.8f}, MapKind::Hemisphere, 1, {0.6f, 0, -0.8f}},
        {{0.6f, 0, 0.8f}, MapKind::Parabolic, 0, {0.6f / 1.8f, 0, 0.8f}},
        {{0, 0.6f, -0.8f}, MapKind::Parabolic, 1, {0, 0.6f / 1.8f, 0.8f}},
    };
    for (const Case& c : cases) {
        const ZolkVector3 p = ProjectDirection(c.direction, c.kind, c.destination);
        // Each component must be within 1e-6 of the expected value.
        EXPECT_NEAR(p.x, c.expected.x, 1e-6f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-6f);
    }
}

}  // namespace
}  // namespace zolk
