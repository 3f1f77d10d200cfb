// The three texture kinds of the software device.
#pragma once

#include <memory>

#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture_base.h"
#include "platform/d3d8/volume.h"

namespace zolk::platform::d3d8 {

// Whether the processor may lock the levels of a texture of this shape.
inline bool LevelsLockable(const TextureShape& shape)
{
    // Every pool other than the default pool is lockable, and a default-pool texture is lockable
    // only when its usage carries the dynamic bit; Volume::LockBox applies the same test inline.
    return shape.pool != D3DPOOL_DEFAULT || (shape.usage & D3DUSAGE_DYNAMIC);
}

// A two-dimensional texture that holds one Surface for each mipmap level in m_levels.
class Texture final : public TextureBase<IDirect3DTexture8, IID_IDirect3DTexture8, D3DRTYPE_TEXTURE> {
public:
    // The shape is validated by the device; this only builds the levels.
    static HRESULT Create(Device& device, const TextureShape& shape, UINT width, UINT height,
                          IDirect3DTexture8** texture);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetSurfaceLevel(UINT level, IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(const RECT* rect) override;

    // The level must be below the texture's level count, because the index goes straight into
    // m_levels without a bounds check.
    Surface* Level(UINT level) const { return m_levels[level].get(); }

private:
    using TextureBase::TextureBase;
    // Each element owns its level's Surface, so the texture and its levels are freed together.
    std::unique_ptr<std::unique_ptr<Surface>[]> m_levels;
};

// Six faces, each with a full chain of levels, all stored as Surfaces in a single flat array.
class CubeTexture final : public TextureBase<IDirect3DCubeTexture8, IID_IDirect3DCubeTexture8, D3DRTYPE_CUBETEXTURE> {
public:
    // Face numbers 0 to kFaces - 1 select the block of levels that Face indexes into.
    static constexpr UINT kFaces = 6;
    static HRESULT Create(Device& device, const TextureShape& shape, UINT edgeLength, IDirect3DCubeTexture8** texture);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level,
                                                IDirect3DSurface8** surface) override;
    HRESULT STDMETHODCALLTYPE LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                       DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) override;

    // The index is face-major. With 3 levels, face 2 at level 1 is slot 2 * 3 + 1 = 7. Neither
    // face nor level is range-checked.
    Surface* Face(UINT face, UINT level) const { return m_surfaces[face * m_shape.levels + level].get(); }

private:
    using TextureBase::TextureBase;
    Surface* Find(D3DCUBEMAP_FACES face, UINT level) const;
    // All levels of face 0 come first, then all levels of face 1, and so on; Face computes the
    // flat index.
    std::unique_ptr<std::unique_ptr<Surface>[]> m_surfaces;  // face-major
};

// A three-dimensional texture that holds one Volume for each mipmap level.
class VolumeTexture final
    : public TextureBase<IDirect3DVolumeTexture8, IID_IDirect3DVolumeTexture8, D3DRTYPE_VOLUMETEXTURE> {
public:
    static HRESULT Create(Device& device, const TextureShape& shape, UINT width, UINT height, UINT depth,
                          IDirect3DVolumeTexture8** texture);

    HRESULT STDMETHODCALLTYPE GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    HRESULT STDMETHODCALLTYPE GetVolumeLevel(UINT level, IDirect3DVolume8** volume) override;
    HRESULT STDMETHODCALLTYPE LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    HRESULT STDMETHODCALLTYPE UnlockBox(UINT level) override;
    HRESULT STDMETHODCALLTYPE AddDirtyBox(const D3DBOX* box) override;

    // The same precondition as Texture::Level applies: the level must be below the level count.
    Volume* Level(UINT level) const { return m_levels[level].get(); }

private:
    using TextureBase::TextureBase;
    // Each element owns its level's Volume.
    std::unique_ptr<std::unique_ptr<Volume>[]> m_levels;
};

}  // namespace zolk::platform::d3d8
