// Drawing, device states and state blocks. FIXME: not implemented yet; every call fails with
// D3DERR_INVALIDCALL until the rasteriser and the state machinery replace this file. The hooks at
// the top let that work keep its state beside the device without touching the device's other files.
#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"

namespace zolk::platform::d3d8 {

struct Device::DrawingState {};

HRESULT Device::CreateDrawingState() { return D3D_OK; }

// Releases whatever drawing binds (textures, streams, indices) when the device goes.
void Device::DestroyDrawingState() {}

// Back to the states of a new device, as Reset leaves them.
void Device::ResetDrawingState() {}

namespace {
HRESULT NotYetDrawn(const char* call) { return ReportFailure(call, "drawing is not implemented yet", D3DERR_INVALIDCALL); }
}  // namespace

HRESULT Device::SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return NotYetDrawn("IDirect3DDevice8::SetTransform"); }
HRESULT Device::GetTransform(D3DTRANSFORMSTATETYPE, D3DMATRIX*) { return NotYetDrawn("IDirect3DDevice8::GetTransform"); }
HRESULT Device::MultiplyTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) { return NotYetDrawn("IDirect3DDevice8::MultiplyTransform"); }
HRESULT Device::SetMaterial(const D3DMATERIAL8*) { return NotYetDrawn("IDirect3DDevice8::SetMaterial"); }
HRESULT Device::GetMaterial(D3DMATERIAL8*) { return NotYetDrawn("IDirect3DDevice8::GetMaterial"); }
HRESULT Device::SetLight(DWORD, const D3DLIGHT8*) { return NotYetDrawn("IDirect3DDevice8::SetLight"); }
HRESULT Device::GetLight(DWORD, D3DLIGHT8*) { return NotYetDrawn("IDirect3DDevice8::GetLight"); }
HRESULT Device::LightEnable(DWORD, BOOL) { return NotYetDrawn("IDirect3DDevice8::LightEnable"); }
HRESULT Device::GetLightEnable(DWORD, BOOL*) { return NotYetDrawn("IDirect3DDevice8::GetLightEnable"); }
HRESULT Device::SetClipPlane(DWORD, const float*) { return NotYetDrawn("IDirect3DDevice8::SetClipPlane"); }
HRESULT Device::GetClipPlane(DWORD, float*) { return NotYetDrawn("IDirect3DDevice8::GetClipPlane"); }
HRESULT Device::SetRenderState(D3DRENDERSTATETYPE, DWORD) { return NotYetDrawn("IDirect3DDevice8::SetRenderState"); }
HRESULT Device::GetRenderState(D3DRENDERSTATETYPE, DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetRenderState"); }
HRESULT Device::BeginStateBlock() { return NotYetDrawn("IDirect3DDevice8::BeginStateBlock"); }
HRESULT Device::EndStateBlock(DWORD*) { return NotYetDrawn("IDirect3DDevice8::EndStateBlock"); }
HRESULT Device::ApplyStateBlock(DWORD) { return NotYetDrawn("IDirect3DDevice8::ApplyStateBlock"); }
HRESULT Device::CaptureStateBlock(DWORD) { return NotYetDrawn("IDirect3DDevice8::CaptureStateBlock"); }
HRESULT Device::DeleteStateBlock(DWORD) { return NotYetDrawn("IDirect3DDevice8::DeleteStateBlock"); }
HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD*) { return NotYetDrawn("IDirect3DDevice8::CreateStateBlock"); }
HRESULT Device::SetClipStatus(const D3DCLIPSTATUS8*) { return NotYetDrawn("IDirect3DDevice8::SetClipStatus"); }
HRESULT Device::GetClipStatus(D3DCLIPSTATUS8*) { return NotYetDrawn("IDirect3DDevice8::GetClipStatus"); }
HRESULT Device::GetTexture(DWORD, IDirect3DBaseTexture8**) { return NotYetDrawn("IDirect3DDevice8::GetTexture"); }
HRESULT Device::SetTexture(DWORD, IDirect3DBaseTexture8*) { return NotYetDrawn("IDirect3DDevice8::SetTexture"); }
HRESULT Device::GetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetTextureStageState"); }
HRESULT Device::SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) { return NotYetDrawn("IDirect3DDevice8::SetTextureStageState"); }
HRESULT Device::ValidateDevice(DWORD*) { return NotYetDrawn("IDirect3DDevice8::ValidateDevice"); }
HRESULT Device::GetInfo(DWORD, void*, DWORD) { return NotYetDrawn("IDirect3DDevice8::GetInfo"); }
HRESULT Device::SetPaletteEntries(UINT, const PALETTEENTRY*) { return NotYetDrawn("IDirect3DDevice8::SetPaletteEntries"); }
HRESULT Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return NotYetDrawn("IDirect3DDevice8::GetPaletteEntries"); }
HRESULT Device::SetCurrentTexturePalette(UINT) { return NotYetDrawn("IDirect3DDevice8::SetCurrentTexturePalette"); }
HRESULT Device::GetCurrentTexturePalette(UINT*) { return NotYetDrawn("IDirect3DDevice8::GetCurrentTexturePalette"); }
HRESULT Device::DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) { return NotYetDrawn("IDirect3DDevice8::DrawPrimitive"); }
HRESULT Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) { return NotYetDrawn("IDirect3DDevice8::DrawIndexedPrimitive"); }
HRESULT Device::DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) { return NotYetDrawn("IDirect3DDevice8::DrawPrimitiveUP"); }
HRESULT Device::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT, const void*, UINT) { return NotYetDrawn("IDirect3DDevice8::DrawIndexedPrimitiveUP"); }
HRESULT Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) { return NotYetDrawn("IDirect3DDevice8::ProcessVertices"); }
HRESULT Device::CreateVertexShader(const DWORD*, const DWORD*, DWORD*, DWORD) { return NotYetDrawn("IDirect3DDevice8::CreateVertexShader"); }
HRESULT Device::SetVertexShader(DWORD) { return NotYetDrawn("IDirect3DDevice8::SetVertexShader"); }
HRESULT Device::GetVertexShader(DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetVertexShader"); }
HRESULT Device::DeleteVertexShader(DWORD) { return NotYetDrawn("IDirect3DDevice8::DeleteVertexShader"); }
HRESULT Device::SetVertexShaderConstant(DWORD, const void*, DWORD) { return NotYetDrawn("IDirect3DDevice8::SetVertexShaderConstant"); }
HRESULT Device::GetVertexShaderConstant(DWORD, void*, DWORD) { return NotYetDrawn("IDirect3DDevice8::GetVertexShaderConstant"); }
HRESULT Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetVertexShaderDeclaration"); }
HRESULT Device::GetVertexShaderFunction(DWORD, void*, DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetVertexShaderFunction"); }
HRESULT Device::SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) { return NotYetDrawn("IDirect3DDevice8::SetStreamSource"); }
HRESULT Device::GetStreamSource(UINT, IDirect3DVertexBuffer8**, UINT*) { return NotYetDrawn("IDirect3DDevice8::GetStreamSource"); }
HRESULT Device::SetIndices(IDirect3DIndexBuffer8*, UINT) { return NotYetDrawn("IDirect3DDevice8::SetIndices"); }
HRESULT Device::GetIndices(IDirect3DIndexBuffer8**, UINT*) { return NotYetDrawn("IDirect3DDevice8::GetIndices"); }
HRESULT Device::CreatePixelShader(const DWORD*, DWORD*) { return NotYetDrawn("IDirect3DDevice8::CreatePixelShader"); }
HRESULT Device::SetPixelShader(DWORD) { return NotYetDrawn("IDirect3DDevice8::SetPixelShader"); }
HRESULT Device::GetPixelShader(DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetPixelShader"); }
HRESULT Device::DeletePixelShader(DWORD) { return NotYetDrawn("IDirect3DDevice8::DeletePixelShader"); }
HRESULT Device::SetPixelShaderConstant(DWORD, const void*, DWORD) { return NotYetDrawn("IDirect3DDevice8::SetPixelShaderConstant"); }
HRESULT Device::GetPixelShaderConstant(DWORD, void*, DWORD) { return NotYetDrawn("IDirect3DDevice8::GetPixelShaderConstant"); }
HRESULT Device::GetPixelShaderFunction(DWORD, void*, DWORD*) { return NotYetDrawn("IDirect3DDevice8::GetPixelShaderFunction"); }
HRESULT Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return NotYetDrawn("IDirect3DDevice8::DrawRectPatch"); }
HRESULT Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return NotYetDrawn("IDirect3DDevice8::DrawTriPatch"); }
HRESULT Device::DeletePatch(UINT) { return NotYetDrawn("IDirect3DDevice8::DeletePatch"); }

}  // namespace zolk::platform::d3d8
