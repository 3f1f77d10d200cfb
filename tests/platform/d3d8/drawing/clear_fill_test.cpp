// Clear on targets of an odd width, where rows end between whole vector stores: every texel of
// the back buffer is checked after a whole clear, a rectangle and a viewport.
#include "tests/platform/d3d8/drawing/drawing_fixture.h"

namespace zolk::platform::testing {
namespace {

// An 8-bit channel in `bits` bits, rounded to nearest.
DWORD Narrow(DWORD value, int bits) { return (value * ((1u << bits) - 1) + 127) / 255; }

// For X8R8G8B8 the whole colour is expected, top byte included. Otherwise each channel is narrowed
// to 5, 6 and 5 bits and packed. For example, 0xFF8080A4 gives red 16, green 32 and blue 20, which
// is 0x8414.
DWORD Packed(D3DFORMAT format, D3DCOLOR color)
{
    if (format == D3DFMT_X8R8G8B8)
        return color;
    return (Narrow((color >> 16) & 0xFF, 5) << 11) | (Narrow((color >> 8) & 0xFF, 6) << 5) | Narrow(color & 0xFF, 5);
}

// Runs once per back-buffer format on a 13x7 target.
class ClearFillTest : public DrawingTest, public ::testing::WithParamInterface<D3DFORMAT> {
protected:
    // Replaces the base SetUp so only one device is made. Its back buffer is made lockable so
    // Texels can read it.
    void SetUp() override
    {
        D3DPRESENT_PARAMETERS parameters = WindowedParameters(kWidth, kHeight);
        parameters.BackBufferFormat = GetParam();
        parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        CreateFor(DeviceProfile::Full, parameters);
    }

    // The back buffer's texels, two or four bytes each.
    std::vector<DWORD> Texels()
    {
        ComPtr<IDirect3DSurface8> target;
        EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, target.ReleaseAndGetAddressOf()), D3D_OK);
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // The vector starts zeroed, so on a little-endian host a 2-byte texel fills the low half
        // and matches Packed's 16-bit value.
        const UINT bytes = GetParam() == D3DFMT_X8R8G8B8 ? 4 : 2;
        std::vector<DWORD> texels(size_t(kWidth) * kHeight);
        // Each row starts at y times Pitch rather than y times width times bytes, because Pitch
        // may exceed the row's bytes.
        for (UINT y = 0; y < kHeight; ++y)
            for (UINT x = 0; x < kWidth; ++x)
                std::memcpy(&texels[size_t(y) * kWidth + x],
                            static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
        target->UnlockRect();
        return texels;
    }

    static constexpr UINT kWidth = 13, kHeight = 7;
};

// The expected colour is worked out in the same order as the clears, so a later area overrides an
// earlier one. The rectangle's right and bottom edges are exclusive, giving columns 3–11 and rows
// 2–4. The viewport covers columns 1–5 and rows 4–6. For example, texel (4,4) falls in both and
// expects kViewport, while texel (12,3) lies past x2 and keeps kWhole.
TEST_P(ClearFillTest, EveryTexelTakesTheColourOfTheLastClearCoveringIt)
{
    constexpr D3DCOLOR kWhole = 0xFF8080A4, kRect = 0xFF102030, kViewport = 0xFFF0E0D0;
    const D3DRECT rect{3, 2, 12, 5};
    const D3DVIEWPORT8 viewport{1, 4, 5, 3, 0.f, 1.f};
    // Runs before SetViewport, while the viewport still spans the whole buffer, so every texel
    // gets kWhole.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kWhole, 0.f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, kRect, 0.f, 0), D3D_OK);
    ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
    // A clear with no rectangles covers only the current viewport.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, kViewport, 0.f, 0), D3D_OK);

    const std::vector<DWORD> texels = Texels();
    for (UINT y = 0; y < kHeight; ++y)
        for (UINT x = 0; x < kWidth; ++x) {
            D3DCOLOR expected = kWhole;
            if (LONG(x) >= rect.x1 && LONG(x) < rect.x2 && LONG(y) >= rect.y1 && LONG(y) < rect.y2)
                expected = kRect;
            if (x >= viewport.X && x < viewport.X + viewport.Width && y >= viewport.Y &&
                y < viewport.Y + viewport.Height)
                expected = kViewport;
            // Stops at the first wrong texel and names its coordinates.
            ASSERT_EQ(texels[size_t(y) * kWidth + x], Packed(GetParam(), expected)) << "texel " << x << "," << y;
        }
}

// The name generator gives each instance a readable format suffix.
INSTANTIATE_TEST_SUITE_P(Formats, ClearFillTest, ::testing::Values(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5),
                         [](const auto& info) { return info.param == D3DFMT_X8R8G8B8 ? "X8R8G8B8" : "R5G6B5"; });

}  // namespace
}  // namespace zolk::platform::testing
