// The one road from a file name or a module resource to bytes in memory: every "from file" and
// "from resource" entry point maps its input here and hands the bytes to its in-memory worker.
// The mapping closes on every path, after the worker returns.
#pragma once

#include "zolk/core/result.h"
#include "zolk/image/mapped_file.h"
#include "zolk/image/mapped_resource.h"

namespace zolk {

// `use(const BYTE* data, UINT size)` returns the HRESULT of the whole call.
template <class Name, class Use>
HRESULT WithMappedFile(Name name, Use&& use)
{
    MappedFile file;
    ZOLK_TRY(file.Open(name));
    return use(file.View(), file.Size());
}

// Bitmap resources are looked for first, then raw data, as image files are kept either way.
template <class Name, class Use>
HRESULT WithMappedResource(HMODULE module, Name name, Use&& use)
{
    MappedResource resource;
    ZOLK_TRY(resource.Open(module, name, true));
    return use(resource.Data(), resource.Size());
}

}  // namespace zolk
