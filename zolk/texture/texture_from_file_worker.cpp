/*
 * Turns a decoded image chain into a Direct3D 8 texture, volume texture or cube texture.
 * TextureFromFileWorker decodes the bytes into an ImageBuffer whose levels link through nextLevel
 * and faces through nextFace, then hands it to TextureFromImage. TextureFromImage fills the
 * request from the file, picks a format, builds a working palette, checks the request against the
 * device and creates the texture. It loads each file level of each face through LoadFace and
 * LoadLevel, and supplies missing levels either by resampling the last file level or by mip
 * filtering afterwards. A non-dynamic default-pool target is filled through a system-memory copy
 * that UpdateTexture then sends.
 */
#include "zolk/texture/texture_from_file_worker.h"

#include <cstring>

#include "zolk/blit/filter.h"
#include "zolk/core/api.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/image/image_buffer.h"
#include "zolk/texture/loading_defaults.h"
#include "zolk/texture/resource_requirements.h"
#include "zolk/texture/surface_loading.h"
#include "zolk/texture/texture_filtering.h"
#include "zolk/texture/texture_levels.h"

namespace zolk {

namespace {

// Cube faces are filtered with mirroring on all three axes; these bits are OR'd into both the
// level filter and the mip filter.
constexpr DWORD kMirrorAll = ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V | ZOLK_FILTER_MIRROR_W;

// Fixed 256-entry palette, the size that is copied in from the file and out to the caller.
struct Palette {
    PALETTEENTRY entries[256];
};

// Walks nextLevel starting at the face itself, so a face with no further levels counts as 1 and
// the result is never 0.
UINT CountLevels(const ImageBuffer& face)
{
    UINT levels = 0;
    for (const ImageBuffer* level = &face; level; level = level->nextLevel)
        ++levels;
    return levels;
}

// Walks nextFace starting at the head, which counts as the first face.
UINT CountFaces(const ImageBuffer& head)
{
    UINT faces = 0;
    for (const ImageBuffer* face = &head; face; face = face->nextFace)
        ++faces;
    return faces;
}

// Both 0 and ZOLK_DEFAULT take the file's size: a request of 0 with a file width of 256 gives 256,
// while a request of 128 gives 128.
UINT OrFileSize(UINT requested, UINT fromFile)
{
    return requested == 0 || requested == ZOLK_DEFAULT ? fromFile : requested;
}

// Missing levels come from mip-chain filtering when the file levels are not resampled at all, or
// when the mip filter chains 2:1 reductions; otherwise each is resampled from the last file level.
bool FiltersTheRest(DWORD filter, DWORD mipFilter)
{
    // Only the low byte selects the filter kind, so mirror flags in the higher bits never change
    // the choice. A level filter of NONE gives true for any mip filter, and so does a mip filter
    // of POINT or BOX; every other pairing gives false, and the missing levels are then resampled.
    const DWORD mip = mipFilter & 0xFF;
    return (filter & 0xFF) == ZOLK_FILTER_NONE || mip == ZOLK_FILTER_POINT || mip == ZOLK_FILTER_BOX;
}

// The file's format, made one with alpha when a colour key will punch holes into it, and mapped
// to what a device can hold.
D3DFORMAT FormatFromFile(const ImageBuffer& head, const TextureRequest& request)
{
    D3DFORMAT format = head.format;
    const FormatInfo& info = LookupFormatInfo(format);
    const bool keyable =
        info.kind == FormatKind::Rgb || info.kind == FormatKind::Palette || info.kind == FormatKind::Luminance;
    if (request.colorKey != 0 && keyable && info.alphaBits() == 0) {
        // Clearing the format and setting channelBits[1] to 1 turns the description into a query
        // for the nearest device format. A D3DFMT_UNKNOWN (zero) result keeps the file's format.
        FormatInfo withAlpha = info;
        withAlpha.format = D3DFMT_UNKNOWN;
        withAlpha.channelBits[1] = 1;
        if (const D3DFORMAT keyed = ChooseNearestDeviceFormat(nullptr, request.usage, request.resourceType, withAlpha))
            format = keyed;
    }
    format = ToDeviceFormat(format);
    // 24-bit RGB is widened to X8R8G8B8 for every pool except scratch.
    if (request.pool != D3DPOOL_SCRATCH && format == D3DFMT_R8G8B8)
        format = D3DFMT_X8R8G8B8;
    return format;
}

bool EntryMatchesKey(const PALETTEENTRY& entry, D3DCOLOR key)
{
    // The key is read in D3DCOLOR order: bits 16–23 are red, 8–15 green and 0–7 blue. Bits 24–31
    // are compared with peFlags, so the key's alpha must equal the entry's flags byte.
    return entry.peRed == BYTE(key >> 16) && entry.peGreen == BYTE(key >> 8) && entry.peBlue == BYTE(key) &&
        entry.peFlags == BYTE(key >> 24);
}

// The file's palette with keyed entries made transparent black (the key is then spent), or
// opaque white for files without one.
void PrepareWorkingPalette(const ImageBuffer& head, D3DCOLOR& colorKey, Palette& palette)
{
    if (!head.palette) {
        // Setting every byte to 0xFF makes each entry white with peFlags 0xFF; the colour key is
        // left untouched for the loads to apply.
        std::memset(palette.entries, 0xFF, sizeof palette.entries);
        return;
    }
    // Copies all 256 entries, so head.palette must hold at least that many.
    std::memcpy(palette.entries, head.palette, sizeof palette.entries);
    for (PALETTEENTRY& entry : palette.entries)
        if (EntryMatchesKey(entry, colorKey))
            entry = PALETTEENTRY{0, 0, 0, 0};
    // Because the keyed entries already carry the holes, the key is cleared so that no load
    // applies it a second time.
    colorKey = 0;
}

// Without a palette handed back to the caller a palettised texture could not be drawn as meant.
D3DFORMAT UnpalettisedFormat(D3DFORMAT format, const Palette& palette)
{
    // A8P8 already has per-pixel alpha, so it always becomes A8R8G8B8. P8 becomes X8R8G8B8 only
    // when every entry has peFlags 0xFF; a single keyed entry (flags 0) forces A8R8G8B8.
    if (format == D3DFMT_A8P8)
        return D3DFMT_A8R8G8B8;
    if (format != D3DFMT_P8)
        return format;
    for (const PALETTEENTRY& entry : palette.entries)
        if (entry.peFlags != 0xFF)
            return D3DFMT_A8R8G8B8;
    return D3DFMT_X8R8G8B8;
}

struct TextureShape {
    UINT width, height, depth, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
};

// Any type other than texture or volume texture is created as a cube texture with s.width as its
// edge. TextureFromImage only passes the three types it has checked.
HRESULT CreateTextureOfType(IDirect3DDevice8* device, D3DRESOURCETYPE type, const TextureShape& s,
                            ComPtr<IDirect3DBaseTexture8>& texture)
{
    HRESULT hr = S_OK;
    if (type == D3DRTYPE_TEXTURE) {
        ComPtr<IDirect3DTexture8> created;
        hr = device->CreateTexture(s.width, s.height, s.levels, s.usage, s.format, s.pool,
                                   created.ReleaseAndGetAddressOf());
        texture = ComPtr<IDirect3DBaseTexture8>::Adopt(created.Detach());
    } else if (type == D3DRTYPE_VOLUMETEXTURE) {
        ComPtr<IDirect3DVolumeTexture8> created;
        hr = device->CreateVolumeTexture(s.width, s.height, s.depth, s.levels, s.usage, s.format, s.pool,
                                         created.ReleaseAndGetAddressOf());
        texture = ComPtr<IDirect3DBaseTexture8>::Adopt(created.Detach());
    } else {
        ComPtr<IDirect3DCubeTexture8> created;
        hr = device->CreateCubeTexture(s.width, s.levels, s.usage, s.format, s.pool, created.ReleaseAndGetAddressOf());
        texture = ComPtr<IDirect3DBaseTexture8>::Adopt(created.Detach());
    }
    return hr;
}

// Everything the loads of one call share.
struct Upload {
    // Not owned: points at either the created texture or its system-memory copy.
    IDirect3DBaseTexture8* target;
    D3DRESOURCETYPE type;
    // The caller's paletteOut, which may be null; sourcePalette is the working palette built from
    // the file.
    const PALETTEENTRY* destinationPalette;
    const PALETTEENTRY* sourcePalette;
    DWORD filter;
    D3DCOLOR colorKey;
};

// Volume levels take the source box as a D3DBOX and ignore `face`. Surface levels need a RECT, so
// the box's front and back are dropped for them.
HRESULT LoadLevel(const Upload& upload, UINT face, UINT level, const ImageBuffer& source)
{
    if (upload.type == D3DRTYPE_VOLUMETEXTURE) {
        ComPtr<IDirect3DVolume8> volume;
        ZOLK_TRY(GetLevelVolume(upload.target, level, volume));
        return ZolkLoadVolumeFromMemory(volume.Get(), upload.destinationPalette, nullptr, source.pixels, source.format,
                                        source.rowPitch, source.slicePitch, upload.sourcePalette, &source.box,
                                        upload.filter, upload.colorKey);
    }
    ComPtr<IDirect3DSurface8> surface;
    ZOLK_TRY(GetLevelSurface(upload.target, upload.type, face, level, surface));
    const RECT rect{LONG(source.box.Left), LONG(source.box.Top), LONG(source.box.Right), LONG(source.box.Bottom)};
    return ZolkLoadSurfaceFromMemory(surface.Get(), upload.destinationPalette, nullptr, source.pixels, source.format,
                                     source.rowPitch, upload.sourcePalette, &rect, upload.filter, upload.colorKey);
}

// Loads the file's levels of one face; with `resampleRest` the remaining levels come from the
// file's last level.
HRESULT LoadFace(const Upload& upload, UINT face, const ImageBuffer& faceHead, UINT levels, bool resampleRest)
{
    const ImageBuffer* last = &faceHead;
    UINT level = 0;
    // Stops at whichever runs out first, file levels or texture levels; file levels beyond the
    // texture's count are never loaded. For example, 3 file levels into 5 texture levels with
    // resampleRest fills levels 0–2 from the file and levels 3–4 from the third file level.
    for (const ImageBuffer* file = &faceHead; file && level < levels; file = file->nextLevel, ++level) {
        ZOLK_TRY(LoadLevel(upload, face, level, *file));
        last = file;
    }
    if (resampleRest)
        for (; level < levels; ++level)
            ZOLK_TRY(LoadLevel(upload, face, level, *last));
    return S_OK;
}

}  // namespace

HRESULT TextureFromImage(IDirect3DDevice8* device, const ImageBuffer& image, const TextureRequest& request,
                         PALETTEENTRY* paletteOut, ComPtr<IDirect3DBaseTexture8>& texture)
{
    const D3DRESOURCETYPE type = request.resourceType;
    if (!device || (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_VOLUMETEXTURE && type != D3DRTYPE_CUBETEXTURE))
        return D3DERR_INVALIDCALL;
    const UINT fileLevels = CountLevels(image);
    // A cube texture needs exactly kCubeFaces faces. A single-face image fails with E_FAIL, not
    // D3DERR_INVALIDCALL.
    if (type == D3DRTYPE_CUBETEXTURE && (!image.nextFace || CountFaces(image) != kCubeFaces))
        return E_FAIL;

    // Works on a copy so the caller's request is left unchanged.
    TextureRequest r = request;
    if (r.usage == ZOLK_DEFAULT)
        r.usage = 0;
    r.width = OrFileSize(r.width, image.width);
    r.height = OrFileSize(r.height, image.height);
    r.depth = OrFileSize(r.depth, image.depth);
    r.filter = LoadingFilter(r.filter);
    r.mipFilter = MipFilter(r.mipFilter);
    if (type == D3DRTYPE_CUBETEXTURE) {
        r.filter |= kMirrorAll;
        r.mipFilter |= kMirrorAll;
    }
    // Decided after the mirror bits are added; since only the low byte matters, mirroring does not
    // affect the outcome.
    const bool filterRest = FiltersTheRest(r.filter, r.mipFilter);
    // Uses r, so the format query already sees the resolved usage.
    if (r.format == D3DFMT_UNKNOWN)
        r.format = FormatFromFile(image, r);

    Palette palette;
    // Runs after the format choice so that FormatFromFile still sees the caller's colour key; for
    // paletted files it then clears r.colorKey.
    PrepareWorkingPalette(image, r.colorKey, palette);
    // With an output palette, the palettised format stays and the caller receives all 256 working
    // entries; without one, the format is switched away from P8 or A8P8.
    if (paletteOut)
        std::memcpy(paletteOut, palette.entries, sizeof palette.entries);
    else
        r.format = UnpalettisedFormat(r.format, palette);

    // The processor cannot write default-pool textures: fill a system-memory copy and send it.
    const bool systemCopy = r.pool == D3DPOOL_DEFAULT && !(r.usage & D3DUSAGE_DYNAMIC);
    // May correct width, height, depth, levels and format in place; the shape below is built from
    // the corrected values.
    ZOLK_TRY(
        CheckResourceRequirements(device, r.usage, &r.width, &r.height, &r.depth, &r.levels, &r.format, r.pool, type));
    TextureShape shape{r.width, r.height, r.depth, r.levels, r.usage, r.format, r.pool};
    ComPtr<IDirect3DBaseTexture8> created;
    ZOLK_TRY(CreateTextureOfType(device, type, shape, created));
    ComPtr<IDirect3DBaseTexture8> copy;
    if (systemCopy) {
        // The copy keeps the same shape but is made with usage 0 in system memory, which the loads
        // can write.
        shape.usage = 0;
        shape.pool = D3DPOOL_SYSTEMMEM;
        ZOLK_TRY(CreateTextureOfType(device, type, shape, copy));
    }
    IDirect3DBaseTexture8* target = systemCopy ? copy.Get() : created.Get();
    // Read from the created object, so a level request left to the device resolves to the real
    // count.
    const UINT levels = target->GetLevelCount();

    const Upload upload{target, type, paletteOut, palette.entries, r.filter, r.colorKey};
    UINT face = 0;
    // FaceCount is 1 for textures and volume textures, so any extra faces in the file are ignored.
    for (const ImageBuffer* faceHead = &image; faceHead && face < FaceCount(type);
         faceHead = faceHead->nextFace, ++face)
        ZOLK_TRY(LoadFace(upload, face, *faceHead, levels, !filterRest));
    // Filtering starts at index fileLevels - 1, the last level the file supplied; fileLevels is at
    // least 1, so the subtraction cannot wrap. It works on the target, which means the copy when
    // one exists, before the upload.
    if (filterRest && fileLevels < levels)
        ZOLK_TRY(ZolkFilterTexture(target, palette.entries, fileLevels - 1, r.mipFilter));
    if (systemCopy)
        ZOLK_TRY(device->UpdateTexture(copy.Get(), created.Get()));
    // The output is assigned only on full success; on any earlier failure the created texture is
    // released with its ComPtr.
    texture = std::move(created);
    return S_OK;
}

HRESULT TextureFromFileWorker(IDirect3DDevice8* device, const void* data, UINT size, const TextureRequest& request,
                              ZolkImageInfo* info, PALETTEENTRY* paletteOut, ComPtr<IDirect3DBaseTexture8>& texture)
{
    if (!device || !data || size == 0)
        return D3DERR_INVALIDCALL;
    ImageBuffer image;
    ZOLK_TRY(image.Decode(data, size, info, true));
    return TextureFromImage(device, image, request, paletteOut, texture);
}

}  // namespace zolk
