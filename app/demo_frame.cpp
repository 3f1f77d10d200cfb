/*
 * Draws one frame: it clears the back buffer, draws a hundred copies of the texture at positions
 * computed from the frame number and each copy's index, then presents. The frame counter advances
 * only after BeginScene succeeds, so failed frames do not move the pattern.
 */
#include <cmath>

#include "app/demo_app.h"

namespace solvarv1 {

namespace {

constexpr D3DCOLOR kBackground = 0xFF8080A4;
constexpr int kSprites = 100;
// The single-precision 6.28 the pattern was made with, widened.
constexpr double kTurn = double(6.28f);

}  // namespace

POINT SpritePosition(int frame, int index)
{
    // Worked example for frame 1, index 0: y = trunc(cos(0.0174) * -200) + 365 = trunc(-199.97) +
    // 365 = 166, because trunc rounds toward zero. x = trunc(cos(0.0410) * 299.99) + 500 = 799.
    const double y = std::trunc(std::cos(double(frame + 5 * index) * kTurn / 360) * double(index - 200)) + 365;
    const double r = std::cos((frame * 0.35 + double(2 * index)) * kTurn / 360) * 300;
    const double x = std::trunc(std::cos((frame * 2.35 + double(5 * index)) * kTurn / 360) * r) + 500;
    return POINT{LONG(x), LONG(y)};
}

HRESULT DrawSpriteAt(int x, int y)
{
    DemoApp& demo = TheDemo();
    const ZolkVector2 translation{float(x), float(y)};
    demo.sprite->Begin();
    const HRESULT hr = demo.sprite->Draw(demo.texture, nullptr, nullptr, nullptr, 0.f, &translation, 0xFFFFFFFF);
    demo.sprite->End();
    return hr;
}

HRESULT RenderFrame()
{
    DemoApp& demo = TheDemo();
    demo.device->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 0.f, 0);
    if (const HRESULT hr = demo.device->BeginScene(); FAILED(hr))
        return hr;
    const int frame = ++demo.frameCount;
    // Draw results are discarded. Only scene and Present failures reach the message loop, which
    // then calls RestoreDevice.
    for (int i = 0; i < kSprites; ++i) {
        const POINT at = SpritePosition(frame, i);
        (void)DrawSpriteAt(at.x, at.y);
    }
    if (const HRESULT hr = demo.device->EndScene(); FAILED(hr))
        return hr;
    return demo.device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace solvarv1
