/*
 * Implements the three texture kinds on top of TextureBase. Each Create allocates the texture,
 * then an array of slots, then every level through Surface::CreateLevel or Volume::CreateLevel; a
 * cube gets kFaces times the level count, stored face by face. A Building guard releases the
 * half-built texture if any step fails, and Finish hands the creation reference to the caller.
 * Level accessors check the index against the level count, report a bad index through
 * ReportFailure and forward to the level. Dirty regions are not kept: AddDirtyRect and AddDirtyBox
 * mark the whole texture dirty.
 */
#include "platform/d3d8/textures.h"

#include <new>
#include <utility>

#include "platform/d3d8/texel_layout.h"

namespace zolk::platform::d3d8 {

namespace {

template <class T>
std::unique_ptr<std::unique_ptr<T>[]> NewSlots(UINT count) {
    // Returns an array of empty owning slots, or null if the allocation fails. A failed level
    // leaves its own slot and every later slot empty.
    return std::unique_ptr<std::unique_ptr<T>[]>(new (std::nothrow) std::unique_ptr<T>[count]);
}

// The shared failure for a level index at or beyond the level count.
HRESULT BadLevel(const char* call)
{
    return ReportFailure(call, "no such level", D3DERR_INVALIDCALL);
}

// Owns a texture under construction: a failure releases the one reference it was created with.
template <class T>
struct Building {
    // Holds the creation reference until Finish sets this to null.
    T* texture;
    ~Building()
    {
        // On any early return, this releases the one reference the texture was created with.
        if (texture)
            texture->Release();
    }
    // Returns the texture and disarms the guard, so the destructor no longer releases it.
    T* Finish() { return std::exchange(texture, nullptr); }
};

}  // namespace

TextureCore* TextureCore::FromInterface(IDirect3DBaseTexture8* texture)
{
    // Dispatches on GetType to pick the derived class. The cast goes through the kind's own
    // interface first, because TextureBase reaches IDirect3DBaseTexture8 only through its
    // Interface base.
    switch (texture->GetType()) {
    case D3DRTYPE_TEXTURE:
        return static_cast<Texture*>(static_cast<IDirect3DTexture8*>(texture));
    case D3DRTYPE_CUBETEXTURE:
        return static_cast<CubeTexture*>(static_cast<IDirect3DCubeTexture8*>(texture));
    case D3DRTYPE_VOLUMETEXTURE:
        return static_cast<VolumeTexture*>(static_cast<IDirect3DVolumeTexture8*>(texture));
    default:
        return nullptr;
    }
}

// --- Texture ---------------------------------------------------------------------------------

HRESULT Texture::Create(Device& device, const TextureShape& shape, UINT width, UINT height, IDirect3DTexture8** texture)
{
    // Every return below that comes before Finish releases the texture through the guard.
    Building<Texture> building{new (std::nothrow) Texture(device, shape)};
    if (!building.texture)
        return E_OUTOFMEMORY;
    Texture& created = *building.texture;
    created.m_levels = NewSlots<Surface>(shape.levels);
    if (!created.m_levels)
        return E_OUTOFMEMORY;
    for (UINT level = 0; level < shape.levels; ++level) {
        // Each level halves the top size, with a floor of 1: in a 64 x 16 texture, level 3 is 8 x
        // 2 and level 5 is 2 x 1.
        const SurfaceShape levelShape{shape.format,           shape.usage,          shape.pool, MipSize(width, level),
                                      MipSize(height, level), LevelsLockable(shape)};
        if (const HRESULT hr = Surface::CreateLevel(device, levelShape, created, &created.m_levels[level]); FAILED(hr))
            return hr;
    }
    *texture = building.Finish();
    return D3D_OK;
}

HRESULT Texture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DTexture8::GetLevelDesc");
    // GetDesc handles a null desc itself.
    return Level(level)->GetDesc(desc);
}

HRESULT Texture::GetSurfaceLevel(UINT level, IDirect3DSurface8** surface)
{
    if (!surface)
        return ReportFailure("IDirect3DTexture8::GetSurfaceLevel", "null output", D3DERR_INVALIDCALL);
    *surface = nullptr;
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DTexture8::GetSurfaceLevel");
    // The level forwards its counts, so this AddRef lands on the texture.
    Level(level)->AddRef();
    *surface = Level(level);
    return D3D_OK;
}

HRESULT Texture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DTexture8::LockRect");
    return Level(level)->LockRect(locked, rect, flags);
}

HRESULT Texture::UnlockRect(UINT level)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DTexture8::UnlockRect");
    return Level(level)->UnlockRect();
}

// Dirty regions are tracked for the texture as a whole: UpdateTexture then copies every level.
HRESULT Texture::AddDirtyRect(const RECT*)
{
    MarkDirty();
    return D3D_OK;
}

// --- CubeTexture -----------------------------------------------------------------------------

HRESULT CubeTexture::Create(Device& device, const TextureShape& shape, UINT edgeLength, IDirect3DCubeTexture8** texture)
{
    Building<CubeTexture> building{new (std::nothrow) CubeTexture(device, shape)};
    if (!building.texture)
        return E_OUTOFMEMORY;
    CubeTexture& created = *building.texture;
    // Slots are stored face by face: face f, level l sits at f * levels + l, so with 3 levels,
    // face 2's level 1 is slot 7.
    created.m_surfaces = NewSlots<Surface>(kFaces * shape.levels);
    if (!created.m_surfaces)
        return E_OUTOFMEMORY;
    for (UINT face = 0; face < kFaces; ++face) {
        for (UINT level = 0; level < shape.levels; ++level) {
            // Cube faces are square, and each level halves the edge length.
            const UINT size = MipSize(edgeLength, level);
            const SurfaceShape faceShape{shape.format, shape.usage, shape.pool, size, size, LevelsLockable(shape)};
            if (const HRESULT hr =
                    Surface::CreateLevel(device, faceShape, created, &created.m_surfaces[face * shape.levels + level]);
                FAILED(hr))
                return hr;
        }
    }
    *texture = building.Finish();
    return D3D_OK;
}

Surface* CubeTexture::Find(D3DCUBEMAP_FACES face, UINT level) const
{
    // The face is compared as a DWORD, so any value past the last face is rejected. Callers turn
    // the null into their "no such face or level" report.
    if (DWORD(face) >= kFaces || level >= m_shape.levels)
        return nullptr;
    return Face(face, level);
}

HRESULT CubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DCubeTexture8::GetLevelDesc");
    // Every face has the same size at a given level, so face 0 describes them all.
    return Face(0, level)->GetDesc(desc);
}

HRESULT CubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface8** surface)
{
    if (!surface)
        return ReportFailure("IDirect3DCubeTexture8::GetCubeMapSurface", "null output", D3DERR_INVALIDCALL);
    *surface = nullptr;
    Surface* found = Find(face, level);
    if (!found)
        return ReportFailure("IDirect3DCubeTexture8::GetCubeMapSurface", "no such face or level", D3DERR_INVALIDCALL);
    found->AddRef();
    *surface = found;
    return D3D_OK;
}

HRESULT CubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    Surface* found = Find(face, level);
    if (!found)
        return ReportFailure("IDirect3DCubeTexture8::LockRect", "no such face or level", D3DERR_INVALIDCALL);
    return found->LockRect(locked, rect, flags);
}

HRESULT CubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    Surface* found = Find(face, level);
    if (!found)
        return ReportFailure("IDirect3DCubeTexture8::UnlockRect", "no such face or level", D3DERR_INVALIDCALL);
    return found->UnlockRect();
}

HRESULT CubeTexture::AddDirtyRect(D3DCUBEMAP_FACES face, const RECT*)
{
    // The face is checked even though the rect is ignored.
    if (DWORD(face) >= kFaces)
        return ReportFailure("IDirect3DCubeTexture8::AddDirtyRect", "no such face", D3DERR_INVALIDCALL);
    MarkDirty();
    return D3D_OK;
}

// --- VolumeTexture ---------------------------------------------------------------------------

HRESULT VolumeTexture::Create(Device& device, const TextureShape& shape, UINT width, UINT height, UINT depth,
                              IDirect3DVolumeTexture8** texture)
{
    Building<VolumeTexture> building{new (std::nothrow) VolumeTexture(device, shape)};
    if (!building.texture)
        return E_OUTOFMEMORY;
    VolumeTexture& created = *building.texture;
    created.m_levels = NewSlots<Volume>(shape.levels);
    if (!created.m_levels)
        return E_OUTOFMEMORY;
    for (UINT level = 0; level < shape.levels; ++level) {
        // Depth halves too, with a floor of 1: 32 x 32 x 4 becomes 16 x 16 x 2, then 8 x 8 x 1 at
        // level 2.
        const VolumeShape levelShape{shape.format,           shape.usage,          shape.pool, MipSize(width, level),
                                     MipSize(height, level), MipSize(depth, level)};
        if (const HRESULT hr = Volume::CreateLevel(device, levelShape, created, &created.m_levels[level]); FAILED(hr))
            return hr;
    }
    *texture = building.Finish();
    return D3D_OK;
}

HRESULT VolumeTexture::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DVolumeTexture8::GetLevelDesc");
    return Level(level)->GetDesc(desc);
}

HRESULT VolumeTexture::GetVolumeLevel(UINT level, IDirect3DVolume8** volume)
{
    if (!volume)
        return ReportFailure("IDirect3DVolumeTexture8::GetVolumeLevel", "null output", D3DERR_INVALIDCALL);
    *volume = nullptr;
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DVolumeTexture8::GetVolumeLevel");
    // The caller gets a counted reference, as with GetSurfaceLevel.
    Level(level)->AddRef();
    *volume = Level(level);
    return D3D_OK;
}

HRESULT VolumeTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DVolumeTexture8::LockBox");
    return Level(level)->LockBox(locked, box, flags);
}

HRESULT VolumeTexture::UnlockBox(UINT level)
{
    if (level >= m_shape.levels)
        return BadLevel("IDirect3DVolumeTexture8::UnlockBox");
    return Level(level)->UnlockBox();
}

// As with AddDirtyRect, the box is ignored and the whole texture becomes due for the next
// UpdateTexture.
HRESULT VolumeTexture::AddDirtyBox(const D3DBOX*)
{
    MarkDirty();
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
