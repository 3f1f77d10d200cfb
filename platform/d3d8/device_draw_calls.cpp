// The drawing calls: gather the vertices, the indices and the device's states and hand them to
// the rasteriser, which draws into the render target and depth buffer in use.
#include <algorithm>
#include <memory>
#include <new>

#include "platform/d3d8/buffers.h"
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/drawing_state.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster_view.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/textures.h"
#include "platform/d3d8/volume.h"

namespace zolk::platform::d3d8 {

namespace {

// Vertices (or indices) that `count` primitives of `type` use; 0 for an unknown type.
std::uint64_t ElementsOf(D3DPRIMITIVETYPE type, UINT count)
{
    // Lists take a fixed number of vertices per primitive, while strips and fans share vertices: 5
    // triangles need 15 vertices as a list but 7 as a strip. The 64-bit result keeps 3 times a
    // large count from wrapping.
    switch (type) {
    case D3DPT_POINTLIST:
        return count;
    case D3DPT_LINELIST:
        return 2ull * count;
    case D3DPT_LINESTRIP:
        return count + 1ull;
    case D3DPT_TRIANGLELIST:
        return 3ull * count;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
        return count + 2ull;
    default:
        return 0;
    }
}

// The texture views and raster state of one draw; a cube texture's face views are allocated
// for the draw, so that the views of the other kinds stay small.
struct DrawSetup {
    raster::RenderTargets targets;
    raster::RasterState state;
    // Each stage's raster state points into these views, so the setup must outlive the rasteriser
    // call.
    raster::TextureView textures[kTextureStages];
    // Owns the per-draw arrays of cube face views that a cube texture's view points at; they are
    // freed with the setup.
    std::unique_ptr<raster::TextureLevelView[]> cubeFaces[kTextureStages];
};

raster::TextureLevelView LevelView(const TexelMemory& memory, UINT width, UINT height, UINT depth = 1)
{
    // Pitches are narrowed to INT for the rasteriser, and a 2D level gets depth 1.
    return raster::TextureLevelView{memory.Bits(), INT(memory.RowPitch()),  width, height,
                                    depth,         INT(memory.SlicePitch())};
}

// A cube texture whose face views cannot be allocated samples as no texture.
void DescribeTexture(IDirect3DBaseTexture8* bound, raster::TextureView& view,
                     std::unique_ptr<raster::TextureLevelView[]>& cubeFaces)
{
    // The view is cleared first. A stage with no texture, an unknown kind or a failed cube
    // allocation therefore ends with levelCount 0, which FillRasterState turns into no texture.
    view = {};
    if (!bound)
        return;
    switch (bound->GetType()) {
    case D3DRTYPE_TEXTURE: {
        // The base interface is cast to the interface of the kind that GetType reported, then to
        // the class.
        const auto* texture = static_cast<const Texture*>(static_cast<IDirect3DTexture8*>(bound));
        view.format = texture->Shape().format;
        // Levels past raster::kMaxTextureLevels are left out, so the smallest levels of a long
        // chain are not described.
        view.levelCount = std::min<UINT>(texture->Shape().levels, raster::kMaxTextureLevels);
        for (UINT level = 0; level < view.levelCount; ++level) {
            const Surface& surface = *texture->Level(level);
            view.levels[level] = LevelView(surface.Memory(), surface.Shape().width, surface.Shape().height);
        }
        break;
    }
    case D3DRTYPE_CUBETEXTURE: {
        const auto* texture = static_cast<const CubeTexture*>(static_cast<IDirect3DCubeTexture8*>(bound));
        const UINT levels = std::min<UINT>(texture->Shape().levels, raster::kMaxTextureLevels);
        // Allocated with nothrow. On failure this stage draws with no texture instead of the draw
        // failing.
        cubeFaces.reset(new (std::nothrow) raster::TextureLevelView[size_t(levels) * raster::kCubeFaces]);
        if (!cubeFaces)
            break;
        view.format = texture->Shape().format;
        view.kind = raster::TextureKind::Cube;
        view.levelCount = levels;
        view.cubeFaces = cubeFaces.get();
        for (UINT level = 0; level < levels; ++level)
            for (UINT face = 0; face < raster::kCubeFaces; ++face) {
                const Surface& surface = *texture->Face(face, level);
                // Face views are laid out level by level: the view for face f of level l sits at l
                // * kCubeFaces + f.
                cubeFaces[level * raster::kCubeFaces + face] =
                    LevelView(surface.Memory(), surface.Shape().width, surface.Shape().height);
            }
        // Each plain level view copies that level's positive-X face view, including its width and
        // height.
        for (UINT level = 0; level < levels; ++level)
            view.levels[level] = cubeFaces[level * raster::kCubeFaces + D3DCUBEMAP_FACE_POSITIVE_X];
        break;
    }
    case D3DRTYPE_VOLUMETEXTURE: {
        const auto* texture = static_cast<const VolumeTexture*>(static_cast<IDirect3DVolumeTexture8*>(bound));
        view.format = texture->Shape().format;
        view.kind = raster::TextureKind::Volume;
        view.levelCount = std::min<UINT>(texture->Shape().levels, raster::kMaxTextureLevels);
        for (UINT level = 0; level < view.levelCount; ++level) {
            const Volume& volume = *texture->Level(level);
            const VolumeShape& shape = volume.Shape();
            // A volume level carries its depth and its memory's slice pitch into the view.
            view.levels[level] = LevelView(volume.Memory(), shape.width, shape.height, shape.depth);
        }
        break;
    }
    default:
        break;
    }
}

void FillRasterState(const DeviceStates& states, const D3DVIEWPORT8& viewport, DrawSetup& setup)
{
    raster::RasterState& state = setup.state;
    // The rasteriser sees only the states copied here, plus the vertex format that each draw
    // passes.
    state.world = states.transforms[kWorldSlot];
    state.view = states.transforms[kViewSlot];
    state.projection = states.transforms[kProjectionSlot];
    state.viewport = viewport;
    const DWORD* render = states.render;
    state.zEnable = render[D3DRS_ZENABLE];
    state.zWriteEnable = render[D3DRS_ZWRITEENABLE];
    state.zFunc = render[D3DRS_ZFUNC];
    state.alphaTestEnable = render[D3DRS_ALPHATESTENABLE];
    state.alphaFunc = render[D3DRS_ALPHAFUNC];
    state.alphaRef = render[D3DRS_ALPHAREF];
    state.alphaBlendEnable = render[D3DRS_ALPHABLENDENABLE];
    state.srcBlend = render[D3DRS_SRCBLEND];
    state.destBlend = render[D3DRS_DESTBLEND];
    state.blendOp = render[D3DRS_BLENDOP];
    state.cullMode = render[D3DRS_CULLMODE];
    state.shadeMode = render[D3DRS_SHADEMODE];
    state.textureFactor = render[D3DRS_TEXTUREFACTOR];
    state.colorWriteEnable = render[D3DRS_COLORWRITEENABLE];
    for (UINT s = 0; s < kTextureStages; ++s) {
        const DWORD* stage = states.stage[s];
        raster::StageState& out = state.stages[s];
        out.colorOp = stage[D3DTSS_COLOROP];
        out.colorArg1 = stage[D3DTSS_COLORARG1];
        out.colorArg2 = stage[D3DTSS_COLORARG2];
        out.alphaOp = stage[D3DTSS_ALPHAOP];
        out.alphaArg1 = stage[D3DTSS_ALPHAARG1];
        out.alphaArg2 = stage[D3DTSS_ALPHAARG2];
        out.texCoordIndex = stage[D3DTSS_TEXCOORDINDEX];
        out.addressU = stage[D3DTSS_ADDRESSU];
        out.addressV = stage[D3DTSS_ADDRESSV];
        out.addressW = stage[D3DTSS_ADDRESSW];
        out.borderColor = stage[D3DTSS_BORDERCOLOR];
        out.magFilter = stage[D3DTSS_MAGFILTER];
        out.minFilter = stage[D3DTSS_MINFILTER];
        out.mipFilter = stage[D3DTSS_MIPFILTER];
        // The texture is described after the stage's other states. A view with no levels gives the
        // stage a null texture pointer.
        DescribeTexture(states.textures[s].Get(), setup.textures[s], setup.cubeFaces[s]);
        out.texture = setup.textures[s].levelCount ? &setup.textures[s] : nullptr;
    }
}

// The depth buffer takes part only while the depth test is on.
void Prepare(const Surface& target, const Surface* depth, const DeviceStates& states, const D3DVIEWPORT8& viewport,
             DrawSetup& setup)
{
    setup.targets.color = RasterViewOf(target);
    // With D3DRS_ZENABLE at D3DZB_FALSE, or with no depth buffer, targets.depth keeps its default
    // and the rasteriser gets no depth view.
    if (depth && states.render[D3DRS_ZENABLE] != D3DZB_FALSE)
        setup.targets.depth = RasterViewOf(*depth);
    FillRasterState(states, viewport, setup);
}

}  // namespace

// What every draw needs: a render target, a vertex format, no programmable shader. A lost device
// draws nothing and reports success, as the platform does, so that a frame can run to Present.
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride)
{
    constexpr const char* call = "IDirect3DDevice8::DrawPrimitiveUP";
    // count is the number of vertices the primitives need. It must not exceed the device's largest
    // vertex index plus one, so a MaxVertexIndex of 65535 allows 65536 vertices.
    const std::uint64_t count = ElementsOf(type, primitiveCount);
    if (!vertices || stride == 0 || count == 0 || count > m_caps.MaxVertexIndex + 1ull)
        return ReportFailure(call, "no vertices, no stride, unknown primitive or too many primitives",
                             D3DERR_INVALIDCALL);
    // Drawing while a state block is being recorded is refused; the draw is not recorded.
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    // The vertices of stream 0 are the caller's for this draw only; the stream is left empty.
    m_drawing->current.streams[0] = {};
    // The lost check comes after the argument checks and after stream 0 is emptied. Bad arguments
    // still fail on a lost device, and the stream ends empty either way.
    if (m_lost)
        return D3D_OK;
    if (!m_renderTarget)
        return ReportFailure(call, "no render target", D3DERR_INVALIDCALL);
    // The setup lives on the stack for this draw only; its texture views point into the bound
    // textures' memory.
    DrawSetup setup;
    Prepare(*m_renderTarget, m_depthStencil, m_drawing->current, m_viewport, setup);
    const HRESULT hr = raster::DrawPrimitives(setup.targets, setup.state, type, primitiveCount, vertices, UINT(count),
                                              stride, m_drawing->current.vertexShader);
    if (FAILED(hr))
        return ReportFailure(call, "the rasteriser refused the draw", hr);
    return D3D_OK;
}

HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount, UINT primitiveCount,
                                       const void* indices, D3DFORMAT indexFormat, const void* vertices, UINT stride)
{
    constexpr const char* call = "IDirect3DDevice8::DrawIndexedPrimitiveUP";
    const std::uint64_t count = ElementsOf(type, primitiveCount);
    // minIndex plus vertexCount is summed in 64 bits and must stay within 32 bits, because it is
    // passed on as the number of vertices the array holds: minIndex 10 with vertexCount 20 gives
    // 30.
    const std::uint64_t vertexEnd = std::uint64_t(minIndex) + vertexCount;
    if (!vertices || !indices || stride == 0 || count == 0 || vertexCount == 0 || vertexEnd > 0xFFFFFFFFull ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32))
        return ReportFailure(call, "missing data, no stride, unknown primitive or index format", D3DERR_INVALIDCALL);
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    // Stream 0 and the indices were the caller's for this draw only.
    m_drawing->current.streams[0] = {};
    m_drawing->current.indices = {};
    if (m_lost)
        return D3D_OK;
    if (!m_renderTarget)
        return ReportFailure(call, "no render target", D3DERR_INVALIDCALL);
    DrawSetup setup;
    Prepare(*m_renderTarget, m_depthStencil, m_drawing->current, m_viewport, setup);
    // Indices below minIndex are the caller's error; the rasteriser keeps them inside the array.
    const HRESULT hr =
        raster::DrawIndexedPrimitives(setup.targets, setup.state, type, primitiveCount, vertices, UINT(vertexEnd),
                                      stride, m_drawing->current.vertexShader, indices, indexFormat, 0);
    if (FAILED(hr))
        return ReportFailure(call, "the rasteriser refused the draw", hr);
    return D3D_OK;
}

HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount)
{
    constexpr const char* call = "IDirect3DDevice8::DrawPrimitive";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    const StreamBinding& stream = m_drawing->current.streams[0];
    const std::uint64_t count = ElementsOf(type, primitiveCount);
    // The stride comes from SetStreamSource, which refuses 0 when a buffer is bound. The divisions
    // by stream.stride below therefore never divide by zero while a buffer is on stream 0.
    if (!stream.buffer.Get() || count == 0)
        return ReportFailure(call, "no vertex buffer on stream 0 or unknown primitive", D3DERR_INVALIDCALL);
    const auto* buffer = static_cast<const VertexBuffer*>(stream.buffer.Get());
    const std::uint64_t length = buffer->Shape().length;
    const std::uint64_t first = std::uint64_t(startVertex) * stream.stride;
    // first > length is tested before the subtraction so the subtraction cannot wrap; after that,
    // the whole vertices left from first must cover count. With length 96, stride 32 and start 1,
    // first is 32 and (96 - 32) / 32 = 2, so a 3-vertex triangle is refused.
    if (first > length || (length - first) / stream.stride < count)
        return ReportFailure(call, "the primitives run past the end of the vertex buffer", D3DERR_INVALIDCALL);
    if (m_lost)
        return D3D_OK;
    if (!m_renderTarget)
        return ReportFailure(call, "no render target", D3DERR_INVALIDCALL);
    DrawSetup setup;
    Prepare(*m_renderTarget, m_depthStencil, m_drawing->current, m_viewport, setup);
    // Vertices are read from the buffer's storage starting at first, the byte offset of
    // startVertex.
    const HRESULT hr =
        raster::DrawPrimitives(setup.targets, setup.state, type, primitiveCount, buffer->Storage().Bytes() + first,
                               UINT(count), stream.stride, m_drawing->current.vertexShader);
    if (FAILED(hr))
        return ReportFailure(call, "the rasteriser refused the draw", hr);
    return D3D_OK;
}

// The vertex range (minIndex, vertexCount) is only a hint: every index is checked against the
// whole vertex buffer instead.
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT vertexCount, UINT startIndex,
                                     UINT primitiveCount)
{
    constexpr const char* call = "IDirect3DDevice8::DrawIndexedPrimitive";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    const StreamBinding& stream = m_drawing->current.streams[0];
    const IndexBinding& indices = m_drawing->current.indices;
    const std::uint64_t count = ElementsOf(type, primitiveCount);
    if (!stream.buffer.Get() || !indices.buffer.Get() || count == 0 || vertexCount == 0)
        return ReportFailure(call, "no vertex or index buffer, no vertices or unknown primitive", D3DERR_INVALIDCALL);
    const auto* vertexBuffer = static_cast<const VertexBuffer*>(stream.buffer.Get());
    const auto* indexBuffer = static_cast<const IndexBuffer*>(indices.buffer.Get());
    const D3DFORMAT indexFormat = indexBuffer->Shape().format;
    // The index size follows the index buffer's format: 4 bytes for INDEX32, and 2 bytes for any
    // other format.
    const std::uint64_t indexBytes = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
    // The range ends at (startIndex + count) times the index size. Start 6 with a 2-triangle list
    // (6 indices) of 16-bit indices gives (6 + 6) * 2 = 24 bytes.
    const std::uint64_t indexEnd = (std::uint64_t(startIndex) + count) * indexBytes;
    if (indexEnd > indexBuffer->Shape().length)
        return ReportFailure(call, "the primitives run past the end of the index buffer", D3DERR_INVALIDCALL);
    // Every index, after the base vertex is added, must name a vertex of the buffer.
    const std::uint64_t vertices = vertexBuffer->Shape().length / stream.stride;
    // A buffer shorter than one stride holds no whole vertex; for example, 20 bytes at stride 32
    // gives 0.
    if (vertices == 0)
        return ReportFailure(call, "the vertex buffer holds no vertex", D3DERR_INVALIDCALL);
    if (m_lost)
        return D3D_OK;
    if (!m_renderTarget)
        return ReportFailure(call, "no render target", D3DERR_INVALIDCALL);
    DrawSetup setup;
    Prepare(*m_renderTarget, m_depthStencil, m_drawing->current, m_viewport, setup);
    // The vertex count is clamped to 32 bits and the base vertex to INT's largest value before the
    // narrowing casts. Indices are read from startIndex's byte offset in the index buffer.
    const HRESULT hr = raster::DrawIndexedPrimitives(
        setup.targets, setup.state, type, primitiveCount, vertexBuffer->Storage().Bytes(),
        UINT(std::min<std::uint64_t>(vertices, 0xFFFFFFFFull)), stream.stride, m_drawing->current.vertexShader,
        indexBuffer->Storage().Bytes() + std::uint64_t(startIndex) * indexBytes, indexFormat,
        INT(std::min<UINT>(indices.baseVertex, 0x7FFFFFFF)));
    if (FAILED(hr))
        return ReportFailure(call, "the rasteriser refused the draw", hr);
    return D3D_OK;
}

HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD)
{
    // Refused for every argument; none of the arguments is read.
    return ReportFailure("IDirect3DDevice8::ProcessVertices", "vertex processing into buffers is not offered",
                         D3DERR_INVALIDCALL);
}

HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*)
{
    // The three patch calls refuse whatever they are given, so no patch handle ever exists to
    // delete.
    return ReportFailure("IDirect3DDevice8::DrawRectPatch", "patches are not offered", D3DERR_INVALIDCALL);
}

HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*)
{
    return ReportFailure("IDirect3DDevice8::DrawTriPatch", "patches are not offered", D3DERR_INVALIDCALL);
}

HRESULT Device::DeletePatch(UINT)
{
    return ReportFailure("IDirect3DDevice8::DeletePatch", "patches are not offered", D3DERR_INVALIDCALL);
}

}  // namespace zolk::platform::d3d8
