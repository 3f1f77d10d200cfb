#include "platform/d3d8/raster/vertex_processing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zolk::platform::raster {
namespace {

// Pre-transformed triangles reaching this far outside the viewport are clipped, which keeps every
// coordinate inside the edge functions' fixed-point range.
constexpr float kGuardBand = 8192.0f;

constexpr UINT kPositionBytes[8] = {0, 12, 16, 16, 20, 24, 28, 32};  // by (fvf & POSITION_MASK) >> 1
constexpr UINT kTexCoordFloats[4] = {2, 3, 4, 1};  // by the two size bits of a set

float ReadFloat(const BYTE* p)
{
    float f;
    std::memcpy(&f, p, sizeof f);
    return f;
}

void Multiply(const D3DMATRIX& a, const D3DMATRIX& b, float out[4][4])
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r][c] = a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
}

// a + (b - a) * t. The difference of two finite floats of opposite signs overflows beyond half the
// float range; the point between them does not, so only then is it taken in double.
float Mix(float a, float b, float t)
{
    const float mixed = a + (b - a) * t;
    return std::isfinite(mixed) ? mixed : float(double(a) + (double(b) - double(a)) * double(t));
}

void Lerp(const Vertex& a, const Vertex& b, float t, UINT attributeCount, Vertex& out)
{
    for (int i = 0; i < 4; ++i)
        out.position[i] = Mix(a.position[i], b.position[i], t);
    for (UINT i = 0; i < attributeCount; ++i)
        out.attributes[i] = Mix(a.attributes[i], b.attributes[i], t);
}

// Where the edge from the inside vertex crosses the plane, as a fraction of the edge; in double
// when the float distance between the two sides overflows.
float CrossingFraction(float inside, float outside)
{
    const float span = inside - outside;
    return std::isfinite(span) ? inside / span : float(double(inside) / (double(inside) - double(outside)));
}

// One Sutherland-Hodgman pass: keeps the part of the polygon where distance() >= 0.
template <typename Distance>
int ClipAgainst(const Vertex* in, int count, Vertex* out, UINT attributeCount, Distance distance)
{
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const Vertex& current = in[i];
        const Vertex& next = in[(i + 1) % count];
        const float dc = distance(current);
        const float dn = distance(next);
        if (dc >= 0.0f)
            out[written++] = current;
        if ((dc >= 0.0f) != (dn >= 0.0f)) {
            // Always interpolate from the inside vertex so shared edges clip to the same point.
            if (dc >= 0.0f)
                Lerp(current, next, CrossingFraction(dc, dn), attributeCount, out[written++]);
            else
                Lerp(next, current, CrossingFraction(dn, dc), attributeCount, out[written++]);
        }
    }
    return written;
}

bool AllFinite(const float* values, UINT count)
{
    for (UINT i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

// Clipping extreme triangles loses precision in proportion to their size, so a vertex computed on a
// guard-band edge may land far beyond it, or an attribute divided by a tiny w may overflow. A clipped
// vertex belongs inside the guard band, so it is put back there, which leaves every ordinary vertex
// untouched and keeps the rasteriser inside its fixed-point range; a polygon with a value that is
// not finite is dropped. Returns the vertex count to draw.
int Settle(Vertex* polygon, int count, UINT attributeCount, float left, float top, float right, float bottom)
{
    for (int i = 0; i < count; ++i) {
        float* p = polygon[i].position;
        if (!AllFinite(p, 4) || !AllFinite(polygon[i].attributes, attributeCount))
            return 0;
        p[0] = std::clamp(p[0], left, right);
        p[1] = std::clamp(p[1], top, bottom);
    }
    return count;
}

}  // namespace

bool ComputeVertexLayout(DWORD fvf, VertexLayout& layout)
{
    layout = VertexLayout{};
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == 0 || (fvf & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)))
        return false;
    layout.pretransformed = position == D3DFVF_XYZRHW;
    UINT offset = kPositionBytes[position >> 1];
    if (fvf & D3DFVF_NORMAL)
        offset += 12;
    if (fvf & D3DFVF_PSIZE)
        offset += 4;
    if (fvf & D3DFVF_DIFFUSE) {
        layout.diffuseOffset = offset;
        offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR)
        offset += 4;
    layout.texCoordCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    if (layout.texCoordCount > kMaxTexCoordSets)
        return false;
    for (UINT set = 0; set < layout.texCoordCount; ++set) {
        layout.texCoordOffset[set] = offset;
        layout.texCoordFloats[set] = kTexCoordFloats[(fvf >> (16 + 2 * set)) & 3];
        offset += 4 * layout.texCoordFloats[set];
    }
    layout.size = offset;
    return true;
}

VertexProcessor::VertexProcessor(const RasterState& state, const VertexLayout& layout, UINT stageCount,
                                 const D3DVIEWPORT8& viewport)
    : m_layout(layout), m_attributeCount(kColorAttributes + kStageAttributes * stageCount), m_stageCount(stageCount)
{
    for (UINT s = 0; s < kMaxTextureStages; ++s) {
        const UINT set = state.stages[s].texCoordIndex & 0xFFFF;
        m_stageSet[s] = set < layout.texCoordCount ? int(set) : -1;
        const TextureView* texture = state.stages[s].texture;
        m_stageCoordinates[s] = texture && texture->kind != TextureKind::Planar ? 3 : 2;
    }
    float worldView[4][4];
    Multiply(state.world, state.view, worldView);
    D3DMATRIX wv;
    std::memcpy(wv.m, worldView, sizeof worldView);
    Multiply(wv, state.projection, m_matrix);

    m_viewportX = float(viewport.X);
    m_viewportY = float(viewport.Y);
    m_halfWidth = float(viewport.Width) * 0.5f;
    m_halfHeight = float(viewport.Height) * 0.5f;
    m_minZ = viewport.MinZ;
    m_depthRange = viewport.MaxZ - viewport.MinZ;
    m_guardLeft = m_viewportX - kGuardBand;
    m_guardTop = m_viewportY - kGuardBand;
    m_guardRight = m_viewportX + float(viewport.Width) + kGuardBand;
    m_guardBottom = m_viewportY + float(viewport.Height) + kGuardBand;
}

bool VertexProcessor::Load(const BYTE* vertex, Vertex& out) const
{
    const float x = ReadFloat(vertex);
    const float y = ReadFloat(vertex + 4);
    const float z = ReadFloat(vertex + 8);
    if (m_layout.pretransformed) {
        out.position[0] = x;
        out.position[1] = y;
        out.position[2] = z;
        out.position[3] = ReadFloat(vertex + 12);
    } else {
        for (int c = 0; c < 4; ++c)
            out.position[c] = x * m_matrix[0][c] + y * m_matrix[1][c] + z * m_matrix[2][c] + m_matrix[3][c];
    }

    DWORD diffuse = 0xFFFFFFFF;
    if (m_layout.diffuseOffset != kNoOffset)
        std::memcpy(&diffuse, vertex + m_layout.diffuseOffset, 4);
    out.attributes[0] = float(diffuse >> 24);
    out.attributes[1] = float((diffuse >> 16) & 0xFF);
    out.attributes[2] = float((diffuse >> 8) & 0xFF);
    out.attributes[3] = float(diffuse & 0xFF);

    for (UINT s = 0; s < m_stageCount; ++s) {
        float* uvw = out.attributes + TexCoordAttribute(s);
        const int set = m_stageSet[s];
        if (set < 0) {
            uvw[0] = uvw[1] = uvw[2] = 0.0f;
            continue;
        }
        // Coordinates a set does not hold, or the texture does not take, read as 0.
        const BYTE* coords = vertex + m_layout.texCoordOffset[set];
        const UINT floats = std::min(m_layout.texCoordFloats[set], m_stageCoordinates[s]);
        uvw[0] = ReadFloat(coords);
        uvw[1] = floats > 1 ? ReadFloat(coords + 4) : 0.0f;
        uvw[2] = floats > 2 ? ReadFloat(coords + 8) : 0.0f;
    }
    return AllFinite(out.position, 4) && AllFinite(out.attributes, m_attributeCount);
}

int VertexProcessor::ClipHomogeneous(Vertex* polygon, int count) const
{
    // x, y against +-w, z against 0 and w; w > 0 follows from the near plane with the small margin.
    constexpr float kMinW = 1e-6f;
    Vertex scratch[kMaxPolygon];
    const auto pass = [&](auto distance) {
        count = ClipAgainst(polygon, count, scratch, m_attributeCount, distance);
        std::memcpy(static_cast<void*>(polygon), scratch, sizeof(Vertex) * size_t(count));
    };
    pass([](const Vertex& v) { return v.position[3] - kMinW; });
    if (count)
        pass([](const Vertex& v) { return v.position[2]; });
    if (count)
        pass([](const Vertex& v) { return v.position[3] - v.position[2]; });
    if (count)
        pass([](const Vertex& v) { return v.position[3] + v.position[0]; });
    if (count)
        pass([](const Vertex& v) { return v.position[3] - v.position[0]; });
    if (count)
        pass([](const Vertex& v) { return v.position[3] + v.position[1]; });
    if (count)
        pass([](const Vertex& v) { return v.position[3] - v.position[1]; });
    return count < 3 ? 0 : count;
}

int VertexProcessor::ClipScreen(Vertex* polygon, int count) const
{
    Vertex scratch[kMaxPolygon];
    const auto pass = [&](auto distance) {
        count = ClipAgainst(polygon, count, scratch, m_attributeCount, distance);
        std::memcpy(static_cast<void*>(polygon), scratch, sizeof(Vertex) * size_t(count));
    };
    const float left = m_guardLeft, top = m_guardTop, right = m_guardRight, bottom = m_guardBottom;
    pass([left](const Vertex& v) { return v.position[0] - left; });
    if (count)
        pass([right](const Vertex& v) { return right - v.position[0]; });
    if (count)
        pass([top](const Vertex& v) { return v.position[1] - top; });
    if (count)
        pass([bottom](const Vertex& v) { return bottom - v.position[1]; });
    return count < 3 ? 0 : count;
}

int VertexProcessor::ClipAndMap(const Vertex& a, const Vertex& b, const Vertex& c, Vertex* polygon) const
{
    polygon[0] = a;
    polygon[1] = b;
    polygon[2] = c;
    if (m_layout.pretransformed) {
        bool inside = true;
        for (int i = 0; i < 3; ++i) {
            const float* p = polygon[i].position;
            if (!(p[3] > 0.0f))
                return 0;  // no sensible perspective for it
            inside =
                inside && p[0] >= m_guardLeft && p[0] <= m_guardRight && p[1] >= m_guardTop && p[1] <= m_guardBottom;
        }
        if (inside)
            return 3;
        // Clipping in screen space is linear in values divided by w, so divide around it.
        for (int i = 0; i < 3; ++i)
            for (UINT k = 0; k < m_attributeCount; ++k)
                polygon[i].attributes[k] *= polygon[i].position[3];
        const int count = ClipScreen(polygon, 3);
        for (int i = 0; i < count; ++i)
            for (UINT k = 0; k < m_attributeCount; ++k)
                polygon[i].attributes[k] /= polygon[i].position[3];
        return Settle(polygon, count, m_attributeCount, m_guardLeft, m_guardTop, m_guardRight, m_guardBottom);
    }

    const int count = ClipHomogeneous(polygon, 3);
    for (int i = 0; i < count; ++i) {
        float* p = polygon[i].position;
        const float rhw = 1.0f / p[3];
        p[0] = m_viewportX + (1.0f + p[0] * rhw) * m_halfWidth;
        p[1] = m_viewportY + (1.0f - p[1] * rhw) * m_halfHeight;
        p[2] = m_minZ + p[2] * rhw * m_depthRange;
        p[3] = rhw;
    }
    return Settle(polygon, count, m_attributeCount, m_guardLeft, m_guardTop, m_guardRight, m_guardBottom);
}

}  // namespace zolk::platform::raster
