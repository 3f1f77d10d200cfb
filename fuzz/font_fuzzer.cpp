// Text: DrawTextA/W of the GDI stand-in and IZolkFont's DrawTextA/W with any format flags, any
// rectangle and any bytes as Windows-1252 or UTF-16 text, in a font of any face, size and style.
// Checks what a caller can: DT_CALCRECT keeps the rectangle's top-left and gives a box no smaller
// than empty, heights are never negative, and every GDI object is gone again afterwards. A single
// line aligned to the bottom or centre answers the offset from the rectangle's top to the text's
// bottom instead, which an upside-down rectangle makes negative.
#include "fuzz_input.h"

using namespace zolk;
using namespace zolk::fuzz;

namespace {

constexpr const char* kFaces[] = {"Arial", "Times New Roman", "Courier New", "DejaVu Sans", "DejaVu Math TeX Gyre",
                                  "",      "No Such Face"};
// Short texts keep the renderer's DIB small: its size follows the text's box.
constexpr std::size_t kMaxText = 128;

LOGFONTA FuzzedDescription(FuzzInput& in)
{
    LOGFONTA description{};
    description.lfHeight = static_cast<LONG>(static_cast<std::int8_t>(in.Byte())) % 33;
    description.lfWidth = in.Byte() % 8 == 0 ? in.Byte() % 20 : 0;
    description.lfWeight = static_cast<LONG>(in.Below(10) * 100);
    const std::uint8_t style = in.Byte();
    description.lfItalic = style & 1;
    description.lfUnderline = (style >> 1) & 1;
    description.lfStrikeOut = (style >> 2) & 1;
    description.lfPitchAndFamily = in.Byte();
    std::strncpy(description.lfFaceName, in.Pick(kFaces), LF_FACESIZE - 1);
    return description;
}

RECT FuzzedRect(FuzzInput& in)
{
    const auto coordinate = [&] { return static_cast<LONG>(static_cast<std::int16_t>(in.U16())) / 64; };
    return RECT{coordinate(), coordinate(), coordinate(), coordinate()};
}

void CheckCalcRect(const RECT& before, const RECT& after, int height)
{
    if (after.left != before.left || after.top != before.top)
        Fail("DT_CALCRECT moved the rectangle's top-left");
    if (after.right < after.left || after.bottom < after.top || height < 0)
        Fail("DT_CALCRECT gave a negative size");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int objectsBefore = ZolkPlatformGdiObjectCount();
    FuzzInput in(data, size);
    const LOGFONTA description = FuzzedDescription(in);
    const UINT format = in.U32();
    const RECT rect = FuzzedRect(in);
    const bool wide = in.Bool();
    const bool terminated = in.Bool();
    const platform::DeviceProfile profile = in.Profile();
    const D3DCOLOR color = in.U32();
    std::span<const std::uint8_t> rest = in.Rest();
    if (rest.size() > kMaxText * 2)
        rest = rest.first(kMaxText * 2);

    // The text as the caller would hold it: bytes, or little-endian UTF-16 units, with or
    // without a terminator.
    std::vector<char> narrow(rest.begin(), rest.end());
    std::vector<WCHAR> units(rest.size() / 2);
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<WCHAR>(rest[2 * i] | rest[2 * i + 1] << 8);
    int count = wide ? int(units.size()) : int(narrow.size());
    if (terminated) {
        narrow.push_back('\0');
        units.push_back(0);
        count = -1;
    }

    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 64, -48, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    HFONT font = CreateFontIndirectA(&description);
    if (!dc || !dib || !font)
        Fail("no device context, DIB or font");
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, format & 0x80000000u ? TRANSPARENT : OPAQUE);
    RECT gdiRect = rect;
    // Under DT_TABSTOP bits 8-15 are the tab size, so DT_CALCRECT among them is no flag.
    const bool calcRect = (format & DT_CALCRECT) && !(format & DT_TABSTOP);
    const bool answersOffset = (format & DT_SINGLELINE) && (format & (DT_BOTTOM | DT_VCENTER)) && !calcRect;
    const int gdiHeight = wide ? DrawTextW(dc, units.data(), count, &gdiRect, format)
                               : DrawTextA(dc, narrow.data(), count, &gdiRect, format);
    if (gdiHeight < 0 && !answersOffset)
        Fail("GDI gave a negative height");
    // No text at all (a null pointer) is a failed call, which leaves the rectangle as it was.
    const bool hasText = wide ? units.data() != nullptr : narrow.data() != nullptr;
    if (calcRect && hasText)
        CheckCalcRect(rect, gdiRect, gdiHeight);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    if (!DeleteObject(font) || !DeleteObject(dib) || !DeleteDC(dc))
        Fail("a GDI object could not be deleted");

    {
        const ComPtr<IDirect3DDevice8> device = HeadlessDevice(profile);
        ComPtr<IZolkFont> zolkFont;
        if (FAILED(ZolkCreateFontIndirect(device.Get(), &description, zolkFont.ReleaseAndGetAddressOf())))
            Fail("no font object");
        RECT fontRect = rect;
        device->BeginScene();
        const int height = wide ? zolkFont->DrawTextW(units.data(), count, &fontRect, format, color)
                                : zolkFont->DrawTextA(narrow.data(), count, &fontRect, format, color);
        device->EndScene();
        if (height < 0 && !answersOffset)
            Fail("the font gave a negative height");
    }
    if (ZolkPlatformGdiObjectCount() != objectsBefore)
        Fail("GDI objects outlived their users");
    return 0;
}
