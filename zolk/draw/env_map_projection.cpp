// Projecting a finished face into the sphere, hemisphere or parabolic map: one indexed draw of a
// precomputed grid per destination, textured with the face.
#include <array>
#include <bit>
#include <cstring>

#include "zolk/core/result.h"
#include "zolk/draw/render_to_env_map.h"
#include "zolk/math/matrix.h"

namespace zolk {

namespace {

struct RenderSetting {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
struct StageSetting {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

// No depth, no culling, no lighting, fog or blending: the face texture times white, as it is.
constexpr std::array kProjectionRenderStates = {
    RenderSetting{D3DRS_ZENABLE, D3DZB_FALSE},
    RenderSetting{D3DRS_FILLMODE, D3DFILL_SOLID},
    RenderSetting{D3DRS_CULLMODE, D3DCULL_NONE},
    RenderSetting{D3DRS_WRAP0, 0},
    RenderSetting{D3DRS_CLIPPING, TRUE},
    RenderSetting{D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    RenderSetting{D3DRS_CLIPPLANEENABLE, 0},
    RenderSetting{D3DRS_PATCHSEGMENTS, 1},
    RenderSetting{D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
    RenderSetting{D3DRS_ALPHABLENDENABLE, FALSE},
    RenderSetting{D3DRS_FOGENABLE, FALSE},
    RenderSetting{D3DRS_SPECULARENABLE, FALSE},
    RenderSetting{D3DRS_STENCILENABLE, FALSE},
    RenderSetting{D3DRS_LIGHTING, FALSE},
    RenderSetting{D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
};

// Texture times diffuse in colour and alpha (the parabolic grid fades out through its diffuse
// alpha), one stage, bilinear, clamped at the face's edges.
constexpr std::array kProjectionStageStates = {
    StageSetting{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    StageSetting{0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    StageSetting{0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    StageSetting{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    StageSetting{0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    StageSetting{0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    StageSetting{1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    StageSetting{1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    StageSetting{0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    StageSetting{0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    StageSetting{0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR},
    StageSetting{0, D3DTSS_TEXCOORDINDEX, 0},
    StageSetting{0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
    StageSetting{0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    StageSetting{0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
};

D3DMATRIX ToPlatform(const ZolkMatrix& m) { return std::bit_cast<D3DMATRIX>(m); }

// Locks a whole buffer and unlocks it when done.
template <class Buffer>
class BufferLock {
public:
    explicit BufferLock(Buffer& buffer) : m_buffer(buffer) { }
    ~BufferLock()
    {
        if (m_bits)
            m_buffer.Unlock();
    }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    HRESULT Lock() { return m_buffer.Lock(0, 0, &m_bits, 0); }
    template <class T>
    T* As() const
    {
        return reinterpret_cast<T*>(m_bits);
    }

private:
    Buffer& m_buffer;
    BYTE* m_bits = nullptr;
};

// Builds the buffers of one destination's grid into `geometry`, which is left empty on failure.
HRESULT BuildDestination(IDirect3DDevice8& device, MapKind kind, int destination, ProjectionGeometry& geometry)
{
    const MeshTotals totals = WriteProjectionMesh(kind, destination, nullptr, nullptr, nullptr);
    ProjectionGeometry built;
    ZOLK_TRY(device.CreateVertexBuffer(totals.vertices * UINT(sizeof(MapVertex)), D3DUSAGE_WRITEONLY, kMapVertexFormat,
                                       D3DPOOL_MANAGED, built.vertexBuffer.ReleaseAndGetAddressOf()));
    ZOLK_TRY(device.CreateIndexBuffer(totals.indices * UINT(sizeof(WORD)), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                      D3DPOOL_MANAGED, built.indexBuffer.ReleaseAndGetAddressOf()));
    {
        BufferLock vertices(*built.vertexBuffer);
        ZOLK_TRY(vertices.Lock());
        BufferLock indices(*built.indexBuffer);
        ZOLK_TRY(indices.Lock());
        WriteProjectionMesh(kind, destination, vertices.As<MapVertex>(), indices.As<WORD>(), built.faces);
    }
    geometry = std::move(built);
    return S_OK;
}

}  // namespace

HRESULT RenderToEnvMap::BuildGeometry()
{
    // The first destination's vertex buffer marks the whole kind as built, so it is stored last.
    ProjectionGeometry(&kind)[2] = m_geometry[int(Kind())];
    for (int d = DestinationCount(Kind()) - 1; d >= 0; --d) {
        if (const HRESULT hr = BuildDestination(*m_device, Kind(), d, kind[d]); FAILED(hr)) {
            kind[0] = kind[1] = ProjectionGeometry{};
            return hr;
        }
    }
    return S_OK;
}

void RenderToEnvMap::RecordProjectionStates(int pass, DWORD& token)
{
    IDirect3DDevice8& device = *m_device;
    device.BeginStateBlock();
    device.SetVertexShader(kMapVertexFormat);
    device.SetPixelShader(0);
    device.SetViewport(&m_viewport);
    // The map square -1 ... 1 fills the destination, shifted by half a texel so that texel centres
    // sample the directions through them; depth (1 - z) / 2.
    const float halfTexel = 1.f / float(m_desc.size);
    ZolkMatrix projection, view, world;
    ZolkMatrixOrthoOffCenterRH(&projection, -1.f + halfTexel, 1.f + halfTexel, -1.f - halfTexel, 1.f - halfTexel, 0.f,
                               2.f);
    const ZolkVector3 eye(0.f, 0.f, 1.f), at(0.f, 0.f, 0.f), up(0.f, 1.f, 0.f);
    ZolkMatrixLookAtRH(&view, &eye, &at, &up);
    ZolkMatrixIdentity(&world);
    const D3DMATRIX projectionMatrix = ToPlatform(projection), viewMatrix = ToPlatform(view),
                    worldMatrix = ToPlatform(world);
    device.SetTransform(D3DTS_PROJECTION, &projectionMatrix);
    device.SetTransform(D3DTS_VIEW, &viewMatrix);
    device.SetTransform(D3DTS_WORLD, &worldMatrix);
    for (const RenderSetting& setting : kProjectionRenderStates)
        device.SetRenderState(setting.state, setting.value);
    for (const StageSetting& setting : kProjectionStageStates)
        device.SetTextureStageState(setting.stage, setting.type, setting.value);
    // The caller's texture, stream and index bindings are saved and restored as well.
    if (pass == 0) {
        device.SetTexture(0, nullptr);
        device.SetStreamSource(0, nullptr, 0);
        device.SetIndices(nullptr, 0);
    }
    device.EndStateBlock(&token);
}

HRESULT RenderToEnvMap::BindDestination(int d)
{
    if (m_destinationIsRenderTarget[d]) {
        ComPtr<IDirect3DSurface8> level;
        ZOLK_TRY(m_destinations[d]->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf()));
        m_device->SetRenderTarget(level.Get(), nullptr);
        return S_OK;
    }
    if (!m_destinationScratch[d])
        ZOLK_TRY(m_device->CreateRenderTarget(m_desc.size, m_desc.size, m_desc.format, D3DMULTISAMPLE_NONE, TRUE,
                                              m_destinationScratch[d].ReleaseAndGetAddressOf()));
    // The scratch target stands in for the destination, which is drawn over and never cleared, so
    // it starts each map as a copy of it.
    if (!m_destinationScratchLoaded[d]) {
        ComPtr<IDirect3DSurface8> level;
        if (SUCCEEDED(m_destinations[d]->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf())))
            m_device->CopyRects(level.Get(), nullptr, 0, m_destinationScratch[d].Get(), nullptr);
        m_destinationScratchLoaded[d] = true;
    }
    m_device->SetRenderTarget(m_destinationScratch[d].Get(), nullptr);
    return S_OK;
}

HRESULT RenderToEnvMap::ProjectFace(UINT face)
{
    const int kind = int(Kind());
    if (!m_geometry[kind][0].vertexBuffer)
        ZOLK_TRY(BuildGeometry());
    if (m_restoreStateBlock == 0 || m_projectionStateBlock == 0) {
        RecordProjectionStates(0, m_restoreStateBlock);
        RecordProjectionStates(1, m_projectionStateBlock);
    }
    m_device->CaptureStateBlock(m_restoreStateBlock);
    m_device->ApplyStateBlock(m_projectionStateBlock);

    HRESULT result = S_OK;
    for (int d = 0; d < 2; ++d) {
        const ProjectionGeometry& geometry = m_geometry[kind][d];
        const FaceRange& range = geometry.faces[face];
        if (!m_destinations[d] || range.indexCount == 0)
            continue;
        result = BindDestination(d);
        if (FAILED(result))
            break;
        m_device->SetViewport(&m_viewport);
        m_device->SetStreamSource(0, geometry.vertexBuffer.Get(), sizeof(MapVertex));
        m_device->SetIndices(geometry.indexBuffer.Get(), 0);
        m_device->SetTexture(0, m_faceTexture.Get());
        m_device->BeginScene();
        m_device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, range.vertexStart, range.vertexCount, range.indexStart,
                                       range.indexCount / 3);
        m_device->EndScene();
    }
    m_device->ApplyStateBlock(m_restoreStateBlock);
    return result;
}

}  // namespace zolk
