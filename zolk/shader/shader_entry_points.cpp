// The public assembly entry points: a source in memory, in a file or in a module resource.
#include <memory>

#include "platform/win32/codepage.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/image/mapped_file.h"
#include "zolk/image/mapped_resource.h"
#include "zolk/shader/shader_driver.h"

namespace {

// Non-negative driver results are all success to the caller.
HRESULT Finish(HRESULT hr) { return hr >= 0 ? S_OK : hr; }

}  // namespace

// Assembles a source already in memory with no file name, so messages name no file, and line
// counting starts at 1.
ZOLK_API HRESULT WINAPI ZolkAssembleShader(LPCVOID pSrcData, UINT SrcDataLen, DWORD Flags, IZolkBuffer** ppConstants,
                                           IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors)
{
    return Finish(
        zolk::AssembleShader(pSrcData, SrcDataLen, nullptr, 1, Flags, {ppConstants, ppCompiledShader, ppErrors}));
}

ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromFileA(LPCSTR pSrcFile, DWORD Flags, IZolkBuffer** ppConstants,
                                                    IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors)
{
    const zolk::ShaderOutputs outputs = {ppConstants, ppCompiledShader, ppErrors};
    // Outputs are cleared before the file is opened, so a failed open still leaves each requested
    // output null.
    zolk::ClearShaderOutputs(outputs);
    zolk::MappedFile file;
    // A failed open ends the call through ZOLK_TRY before any assembly, and that result bypasses
    // Finish.
    ZOLK_TRY(file.Open(pSrcFile));
    // The narrow path itself names the file in messages.
    return Finish(zolk::AssembleShader(file.View(), file.Size(), pSrcFile, 1, Flags, outputs));
}

ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromFileW(LPCWSTR pSrcFile, DWORD Flags, IZolkBuffer** ppConstants,
                                                    IZolkBuffer** ppCompiledShader, IZolkBuffer** ppErrors)
{
    const zolk::ShaderOutputs outputs = {ppConstants, ppCompiledShader, ppErrors};
    zolk::ClearShaderOutputs(outputs);
    zolk::MappedFile file;
    ZOLK_TRY(file.Open(pSrcFile));
    // Messages name the file in the 8-bit code page.
    const int needed = WideCharToMultiByte(CP_ACP, 0, pSrcFile, -1, nullptr, 0, nullptr, nullptr);
    // A size of zero means the path cannot be converted; assembly then goes on with no name.
    std::unique_ptr<char[]> name = needed > 0 ? zolk::NewArray<char>(std::size_t(needed)) : nullptr;
    if (needed > 0 && !name)
        return E_OUTOFMEMORY;
    // If the second conversion fails, the name is dropped rather than passing partial text, and
    // assembly still runs.
    if (name && WideCharToMultiByte(CP_ACP, 0, pSrcFile, -1, name.get(), needed, nullptr, nullptr) <= 0)
        name.reset();
    return Finish(zolk::AssembleShader(file.View(), file.Size(), name.get(), 1, Flags, outputs));
}

ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromResourceA(HMODULE hSrcModule, LPCSTR pSrcResource, DWORD Flags,
                                                        IZolkBuffer** ppConstants, IZolkBuffer** ppCompiledShader,
                                                        IZolkBuffer** ppErrors)
{
    const zolk::ShaderOutputs outputs = {ppConstants, ppCompiledShader, ppErrors};
    zolk::ClearShaderOutputs(outputs);
    zolk::MappedResource resource;
    ZOLK_TRY(resource.Open(hSrcModule, pSrcResource, false));
    // A resource has no file name, so messages name none.
    return Finish(zolk::AssembleShader(resource.Data(), resource.Size(), nullptr, 1, Flags, outputs));
}

ZOLK_API HRESULT WINAPI ZolkAssembleShaderFromResourceW(HMODULE hSrcModule, LPCWSTR pSrcResource, DWORD Flags,
                                                        IZolkBuffer** ppConstants, IZolkBuffer** ppCompiledShader,
                                                        IZolkBuffer** ppErrors)
{
    const zolk::ShaderOutputs outputs = {ppConstants, ppCompiledShader, ppErrors};
    zolk::ClearShaderOutputs(outputs);
    zolk::MappedResource resource;
    ZOLK_TRY(resource.Open(hSrcModule, pSrcResource, false));
    // Same path as the narrow form; only the resource name type differs.
    return Finish(zolk::AssembleShader(resource.Data(), resource.Size(), nullptr, 1, Flags, outputs));
}
