// A screenful of text per frame: about 2,000 characters in 1024 x 768, two faces, forty lines,
// each line one IZolkFont::DrawTextA on the full profile. Beside it, in the same run:
// - the same frame drawn as pre-rendered sprites, one sprite per character from a glyph atlas
//   made once (the baseline: "x_sprites" is a frame's time over the sprite frame's);
// - GDI alone: the measuring and drawing calls the renderer makes, into a DIB, for the forty
//   lines, which is the rasterising share of a text frame ("gdi_share").
// The ratios are of processor time, which other programs on a shared machine do not inflate;
// frames/s is wall-clock time.
#include <zolk/zolk.h>

#include <algorithm>
#include <array>
#include <benchmark/benchmark.h>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/d3d8/device_control.h"
#include "zolk/core/com_ptr.h"

namespace {

using zolk::ComPtr;

// The back buffer and the atlas use these sizes, and `LineRect` lays out the lines inside them: 40
// lines of 50 characters give the 2,000 characters drawn each frame.
constexpr UINT kWidth = 1024;
constexpr UINT kHeight = 768;
constexpr int kLines = 40;
constexpr int kCharactersPerLine = 50;
// Indexed by `i & 1`, the same index that picks the face, so each face always draws in its own
// colour.
constexpr D3DCOLOR kColors[2] = {0xFFFFFFFF, 0xFFFFD080};

// Builds a zeroed `LOGFONTA`. In GDI a negative `lfHeight` asks for a character height rather than
// a cell height. Copying at most `LF_FACESIZE - 1` bytes leaves the final zero from the
// value-initialisation, so the face name is always terminated.
LOGFONTA Description(const char* face, LONG height)
{
    LOGFONTA description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    std::strncpy(description.lfFaceName, face, LF_FACESIZE - 1);
    return description;
}
// `TextScene`, `GlyphAtlas` and `GdiOnly` all build their fonts from these two descriptions, so
// the three frames draw with the same faces. Index 0 serves even lines and index 1 serves odd
// lines.
const std::array kFaces = {Description("Arial", -14), Description("Times New Roman", -16)};

// Forty lines of fifty printable characters, different on every line.
std::vector<std::string> ScreenOfText()
{
    // Every character comes from this source, so only printable ASCII reaches `GlyphAtlas::Cell`.
    // That matters because the atlas fills only cells 32 to 126.
    const std::string source = "The quick brown fox jumps over the lazy dog; "
                               "Pack my box with five dozen liquor jugs! 0123456789 ";
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        std::string line;
        for (int c = 0; c < kCharactersPerLine; ++c)
            line += source[(i * 7 + c) % source.size()];
        lines.push_back(line);
    }
    return lines;
}

RECT LineRect(int line) { return RECT{16, 8 + line * 19, LONG(kWidth) - 16, 8 + line * 19 + 19}; }

// A headless full-profile device with the two fonts.
class TextScene {
public:
    // The device profile is set before any Direct3D object is created. Each failure returns early
    // with `m_ready` still false, and the destructor still releases whatever was made.
    TextScene()
    {
        zolk::platform::SetDeviceProfile(zolk::platform::DeviceProfile::Full);
        m_direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
        if (!m_direct3d)
            return;
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = kWidth;
        parameters.BackBufferHeight = kHeight;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
        parameters.Windowed = TRUE;
        if (FAILED(m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                            m_device.ReleaseAndGetAddressOf())))
            return;
        // A failure on either face leaves the scene unready, so callers must check `Ready()`
        // before drawing.
        for (size_t i = 0; i < kFaces.size(); ++i)
            if (FAILED(ZolkCreateFontIndirect(m_device.Get(), &kFaces[i], m_fonts[i].ReleaseAndGetAddressOf())))
                return;
        m_ready = true;
    }
    // Releases the fonts first, then the device, then the Direct3D object, so each is released
    // before whatever created it. Only then does it clear the profile that the constructor set.
    ~TextScene()
    {
        for (auto& font : m_fonts)
            font.Reset();
        m_device.Reset();
        m_direct3d.Reset();
        zolk::platform::ClearDeviceProfile();
    }

    bool Ready() const { return m_ready; }
    IDirect3DDevice8* Device() const { return m_device.Get(); }
    // There is no bounds check: `i` must be 0 or 1.
    IZolkFont* Font(int i) const { return m_fonts[i].Get(); }

    // Requires `Ready()`. The frame clears the target, opens a scene and brackets all forty lines
    // with `Begin`/`End` on font 0 only. The odd lines draw through font 1 inside that bracket.
    bool DrawTextFrame(const std::vector<std::string>& lines) const
    {
        m_device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 0.f, 0);
        m_device->BeginScene();
        m_fonts[0]->Begin();
        bool drawn = true;
        for (int i = 0; i < kLines; ++i) {
            RECT rect = LineRect(i);
            // Using `&=` means one line returning zero or less fails the whole frame, while the
            // remaining lines are still drawn.
            drawn &=
                m_fonts[i & 1]->DrawTextA(lines[i].c_str(), -1, &rect, DT_LEFT | DT_SINGLELINE, kColors[i & 1]) > 0;
        }
        m_fonts[0]->End();
        m_device->EndScene();
        return drawn;
    }

private:
    ComPtr<IDirect3D8> m_direct3d;
    ComPtr<IDirect3DDevice8> m_device;
    std::array<ComPtr<IZolkFont>, 2> m_fonts;
    // Becomes true only after the device and both fonts exist.
    bool m_ready = false;
};

// The printable ASCII characters of both faces rendered once by GDI into one texture, with each
// character's cell and advance.
class GlyphAtlas {
public:
    // Side length of both the GDI DIB and the Direct3D texture. The glyphs of both faces must fit
    // inside it.
    static constexpr UINT kSize = 512;

    // Draws each glyph in white on black into a 32-bit DIB and records where each one landed. It
    // then copies the pixels into a managed texture. Returns false if the texture cannot be
    // created or locked, and the GDI objects are released in either case.
    bool Build(IDirect3DDevice8* device)
    {
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        // The negative height makes the DIB top-down, so row 0 is the top row. This matches the
        // row order of the texture copy below.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), LONG(kSize), -LONG(kSize), 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ oldBitmap = SelectObject(dc, dib);
        SetBkColor(dc, 0);
        SetTextColor(dc, 0xFFFFFF);
        LONG x = 0, y = 0;
        // `x` and `y` carry over from the first face, so the second face's glyphs continue after
        // the first face's in the same texture.
        for (size_t face = 0; face < kFaces.size(); ++face) {
            HFONT font = CreateFontIndirectA(&kFaces[face]);
            HGDIOBJ oldFont = SelectObject(dc, font);
            for (int c = 32; c < 127; ++c) {
                const char ch = char(c);
                SIZE size{};
                GetTextExtentPoint32A(dc, &ch, 1, &size);
                // A glyph that would cross the right edge moves to the start of the next row, 20
                // pixels down. For example, x = 500 and a width of 14 gives 514 > 512, so the
                // glyph goes to x = 0.
                if (x + size.cx > LONG(kSize)) {
                    x = 0;
                    y += 20;
                }
                // The cell's width is the measured advance. `DrawSpriteFrame` uses it both as the
                // source rectangle and as the step to the next character.
                RECT cell{x, y, x + size.cx, y + size.cy};
                DrawTextA(dc, &ch, 1, &cell, DT_NOPREFIX | DT_SINGLELINE);
                m_cells[face][c] = cell;
                x += size.cx;
            }
            SelectObject(dc, oldFont);
            DeleteObject(font);
        }
        bool made = SUCCEEDED(device->CreateTexture(kSize, kSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                                    m_texture.ReleaseAndGetAddressOf()));
        D3DLOCKED_RECT locked{};
        if (made && SUCCEEDED(m_texture->LockRect(0, &locked, nullptr, 0))) {
            for (UINT row = 0; row < kSize; ++row) {
                const DWORD* from = static_cast<const DWORD*>(bits) + row * kSize;
                auto* to = reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + row * locked.Pitch);
                for (UINT column = 0; column < kSize; ++column)
                    to[column] = (from[column] << 24) | 0xFFFFFF;
            }
            m_texture->UnlockRect(0);
        } else {
            made = false;
        }
        SelectObject(dc, oldBitmap);
        DeleteObject(dib);
        DeleteDC(dc);
        return made;
    }

    IDirect3DTexture8* Texture() const { return m_texture.Get(); }
    const RECT& Cell(int face, unsigned char c) const { return m_cells[face][c]; }

private:
    ComPtr<IDirect3DTexture8> m_texture;
    // Value-initialised, so cells 0 to 31 and 127 stay as empty rectangles.
    RECT m_cells[2][128] = {};
};

// Uses the same clear, scene and face/colour choice per line as `TextScene::DrawTextFrame`. Each
// character is one sprite `Draw`, and the pen moves right by the cell's width, so there is no
// kerning.
void DrawSpriteFrame(IDirect3DDevice8* device, IZolkSprite* sprite, const GlyphAtlas& atlas,
                     const std::vector<std::string>& lines)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 0.f, 0);
    device->BeginScene();
    sprite->Begin();
    for (int i = 0; i < kLines; ++i) {
        const RECT line = LineRect(i);
        float x = float(line.left);
        for (unsigned char c : lines[i]) {
            const RECT& cell = atlas.Cell(i & 1, c);
            const ZolkVector2 at(x, float(line.top));
            sprite->Draw(atlas.Texture(), &cell, nullptr, nullptr, 0.f, &at, kColors[i & 1]);
            x += float(cell.right - cell.left);
        }
    }
    sprite->End();
    device->EndScene();
}

// `std::clock` measures processor time used by the program, not elapsed time.
double ProcessorSeconds() { return double(std::clock()) / CLOCKS_PER_SEC; }

// One untimed call first warms caches and lazy state. The result is the average processor time of
// the next `frames` calls. For example, 50 frames in 0.1 s give 2 ms.
template <class Frame>
double SecondsPerFrame(Frame&& frame, int frames = 50)
{
    frame();
    const double start = ProcessorSeconds();
    for (int i = 0; i < frames; ++i)
        frame();
    return (ProcessorSeconds() - start) / frames;
}

// What GDI does for the renderer on one frame: for each line, select the font, measure, clear
// the area and draw, white on black into the DIB.
class GdiOnly {
public:
    // The DIB is 1024 x 256 and top-down. Every line is measured and drawn at its top-left corner
    // rather than at its screen position, so each line overwrites the previous one.
    GdiOnly()
    {
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 1024, -256, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_dib = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_oldBitmap = SelectObject(m_dc, m_dib);
        SetBkColor(m_dc, 0);
        SetTextColor(m_dc, 0xFFFFFF);
        for (size_t i = 0; i < kFaces.size(); ++i)
            m_fonts[i] = CreateFontIndirectA(&kFaces[i]);
        m_oldFont = SelectObject(m_dc, m_fonts[0]);
    }
    // Restores the original bitmap and font before deleting its own, so no deleted object is still
    // selected into the DC.
    ~GdiOnly()
    {
        SelectObject(m_dc, m_oldFont);
        SelectObject(m_dc, m_oldBitmap);
        for (HFONT font : m_fonts)
            DeleteObject(font);
        DeleteObject(m_dib);
        DeleteDC(m_dc);
    }

    void Frame(const std::vector<std::string>& lines)
    {
        for (int i = 0; i < kLines; ++i) {
            SelectObject(m_dc, m_fonts[i & 1]);
            const RECT line = LineRect(i);
            RECT measured{0, 0, line.right - line.left, line.bottom - line.top};
            // `DT_CALCRECT` only measures. It shrinks `measured` to the text's extent without
            // drawing, and the clear and draw below use that extent.
            DrawTextA(m_dc, lines[i].c_str(), -1, &measured, DT_SINGLELINE | DT_CALCRECT);
            auto* pixels = static_cast<DWORD*>(m_bits);
            for (LONG y = 0; y < measured.bottom; ++y)
                std::memset(pixels + y * 1024, 0, size_t(measured.right) * 4);
            DrawTextA(m_dc, lines[i].c_str(), -1, &measured, DT_SINGLELINE);
        }
        // Keeps the written pixels observable so the drawing is not treated as dead work.
        benchmark::DoNotOptimize(m_bits);
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_dib = nullptr;
    void* m_bits = nullptr;
    HGDIOBJ m_oldBitmap = nullptr;
    HGDIOBJ m_oldFont = nullptr;
    std::array<HFONT, 2> m_fonts{};
};

// The sprite and GDI frames are timed first, outside the benchmark loop. The text frame is then
// timed in processor time around the loop, so all three ratios use the same clock.
void BM_FontDrawTextFrame(benchmark::State& state)
{
    TextScene scene;
    ComPtr<IZolkSprite> sprite;
    GlyphAtlas atlas;
    if (!scene.Ready() || FAILED(ZolkCreateSprite(scene.Device(), sprite.ReleaseAndGetAddressOf())) ||
        !atlas.Build(scene.Device())) {
        state.SkipWithError("no device, fonts or glyph atlas");
        return;
    }
    const std::vector<std::string> lines = ScreenOfText();
    // The lambda captures by reference. `scene`, `sprite`, `atlas` and `lines` all outlive both
    // timings.
    const double spriteFrame = SecondsPerFrame([&] { DrawSpriteFrame(scene.Device(), sprite.Get(), atlas, lines); });
    GdiOnly gdi;
    const double gdiFrame = SecondsPerFrame([&] { gdi.Frame(lines); });

    const double start = ProcessorSeconds();
    for (auto _ : state)
        if (!scene.DrawTextFrame(lines)) {
            state.SkipWithError("a line was not drawn");
            break;
        }
    // `std::max` keeps the divisor at 1 or more, so a loop that never ran still gives a finite
    // per-frame time.
    const double textFrame = (ProcessorSeconds() - start) / double(std::max<int64_t>(state.iterations(), 1));
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // For example, a 4 ms text frame against a 1 ms sprite frame gives `x_sprites` = 4. Against a
    // 2 ms GDI frame, `gdi_share` = 0.5.
    state.counters["x_sprites"] = textFrame / spriteFrame;
    state.counters["gdi_share"] = gdiFrame / textFrame;
}
// `UseRealTime` makes the library's time, and so the `kIsRate` frames/s counter, wall-clock based.
// Each run lasts at least 2 s.
BENCHMARK(BM_FontDrawTextFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// The baseline frame on its own: 2,000 sprites from the glyph atlas.
void BM_PrerenderedSpriteFrame(benchmark::State& state)
{
    TextScene scene;
    ComPtr<IZolkSprite> sprite;
    GlyphAtlas atlas;
    if (!scene.Ready() || FAILED(ZolkCreateSprite(scene.Device(), sprite.ReleaseAndGetAddressOf())) ||
        !atlas.Build(scene.Device())) {
        state.SkipWithError("no device, fonts or glyph atlas");
        return;
    }
    const std::vector<std::string> lines = ScreenOfText();
    // Needs the same device, sprite and atlas checks as the text benchmark; any failure skips
    // before the loop.
    for (auto _ : state)
        DrawSpriteFrame(scene.Device(), sprite.Get(), atlas, lines);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PrerenderedSpriteFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

// GDI's share alone: measuring and drawing the forty lines into the DIB.
void BM_GdiRasteriseFrame(benchmark::State& state)
{
    // Needs no Direct3D device, so it has no skip path.
    const std::vector<std::string> lines = ScreenOfText();
    GdiOnly gdi;
    for (auto _ : state)
        gdi.Frame(lines);
    state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GdiRasteriseFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

}  // namespace
