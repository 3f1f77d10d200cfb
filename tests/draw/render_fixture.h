// A headless full-profile device for the render-target tests, with helpers to draw flat
// pre-transformed quads, read any surface back through a system-memory copy, and take a snapshot of
// everything a caller can read back of the device's drawing state.
#pragma once

#include <bit>
#include <cstring>
#include <vector>

#include "tests/platform/d3d8/device_fixture.h"
#include "zolk/draw/render.h"

namespace zolk::testing {

using platform::testing::RefCount;

// Everything a caller can read back of the device's drawing state, the bound objects by identity.
struct CallerState {
    // Each query adds a pair, its HRESULT and its value, the value forced to 0 on failure, so
    // failing getters compare by their code alone.
    std::vector<DWORD> values;
    // Raw pointers compared by identity; the snapshot holds no references to them.
    IDirect3DSurface8* renderTarget = nullptr;
    IDirect3DSurface8* depthStencil = nullptr;
    IDirect3DBaseTexture8* texture = nullptr;
    IDirect3DVertexBuffer8* stream = nullptr;
    IDirect3DIndexBuffer8* indices = nullptr;
    // The defaulted comparison takes the vector and the five pointers member by member.
    bool operator==(const CallerState&) const = default;
};

template <class T>
T* Identity(T* object)
{
    // A null object passes through unchanged.
    if (object)
        object->Release();  // the identity is enough; the device keeps its own reference
    return object;
}

inline CallerState TakeCallerState(IDirect3DDevice8* device)
{
    CallerState state;
    auto add = [&](HRESULT hr, DWORD value) {
        state.values.push_back(DWORD(hr));
        state.values.push_back(SUCCEEDED(hr) ? value : 0);
    };
    // All 256 render-state numbers are asked for, unused ones too; those give their error code and
    // 0.
    for (DWORD type = 0; type < 256; ++type) {
        DWORD value = 0;
        const HRESULT hr = device->GetRenderState(D3DRENDERSTATETYPE(type), &value);
        add(hr, value);
    }
    // Stages 0 and 1, 32 state numbers each.
    for (DWORD stage = 0; stage < 2; ++stage)
        for (DWORD type = 0; type < 32; ++type) {
            DWORD value = 0;
            const HRESULT hr = device->GetTextureStageState(stage, D3DTEXTURESTAGESTATETYPE(type), &value);
            add(hr, value);
        }
    for (D3DTRANSFORMSTATETYPE type : {D3DTS_VIEW, D3DTS_PROJECTION, D3DTS_WORLD}) {
        D3DMATRIX matrix{};
        const HRESULT hr = device->GetTransform(type, &matrix);
        // The 16 matrix elements are compared as bits, so values such as -0.0 and 0.0 count as
        // different.
        for (int r = 0; r < 4; ++r)
            for (float element : matrix.m[r])
                add(hr, std::bit_cast<DWORD>(element));
    }
    D3DVIEWPORT8 viewport{};
    const HRESULT hr = device->GetViewport(&viewport);
    // The viewport adds six pairs, its depth range compared as bits.
    for (DWORD value : {viewport.X, viewport.Y, viewport.Width, viewport.Height, std::bit_cast<DWORD>(viewport.MinZ),
                        std::bit_cast<DWORD>(viewport.MaxZ)})
        add(hr, value);
    DWORD shader = 0;
    add(device->GetVertexShader(&shader), shader);
    // The variable is reused; GetPixelShader writes over the vertex shader value already added.
    add(device->GetPixelShader(&shader), shader);
    // These getters add a reference to what they return, dropped by Identity below.
    device->GetRenderTarget(&state.renderTarget);
    device->GetDepthStencilSurface(&state.depthStencil);
    device->GetTexture(0, &state.texture);
    UINT stride = 0, base = 0;
    device->GetStreamSource(0, &state.stream, &stride);
    device->GetIndices(&state.indices, &base);
    // Stride and base index go in with S_OK because the getters' results are not kept.
    add(S_OK, stride);
    add(S_OK, base);
    // A comma expression: each of the five bound objects has its getter's reference released.
    Identity(state.renderTarget), Identity(state.depthStencil), Identity(state.texture), Identity(state.stream),
        Identity(state.indices);
    return state;
}

class RenderTest : public platform::testing::DeviceTest {
protected:
    static constexpr UINT kBackWidth = 64, kBackHeight = 48;

    // A windowed 64 x 48 full-profile device with a 16-bit depth buffer.
    void SetUp() override
    {
        D3DPRESENT_PARAMETERS parameters = platform::testing::WindowedParameters(kBackWidth, kBackHeight);
        parameters.EnableAutoDepthStencil = TRUE;
        parameters.AutoDepthStencilFormat = D3DFMT_D16;
        CreateFor(platform::DeviceProfile::Full, parameters);
    }

    // A caller's state that differs from the objects' own in everything they touch.
    void SetCallerState()
    {
        // Every object bound here is managed, so none of them blocks a reset.
        callerTexture = MakeTexture(4, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED);
        ASSERT_EQ(device->SetTexture(0, callerTexture.Get()), D3D_OK);
        // 96 bytes hold three vertices of the 32-byte stride set next.
        ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, D3DPOOL_MANAGED, callerStream.ReleaseAndGetAddressOf()), D3D_OK);
        ASSERT_EQ(device->SetStreamSource(0, callerStream.Get(), 32), D3D_OK);
        ASSERT_EQ(
            device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, callerIndices.ReleaseAndGetAddressOf()),
            D3D_OK);
        ASSERT_EQ(device->SetIndices(callerIndices.Get(), 3), D3D_OK);
        ASSERT_EQ(device->SetVertexShader(D3DFVF_XYZ | D3DFVF_NORMAL), D3D_OK);
        D3DMATRIX matrix{};
        // Scale 2 with a translation that grows per transform (world x 3, view adds y 5,
        // projection adds z 7), so a swapped matrix is noticed.
        matrix._11 = matrix._22 = matrix._33 = matrix._44 = 2.f;
        matrix._41 = 3.f;
        ASSERT_EQ(device->SetTransform(D3DTS_WORLD, &matrix), D3D_OK);
        matrix._42 = 5.f;
        ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &matrix), D3D_OK);
        matrix._43 = 7.f;
        ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &matrix), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
        ASSERT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD), D3D_OK);
        ASSERT_EQ(device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE), D3D_OK);
        const D3DVIEWPORT8 viewport{3, 5, 40, 30, 0.25f, 0.75f};
        ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    }

    // A flat rectangle in pixels at depth z in the diffuse colour, the depth test as it is set. The
    // states it needs are given back afterwards, as a well-behaved caller's drawing would.
    void DrawRect(float left, float top, float right, float bottom, D3DCOLOR color, float z = 0.5f)
    {
        DWORD saved = 0;
        // A state block of all states is taken first and applied last, so the caller's state comes
        // back unchanged.
        ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &saved), D3D_OK);
        struct Vertex {
            float x, y, z, rhw;
            D3DCOLOR color;
        };
        // Pre-transformed corners moved by half a pixel so the quad covers the pixels from left to
        // right - 1 and top to bottom - 1.
        const Vertex quad[4] = {{left - 0.5f, top - 0.5f, z, 1.f, color},
                                {right - 0.5f, top - 0.5f, z, 1.f, color},
                                {right - 0.5f, bottom - 0.5f, z, 1.f, color},
                                {left - 0.5f, bottom - 0.5f, z, 1.f, color}};
        device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        // Four corners as a fan make the two triangles.
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(Vertex)), D3D_OK);
        device->ApplyStateBlock(saved);
        device->DeleteStateBlock(saved);
    }

    // The texels of a 32-bit surface, row by row, read through a system-memory copy.
    std::vector<DWORD> Read(IDirect3DSurface8* surface)
    {
        D3DSURFACE_DESC desc{};
        EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
        // A copy of the same size and format that can be locked where the surface itself cannot.
        ComPtr<IDirect3DSurface8> copy = ImageSurface(desc.Width, desc.Height, desc.Format);
        std::vector<DWORD> texels(size_t(desc.Width) * desc.Height);
        // On a missing copy or failed copy the test fails and the zeroed texels are returned.
        if (!copy || device->CopyRects(surface, nullptr, 0, copy.Get(), nullptr) != D3D_OK) {
            ADD_FAILURE() << "the surface cannot be read back";
            return texels;
        }
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Rows are read by pitch, four bytes a texel, so only 32-bit formats give correct values.
        for (UINT y = 0; y < desc.Height; ++y)
            std::memcpy(&texels[size_t(y) * desc.Width], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch,
                        4 * size_t(desc.Width));
        copy->UnlockRect();
        return texels;
    }
    // Fills a 32-bit surface with one value through a system-memory copy.
    void Fill(IDirect3DSurface8* surface, DWORD value)
    {
        D3DSURFACE_DESC desc{};
        ASSERT_EQ(surface->GetDesc(&desc), D3D_OK);
        ComPtr<IDirect3DSurface8> source = ImageSurface(desc.Width, desc.Height, desc.Format);
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + 4 * x, &value, 4);
        source->UnlockRect();
        // The filled copy is then copied whole into the target surface.
        ASSERT_EQ(device->CopyRects(source.Get(), nullptr, 0, surface, nullptr), D3D_OK);
    }

    ComPtr<IDirect3DTexture8> callerTexture;
    ComPtr<IDirect3DVertexBuffer8> callerStream;
    ComPtr<IDirect3DIndexBuffer8> callerIndices;
};

}  // namespace zolk::testing
