// The software Direct3D 8 device.
#pragma once

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"

namespace zolk::platform::d3d8 {

// Only declared here because the device keeps pointers to these types and never needs their layout
// in this header.
class Direct3D8;
class Surface;

// A Device starts with one reference from Create. Each of its child objects adds one more
// reference while a caller holds it (see DeviceChild), so the device stays alive while a caller
// holds any of them. It also keeps the render target, depth-stencil surface and viewport that
// Clear reads.
class Device final : public IDirect3DDevice8 {
public:
    // Create is the only way to build a Device, since the constructor is private. `parameters` is
    // non-const because validation takes it by non-const reference and can write into it.
    static HRESULT Create(Direct3D8& direct3d, DeviceProfile profile, const D3DCAPS8& caps, HWND focusWindow,
                          DWORD behaviorFlags, D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    // A DeviceChild calls this in OnCallerHoldStarted when its first public reference is taken.
    ULONG STDMETHODCALLTYPE AddRef() override;
    // A child's final ReleasePublicRef deletes the child first and then calls this, so this call
    // can destroy the device while the child's Release is still running.
    ULONG STDMETHODCALLTYPE Release() override;

    // IDirect3DDevice8: the device, its resources and presenting (device.cpp, device_resources.cpp,
    // device_copy.cpp, device_clear.cpp, device_present.cpp)
    HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
    UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
    HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD bytes) override;
    HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** direct3d) override;
    HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* caps) override;
    HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* mode) override;
    HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override;
    HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT xHotSpot, UINT yHotSpot, IDirect3DSurface8* bitmap) override;
    void STDMETHODCALLTYPE SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL STDMETHODCALLTYPE ShowCursor(BOOL show) override;
    HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters,
                                                        IDirect3DSwapChain8** swapChain) override;
    // m_callerHeldDefaultResources reaches zero only when every default-pool DeviceChild has
    // dropped its last public reference. Bind references from the device's own state do not count
    // toward it.
    HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT STDMETHODCALLTYPE Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                                      const RGNDATA* dirtyRegion) override;
    HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type,
                                            IDirect3DSurface8** backBuffer) override;
    HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* status) override;
    void STDMETHODCALLTYPE SetGammaRamp(DWORD flags, const D3DGAMMARAMP* ramp) override;
    void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* ramp) override;
    HRESULT STDMETHODCALLTYPE CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, IDirect3DTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                  D3DFORMAT format, D3DPOOL pool,
                                                  IDirect3DVolumeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DCubeTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                                 IDirect3DVertexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DIndexBuffer8** buffer) override;
    HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT width, UINT height, D3DFORMAT format,
                                                 D3DMULTISAMPLE_TYPE multiSample, BOOL lockable,
                                                 IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                                        D3DMULTISAMPLE_TYPE multiSample,
                                                        IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT width, UINT height, D3DFORMAT format,
                                                 IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* source, const RECT* sourceRects, UINT rectCount,
                                        IDirect3DSurface8* destination, const POINT* destPoints) override;
    HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* source, IDirect3DBaseTexture8* destination) override;
    HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* destination) override;
    HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* renderTarget,
                                              IDirect3DSurface8* depthStencil) override;
    HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** renderTarget) override;
    HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** depthStencil) override;
    HRESULT STDMETHODCALLTYPE BeginScene() override;
    HRESULT STDMETHODCALLTYPE EndScene() override;
    // Defined in device_clear.cpp. It needs a render target, and for the depth or stencil flags a
    // bound depth-stencil surface in a known depth format. The rectangles go to the rasteriser
    // together with m_viewport.
    HRESULT STDMETHODCALLTYPE Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                                    DWORD stencil) override;
    HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* viewport) override;
    HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* viewport) override;

    // IDirect3DDevice8: drawing, states and state blocks (device_drawing.cpp)
    HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* material) override;
    HRESULT STDMETHODCALLTYPE SetLight(DWORD index, const D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE GetLight(DWORD index, D3DLIGHT8* light) override;
    HRESULT STDMETHODCALLTYPE LightEnable(DWORD index, BOOL enable) override;
    HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD index, const float* plane) override;
    HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD index, float* plane) override;
    HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
    HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* token) override;
    HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD token) override;
    HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token) override;
    HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8* status) override;
    HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* status) override;
    HRESULT STDMETHODCALLTYPE GetTexture(DWORD stage, IDirect3DBaseTexture8** texture) override;
    HRESULT STDMETHODCALLTYPE SetTexture(DWORD stage, IDirect3DBaseTexture8* texture) override;
    HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* passes) override;
    HRESULT STDMETHODCALLTYPE GetInfo(DWORD id, void* info, DWORD size) override;
    HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override;
    HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override;
    HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT palette) override;
    HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* palette) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                   UINT startIndex, UINT primitiveCount) override;
    HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                              UINT stride) override;
    HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                                     UINT primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                                     const void* vertices, UINT stride) override;
    HRESULT STDMETHODCALLTYPE ProcessVertices(UINT sourceStart, UINT destIndex, UINT vertexCount,
                                              IDirect3DVertexBuffer8* destination, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* declaration, const DWORD* function, DWORD* handle,
                                                 DWORD usage) override;
    HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD reg, void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
    HRESULT STDMETHODCALLTYPE GetStreamSource(UINT stream, IDirect3DVertexBuffer8** buffer, UINT* stride) override;
    HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** buffer, UINT* baseVertexIndex) override;
    HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* function, DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* handle) override;
    HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD handle) override;
    HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD reg, void* data, DWORD count) override;
    HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD handle, void* data, DWORD* size) override;
    HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) override;
    HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override;
    HRESULT STDMETHODCALLTYPE DeletePatch(UINT handle) override;

    // For the device's objects.
    const D3DCAPS8& Caps() const { return m_caps; }
    DeviceProfile Profile() const { return m_profile; }
    // Default-pool objects that callers still hold; Reset needs them all released.
    void TrackCallerHeldDefaultResource(int delta) { m_callerHeldDefaultResources += delta; }

    // The application's focus changed (see NotifyApplicationActivation).
    void OnApplicationActivation(bool active);

    // The drawing state that device_drawing.cpp keeps; created with the device, reset by Reset.
    struct DrawingState;

private:
    // The constructor and destructor are both private, so only Create, other members and the
    // friend LiveDevices can construct or delete a Device.
    Device(Direct3D8& direct3d, DeviceProfile profile, const D3DCAPS8& caps, HWND focusWindow, DWORD behaviorFlags);
    ~Device();

    // Because the method is const, it cannot change the device's own state. It can still change
    // the caller's parameters through the non-const reference before they are stored or used.
    HRESULT ValidatePresentParameters(D3DPRESENT_PARAMETERS& parameters) const;
    // Makes the back buffer and automatic depth buffer for `parameters` and binds them.
    HRESULT CreateSwapSurfaces(const D3DPRESENT_PARAMETERS& parameters);
    // This undoes CreateSwapSurfaces. The surfaces are held by bind references, and ReleaseBindRef
    // never calls the device's Release, so dropping them leaves the device's own count unchanged.
    void ReleaseSwapSurfaces();
    void SetDefaultViewport();
    HWND PresentationWindow(HWND override) const;
    // Reads the Windowed field of m_presentParameters, so the result follows whatever parameters
    // the device currently holds.
    bool IsFullScreen() const { return !m_presentParameters.Windowed; }

    // device_drawing.cpp
    // The drawing states of a new device follow its presentation parameters (automatic depth buffer).
    [[nodiscard]] HRESULT CreateDrawingState(const D3DPRESENT_PARAMETERS& parameters);
    void DestroyDrawingState();
    void ResetDrawingState(const D3DPRESENT_PARAMETERS& parameters);
    // True when a state block is being recorded; the viewport then goes into the block only.
    bool RecordViewport(const D3DVIEWPORT8& viewport);

    // Starts at 1 because Create hands the new device to its caller already referenced.
    ULONG m_refs = 1;
    Direct3D8* m_direct3d;
    DeviceProfile m_profile;
    // A copy of the caps given at creation. Caps() returns a reference to this member, so that
    // reference stays valid for the device's whole life.
    D3DCAPS8 m_caps;
    D3DDEVICE_CREATION_PARAMETERS m_creation;
    // Zero-initialised until parameters are stored. IsFullScreen reads its Windowed field.
    D3DPRESENT_PARAMETERS m_presentParameters{};
    D3DDISPLAYMODE m_displayMode{};

    Surface* m_backBuffer = nullptr;  // bind reference
    Surface* m_autoDepthStencil = nullptr;  // bind reference
    // Clear refuses to run while this is null, and it clears colour through RasterViewOf of this
    // surface.
    Surface* m_renderTarget = nullptr;  // bind reference
    // This can be null. Clear then rejects only the depth and stencil flags, and it also rejects
    // them when FindDepthFormat does not know this surface's format.
    Surface* m_depthStencil = nullptr;  // bind reference
    // Zero-initialised. Clear passes it unchanged to raster::Clear along with the caller's
    // rectangles.
    D3DVIEWPORT8 m_viewport{};
    // Held through a pointer because DrawingState is only declared in this header, so code that
    // includes the header never needs its layout.
    DrawingState* m_drawing = nullptr;

    bool m_inScene = false;
    bool m_lost = false;
    // Starts true, so a new device treats the application as active.
    bool m_applicationActive = true;
    // A default-pool DeviceChild raises this by one when its public count goes from 0 to 1, and
    // lowers it when the count returns to 0. Example: a default-pool object created for a caller
    // adds 1, and an extra AddRef leaves the count at 1. The second Release then takes the count
    // back down by 1, whether or not a bind reference still keeps the object alive.
    int m_callerHeldDefaultResources = 0;
    BOOL m_cursorShown = FALSE;
    D3DGAMMARAMP m_gammaRamp{};

    // Links live devices into one singly linked list without a separate allocation. LiveDevices is
    // a friend so that it can set this field.
    Device* m_nextLive = nullptr;  // the list NotifyApplicationActivation walks
    friend class LiveDevices;
};

}  // namespace zolk::platform::d3d8
