// Device states: render and texture-stage states, transforms, what is bound for drawing, shaders,
// material and clip planes. While a state block is being recorded every change goes into the
// block and leaves the device as it is.
#include <new>

#include "platform/d3d8/buffers.h"
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/drawing_state.h"
#include "platform/d3d8/texture_base.h"

namespace zolk::platform::d3d8 {

namespace {

// Refusals in this file go through here with D3DERR_INVALIDCALL. GetInfo reports E_FAIL directly,
// and CreateDrawingState returns E_OUTOFMEMORY without a report.
HRESULT NotOffered(const char* call, const char* reason) { return ReportFailure(call, reason, D3DERR_INVALIDCALL); }

// A fixed-function vertex shader handle is a vertex format: bit 0 clear, a position, no reserved bits.
bool IsVertexFormatHandle(DWORD handle)
{
    // The position field must name some position type, so handle 0 is never a vertex format. The
    // texture-coordinate count read from its field may be at most 8.
    const DWORD position = handle & D3DFVF_POSITION_MASK;
    return (handle & (D3DFVF_RESERVED0 | D3DFVF_RESERVED2)) == 0 && position != 0 &&
        ((handle & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT) <= 8;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b)
{
    // Row-by-column product of two 4x4 matrices: entry (r, c) sums row r of a against column c of
    // b.
    D3DMATRIX product;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            product.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return product;
}

}  // namespace

HRESULT Device::CreateDrawingState(const D3DPRESENT_PARAMETERS& parameters)
{
    // Allocated with nothrow so that a failure returns E_OUTOFMEMORY instead of throwing.
    // ResetDrawingState must come after the check, because it writes through m_drawing.
    m_drawing = new (std::nothrow) DrawingState;
    if (!m_drawing)
        return E_OUTOFMEMORY;
    ResetDrawingState(parameters);
    return D3D_OK;
}

// Releases whatever drawing binds (textures, streams, indices), in the device's state and in its
// state blocks, when the device goes.
void Device::DestroyDrawingState()
{
    delete m_drawing;
    // Clearing the pointer makes a second call delete null, which does nothing.
    m_drawing = nullptr;
}

// Back to the states of a new device, as Reset leaves them. State blocks survive a reset; a block
// being recorded does not.
void Device::ResetDrawingState(const D3DPRESENT_PARAMETERS& parameters)
{
    // Any block being recorded is dropped, so recording ends with a reset.
    m_drawing->recording.reset();
    const bool depth = parameters.EnableAutoDepthStencil != FALSE;
    // The defaults depend on whether an automatic depth buffer was requested and on whether
    // software vertex processing was chosen at creation.
    SetDefaultStates(m_drawing->current, depth, (m_creation.BehaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0);
}

bool Device::RecordViewport(const D3DVIEWPORT8& viewport)
{
    // Returns false, having changed nothing, when no block is being recorded. It returns true once
    // the viewport and its mask flag are in the block.
    if (!m_drawing->recording)
        return false;
    m_drawing->recording->values.viewport = viewport;
    m_drawing->recording->mask.viewport = true;
    return true;
}

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    // TransformSlot maps the transform type to an index into the transform array; kNoSlot marks a
    // type without one.
    const UINT slot = TransformSlot(state);
    if (!matrix || slot == kNoSlot)
        return NotOffered("IDirect3DDevice8::SetTransform", "null matrix or unknown transform");
    // Target() is where the change lands: the block being recorded, or the device's current state.
    // The mask that RecordingMask gives marks which slots the block holds.
    m_drawing->Target().transforms[slot] = *matrix;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->transforms[slot] = true;
    return D3D_OK;
}

HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix)
{
    // Every getter here reads the device's current state, never a block being recorded.
    const UINT slot = TransformSlot(state);
    if (!matrix || slot == kNoSlot)
        return NotOffered("IDirect3DDevice8::GetTransform", "null output or unknown transform");
    *matrix = m_drawing->current.transforms[slot];
    return D3D_OK;
}

// The product is formed with the device's matrix, even while recording, as the platform does.
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix)
{
    const UINT slot = TransformSlot(state);
    if (!matrix || slot == kNoSlot)
        return NotOffered("IDirect3DDevice8::MultiplyTransform", "null matrix or unknown transform");
    // The given matrix is on the left: the new transform is matrix times the current one.
    // SetTransform then stores it, into the block while recording.
    const D3DMATRIX product = Multiply(*matrix, m_drawing->current.transforms[slot]);
    return SetTransform(state, &product);
}

HRESULT Device::SetMaterial(const D3DMATERIAL8* material)
{
    if (!material)
        return NotOffered("IDirect3DDevice8::SetMaterial", "null material");
    m_drawing->Target().material = *material;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->material = true;
    return D3D_OK;
}

HRESULT Device::GetMaterial(D3DMATERIAL8* material)
{
    if (!material)
        return NotOffered("IDirect3DDevice8::GetMaterial", "null output");
    *material = m_drawing->current.material;
    return D3D_OK;
}

// FIXME: the rasteriser has no lighting, so lights are refused rather than kept and ignored.
HRESULT Device::SetLight(DWORD, const D3DLIGHT8*)
{
    return NotOffered("IDirect3DDevice8::SetLight", "lighting is not offered");
}
HRESULT Device::GetLight(DWORD, D3DLIGHT8*)
{
    return NotOffered("IDirect3DDevice8::GetLight", "lighting is not offered");
}
HRESULT Device::LightEnable(DWORD, BOOL)
{
    return NotOffered("IDirect3DDevice8::LightEnable", "lighting is not offered");
}
HRESULT Device::GetLightEnable(DWORD, BOOL*)
{
    return NotOffered("IDirect3DDevice8::GetLightEnable", "lighting is not offered");
}

HRESULT Device::SetClipPlane(DWORD index, const float* plane)
{
    // index is unsigned, so one test bounds it. The plane's four floats are copied one by one.
    if (!plane || index >= kClipPlanes)
        return NotOffered("IDirect3DDevice8::SetClipPlane", "null plane or index beyond the clip planes");
    for (int k = 0; k < 4; ++k)
        m_drawing->Target().clipPlanes[index][k] = plane[k];
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->clipPlanes[index] = true;
    return D3D_OK;
}

HRESULT Device::GetClipPlane(DWORD index, float* plane)
{
    if (!plane || index >= kClipPlanes)
        return NotOffered("IDirect3DDevice8::GetClipPlane", "null output or index beyond the clip planes");
    for (int k = 0; k < 4; ++k)
        plane[k] = m_drawing->current.clipPlanes[index][k];
    return D3D_OK;
}

HRESULT Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!IsRenderState(state))
        return NotOffered("IDirect3DDevice8::SetRenderState", "unknown render state");
    m_drawing->Target().render[state] = value;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->render[state] = true;
    return D3D_OK;
}

HRESULT Device::GetRenderState(D3DRENDERSTATETYPE state, DWORD* value)
{
    if (!value || !IsRenderState(state))
        return NotOffered("IDirect3DDevice8::GetRenderState", "null output or unknown render state");
    *value = m_drawing->current.render[state];
    return D3D_OK;
}

HRESULT Device::SetClipStatus(const D3DCLIPSTATUS8* status)
{
    // Any non-null status is accepted and discarded; GetClipStatus never returns it.
    if (!status)
        return NotOffered("IDirect3DDevice8::SetClipStatus", "null status");
    return D3D_OK;
}

// The rasteriser does not gather clip codes; the status says nothing was clipped.
HRESULT Device::GetClipStatus(D3DCLIPSTATUS8* status)
{
    if (!status)
        return NotOffered("IDirect3DDevice8::GetClipStatus", "null output");
    *status = D3DCLIPSTATUS8{0, 0};
    return D3D_OK;
}

HRESULT Device::GetTexture(DWORD stage, IDirect3DBaseTexture8** texture)
{
    if (!texture || stage >= kTextureStages)
        return NotOffered("IDirect3DDevice8::GetTexture", "null output or stage beyond the stages");
    *texture = m_drawing->current.textures[stage].Share();
    return D3D_OK;
}

HRESULT Device::SetTexture(DWORD stage, IDirect3DBaseTexture8* texture)
{
    constexpr const char* call = "IDirect3DDevice8::SetTexture";
    if (stage >= kTextureStages)
        return NotOffered(call, "stage beyond the stages");
    // A null result from FromInterface for a non-null texture is refused in the same way as
    // another device's texture.
    TextureCore* core = texture ? TextureCore::FromInterface(texture) : nullptr;
    if (texture && (!core || &core->OwningDevice() != this))
        return NotOffered(call, "the texture belongs to another device");
    // System-memory textures are refused for drawing; UpdateTexture copies them into default-pool
    // textures.
    if (core && core->Pool() == D3DPOOL_SYSTEMMEM)
        return NotOffered(call, "a system-memory texture cannot be drawn from");
    // The binding keeps both the interface and its core; passing null unbinds the stage.
    m_drawing->Target().textures[stage] = Binding<IDirect3DBaseTexture8>(texture, core);
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->textures[stage] = true;
    return D3D_OK;
}

HRESULT Device::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value)
{
    if (!value || stage >= kTextureStages || !IsStageState(type))
        return NotOffered("IDirect3DDevice8::GetTextureStageState", "null output, unknown stage or state");
    *value = m_drawing->current.stage[stage][type];
    return D3D_OK;
}

HRESULT Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    if (stage >= kTextureStages || !IsStageState(type))
        return NotOffered("IDirect3DDevice8::SetTextureStageState", "unknown stage or state");
    m_drawing->Target().stage[stage][type] = value;
    // The mask keeps stage states in one flat array with kStageStateSlots per stage: state t of
    // stage 2 sits at 2 * kStageStateSlots + t.
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->stage[stage * kStageStateSlots + type] = true;
    return D3D_OK;
}

HRESULT Device::ValidateDevice(DWORD* passes)
{
    if (!passes)
        return NotOffered("IDirect3DDevice8::ValidateDevice", "null output");
    *passes = 1;
    return D3D_OK;
}

HRESULT Device::GetInfo(DWORD, void*, DWORD)
{
    // Fails with E_FAIL for every query, not with D3DERR_INVALIDCALL.
    return ReportFailure("IDirect3DDevice8::GetInfo", "no device information is offered", E_FAIL);
}

// Palettised textures are not offered by any profile, so there are no palettes to keep.
HRESULT Device::SetPaletteEntries(UINT, const PALETTEENTRY*)
{
    return NotOffered("IDirect3DDevice8::SetPaletteEntries", "palettes are not offered");
}
HRESULT Device::GetPaletteEntries(UINT, PALETTEENTRY*)
{
    return NotOffered("IDirect3DDevice8::GetPaletteEntries", "palettes are not offered");
}
HRESULT Device::SetCurrentTexturePalette(UINT)
{
    return NotOffered("IDirect3DDevice8::SetCurrentTexturePalette", "palettes are not offered");
}
HRESULT Device::GetCurrentTexturePalette(UINT*)
{
    return NotOffered("IDirect3DDevice8::GetCurrentTexturePalette", "palettes are not offered");
}

HRESULT Device::CreateVertexShader(const DWORD*, const DWORD*, DWORD* handle, DWORD)
{
    // The handle is zeroed before the refusal, so a caller that reads it anyway finds 0 and no
    // stale value.
    if (handle)
        *handle = 0;
    return NotOffered("IDirect3DDevice8::CreateVertexShader", "programmable vertex shaders are not offered");
}

HRESULT Device::SetVertexShader(DWORD handle)
{
    // A handle with a reserved bit set, with no position, or with more than 8 texture sets is
    // refused, and the current handle stays in place.
    if (!IsVertexFormatHandle(handle))
        return NotOffered("IDirect3DDevice8::SetVertexShader", "not a vertex format");
    m_drawing->Target().vertexShader = handle;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->vertexShader = true;
    return D3D_OK;
}

HRESULT Device::GetVertexShader(DWORD* handle)
{
    if (!handle)
        return NotOffered("IDirect3DDevice8::GetVertexShader", "null output");
    *handle = m_drawing->current.vertexShader;
    return D3D_OK;
}

HRESULT Device::DeleteVertexShader(DWORD)
{
    // The programmable-shader calls refuse every argument, since no shader can ever be created.
    return NotOffered("IDirect3DDevice8::DeleteVertexShader", "programmable vertex shaders are not offered");
}
HRESULT Device::SetVertexShaderConstant(DWORD, const void*, DWORD)
{
    return NotOffered("IDirect3DDevice8::SetVertexShaderConstant", "programmable vertex shaders are not offered");
}
HRESULT Device::GetVertexShaderConstant(DWORD, void*, DWORD)
{
    return NotOffered("IDirect3DDevice8::GetVertexShaderConstant", "programmable vertex shaders are not offered");
}
HRESULT Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*)
{
    return NotOffered("IDirect3DDevice8::GetVertexShaderDeclaration", "programmable vertex shaders are not offered");
}
HRESULT Device::GetVertexShaderFunction(DWORD, void*, DWORD*)
{
    return NotOffered("IDirect3DDevice8::GetVertexShaderFunction", "programmable vertex shaders are not offered");
}

HRESULT Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride)
{
    constexpr const char* call = "IDirect3DDevice8::SetStreamSource";
    if (stream >= kStreams)
        return NotOffered(call, "stream beyond the streams");
    VertexBuffer* vertices = buffer ? static_cast<VertexBuffer*>(buffer) : nullptr;
    if (vertices && &vertices->OwningDevice() != this)
        return NotOffered(call, "the buffer belongs to another device");
    // The stride must be 1 to MaxStreamStride when a buffer is bound; the draw calls divide by it.
    // Binding null keeps whatever stride was passed.
    if (vertices && (stride == 0 || stride > m_caps.MaxStreamStride))
        return NotOffered(call, "stride outside 1 to the largest stream stride");
    // The binding and stride are written through Target, so while a block is recorded the device's
    // stream stays as it was.
    StreamBinding& target = m_drawing->Target().streams[stream];
    target.buffer = Binding<IDirect3DVertexBuffer8>(buffer, vertices);
    target.stride = stride;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->streams[stream] = true;
    return D3D_OK;
}

HRESULT Device::GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride)
{
    if (!buffer || !stride || stream >= kStreams)
        return NotOffered("IDirect3DDevice8::GetStreamSource", "null output or stream beyond the streams");
    const StreamBinding& bound = m_drawing->current.streams[stream];
    *buffer = bound.buffer.Share();
    *stride = bound.stride;
    return D3D_OK;
}

HRESULT Device::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex)
{
    IndexBuffer* indices = buffer ? static_cast<IndexBuffer*>(buffer) : nullptr;
    if (indices && &indices->OwningDevice() != this)
        return NotOffered("IDirect3DDevice8::SetIndices", "the buffer belongs to another device");
    IndexBinding& target = m_drawing->Target().indices;
    target.buffer = Binding<IDirect3DIndexBuffer8>(buffer, indices);
    // baseVertex is stored unchanged; DrawIndexedPrimitive clamps it to INT's largest value when
    // drawing.
    target.baseVertex = baseVertexIndex;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->indices = true;
    return D3D_OK;
}

HRESULT Device::GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex)
{
    if (!buffer || !baseVertexIndex)
        return NotOffered("IDirect3DDevice8::GetIndices", "null output");
    *buffer = m_drawing->current.indices.buffer.Share();
    *baseVertexIndex = m_drawing->current.indices.baseVertex;
    return D3D_OK;
}

HRESULT Device::CreatePixelShader(const DWORD*, DWORD* handle)
{
    if (handle)
        *handle = 0;
    return NotOffered("IDirect3DDevice8::CreatePixelShader", "pixel shaders are not offered");
}

// Only the fixed-function pipeline (handle 0) is offered.
HRESULT Device::SetPixelShader(DWORD handle)
{
    // Any handle other than 0 is refused and leaves the state unchanged.
    if (handle != 0)
        return NotOffered("IDirect3DDevice8::SetPixelShader", "pixel shaders are not offered");
    m_drawing->Target().pixelShader = 0;
    if (StateMask* mask = m_drawing->RecordingMask())
        mask->pixelShader = true;
    return D3D_OK;
}

HRESULT Device::GetPixelShader(DWORD* handle)
{
    if (!handle)
        return NotOffered("IDirect3DDevice8::GetPixelShader", "null output");
    *handle = m_drawing->current.pixelShader;
    return D3D_OK;
}

HRESULT Device::DeletePixelShader(DWORD)
{
    // Like the vertex-shader calls, the remaining pixel-shader calls refuse every argument.
    return NotOffered("IDirect3DDevice8::DeletePixelShader", "pixel shaders are not offered");
}
HRESULT Device::SetPixelShaderConstant(DWORD, const void*, DWORD)
{
    return NotOffered("IDirect3DDevice8::SetPixelShaderConstant", "pixel shaders are not offered");
}
HRESULT Device::GetPixelShaderConstant(DWORD, void*, DWORD)
{
    return NotOffered("IDirect3DDevice8::GetPixelShaderConstant", "pixel shaders are not offered");
}
HRESULT Device::GetPixelShaderFunction(DWORD, void*, DWORD*)
{
    return NotOffered("IDirect3DDevice8::GetPixelShaderFunction", "pixel shaders are not offered");
}

}  // namespace zolk::platform::d3d8
