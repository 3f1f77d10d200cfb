// The sprite renderer: a short script of Begin, End, Draw and DrawTransform calls with random
// matrices, rectangles, colours and device states, on a texture of any format and size, drawn
// into the back buffer of a device of any profile. Checks what a caller can: bad source
// rectangles are refused, and End gives back the caller's states.
#include "fuzz_input.h"
#include "platform/d3d8/raster/fast_paths.h"

using namespace zolk;
using namespace zolk::fuzz;

namespace {

// Device states a caller may have set, which the sprite must give back at End.
constexpr D3DRENDERSTATETYPE kCallerStates[] = {
    D3DRS_CULLMODE, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE, D3DRS_ZENABLE,      D3DRS_SRCBLEND, D3DRS_DESTBLEND,
    D3DRS_ALPHAREF, D3DRS_ALPHAFUNC,        D3DRS_FILLMODE,        D3DRS_ZWRITEENABLE, D3DRS_LIGHTING};

// One value for each entry of kCallerStates, in the table's order; the defaulted equality compares
// every slot, so one changed state makes two snapshots unequal.
struct States {
    DWORD values[sizeof kCallerStates / sizeof kCallerStates[0]];
    bool operator==(const States&) const = default;
};

States Read(IDirect3DDevice8* device)
{
    States states{};
    for (std::size_t i = 0; i < std::size(kCallerStates); ++i)
        device->GetRenderState(kCallerStates[i], &states.values[i]);
    return states;
}

void SetCallerState(IDirect3DDevice8* device, FuzzInput& in)
{
    // Small numbers and the all-ones word; each call sets one of the caller states to one of these
    // values.
    static constexpr DWORD kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFFu};
    device->SetRenderState(in.Pick(kCallerStates), in.Pick(kValues));
}

// The rule that draws are held to: no negative or inverted edges, and left and top may reach the
// texture size but not pass it, while right and bottom are not bounded; on a 16x16 texture, left
// 16 and right 20 is valid, left 17 is not.
bool ValidSourceRect(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.left <= r.right && r.left <= LONG(width) && r.top >= 0 && r.top <= r.bottom &&
        r.top <= LONG(height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // Each switch takes the faster code when the byte is not a multiple of 4, about three inputs
    // in four, so the plain paths still run.
    UseSimd(in.Byte() % 4 != 0);
    platform::raster::EnableFastPaths(in.Byte() % 4 != 0);
    const ComPtr<IDirect3DDevice8> device = HeadlessDevice(in.Profile());

    const UINT width = in.Size(), height = in.Size();
    const D3DFORMAT format = in.Format();
    ComPtr<IDirect3DTexture8> texture;
    // A size or format the profile cannot create ends the input without a failure.
    if (FAILED(device->CreateTexture(width, height, 1, 0, format, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf())))
        return 0;
    ComPtr<IDirect3DSurface8> level;
    texture->GetSurfaceLevel(0, level.ReleaseAndGetAddressOf());
    FillSurface(level.Get(), in);

    ComPtr<IZolkSprite> sprite;
    if (FAILED(ZolkCreateSprite(device.Get(), sprite.ReleaseAndGetAddressOf())))
        Fail("no sprite");
    device->BeginScene();
    bool inBegin = false;
    // saved is refreshed only when Begin opens a new bracket, so End is compared with the states
    // from just before that Begin.
    States saved = Read(device.Get());
    for (int step = 0; step < 8 && !in.Rest().empty(); ++step) {
        const int op = in.Byte() % 6;
        if (op == 0) {
            if (!inBegin)
                saved = Read(device.Get());
            const HRESULT hr = sprite->Begin();
            // Begin must succeed outside a bracket and fail inside one.
            if (SUCCEEDED(hr) == inBegin)
                Fail("Begin answered against the bracket");
            inBegin = true;
        } else if (op == 1) {
            const HRESULT hr = sprite->End();
            if (SUCCEEDED(hr) != inBegin)
                Fail("End answered against the bracket");
            // This runs only when End closed a real bracket.
            if (inBegin && !(Read(device.Get()) == saved))
                Fail("End did not give back the caller's states");
            inBegin = false;
        } else if (op == 2) {
            // Caller states change only outside the bracket, so a difference at End can only come
            // from the sprite.
            if (!inBegin)
                SetCallerState(device.Get(), in);
        } else {
            const bool withRect = in.Bool();
            const RECT rect = in.Rect(width, height);
            const D3DCOLOR color = in.U32();
            const States before = Read(device.Get());
            HRESULT hr;
            if (op == 3) {
                ZolkMatrix m;
                for (auto& row : m.m)
                    for (float& value : row)
                        value = in.Float();
                hr = sprite->DrawTransform(texture.Get(), withRect ? &rect : nullptr, in.Bool() ? &m : nullptr, color);
            } else {
                const ZolkVector2 scaling(in.Float(), in.Float()), center(in.Float(), in.Float()),
                    translation(in.Float(), in.Float());
                const float rotation = in.Float();
                // The low three bits choose which of scaling, center and translation are passed; 5
                // passes scaling and translation but no center.
                const std::uint8_t given = in.Byte();
                hr = sprite->Draw(texture.Get(), withRect ? &rect : nullptr, given & 1 ? &scaling : nullptr,
                                  given & 2 ? &center : nullptr, rotation, given & 4 ? &translation : nullptr, color);
            }
            // Without a rectangle a draw always counts as valid, whatever the matrix, scaling or
            // colour.
            const bool valid = !withRect || ValidSourceRect(rect, width, height);
            if (SUCCEEDED(hr) != valid)
                Fail(valid ? "a draw with a valid source rectangle failed" : "a bad source rectangle was accepted");
            // Inside a bracket the sprite may keep its own states until End, so only draws outside
            // it must leave them alone.
            if (!inBegin && !(Read(device.Get()) == before))
                Fail("a draw outside Begin and End changed the caller's states");
        }
    }
    // Closes a bracket left open when the script ran out, before EndScene.
    if (inBegin)
        sprite->End();
    device->EndScene();
    return 0;
}
