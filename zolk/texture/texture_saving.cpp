/*
 * Saves a surface, volume or whole texture to a file. Each path locks its source read-only through
 * SurfaceLock or VolumeLock into a BlitEndpoint, attaches an ImageBuffer to that endpoint, and has
 * the buffer write the file. The lock must outlive SaveToFile because the buffer reads the locked
 * memory. Textures go through LockedTexture, which locks each requested level of each face and
 * links the buffers through nextLevel and nextFace, as a decoded file is linked. Only DDS saves
 * more than the top level of the first face; the A and W entry points differ only in the character
 * type of the name.
 */
#include "zolk/texture/texture_saving.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/image/image_buffer.h"
#include "zolk/texture/surface_lock.h"
#include "zolk/texture/texture_levels.h"
#include "zolk/texture/volume_lock.h"

using namespace zolk;

namespace {

template <class Char>
HRESULT SaveSurface(const Char* name, ZolkImageFileFormat fileFormat, IDirect3DSurface8* surface,
                    const PALETTEENTRY* palette, const RECT* rect)
{
    if (!name || !surface)
        return D3DERR_INVALIDCALL;
    // Declared before the image, so the image is destroyed first and the memory stays locked for
    // as long as the buffer refers to it.
    SurfaceLock lock;
    BlitEndpoint endpoint;
    // Passes colour key 0 and a null rect, which locks the whole surface.
    ZOLK_TRY(lock.Lock(endpoint, surface, palette, rect, 0, LOCK_READ_ONLY));
    ImageBuffer image;
    ZOLK_TRY(image.Attach(endpoint));
    return image.SaveToFile(name, fileFormat);
}

template <class Char>
HRESULT SaveVolume(const Char* name, ZolkImageFileFormat fileFormat, IDirect3DVolume8* volume,
                   const PALETTEENTRY* palette, const D3DBOX* box)
{
    if (!name || !volume)
        return D3DERR_INVALIDCALL;
    VolumeLock lock;
    BlitEndpoint endpoint;
    // Same order as for surfaces: the volume stays locked until the image has been written.
    ZOLK_TRY(lock.Lock(endpoint, volume, palette, box, 0, LOCK_READ_ONLY));
    ImageBuffer image;
    ZOLK_TRY(image.Attach(endpoint));
    return image.SaveToFile(name, fileFormat);
}

// The levels of a texture, each locked and described by one buffer of a chain. Members are
// released in reverse order: the chain, then the locks, then the levels they lock.
class LockedTexture {
public:
    // Allocates one slot per face and level, then locks each one into a buffer of the chain rooted
    // at m_head. On a failure partway through, the levels already locked stay locked until the
    // object is destroyed.
    HRESULT Lock(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT faces, UINT levels,
                 const PALETTEENTRY* palette);
    ImageBuffer& Head() { return m_head; }

private:
    HRESULT LockLevel(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level, UINT slot,
                      const PALETTEENTRY* palette, ImageBuffer& buffer);

    // Slots are indexed as face * levels + level. Only the surface pair or the volume pair is
    // allocated, depending on the texture type.
    std::unique_ptr<ComPtr<IDirect3DSurface8>[]> m_surfaces;
    std::unique_ptr<ComPtr<IDirect3DVolume8>[]> m_volumes;
    std::unique_ptr<SurfaceLock[]> m_surfaceLocks;
    std::unique_ptr<VolumeLock[]> m_volumeLocks;
    ImageBuffer m_head;
};

HRESULT LockedTexture::Lock(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT faces, UINT levels,
                            const PALETTEENTRY* palette)
{
    // Computed in size_t so that the product cannot wrap in UINT.
    const std::size_t slots = std::size_t(faces) * levels;
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        m_volumes = NewArray<ComPtr<IDirect3DVolume8>>(slots);
        m_volumeLocks = NewArray<VolumeLock>(slots);
        if (!m_volumes || !m_volumeLocks)
            return E_OUTOFMEMORY;
    } else {
        m_surfaces = NewArray<ComPtr<IDirect3DSurface8>>(slots);
        m_surfaceLocks = NewArray<SurfaceLock>(slots);
        if (!m_surfaces || !m_surfaceLocks)
            return E_OUTOFMEMORY;
    }
    ImageBuffer* faceHead = &m_head;
    for (UINT face = 0; face < faces; ++face) {
        // The first face and the first level reuse the existing buffer; only later ones get a new
        // ImageBuffer.
        if (face > 0) {
            faceHead->nextFace = NewObject<ImageBuffer>();
            if (!faceHead->nextFace)
                return E_OUTOFMEMORY;
            faceHead = faceHead->nextFace;
        }
        ImageBuffer* buffer = faceHead;
        for (UINT level = 0; level < levels; ++level) {
            if (level > 0) {
                buffer->nextLevel = NewObject<ImageBuffer>();
                if (!buffer->nextLevel)
                    return E_OUTOFMEMORY;
                buffer = buffer->nextLevel;
            }
            // For 6 faces of 3 levels, face 2 level 1 uses slot 2 * 3 + 1 = 7.
            ZOLK_TRY(LockLevel(texture, type, face, level, face * levels + level, palette, *buffer));
        }
    }
    return S_OK;
}

HRESULT LockedTexture::LockLevel(IDirect3DBaseTexture8* texture, D3DRESOURCETYPE type, UINT face, UINT level, UINT slot,
                                 const PALETTEENTRY* palette, ImageBuffer& buffer)
{
    BlitEndpoint endpoint;
    if (type == D3DRTYPE_VOLUMETEXTURE) {
        // The volume and its lock are kept in the slot, so both live as long as the LockedTexture
        // and its chain.
        ZOLK_TRY(GetLevelVolume(texture, level, m_volumes[slot]));
        ZOLK_TRY(m_volumeLocks[slot].Lock(endpoint, m_volumes[slot].Get(), palette, nullptr, 0, LOCK_READ_ONLY));
    } else {
        ZOLK_TRY(GetLevelSurface(texture, type, face, level, m_surfaces[slot]));
        ZOLK_TRY(m_surfaceLocks[slot].Lock(endpoint, m_surfaces[slot].Get(), palette, nullptr, 0, LOCK_READ_ONLY));
    }
    return buffer.Attach(endpoint);
}

template <class Char>
HRESULT SaveTexture(const Char* name, ZolkImageFileFormat fileFormat, IDirect3DBaseTexture8* texture,
                    const PALETTEENTRY* palette)
{
    if (!name || !texture)
        return D3DERR_INVALIDCALL;
    const D3DRESOURCETYPE type = texture->GetType();
    if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_VOLUMETEXTURE && type != D3DRTYPE_CUBETEXTURE)
        return D3DERR_INVALIDCALL;
    // Every format other than DDS gets a single buffer: face 0, level 0.
    const bool whole = fileFormat == ZOLK_IMAGE_FILE_DDS;
    const UINT faces = whole ? FaceCount(type) : 1;
    const UINT levels = whole ? texture->GetLevelCount() : 1;
    LockedTexture locked;
    ZOLK_TRY(locked.Lock(texture, type, faces, levels, palette));
    // `locked` is still alive here, so every level stays locked while the chain is written.
    return locked.Head().SaveToFile(name, fileFormat);
}

}  // namespace

HRESULT WINAPI ZolkSaveSurfaceToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat, IDirect3DSurface8* pSrcSurface,
                                      const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect)
{
    return SaveSurface(pDestFile, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT WINAPI ZolkSaveSurfaceToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat, IDirect3DSurface8* pSrcSurface,
                                      const PALETTEENTRY* pSrcPalette, const RECT* pSrcRect)
{
    return SaveSurface(pDestFile, DestFormat, pSrcSurface, pSrcPalette, pSrcRect);
}

HRESULT WINAPI ZolkSaveVolumeToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat, IDirect3DVolume8* pSrcVolume,
                                     const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox)
{
    return SaveVolume(pDestFile, DestFormat, pSrcVolume, pSrcPalette, pSrcBox);
}

HRESULT WINAPI ZolkSaveVolumeToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat, IDirect3DVolume8* pSrcVolume,
                                     const PALETTEENTRY* pSrcPalette, const D3DBOX* pSrcBox)
{
    return SaveVolume(pDestFile, DestFormat, pSrcVolume, pSrcPalette, pSrcBox);
}

HRESULT WINAPI ZolkSaveTextureToFileA(LPCSTR pDestFile, ZolkImageFileFormat DestFormat,
                                      IDirect3DBaseTexture8* pSrcTexture, const PALETTEENTRY* pSrcPalette)
{
    return SaveTexture(pDestFile, DestFormat, pSrcTexture, pSrcPalette);
}

HRESULT WINAPI ZolkSaveTextureToFileW(LPCWSTR pDestFile, ZolkImageFileFormat DestFormat,
                                      IDirect3DBaseTexture8* pSrcTexture, const PALETTEENTRY* pSrcPalette)
{
    return SaveTexture(pDestFile, DestFormat, pSrcTexture, pSrcPalette);
}
