// Volume loading through its public entry points: a volume loaded from memory, from another volume,
// from itself, or from an image file in memory (after the arguments), every argument taken from
// the input. A call may fail; it must not accept a box outside the volumes, change a byte outside
// the destination box, or change anything when it fails.
#include "fuzz_input.h"

using namespace zolk;
using namespace zolk::fuzz;

namespace {

ComPtr<IDirect3DVolume8> NewVolume(IDirect3DDevice8* device, FuzzInput& in)
{
    const UINT width = in.Size(), height = in.Size(), depth = 1 + in.Byte() % 9;
    const D3DFORMAT format = in.Format();
    const D3DPOOL pool = in.Pool();
    ComPtr<IDirect3DVolumeTexture8> texture;
    ComPtr<IDirect3DVolume8> volume;
    if (SUCCEEDED(
            device->CreateVolumeTexture(width, height, depth, 1, 0, format, pool, texture.ReleaseAndGetAddressOf())))
        texture->GetVolumeLevel(0, volume.ReleaseAndGetAddressOf());
    D3DVOLUME_DESC desc{};
    D3DLOCKED_BOX locked{};
    if (!volume || FAILED(volume->GetDesc(&desc)) || FAILED(volume->LockBox(&locked, nullptr, 0)))
        return volume;
    const UnitGrid grid = GridOf(desc.Format);
    for (UINT z = 0; z < desc.Depth; ++z)
        for (UINT y = 0; y < grid.Rows(desc.Height); ++y)
            in.Fill(static_cast<BYTE*>(locked.pBits) + std::ptrdiff_t(z) * locked.SlicePitch +
                        std::ptrdiff_t(y) * locked.RowPitch,
                    std::size_t(grid.Columns(desc.Width)) * grid.unitBytes);
    volume->UnlockBox();
    return volume;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The arguments come from a header of fixed size, so that a file after it keeps its place
    // while the arguments mutate.
    constexpr std::size_t kArgumentBytes = 96;
    FuzzInput in(data, std::min(size, kArgumentBytes));
    UseSimd(in.Byte() % 4 != 0);
    const ComPtr<IDirect3DDevice8> device = HeadlessDevice(in.Profile());
    const ComPtr<IDirect3DVolume8> destination = NewVolume(device.Get(), in);
    if (!destination)
        return 0;
    D3DVOLUME_DESC desc{};
    destination->GetDesc(&desc);

    PALETTEENTRY destinationPalette[256], sourcePalette[256];
    const PALETTEENTRY* destinationPaletteArg = in.Palette(destinationPalette);
    const bool wholeDestination = in.Byte() % 4 == 0;
    const D3DBOX destinationBox = wholeDestination ? D3DBOX{0, 0, desc.Width, desc.Height, 0, desc.Depth}
                                                   : in.Box(desc.Width, desc.Height, desc.Depth);
    const DWORD filter = in.Filter();
    const D3DCOLOR colorKey = in.ColorKey();
    const PALETTEENTRY* sourcePaletteArg = in.Palette(sourcePalette);
    const int road = in.Byte() % 4;

    bool sourceInside = true;
    HRESULT hr;
    const Snapshot before = Take(destination.Get());
    const D3DBOX* destinationArg = wholeDestination ? nullptr : &destinationBox;
    if (road == 0) {
        // The source box is taken on trust, so the memory is made to hold it: every unit up to
        // its right, bottom and back edges, rows and slices as far apart as the pitches say.
        const D3DFORMAT format = in.Format();
        D3DBOX box = in.Box(in.Size(), in.Size(), 1 + in.Byte() % 9);
        box.Left = std::min(box.Left, 80u), box.Right = std::min(box.Right, 80u);
        box.Top = std::min(box.Top, 80u), box.Bottom = std::min(box.Bottom, 80u);
        box.Front = std::min(box.Front, 12u), box.Back = std::min(box.Back, 12u);
        const UnitGrid grid = GridOf(format);
        const UINT rowBytes = std::max(grid.Columns(std::max(box.Left, box.Right)) * grid.unitBytes, 1u);
        const UINT rows = std::max(grid.Rows(std::max(box.Top, box.Bottom)), 1u);
        const UINT rowPitch = rowBytes + in.Byte() % 5;
        const UINT slicePitch = rowPitch * rows + in.Byte() % 5;
        std::vector<std::uint8_t> memory(std::size_t(slicePitch) * std::max({box.Front, box.Back, 1u}));
        in.Fill(memory.data(), memory.size());
        hr = ZolkLoadVolumeFromMemory(destination.Get(), destinationPaletteArg, destinationArg, memory.data(), format,
                                      rowPitch, slicePitch, sourcePaletteArg, &box, filter, colorKey);
    } else if (road == 3) {
        const D3DBOX box = in.Box(in.Size(), in.Size(), 1 + in.Byte() % 9);
        const bool wholeSource = in.Bool();
        const std::span<const std::uint8_t> file =
            size > kArgumentBytes ? std::span(data + kArgumentBytes, size - kArgumentBytes) : std::span(data, 0);
        ZolkImageInfo info{};
        hr = ZolkLoadVolumeFromFileInMemory(destination.Get(), destinationPaletteArg, destinationArg, file.data(),
                                            UINT(file.size()), wholeSource ? nullptr : &box, filter, colorKey, &info);
        sourceInside = wholeSource || FAILED(hr) || Inside(box, info.width, info.height, info.depth);
    } else {
        const ComPtr<IDirect3DVolume8> source = road == 1 ? NewVolume(device.Get(), in) : destination;
        if (!source)
            return 0;
        D3DVOLUME_DESC sourceDesc{};
        source->GetDesc(&sourceDesc);
        const bool wholeSource = in.Byte() % 4 == 0;
        const D3DBOX box = in.Box(sourceDesc.Width, sourceDesc.Height, sourceDesc.Depth);
        sourceInside = wholeSource || Inside(box, sourceDesc.Width, sourceDesc.Height, sourceDesc.Depth);
        hr = ZolkLoadVolumeFromVolume(destination.Get(), destinationPaletteArg, destinationArg, source.Get(),
                                      sourcePaletteArg, wholeSource ? nullptr : &box, filter, colorKey);
    }
    const Snapshot after = Take(destination.Get());

    if (SUCCEEDED(hr)) {
        if (!Inside(destinationBox, desc.Width, desc.Height, desc.Depth))
            Fail("a destination box outside the volume was accepted");
        if (!sourceInside)
            Fail("a source box outside the volume was accepted");
        ExpectOnlyInside(before, after, &destinationBox);
    } else if (hr != E_OUTOFMEMORY) {
        ExpectUnchanged(before, after);
    }
    return 0;
}
