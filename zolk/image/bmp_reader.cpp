#include "zolk/image/bmp_reader.h"

#include "zolk/image/byte_reader.h"
#include "zolk/image/dib_reader.h"

namespace zolk {

namespace {
constexpr UINT kFileHeaderBytes = 14;
constexpr WORD kSignature = 0x4D42;  // "BM"
}  // namespace

// The pixel-data offset of the file header is not consulted: the pixels are taken to follow the
// colour table, as in a bitmap resource.
HRESULT ReadBmp(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    if (size < kFileHeaderBytes || ReadLe16(data) != kSignature || ReadLe32(data + 2) > size)
        return E_FAIL;
    return ReadDib(buffer, data + kFileHeaderBytes, size - kFileHeaderBytes);
}

}  // namespace zolk
