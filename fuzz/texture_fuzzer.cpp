// The texture pipelines: a texture, cube texture or volume texture from an image file in memory
// with every argument taken from the input, the requirement check of the same request, and mip
// filtering of what was made. The file follows the arguments.
#include "fuzz_input.h"

using namespace zolk;
using namespace zolk::fuzz;

namespace {

// Sizes and level counts: mostly small, sometimes the defaults or near the 32-bit limit.
UINT Extent(FuzzInput& in)
{
    static constexpr UINT kSpecial[] = {0, ZOLK_DEFAULT, 0xFFFFFFFEu, 0xFFFFFFFDu, 0x80000001u, 4096, 1};
    const std::uint8_t choice = in.Byte();
    return choice < 224 ? 1 + choice % 67 : kSpecial[choice % 7];
}

DWORD Usage(FuzzInput& in)
{
    static constexpr DWORD kUsages[] = {
        0, 0, ZOLK_DEFAULT, D3DUSAGE_DYNAMIC, D3DUSAGE_RENDERTARGET, D3DUSAGE_WRITEONLY, 0x10};
    return in.Pick(kUsages);
}

// An answered request that the device cannot create contradicts the check.
void ExpectCreatable(IDirect3DDevice8* device, D3DRESOURCETYPE type, UINT width, UINT height, UINT depth, UINT levels,
                     DWORD usage, D3DFORMAT format, D3DPOOL pool)
{
    if (width == 0 || height == 0 || depth == 0 || levels == 0)
        Fail("a requirement check answered an empty size or no levels");
    // The scratch pool is not checked against the device: any format passes through unchanged.
    if (usage != 0 || pool == D3DPOOL_SCRATCH || std::uint64_t(width) * height * depth > (1u << 18))
        return;
    HRESULT hr;
    if (type == D3DRTYPE_TEXTURE) {
        ComPtr<IDirect3DTexture8> texture;
        hr = device->CreateTexture(width, height, levels, usage, format, pool, texture.ReleaseAndGetAddressOf());
    } else if (type == D3DRTYPE_CUBETEXTURE) {
        ComPtr<IDirect3DCubeTexture8> texture;
        hr = device->CreateCubeTexture(width, levels, usage, format, pool, texture.ReleaseAndGetAddressOf());
    } else {
        ComPtr<IDirect3DVolumeTexture8> texture;
        hr = device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool,
                                         texture.ReleaseAndGetAddressOf());
    }
    if (FAILED(hr))
        Fail("the device refused what a requirement check answered");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The arguments come from a header of fixed size, so that the file after it keeps its place
    // while the arguments mutate.
    constexpr std::size_t kArgumentBytes = 48;
    FuzzInput in(data, std::min(size, kArgumentBytes));
    UseSimd(in.Byte() % 4 != 0);
    const ComPtr<IDirect3DDevice8> device = HeadlessDevice(in.Profile());
    const D3DRESOURCETYPE kTypes[] = {D3DRTYPE_TEXTURE, D3DRTYPE_CUBETEXTURE, D3DRTYPE_VOLUMETEXTURE};
    const D3DRESOURCETYPE type = in.Pick(kTypes);
    const UINT requestWidth = Extent(in), requestHeight = Extent(in), requestDepth = Extent(in);
    const UINT levels = Extent(in) % 12;
    const DWORD usage = Usage(in);
    const D3DFORMAT format = in.Format();
    const D3DPOOL pool = in.Pool();
    const DWORD filter = in.Filter(), mipFilter = in.Filter();
    const D3DCOLOR colorKey = in.ColorKey();
    const bool wantInfo = in.Bool(), wantPalette = in.Bool();
    const UINT filterLevel = in.Byte() % 8;
    const DWORD levelFilter = in.Filter();
    PALETTEENTRY filterPaletteStorage[256];
    const PALETTEENTRY* filterPalette = in.Palette(filterPaletteStorage);

    UINT w = requestWidth, h = requestHeight, d = requestDepth, l = levels;
    D3DFORMAT f = format;
    const DWORD checkUsage = usage == ZOLK_DEFAULT ? 0 : usage;
    HRESULT hr;
    if (type == D3DRTYPE_TEXTURE)
        hr = ZolkCheckTextureRequirements(device.Get(), &w, &h, &l, usage, &f, pool);
    else if (type == D3DRTYPE_CUBETEXTURE)
        hr = ZolkCheckCubeTextureRequirements(device.Get(), &w, &l, usage, &f, pool), h = w, d = 1;
    else
        hr = ZolkCheckVolumeTextureRequirements(device.Get(), &w, &h, &d, &l, usage, &f, pool);
    if (SUCCEEDED(hr))
        ExpectCreatable(device.Get(), type, w, h, type == D3DRTYPE_VOLUMETEXTURE ? d : 1, l, checkUsage, f, pool);
    else if (w != requestWidth || l != levels || f != format)
        Fail("a failed requirement check wrote its answer back");

    // The pipelines get the small sizes only: the large ones would spend the campaign on allocation.
    const auto small = [](UINT extent) { return extent > 67 && extent != ZOLK_DEFAULT ? 1 + extent % 67 : extent; };
    const UINT width = small(requestWidth), height = small(requestHeight), depth = small(requestDepth);
    const std::span<const std::uint8_t> file =
        size > kArgumentBytes ? std::span(data + kArgumentBytes, size - kArgumentBytes) : std::span(data, 0);
    ZolkImageInfo info{};
    PALETTEENTRY palette[256];
    ComPtr<IDirect3DBaseTexture8> made;
    if (type == D3DRTYPE_TEXTURE) {
        ComPtr<IDirect3DTexture8> texture;
        hr = ZolkCreateTextureFromFileInMemoryEx(
            device.Get(), file.data(), UINT(file.size()), width, height, levels, usage, format, pool, filter, mipFilter,
            colorKey, wantInfo ? &info : nullptr, wantPalette ? palette : nullptr, texture.ReleaseAndGetAddressOf());
        made = ComPtr<IDirect3DBaseTexture8>::Retain(texture.Get());
    } else if (type == D3DRTYPE_CUBETEXTURE) {
        ComPtr<IDirect3DCubeTexture8> texture;
        hr = ZolkCreateCubeTextureFromFileInMemoryEx(
            device.Get(), file.data(), UINT(file.size()), width, levels, usage, format, pool, filter, mipFilter,
            colorKey, wantInfo ? &info : nullptr, wantPalette ? palette : nullptr, texture.ReleaseAndGetAddressOf());
        made = ComPtr<IDirect3DBaseTexture8>::Retain(texture.Get());
    } else {
        ComPtr<IDirect3DVolumeTexture8> texture;
        hr = ZolkCreateVolumeTextureFromFileInMemoryEx(device.Get(), file.data(), UINT(file.size()), width, height,
                                                       depth, levels, usage, format, pool, filter, mipFilter, colorKey,
                                                       wantInfo ? &info : nullptr, wantPalette ? palette : nullptr,
                                                       texture.ReleaseAndGetAddressOf());
        made = ComPtr<IDirect3DBaseTexture8>::Retain(texture.Get());
    }
    if (FAILED(hr)) {
        if (made)
            Fail("a failed pipeline handed out a texture");
        return 0;
    }
    if (!made || made->GetLevelCount() == 0)
        Fail("a texture without levels");
    const HRESULT filtered = ZolkFilterTexture(made.Get(), filterPalette, filterLevel, levelFilter);
    if (SUCCEEDED(filtered) && filterLevel >= made->GetLevelCount())
        Fail("mip filtering accepted a source level the texture does not have");
    return 0;
}
