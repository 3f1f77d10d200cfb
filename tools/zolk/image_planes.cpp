/*
 * Decodes an image file, from a path or from standard input held in memory, into A8R8G8B8
 * system-memory textures on the given device, then locks each level read-only and copies it into
 * RGBA Plane records. ReadPlanes first reads the header to choose a cube, volume or plain texture,
 * then creates it at the file's own width, height, depth and level count with both filters set to
 * none, so nothing is resampled. Cube planes run face by face with every level inside each face;
 * volume planes run level by level with every slice inside each level. Planes are appended to the
 * caller's vector, and a failed lock stops reading but keeps the planes already added.
 */
#include "image_planes.h"

#include <cstring>

#include "com_ref.h"
#include "console.h"
#include "file_bytes.h"

namespace zolk::tool {

namespace {

// Every texture made here is created in system memory, where the read-only locks below hand the
// CPU the texel rows.
constexpr D3DPOOL kPool = D3DPOOL_SYSTEMMEM;

// A8R8G8B8 texels are B, G, R, A in memory.
void CopyRow(const std::uint8_t* bgra, std::uint8_t* rgba, UINT width)
{
    // Swaps bytes 0 and 2 of each texel: a texel stored as 10 20 30 40 comes out as 30 20 10 40.
    for (UINT x = 0; x < width; ++x, bgra += 4, rgba += 4) {
        rgba[0] = bgra[2];
        rgba[1] = bgra[1];
        rgba[2] = bgra[0];
        rgba[3] = bgra[3];
    }
}

// Source rows lie `pitch` bytes apart, which can exceed width * 4, while the output packs rows at
// exactly width * 4 bytes; a 3-texel level with pitch 16 reads 12 of every 16 bytes.
Plane FromRows(UINT level, int face, int slice, UINT width, UINT height, const void* bits, std::size_t pitch)
{
    Plane plane{level, face, slice, width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4)};
    for (UINT y = 0; y < height; ++y)
        CopyRow(static_cast<const std::uint8_t*>(bits) + y * pitch, plane.rgba.data() + std::size_t(y) * width * 4,
                width);
    return plane;
}

HRESULT ReadTexture(IDirect3DTexture8* texture, UINT levels, std::vector<Plane>& planes)
{
    // Each level's size comes from GetLevelDesc, so a 64x32 chain yields planes of 64x32, 32x16
    // and onward; face and slice are -1.
    for (UINT level = 0; level < levels; ++level) {
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        texture->GetLevelDesc(level, &desc);
        if (const HRESULT hr = texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY); FAILED(hr))
            return hr;
        planes.push_back(FromRows(level, -1, -1, desc.Width, desc.Height, locked.pBits, std::size_t(locked.Pitch)));
        // The level is unlocked only after its rows are copied, since `locked.pBits` is valid only
        // while locked.
        texture->UnlockRect(level);
    }
    return S_OK;
}

HRESULT ReadCube(IDirect3DCubeTexture8* cube, UINT levels, UINT faces, std::vector<Plane>& planes)
{
    // The loop index is cast straight to D3DCUBEMAP_FACES, so face 0 to 5 here is the same +X, -X,
    // +Y, -Y, +Z, -Z numbering the Plane records carry; with `faces` 1 only +X is read.
    for (UINT face = 0; face < faces; ++face) {
        for (UINT level = 0; level < levels; ++level) {
            D3DSURFACE_DESC desc{};
            D3DLOCKED_RECT locked{};
            cube->GetLevelDesc(level, &desc);
            const auto which = D3DCUBEMAP_FACES(face);
            if (const HRESULT hr = cube->LockRect(which, level, &locked, nullptr, D3DLOCK_READONLY); FAILED(hr))
                return hr;
            planes.push_back(
                FromRows(level, int(face), -1, desc.Width, desc.Height, locked.pBits, std::size_t(locked.Pitch)));
            cube->UnlockRect(which, level);
        }
    }
    return S_OK;
}

HRESULT ReadVolume(IDirect3DVolumeTexture8* volume, UINT levels, bool firstOnly, std::vector<Plane>& planes)
{
    for (UINT level = 0; level < levels; ++level) {
        D3DVOLUME_DESC desc{};
        D3DLOCKED_BOX locked{};
        volume->GetLevelDesc(level, &desc);
        if (const HRESULT hr = volume->LockBox(level, &locked, nullptr, D3DLOCK_READONLY); FAILED(hr))
            return hr;
        // With `firstOnly` each level yields just slice 0; the caller also limits the levels to
        // one then.
        const UINT slices = firstOnly ? 1 : desc.Depth;
        for (UINT z = 0; z < slices; ++z)
            planes.push_back(
                FromRows(level, -1, int(z), desc.Width, desc.Height,
                         static_cast<const std::uint8_t*>(locked.pBits) + std::size_t(z) * locked.SlicePitch,
                         std::size_t(locked.RowPitch)));
        volume->UnlockBox(level);
    }
    return S_OK;
}

}  // namespace

bool ReadPlanes(IDirect3DDevice8* device, const std::string& path, bool firstOnly, std::vector<Plane>& planes,
                ZolkImageInfo& info, std::string& reason)
{
    std::vector<unsigned char> bytes;
    const bool memory = path == "-";
    // Standard input is read whole because the library decodes it from memory; empty input and
    // input over 4 GiB are rejected, the latter because the size is passed as a UINT.
    if (memory && (!ReadStream(stdin, bytes, reason) || bytes.empty() || bytes.size() > 0xFFFFFFFFu)) {
        // A failed ReadStream has already set `reason`; otherwise the message says which size
        // check failed.
        if (reason.empty())
            reason = bytes.empty() ? "empty input" : "input too large";
        return false;
    }
    // For a file path `bytes` stays empty and this size goes unused.
    const UINT size = UINT(bytes.size());
    HRESULT hr = memory ? ZolkGetImageInfoFromFileInMemory(bytes.data(), size, &info)
                        : ZolkGetImageInfoFromFileA(path.c_str(), &info);
    if (FAILED(hr)) {
        reason = ReadFailureReason(path, hr);
        return false;
    }
    // The file's own size and levels, untouched by any filter.
    const UINT levels = firstOnly ? 1 : info.mipLevels;
    constexpr DWORD kAsIs = ZOLK_FILTER_NONE;
    if (info.resourceType == D3DRTYPE_CUBETEXTURE) {
        ComRef<IDirect3DCubeTexture8> cube;
        // A cube is square, so `info.width` alone gives its edge size.
        hr = memory ? ZolkCreateCubeTextureFromFileInMemoryEx(device, bytes.data(), size, info.width, levels, 0,
                                                              D3DFMT_A8R8G8B8, kPool, kAsIs, kAsIs, 0, nullptr, nullptr,
                                                              cube.Out())
                    : ZolkCreateCubeTextureFromFileExA(device, path.c_str(), info.width, levels, 0, D3DFMT_A8R8G8B8,
                                                       kPool, kAsIs, kAsIs, 0, nullptr, nullptr, cube.Out());
        if (SUCCEEDED(hr))
            hr = ReadCube(cube.Get(), cube->GetLevelCount(), firstOnly ? 1 : 6, planes);
    } else if (info.resourceType == D3DRTYPE_VOLUMETEXTURE) {
        ComRef<IDirect3DVolumeTexture8> volume;
        hr = memory ? ZolkCreateVolumeTextureFromFileInMemoryEx(device, bytes.data(), size, info.width, info.height,
                                                                info.depth, levels, 0, D3DFMT_A8R8G8B8, kPool, kAsIs,
                                                                kAsIs, 0, nullptr, nullptr, volume.Out())
                    : ZolkCreateVolumeTextureFromFileExA(device, path.c_str(), info.width, info.height, info.depth,
                                                         levels, 0, D3DFMT_A8R8G8B8, kPool, kAsIs, kAsIs, 0, nullptr,
                                                         nullptr, volume.Out());
        if (SUCCEEDED(hr))
            hr = ReadVolume(volume.Get(), volume->GetLevelCount(), firstOnly, planes);
    } else {
        ComRef<IDirect3DTexture8> texture;
        hr = memory
            ? ZolkCreateTextureFromFileInMemoryEx(device, bytes.data(), size, info.width, info.height, levels, 0,
                                                  D3DFMT_A8R8G8B8, kPool, kAsIs, kAsIs, 0, nullptr, nullptr,
                                                  texture.Out())
            : ZolkCreateTextureFromFileExA(device, path.c_str(), info.width, info.height, levels, 0, D3DFMT_A8R8G8B8,
                                           kPool, kAsIs, kAsIs, 0, nullptr, nullptr, texture.Out());
        if (SUCCEEDED(hr))
            hr = ReadTexture(texture.Get(), texture->GetLevelCount(), planes);
    }
    // A failed create and a failed lock both arrive here and are reported through the same
    // path-naming reason.
    if (FAILED(hr)) {
        reason = ReadFailureReason(path, hr);
        return false;
    }
    return true;
}

}  // namespace zolk::tool
