// The thirty texture-from-file entry points: three kinds of texture, five sources, Ex and short
// forms. Files and resources are mapped and then read as files in memory.
#include "zolk/texture/texture_from_file.h"

#include "zolk/core/result.h"
#include "zolk/image/mapped_input.h"
#include "zolk/texture/texture_from_file_worker.h"

using namespace zolk;

namespace {

// Shared tail of every entry point. Texture is deduced from the caller's out pointer as
// IDirect3DTexture8, IDirect3DCubeTexture8 or IDirect3DVolumeTexture8, while the worker hands back
// the base interface. The downcast below is sound only while the out pointer's type matches
// request.type. All thirty entry points here keep that pairing, so a new one must keep it too.
template <class Texture>
HRESULT CreateFromMemory(IDirect3DDevice8* device, const void* data, UINT size, const TextureRequest& request,
                         ZolkImageInfo* info, PALETTEENTRY* paletteOut, Texture** texture)
{
    // A null out pointer is refused before the worker runs. On the file and resource paths this
    // check is reached only from inside the mapping callback.
    if (!texture)
        return D3DERR_INVALIDCALL;
    // Owns the new texture until it is finished; if the worker fails, the ComPtr's destructor
    // drops whatever reference it holds.
    ComPtr<IDirect3DBaseTexture8> created;
    // info and paletteOut pass through unchanged, so the null pointers of the short forms reach
    // the worker as they are. On success, Detach moves created's reference into *texture without
    // an AddRef, so the caller owns it. On failure nothing is written there and the caller's
    // pointer keeps its old value.
    ZOLK_TRY(TextureFromFileWorker(device, data, size, request, info, paletteOut, created));
    *texture = static_cast<Texture*>(created.Detach());
    return S_OK;
}

// Name is LPCSTR or LPCWSTR, deduced from the A or W entry point, so one template serves both
// character widths.
template <class Name, class Texture>
HRESULT CreateFromFile(IDirect3DDevice8* device, Name name, const TextureRequest& request, ZolkImageInfo* info,
                       PALETTEENTRY* paletteOut, Texture** texture)
{
    // The null check on texture lives inside the lambda, so it runs only once WithMappedFile calls
    // back with the bytes and their size.
    return WithMappedFile(name, [&](const BYTE* data, UINT size) {
        return CreateFromMemory(device, data, size, request, info, paletteOut, texture);
    });
}

// Same shape as CreateFromFile, for a resource found by name in `module`. The resource's bytes
// reach CreateFromMemory exactly as a file's would, so both take the same decoding path.
template <class Name, class Texture>
HRESULT CreateFromResource(IDirect3DDevice8* device, HMODULE module, Name name, const TextureRequest& request,
                           ZolkImageInfo* info, PALETTEENTRY* paletteOut, Texture** texture)
{
    return WithMappedResource(module, name, [&](const BYTE* data, UINT size) {
        return CreateFromMemory(device, data, size, request, info, paletteOut, texture);
    });
}

// Aggregate initialisation is positional, so the argument order here must follow the field order
// of TextureRequest. Swapping two neighbouring UINT or DWORD parameters, such as filter and
// mipFilter, would still compile but fill the wrong fields.
TextureRequest Request(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                       DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DRESOURCETYPE type)
{
    return TextureRequest{width, height, depth, levels, usage, format, pool, filter, mipFilter, colorKey, type};
}

}  // namespace

// The one plain-texture entry point that maps nothing: the caller's bytes go straight to
// CreateFromMemory. Depth is fixed at 1, as for every plain texture.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                            UINT SrcDataSize, UINT Width, UINT Height, UINT MipLevels,
                                                            DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                            DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                            PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture)
{
    return CreateFromMemory(
        pDevice, pSrcData, SrcDataSize,
        Request(Width, Height, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_TEXTURE),
        pSrcInfo, pPalette, ppTexture);
}

// The ANSI path goes through CreateFromFile, so a null ppTexture is noticed only after the file's
// bytes have been handed over.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture)
{
    return CreateFromFile(
        pDevice, pSrcFile,
        Request(Width, Height, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_TEXTURE),
        pSrcInfo, pPalette, ppTexture);
}

// Wide-path twin of the form above. Both share CreateFromFile and differ only in the deduced Name
// type.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                     UINT Height, UINT MipLevels, DWORD Usage, D3DFORMAT Format,
                                                     D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                     ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                     IDirect3DTexture8** ppTexture)
{
    return CreateFromFile(
        pDevice, pSrcFile,
        Request(Width, Height, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_TEXTURE),
        pSrcInfo, pPalette, ppTexture);
}

// Reads the resource pSrcResource of hSrcModule through WithMappedResource, then decodes it with
// the same request the file forms build.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture)
{
    return CreateFromResource(
        pDevice, hSrcModule, pSrcResource,
        Request(Width, Height, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_TEXTURE),
        pSrcInfo, pPalette, ppTexture);
}

// Wide-name twin of the resource form above.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                         LPCWSTR pSrcResource, UINT Width, UINT Height, UINT MipLevels,
                                                         DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                         DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                         PALETTEENTRY* pPalette, IDirect3DTexture8** ppTexture)
{
    return CreateFromResource(
        pDevice, hSrcModule, pSrcResource,
        Request(Width, Height, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_TEXTURE),
        pSrcInfo, pPalette, ppTexture);
}

// Short form. It forwards to the Ex call with ZOLK_DEFAULT for width, height, mip levels and both
// filters, usage 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED and colour key 0. It passes null for the image
// information and the palette.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize,
                                                          IDirect3DTexture8** ppTexture)
{
    return ZolkCreateTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                               0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                               nullptr, nullptr, ppTexture);
}

// Spells out the same defaults as the in-memory short form instead of sharing them, so changing
// one default means editing each short form.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture)
{
    return ZolkCreateTextureFromFileExA(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Same defaults, routed through the wide-path Ex call.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                   IDirect3DTexture8** ppTexture)
{
    return ZolkCreateTextureFromFileExW(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN,
                                        D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr, ppTexture);
}

// Short resource form: hSrcModule and pSrcResource pass through unchanged, and every other
// argument takes the short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCSTR pSrcResource, IDirect3DTexture8** ppTexture)
{
    return ZolkCreateTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr,
                                            nullptr, ppTexture);
}

// Wide-name twin of the short resource form above.
ZOLK_API HRESULT WINAPI ZolkCreateTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                       LPCWSTR pSrcResource, IDirect3DTexture8** ppTexture)
{
    return ZolkCreateTextureFromResourceExW(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                            0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr,
                                            nullptr, ppTexture);
}

// Size fills both the width and the height of the request, so every cube entry point asks for
// square faces; depth stays 1.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize, UINT Size, UINT MipLevels,
                                                                DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                                DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                                ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                                IDirect3DCubeTexture8** ppCubeTexture)
{
    return CreateFromMemory(
        pDevice, pSrcData, SrcDataSize,
        Request(Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_CUBETEXTURE),
        pSrcInfo, pPalette, ppCubeTexture);
}

// ANSI file form of the cube call; like the in-memory form, it takes a single Size and no depth.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture)
{
    return CreateFromFile(
        pDevice, pSrcFile,
        Request(Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_CUBETEXTURE),
        pSrcInfo, pPalette, ppCubeTexture);
}

// Wide-path twin of the cube file form.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Size,
                                                         UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                                         DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
                                                         ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                         IDirect3DCubeTexture8** ppCubeTexture)
{
    return CreateFromFile(
        pDevice, pSrcFile,
        Request(Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_CUBETEXTURE),
        pSrcInfo, pPalette, ppCubeTexture);
}

// Cube form for a resource named in hSrcModule, with the same single Size.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture)
{
    return CreateFromResource(
        pDevice, hSrcModule, pSrcResource,
        Request(Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_CUBETEXTURE),
        pSrcInfo, pPalette, ppCubeTexture);
}

// Wide-name twin of the cube resource form above.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceExW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource, UINT Size, UINT MipLevels,
                                                             DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                             DWORD MipFilter, D3DCOLOR ColorKey,
                                                             ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette,
                                                             IDirect3DCubeTexture8** ppCubeTexture)
{
    return CreateFromResource(
        pDevice, hSrcModule, pSrcResource,
        Request(Size, Size, 1, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey, D3DRTYPE_CUBETEXTURE),
        pSrcInfo, pPalette, ppCubeTexture);
}

// Cube short form: only two ZOLK_DEFAULT values lead the list, for Size and MipLevels, before
// usage 0. The filters, format, pool, colour key and null outputs match the plain-texture short
// forms.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                              UINT SrcDataSize, IDirect3DCubeTexture8** ppCubeTexture)
{
    return ZolkCreateCubeTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                                   D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                                   nullptr, nullptr, ppCubeTexture);
}

// ANSI path, with the cube short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture)
{
    return ZolkCreateCubeTextureFromFileExA(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr,
                                            ppCubeTexture);
}

// Wide path, with the cube short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                       IDirect3DCubeTexture8** ppCubeTexture)
{
    return ZolkCreateCubeTextureFromFileExW(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN,
                                            D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr,
                                            ppCubeTexture);
}

// ANSI resource name, with the cube short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture)
{
    return ZolkCreateCubeTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr,
                                                nullptr, ppCubeTexture);
}

// Wide resource name, with the cube short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateCubeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                           LPCWSTR pSrcResource, IDirect3DCubeTexture8** ppCubeTexture)
{
    return ZolkCreateCubeTextureFromResourceExW(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                                D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr,
                                                nullptr, ppCubeTexture);
}

// Only the volume forms pass a caller's Depth into the request. The other arguments reach it in
// the same order as for plain textures.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice8* pDevice, LPCVOID pSrcData, UINT SrcDataSize, UINT Width, UINT Height, UINT Depth, UINT MipLevels,
    DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return CreateFromMemory(pDevice, pSrcData, SrcDataSize,
                            Request(Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                                    D3DRTYPE_VOLUMETEXTURE),
                            pSrcInfo, pPalette, ppVolumeTexture);
}

// ANSI file form of the volume call, carrying width, height and depth.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return CreateFromFile(pDevice, pSrcFile,
                          Request(Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                                  D3DRTYPE_VOLUMETEXTURE),
                          pSrcInfo, pPalette, ppVolumeTexture);
}

// Wide-path twin of the volume file form.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileExW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile, UINT Width,
                                                           UINT Height, UINT Depth, UINT MipLevels, DWORD Usage,
                                                           D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                                           DWORD MipFilter, D3DCOLOR ColorKey, ZolkImageInfo* pSrcInfo,
                                                           PALETTEENTRY* pPalette,
                                                           IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return CreateFromFile(pDevice, pSrcFile,
                          Request(Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                                  D3DRTYPE_VOLUMETEXTURE),
                          pSrcInfo, pPalette, ppVolumeTexture);
}

// Volume form for a resource named in hSrcModule.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExA(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return CreateFromResource(pDevice, hSrcModule, pSrcResource,
                              Request(Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                                      D3DRTYPE_VOLUMETEXTURE),
                              pSrcInfo, pPalette, ppVolumeTexture);
}

// Wide-name twin of the volume resource form above.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceExW(
    IDirect3DDevice8* pDevice, HMODULE hSrcModule, LPCWSTR pSrcResource, UINT Width, UINT Height, UINT Depth,
    UINT MipLevels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool, DWORD Filter, DWORD MipFilter, D3DCOLOR ColorKey,
    ZolkImageInfo* pSrcInfo, PALETTEENTRY* pPalette, IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return CreateFromResource(pDevice, hSrcModule, pSrcResource,
                              Request(Width, Height, Depth, MipLevels, Usage, Format, Pool, Filter, MipFilter, ColorKey,
                                      D3DRTYPE_VOLUMETEXTURE),
                              pSrcInfo, pPalette, ppVolumeTexture);
}

// Volume short form: four leading ZOLK_DEFAULT values cover width, height, depth and mip levels,
// and the rest match the other short forms.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileInMemory(IDirect3DDevice8* pDevice, LPCVOID pSrcData,
                                                                UINT SrcDataSize,
                                                                IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return ZolkCreateVolumeTextureFromFileInMemoryEx(pDevice, pSrcData, SrcDataSize, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                     ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                     ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}

// ANSI path, with the volume short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileA(IDirect3DDevice8* pDevice, LPCSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return ZolkCreateVolumeTextureFromFileExA(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                              0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                              nullptr, nullptr, ppVolumeTexture);
}

// Wide path, with the volume short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromFileW(IDirect3DDevice8* pDevice, LPCWSTR pSrcFile,
                                                         IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return ZolkCreateVolumeTextureFromFileExW(pDevice, pSrcFile, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                              0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, ZOLK_DEFAULT, ZOLK_DEFAULT, 0,
                                              nullptr, nullptr, ppVolumeTexture);
}

// ANSI resource name, with the volume short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceA(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return ZolkCreateVolumeTextureFromResourceExA(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                  ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}

// Wide resource name, with the volume short-form defaults.
ZOLK_API HRESULT WINAPI ZolkCreateVolumeTextureFromResourceW(IDirect3DDevice8* pDevice, HMODULE hSrcModule,
                                                             LPCWSTR pSrcResource,
                                                             IDirect3DVolumeTexture8** ppVolumeTexture)
{
    return ZolkCreateVolumeTextureFromResourceExW(pDevice, hSrcModule, pSrcResource, ZOLK_DEFAULT, ZOLK_DEFAULT,
                                                  ZOLK_DEFAULT, ZOLK_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                  ZOLK_DEFAULT, ZOLK_DEFAULT, 0, nullptr, nullptr, ppVolumeTexture);
}
