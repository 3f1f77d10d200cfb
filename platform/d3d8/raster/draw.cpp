// Drawing: validation, primitive assembly (lists, strips, fans, with or without indices) and the
// road of each triangle through clipping, setup and the pixel pipeline.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/raster/pixel_pipeline.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/vertex_processing.h"

namespace zolk::platform::raster {
namespace {

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// Vertices a primitive count needs; 0 for types that draw no triangles.
UINT TriangleVertexCount(D3DPRIMITIVETYPE type, UINT primitives)
{
    // A list takes three vertices per triangle; strips and fans share vertices, so n triangles
    // need n + 2, e.g. 4 strip triangles read 6 vertices.
    switch (type) {
    case D3DPT_TRIANGLELIST:
        return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return 0;
    }
}

// Relies on the primitive types from D3DPT_POINTLIST to D3DPT_TRIANGLEFAN being consecutive enum
// values.
bool IsKnownPrimitive(D3DPRIMITIVETYPE type) { return type >= D3DPT_POINTLIST && type <= D3DPT_TRIANGLEFAN; }

// The viewport as pixels, inside the render target.
bool ResolveViewport(const D3DVIEWPORT8& requested, const SurfaceView& target, D3DVIEWPORT8& viewport,
                     ViewportRect& rect)
{
    viewport = requested;
    // A zero width or height means the whole target.
    if (viewport.Width == 0 || viewport.Height == 0) {
        viewport.X = viewport.Y = 0;
        viewport.Width = target.width;
        viewport.Height = target.height;
    }
    // Edges are clamped to the target with X + Width summed in 64 bits: X = 600, Width = 400 on an
    // 800-pixel target gives right = 800. False means no pixel is left.
    rect.left = int(std::min<ULONGLONG>(viewport.X, target.width));
    rect.top = int(std::min<ULONGLONG>(viewport.Y, target.height));
    rect.right = int(std::min<ULONGLONG>(ULONGLONG(viewport.X) + viewport.Width, target.width));
    rect.bottom = int(std::min<ULONGLONG>(ULONGLONG(viewport.Y) + viewport.Height, target.height));
    return rect.left < rect.right && rect.top < rect.bottom;
}

bool TargetIsUsable(const SurfaceView& view, UINT bytesPerPixel)
{
    // Capping both sizes at 0x8000 keeps pixel positions and sizes well inside int range.
    if (!view.bits || view.width == 0 || view.height == 0 || view.width > 0x8000 || view.height > 0x8000)
        return false;
    const ULONGLONG row = ULONGLONG(view.width) * bytesPerPixel;
    // A negative pitch walks rows upwards; only its magnitude must cover one row of pixels.
    const ULONGLONG pitch = view.pitch < 0 ? ULONGLONG(-LONGLONG(view.pitch)) : ULONGLONG(view.pitch);
    return pitch >= row;
}

// Reads vertex i (already bounds-checked) through the processor.
class VertexSource {
public:
    VertexSource(const BYTE* vertices, UINT stride, const VertexProcessor& processor)
        : m_vertices(vertices), m_stride(stride), m_processor(processor)
    {
    }
    // The offset is computed in size_t so index times stride cannot wrap in 32 bits.
    bool Load(UINT index, Vertex& out) const { return m_processor.Load(m_vertices + size_t(index) * m_stride, out); }

private:
    const BYTE* m_vertices;
    UINT m_stride;
    const VertexProcessor& m_processor;
};

// Hands triangles to the rasteriser two at a time, in order, so that it can walk the rows of a
// quad together.
class TrianglePairs {
public:
    TrianglePairs(UINT attributeCount, DWORD cullMode, const ViewportRect& clip, SpanShader& shader)
        : m_attributeCount(attributeCount), m_cullMode(cullMode), m_clip(clip), m_shader(shader)
    {
    }
    // The first triangle of a pair is copied and held until the next one arrives; Flush must
    // follow the last Add or a held triangle is never drawn.
    void Add(const Vertex& a, const Vertex& b, const Vertex& c)
    {
        if (!m_held) {
            m_first[0] = a;
            m_first[1] = b;
            m_first[2] = c;
            m_held = true;
            return;
        }
        const Vertex second[3] = {a, b, c};
        m_held = false;
        RasterizeTrianglePair(m_first, second, m_attributeCount, m_cullMode, m_clip, m_shader);
    }

    void Flush()
    {
        if (m_held)
            RasterizeTriangle(m_first[0], m_first[1], m_first[2], m_attributeCount, m_cullMode, m_clip, m_shader);
        m_held = false;
    }

private:
    UINT m_attributeCount;
    DWORD m_cullMode;
    const ViewportRect& m_clip;
    SpanShader& m_shader;
    Vertex m_first[3];
    bool m_held = false;
};

template <typename IndexAt>
HRESULT Draw(const RenderTargets& targets, const RasterState& state, D3DPRIMITIVETYPE type, UINT primitiveCount,
             const void* vertices, UINT vertexCount, UINT stride, DWORD fvf, UINT indexCount, IndexAt indexAt)
{
    // All validation, including every index, happens before any triangle is handed on, so a
    // rejected call draws nothing.
    if (!IsKnownPrimitive(type) || !vertices)
        return D3DERR_INVALIDCALL;
    VertexLayout layout;
    if (!ComputeVertexLayout(fvf, layout) || stride < layout.size)
        return D3DERR_INVALIDCALL;
    const ColorTargetFormat* color = FindColorTargetFormat(targets.color.format);
    if (!color || !TargetIsUsable(targets.color, color->bytesPerPixel))
        return D3DERR_INVALIDCALL;
    const DepthFormat* depth = nullptr;
    if (targets.depth.bits) {
        depth = FindDepthFormat(targets.depth.format);
        // The viewport is clipped only against the colour target, so a depth surface must be at
        // least that large.
        if (!depth || !TargetIsUsable(targets.depth, depth->bytesPerPixel) ||
            targets.depth.width < targets.color.width || targets.depth.height < targets.color.height)
            return D3DERR_INVALIDCALL;
    }
    const UINT needed = TriangleVertexCount(type, primitiveCount);
    if (needed == 0)
        return primitiveCount == 0 || !IsKnownPrimitive(type) ? D3D_OK : D3D_OK;  // points and lines draw nothing
    // indexCount caps how many indices the primitive count may read; DrawPrimitives passes the
    // vertex count.
    if (needed > indexCount)
        return D3DERR_INVALIDCALL;
    for (UINT i = 0; i < needed; ++i)
        if (indexAt(i) >= vertexCount)
            return D3DERR_INVALIDCALL;

    D3DVIEWPORT8 viewport;
    ViewportRect clip;
    // A viewport with no pixels inside the target draws nothing and still succeeds.
    if (!ResolveViewport(state.viewport, targets.color, viewport, clip))
        return D3D_OK;

    PixelPipeline pipeline(targets, state, *color, depth);
    const VertexProcessor processor(state, layout, pipeline.StageCount(), viewport);
    const VertexSource source(static_cast<const BYTE*>(vertices), stride, processor);
    const bool flat = state.shadeMode == D3DSHADE_FLAT;

    Vertex corner[3];
    Vertex polygon[VertexProcessor::kMaxPolygon];
    TrianglePairs triangles(processor.AttributeCount(), state.cullMode, clip, pipeline);
    for (UINT p = 0; p < primitiveCount; ++p) {
        UINT index[3];
        switch (type) {
        case D3DPT_TRIANGLELIST:
            index[0] = indexAt(3 * p), index[1] = indexAt(3 * p + 1), index[2] = indexAt(3 * p + 2);
            break;
        // For p = 1 the indices are 2, 1, 3, and for p = 2 they are 2, 3, 4.
        case D3DPT_TRIANGLESTRIP:
            // Every second triangle of a strip is listed backwards to keep one winding.
            index[0] = indexAt(p + (p & 1)), index[1] = indexAt(p + 1 - (p & 1)), index[2] = indexAt(p + 2);
            break;
        default:
            // Fans share vertex 0: triangle p uses indices 0, p + 1 and p + 2.
            index[0] = indexAt(0), index[1] = indexAt(p + 1), index[2] = indexAt(p + 2);
            break;
        }
        bool drawable = true;
        for (int k = 0; k < 3; ++k)
            drawable = source.Load(index[k], corner[k]) && drawable;
        if (!drawable)
            continue;
        // Flat shading gives all three corners the first vertex's colour attributes.
        if (flat)
            for (int k = 1; k < 3; ++k)
                std::memcpy(corner[k].attributes, corner[0].attributes, sizeof(float) * kColorAttributes);
        // The clipped polygon is fanned from polygon[0]: 5 vertices give (0,1,2), (0,2,3) and
        // (0,3,4), and fewer than 3 give no triangle.
        const int count = processor.ClipAndMap(corner[0], corner[1], corner[2], polygon);
        for (int k = 1; k + 1 < count; ++k)
            triangles.Add(polygon[0], polygon[k], polygon[k + 1]);
    }
    triangles.Flush();
    return D3D_OK;
}

}  // namespace

// Matrices start as identity; stage 0 modulates colour and selects its first alpha argument, and
// each stage reads the texture coordinate set of its own number.
RasterState::RasterState() : world(Identity()), view(Identity()), projection(Identity())
{
    stages[0].colorOp = D3DTOP_MODULATE;
    stages[0].alphaOp = D3DTOP_SELECTARG1;
    for (UINT s = 0; s < kMaxTextureStages; ++s)
        stages[s].texCoordIndex = s;
}

HRESULT DrawPrimitives(const RenderTargets& targets, const RasterState& state, D3DPRIMITIVETYPE type,
                       UINT primitiveCount, const void* vertices, UINT vertexCount, UINT stride, DWORD fvf)
{
    // Each index equals its vertex number, so vertexCount also bounds how many vertices the
    // primitive count may need. Exceptions from drawing come back as E_FAIL.
    try {
        return Draw(targets, state, type, primitiveCount, vertices, vertexCount, stride, fvf, vertexCount,
                    [](UINT i) { return i; });
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT DrawIndexedPrimitives(const RenderTargets& targets, const RasterState& state, D3DPRIMITIVETYPE type,
                              UINT primitiveCount, const void* vertices, UINT vertexCount, UINT stride, DWORD fvf,
                              const void* indices, D3DFORMAT indexFormat, INT baseVertex)
{
    if (!indices || (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return D3DERR_INVALIDCALL;
    const auto* bytes = static_cast<const BYTE*>(indices);
    const bool wide = indexFormat == D3DFMT_INDEX32;
    // An index whose vertex falls outside the array maps to an impossible index, which Draw rejects.
    const auto indexAt = [bytes, wide, baseVertex](UINT i) -> UINT {
        LONGLONG value;
        if (wide) {
            DWORD v;
            std::memcpy(&v, bytes + 4 * size_t(i), 4);
            value = v;
        } else {
            WORD v;
            std::memcpy(&v, bytes + 2 * size_t(i), 2);
            value = v;
        }
        value += baseVertex;
        return (value < 0 || value > 0xFFFFFFFEll) ? 0xFFFFFFFFu : UINT(value);
    };
    // An index count of 0xFFFFFFFF leaves the primitive count alone to decide how many indices are
    // read.
    try {
        // The caller's index buffer holds the indices the primitive count needs.
        return Draw(targets, state, type, primitiveCount, vertices, vertexCount, stride, fvf, 0xFFFFFFFFu, indexAt);
    } catch (...) {
        return E_FAIL;
    }
}

}  // namespace zolk::platform::raster
