// The blit engine through its public entry points: a surface loaded from memory, from another
// surface, or from itself, with every argument taken from the input. A call may fail; it must not
// accept a rectangle outside either surface, change a byte outside the destination rectangle, or
// change anything when it fails.
#include "fuzz_input.h"

using namespace zolk;
using namespace zolk::fuzz;

namespace {

// Takes 1..67 for width and height and any format and pool from the input. The result is null when
// texture creation or GetSurfaceLevel fails; otherwise level 0 is filled from the input.
ComPtr<IDirect3DSurface8> NewSurface(IDirect3DDevice8* device, FuzzInput& in)
{
    const UINT width = in.Size(), height = in.Size();
    const D3DFORMAT format = in.Format();
    const D3DPOOL pool = in.Pool();
    ComPtr<IDirect3DTexture8> texture;
    ComPtr<IDirect3DSurface8> surface;
    if (SUCCEEDED(device->CreateTexture(width, height, 1, 0, format, pool, texture.ReleaseAndGetAddressOf())))
        texture->GetSurfaceLevel(0, surface.ReleaseAndGetAddressOf());
    if (surface)
        FillSurface(surface.Get(), in);
    return surface;
}

// Source memory that holds every unit of `rect` (pixel 0, 0 at the start), rows `pitch` apart.
struct SourceMemory {
    // pitch * rows bytes, with the last row padded like the others.
    std::vector<std::uint8_t> bytes;
    UINT pitch = 0;
};

// The larger of each pair of edges is used, so a reversed rectangle is still covered. For example,
// with 4x4 units of 8 bytes and right = 10, Columns gives 3 units and so 24 row bytes; bottom = 5
// gives 2 rows. The minimum of 1 keeps the buffer non-empty when the rectangle is empty or
// unitBytes is 0.
SourceMemory MemoryFor(D3DFORMAT format, const RECT& rect, FuzzInput& in)
{
    SourceMemory memory;
    const UnitGrid grid = GridOf(format);
    const UINT right = UINT(std::max(rect.left, rect.right)), bottom = UINT(std::max(rect.top, rect.bottom));
    const UINT rowBytes = std::max(grid.Columns(right) * grid.unitBytes, 1u);
    // Two zeros make a tight pitch the likeliest choice, while the odd paddings give unaligned
    // pitches.
    static constexpr UINT kPadding[] = {0, 0, 1, 3, 4, 64};
    memory.pitch = rowBytes + in.Pick(kPadding);
    memory.bytes.resize(std::size_t(memory.pitch) * std::max(grid.Rows(bottom), 1u));
    in.Fill(memory.bytes.data(), memory.bytes.size());
    return memory;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput in(data, size);
    // SIMD is on for three byte values in four.
    UseSimd(in.Byte() % 4 != 0);
    const ComPtr<IDirect3DDevice8> device = HeadlessDevice(in.Profile());
    const ComPtr<IDirect3DSurface8> destination = NewSurface(device.Get(), in);
    if (!destination)
        return 0;
    D3DSURFACE_DESC desc{};
    destination->GetDesc(&desc);

    PALETTEENTRY destinationPalette[256], sourcePalette[256];
    const PALETTEENTRY* destinationPaletteArg = in.Palette(destinationPalette);
    // Even when null is passed, destinationRect holds the full surface for the checks below.
    const bool wholeDestination = in.Byte() % 4 == 0;
    const RECT destinationRect =
        wholeDestination ? RECT{0, 0, LONG(desc.Width), LONG(desc.Height)} : in.Rect(desc.Width, desc.Height);
    const DWORD filter = in.Filter();
    const D3DCOLOR colorKey = in.ColorKey();
    const PALETTEENTRY* sourcePaletteArg = in.Palette(sourcePalette);
    // 0 loads from memory, 1 from a second surface, and 2 from the destination itself.
    const int road = in.Byte() % 3;

    bool sourceInside = true;
    HRESULT hr;
    const Snapshot before = Take(destination.Get());
    if (road == 0) {
        // The source rectangle is taken on trust, so the memory is made to hold it.
        const D3DFORMAT format = in.Format();
        const UINT width = in.Size(), height = in.Size();
        RECT sourceRect = in.Rect(width, height);
        // Negative edges are clamped to 0 because the memory starts at pixel 0. This road leaves
        // sourceInside true, since no surface bounds the memory.
        sourceRect.left = std::max<LONG>(sourceRect.left, 0), sourceRect.top = std::max<LONG>(sourceRect.top, 0);
        sourceRect.right = std::max<LONG>(sourceRect.right, 0),
        sourceRect.bottom = std::max<LONG>(sourceRect.bottom, 0);
        const SourceMemory memory = MemoryFor(format, sourceRect, in);
        hr = ZolkLoadSurfaceFromMemory(destination.Get(), destinationPaletteArg,
                                       wholeDestination ? nullptr : &destinationRect, memory.bytes.data(), format,
                                       memory.pitch, sourcePaletteArg, &sourceRect, filter, colorKey);
    } else {
        // On road 2 the source and destination are one surface, so the copy overlaps itself.
        const ComPtr<IDirect3DSurface8> source = road == 1 ? NewSurface(device.Get(), in) : destination;
        if (!source)
            return 0;
        D3DSURFACE_DESC sourceDesc{};
        source->GetDesc(&sourceDesc);
        const bool wholeSource = in.Byte() % 4 == 0;
        const RECT sourceRect = in.Rect(sourceDesc.Width, sourceDesc.Height);
        // A null source rectangle means the whole surface, which always counts as inside.
        sourceInside = wholeSource || Inside(sourceRect, sourceDesc.Width, sourceDesc.Height);
        hr = ZolkLoadSurfaceFromSurface(destination.Get(), destinationPaletteArg,
                                        wholeDestination ? nullptr : &destinationRect, source.Get(), sourcePaletteArg,
                                        wholeSource ? nullptr : &sourceRect, filter, colorKey);
    }
    const Snapshot after = Take(destination.Get());

    // On success, both rectangles must have been in bounds and only units touched by the
    // destination may differ. A failure other than E_OUTOFMEMORY must leave every byte as it was.
    if (SUCCEEDED(hr)) {
        if (!Inside(destinationRect, desc.Width, desc.Height))
            Fail("a destination rectangle outside the surface was accepted");
        if (!sourceInside)
            Fail("a source rectangle outside the surface was accepted");
        const D3DBOX box = BoxOf(destinationRect);
        ExpectOnlyInside(before, after, &box);
    } else if (hr != E_OUTOFMEMORY) {
        ExpectUnchanged(before, after);
    }
    return 0;
}
