/*
 * Runs one conversion job on a given device. It opens the inputs, reading standard input into
 * memory, and builds a system-memory texture by one of four paths: cube assembly, volume assembly,
 * normal map from a height map, or a plain load of the file. The texture is then saved to a file
 * or to standard output. Each step records why it failed in a Failure that RunConvertJob reports
 * once. ComRef holds every interface, so an early return releases whatever was already made.
 */
#include "convert_job.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "com_ref.h"
#include "console.h"
#include "file_bytes.h"
#include "names.h"

namespace zolk::tool {

namespace {

// System memory: the processor fills and reads it directly, and nothing is drawn from it.
constexpr D3DPOOL kPool = D3DPOOL_SYSTEMMEM;

// The faces of a horizontal cross, in cube-face order, as (column, row) in units of one face:
//         +Y
//     -X  +Z  +X  -Z
//         -Y
constexpr POINT kCrossCells[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

// Why a job failed, reported once by the job's caller.
struct Failure {
    // The path the message names, which may be "-".
    std::string file;
    std::string reason;
};

// An input file, or standard input read whole into memory.
class Input {
public:
    // For a named path this only records it, because the library opens the file itself later. For
    // "-", all of standard input is read now. Empty input or more than 0xFFFFFFFF bytes fails,
    // since Size hands the length on as a UINT.
    bool Open(const std::string& path, Failure& failure)
    {
        m_path = path;
        if (path != "-")
            return true;
        std::string reason;
        if (!ReadStream(stdin, m_bytes, reason) || m_bytes.empty() || m_bytes.size() > 0xFFFFFFFFu) {
            // ReadStream's own reason comes first; otherwise the message tells empty input from
            // input that is too large.
            failure = {path, reason.empty() ? (m_bytes.empty() ? "empty input" : "input too large") : reason};
            return false;
        }
        return true;
    }
    bool InMemory() const { return m_path == "-"; }
    const char* Path() const { return m_path.c_str(); }
    const void* Data() const { return m_bytes.data(); }
    UINT Size() const { return UINT(m_bytes.size()); }

    // Reads the image's description from the buffer for standard input, or from the file by path.
    HRESULT Info(ZolkImageInfo& info) const
    {
        return InMemory() ? ZolkGetImageInfoFromFileInMemory(Data(), Size(), &info)
                          : ZolkGetImageInfoFromFileA(Path(), &info);
    }
    Failure ReadFailure(HRESULT result) const { return {m_path, ReadFailureReason(m_path, result)}; }

private:
    std::string m_path;
    std::vector<unsigned char> m_bytes;
};

// The loaders fill the palette, and Save passes it on with the texture.
struct Loaded {
    ComRef<IDirect3DBaseTexture8> texture;
    PALETTEENTRY palette[256] = {};
};

// Takes over the caller's reference without adding one, so the texture is released once, through
// the base interface. A null pointer gives an empty ref.
template <class T>
ComRef<IDirect3DBaseTexture8> AsBase(T* texture)
{
    return ComRef<IDirect3DBaseTexture8>::Adopt(texture);
}

// The file as the texture of its own kind: 2D, cube or volume.
HRESULT LoadWhole(IDirect3DDevice8* device, const Input& input, const ConvertSettings& s, D3DFORMAT format,
                  Loaded& loaded)
{
    ZolkImageInfo info{};
    if (const HRESULT hr = input.Info(info); FAILED(hr))
        return hr;
    const bool memory = input.InMemory();
    HRESULT hr = E_FAIL;
    // The file's own resource type picks the kind of texture.
    if (info.resourceType == D3DRTYPE_CUBETEXTURE) {
        IDirect3DCubeTexture8* cube = nullptr;
        // A cube has one edge length, so only s.width is passed and s.height is not used.
        hr = memory
            ? ZolkCreateCubeTextureFromFileInMemoryEx(device, input.Data(), input.Size(), s.width, s.mipLevels, 0,
                                                      format, kPool, s.filter, s.mipFilter, s.colorKey, nullptr,
                                                      loaded.palette, &cube)
            : ZolkCreateCubeTextureFromFileExA(device, input.Path(), s.width, s.mipLevels, 0, format, kPool, s.filter,
                                               s.mipFilter, s.colorKey, nullptr, loaded.palette, &cube);
        // Assigned even when the call failed; the caller checks hr before using the texture.
        loaded.texture = AsBase(cube);
    } else if (info.resourceType == D3DRTYPE_VOLUMETEXTURE) {
        IDirect3DVolumeTexture8* volume = nullptr;
        hr = memory ? ZolkCreateVolumeTextureFromFileInMemoryEx(device, input.Data(), input.Size(), s.width, s.height,
                                                                0, s.mipLevels, 0, format, kPool, s.filter, s.mipFilter,
                                                                s.colorKey, nullptr, loaded.palette, &volume)
                    : ZolkCreateVolumeTextureFromFileExA(device, input.Path(), s.width, s.height, 0, s.mipLevels, 0,
                                                         format, kPool, s.filter, s.mipFilter, s.colorKey, nullptr,
                                                         loaded.palette, &volume);
        loaded.texture = AsBase(volume);
    } else {
        IDirect3DTexture8* texture = nullptr;
        hr = memory
            ? ZolkCreateTextureFromFileInMemoryEx(device, input.Data(), input.Size(), s.width, s.height, s.mipLevels, 0,
                                                  format, kPool, s.filter, s.mipFilter, s.colorKey, nullptr,
                                                  loaded.palette, &texture)
            : ZolkCreateTextureFromFileExA(device, input.Path(), s.width, s.height, s.mipLevels, 0, format, kPool,
                                           s.filter, s.mipFilter, s.colorKey, nullptr, loaded.palette, &texture);
        loaded.texture = AsBase(texture);
    }
    return hr;
}

// A height map in, its normal map out, level for level.
bool LoadNormalMap(IDirect3DDevice8* device, const Input& input, const ConvertSettings& s, Loaded& loaded,
                   Failure& failure)
{
    ZolkImageInfo info{};
    if (const HRESULT hr = input.Info(info); FAILED(hr)) {
        failure = input.ReadFailure(hr);
        return false;
    }
    if (info.resourceType != D3DRTYPE_TEXTURE) {
        failure = {input.Path(), "a normal map needs a two-dimensional height map"};
        return false;
    }
    Loaded heights;
    // The heights are loaded as A8R8G8B8 with the requested size, mip levels, filters and colour
    // key.
    if (const HRESULT hr = LoadWhole(device, input, s, D3DFMT_A8R8G8B8, heights); FAILED(hr)) {
        failure = input.ReadFailure(hr);
        return false;
    }
    // The cast matches the check above: a resource type of D3DRTYPE_TEXTURE sends LoadWhole down
    // its two-dimensional branch.
    auto* source = static_cast<IDirect3DTexture8*>(heights.texture.Get());
    D3DSURFACE_DESC top{};
    source->GetLevelDesc(0, &top);
    // Without -f the normal map is written as A8R8G8B8.
    const D3DFORMAT format = s.format == D3DFMT_UNKNOWN ? D3DFMT_A8R8G8B8 : s.format;
    ComRef<IDirect3DTexture8> normals;
    // The normal map gets the height map's top size and level count, so the two match level for
    // level.
    HRESULT hr = device->CreateTexture(top.Width, top.Height, source->GetLevelCount(), 0, format, kPool, normals.Out());
    if (SUCCEEDED(hr))
        hr = ZolkComputeNormalMap(normals.Get(), source, nullptr, s.normalMap->flags, s.normalMap->channel,
                                  s.normalMap->amplitude);
    if (FAILED(hr)) {
        failure = {input.Path(), "cannot make the normal map in " + FormatName(format) + ": " + ResultText(hr)};
        return false;
    }
    // Detach and Adopt hand the reference over, so it is released only once.
    loaded.texture = AsBase(normals.Detach());
    return true;
}

// Loads the whole file into the surface, resampled with s.filter and keyed with s.colorKey.
HRESULT LoadSurfaceFrom(IDirect3DSurface8* surface, const Input& input, const ConvertSettings& s)
{
    return input.InMemory()
        ? ZolkLoadSurfaceFromFileInMemory(surface, nullptr, nullptr, input.Data(), input.Size(), nullptr, s.filter,
                                          s.colorKey, nullptr)
        : ZolkLoadSurfaceFromFileA(surface, nullptr, nullptr, input.Path(), nullptr, s.filter, s.colorKey, nullptr);
}

// A horizontal cross whole, as it is, for cutting into faces.
HRESULT LoadCross(IDirect3DDevice8* device, const Input& input, const ZolkImageInfo& info,
                  ComRef<IDirect3DSurface8>& surface)
{
    // The cross is read at its own size, with one level, no filtering and no colour key, so each
    // cell can be cut out exactly.
    ComRef<IDirect3DTexture8> texture;
    const HRESULT hr = input.InMemory()
        ? ZolkCreateTextureFromFileInMemoryEx(device, input.Data(), input.Size(), info.width, info.height, 1, 0,
                                              D3DFMT_A8R8G8B8, kPool, ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0, nullptr,
                                              nullptr, texture.Out())
        : ZolkCreateTextureFromFileExA(device, input.Path(), info.width, info.height, 1, 0, D3DFMT_A8R8G8B8, kPool,
                                       ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0, nullptr, nullptr, texture.Out());
    if (FAILED(hr))
        return hr;
    return texture->GetSurfaceLevel(0, surface.Out());
}

std::string SizeText(UINT width, UINT height) { return std::to_string(width) + "x" + std::to_string(height); }

bool AssembleCube(IDirect3DDevice8* device, const std::vector<Input>& inputs, const ConvertSettings& s, Loaded& loaded,
                  Failure& failure)
{
    ZolkImageInfo first{};
    if (const HRESULT hr = inputs[0].Info(first); FAILED(hr)) {
        failure = inputs[0].ReadFailure(hr);
        return false;
    }
    // One input means a horizontal cross; otherwise there are six face files, a count RunConvert
    // checks.
    const bool cross = inputs.size() == 1;
    UINT faceSize = first.width;
    if (cross) {
        // 1024x768 gives faces of 256, and 1000x750 gives 250. 1025x768 fails, because 256·4 ≠
        // 1025.
        faceSize = first.width / 4;
        if (faceSize == 0 || first.width != faceSize * 4 || first.height != faceSize * 3) {
            failure = {inputs[0].Path(),
                       "a horizontal cross is four square faces wide and three high, not " +
                           SizeText(first.width, first.height)};
            return false;
        }
    }
    // Without -f the cube takes the first file's own format.
    const D3DFORMAT format = s.format != D3DFMT_UNKNOWN ? s.format : first.format;
    ComRef<IDirect3DCubeTexture8> cube;
    if (const HRESULT hr =
            ZolkCreateCubeTexture(device, s.width ? s.width : faceSize, s.mipLevels, 0, format, kPool, cube.Out());
        FAILED(hr)) {
        failure = {inputs[0].Path(), "cannot create a cube texture: " + ResultText(hr)};
        return false;
    }
    ComRef<IDirect3DSurface8> crossSurface;
    if (cross) {
        if (const HRESULT hr = LoadCross(device, inputs[0], first, crossSurface); FAILED(hr)) {
            failure = inputs[0].ReadFailure(hr);
            return false;
        }
    }
    // Face numbers follow D3DCUBEMAP_FACES (+X -X +Y -Y +Z -Z), which is the order of kCrossCells
    // and of the six input files.
    for (UINT face = 0; face < 6; ++face) {
        ComRef<IDirect3DSurface8> surface;
        HRESULT hr = cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, surface.Out());
        // For a cross every face names the one cross file in its failures.
        const Input& input = inputs[cross ? 0 : face];
        if (SUCCEEDED(hr) && cross) {
            // Face 0 (+X) sits at cell (2,1); with faces of 256 its rectangle runs from (512,256)
            // to (768,512).
            const LONG left = kCrossCells[face].x * LONG(faceSize);
            const LONG top = kCrossCells[face].y * LONG(faceSize);
            const RECT cell{left, top, left + LONG(faceSize), top + LONG(faceSize)};
            // Each cell is resampled into the face with the top-level filter and the colour key.
            hr = ZolkLoadSurfaceFromSurface(surface.Get(), nullptr, nullptr, crossSurface.Get(), nullptr, &cell,
                                            s.filter, s.colorKey);
        } else if (SUCCEEDED(hr)) {
            hr = LoadSurfaceFrom(surface.Get(), input, s);
        }
        if (FAILED(hr)) {
            failure = input.ReadFailure(hr);
            return false;
        }
    }
    // Only the top level was filled, so ZolkFilterTexture builds the lower levels with the mip
    // filter.
    if (cube->GetLevelCount() > 1) {
        if (const HRESULT hr = ZolkFilterTexture(cube.Get(), nullptr, 0, s.mipFilter); FAILED(hr)) {
            failure = {inputs[0].Path(), "cannot filter the mip levels: " + ResultText(hr)};
            return false;
        }
    }
    loaded.texture = AsBase(cube.Detach());
    return true;
}

bool AssembleVolume(IDirect3DDevice8* device, const std::vector<Input>& inputs, const ConvertSettings& s,
                    Loaded& loaded, Failure& failure)
{
    ZolkImageInfo first{};
    if (const HRESULT hr = inputs[0].Info(first); FAILED(hr)) {
        failure = inputs[0].ReadFailure(hr);
        return false;
    }
    // Sizes not given fall back to the first file's; every slice is resampled to this size.
    const UINT width = s.width ? s.width : first.width;
    const UINT height = s.height ? s.height : first.height;
    // One slice per input, in the order given.
    const UINT depth = UINT(inputs.size());
    const D3DFORMAT format = s.format != D3DFMT_UNKNOWN ? s.format : first.format;
    ComRef<IDirect3DVolumeTexture8> volume;
    if (const HRESULT hr =
            ZolkCreateVolumeTexture(device, width, height, depth, s.mipLevels, 0, format, kPool, volume.Out());
        FAILED(hr)) {
        failure = {inputs[0].Path(), "cannot create a volume texture: " + ResultText(hr)};
        return false;
    }
    D3DVOLUME_DESC made{};
    volume->GetLevelDesc(0, &made);
    if (made.Depth != depth) {
        // The device rounds depths (to powers of two, say): slices would be stretched or lost.
        failure = {inputs[0].Path(),
                   "the device makes " + std::to_string(made.Depth) + " slices of " + std::to_string(depth) +
                       "; give a number of slices it accepts"};
        return false;
    }
    ComRef<IDirect3DVolume8> top;
    if (const HRESULT hr = volume->GetVolumeLevel(0, top.Out()); FAILED(hr)) {
        failure = {inputs[0].Path(), ResultText(hr)};
        return false;
    }
    for (UINT z = 0; z < depth; ++z) {
        const Input& input = inputs[z];
        // A box one slice deep at z, covering the full top level, so each file lands in its own
        // slice.
        const D3DBOX slice{0, 0, made.Width, made.Height, z, z + 1};
        const HRESULT hr = input.InMemory()
            ? ZolkLoadVolumeFromFileInMemory(top.Get(), nullptr, &slice, input.Data(), input.Size(), nullptr, s.filter,
                                             s.colorKey, nullptr)
            : ZolkLoadVolumeFromFileA(top.Get(), nullptr, &slice, input.Path(), nullptr, s.filter, s.colorKey, nullptr);
        if (FAILED(hr)) {
            failure = input.ReadFailure(hr);
            return false;
        }
    }
    // As for the cube, only the top level holds loaded data, and ZolkFilterTexture makes the rest.
    if (volume->GetLevelCount() > 1) {
        if (const HRESULT hr = ZolkFilterTexture(volume.Get(), nullptr, 0, s.mipFilter); FAILED(hr)) {
            failure = {inputs[0].Path(), "cannot filter the mip levels: " + ResultText(hr)};
            return false;
        }
    }
    loaded.texture = AsBase(volume.Detach());
    return true;
}

std::string WriteFailureReason(const std::string& path, HRESULT result)
{
    const std::size_t slash = path.rfind('/');
    // "a.dds" gives ".", "/a.dds" gives "/", and "out/a.dds" gives "out".
    const std::string directory = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    // When the directory cannot be written, the system's reason is more precise than the library's
    // code.
    if (access(directory.c_str(), W_OK) != 0)
        return "cannot write: " + std::string(std::strerror(errno));
    return "cannot write: " + ResultText(result);
}

// Standard output gets the bytes of a file saved to a temporary place first, since the library
// writes files.
bool SaveToStandardOutput(const Loaded& loaded, ZolkImageFileFormat type, Failure& failure)
{
    const char* directory = std::getenv("TMPDIR");
    // Uses TMPDIR when it is set and not empty, otherwise /tmp.
    std::string path = std::string(directory && *directory ? directory : "/tmp") + "/zolk-XXXXXX";
    // mkstemp replaces the X's and creates the file. The descriptor is closed so the library can
    // write the file by its path.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) {
        failure = {"-", "cannot make a temporary file: " + std::string(std::strerror(errno))};
        return false;
    }
    close(descriptor);
    const HRESULT hr = ZolkSaveTextureToFileA(path.c_str(), type, loaded.texture.Get(), loaded.palette);
    std::vector<unsigned char> bytes;
    std::string reason;
    // The file is read back only if the save succeeded. The unlink that follows removes the
    // temporary file on every path from here on.
    const bool read = SUCCEEDED(hr) && ReadFileBytes(path, bytes, reason);
    unlink(path.c_str());
    if (FAILED(hr)) {
        // The reason concerns the temporary directory, but the failure names "-", the output the
        // user gave.
        failure = {"-", WriteFailureReason(path, hr)};
        return false;
    }
    if (!read || !WriteStream(stdout, bytes.data(), bytes.size(), reason)) {
        failure = {"-", "cannot write: " + reason};
        return false;
    }
    return true;
}

bool Save(const Loaded& loaded, const std::string& output, ZolkImageFileFormat type, Failure& failure)
{
    // "-" as output goes through a temporary file; any other output is written by the library
    // directly.
    if (output == "-")
        return SaveToStandardOutput(loaded, type, failure);
    if (const HRESULT hr = ZolkSaveTextureToFileA(output.c_str(), type, loaded.texture.Get(), loaded.palette);
        FAILED(hr)) {
        failure = {output, WriteFailureReason(output, hr)};
        return false;
    }
    return true;
}

bool Convert(IDirect3DDevice8* device, const ConvertJob& job, const ConvertSettings& s, Failure& failure)
{
    // Inputs are opened in order, and the first failure stops the job; standard input is read
    // here.
    std::vector<Input> inputs(job.inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        if (!inputs[i].Open(job.inputs[i], failure))
            return false;
    Loaded loaded;
    // The cube and volume assemblies are checked before the normal map, though ParseSettings
    // already rejects either one together with --normal-map.
    if (s.assembly == Assembly::Cube) {
        if (!AssembleCube(device, inputs, s, loaded, failure))
            return false;
    } else if (s.assembly == Assembly::Volume) {
        if (!AssembleVolume(device, inputs, s, loaded, failure))
            return false;
    } else if (s.normalMap) {
        if (!LoadNormalMap(device, inputs[0], s, loaded, failure))
            return false;
    } else if (const HRESULT hr = LoadWhole(device, inputs[0], s, s.format, loaded); FAILED(hr)) {
        failure = inputs[0].ReadFailure(hr);
        return false;
    }
    return Save(loaded, job.output, s.fileType, failure);
}

}  // namespace

// Returns true on success. Otherwise it reports the first failure, naming its file, and returns
// false, so each failed job gives exactly one message.
bool RunConvertJob(IDirect3DDevice8* device, const ConvertJob& job, const ConvertSettings& settings)
{
    Failure failure;
    if (Convert(device, job, settings, failure))
        return true;
    ReportFailure(failure.file, failure.reason);
    return false;
}

}  // namespace zolk::tool
