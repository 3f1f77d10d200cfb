#include "zolk/image/bmp_reader.h"

namespace zolk {

// FIXME: bitmap files are not read yet; the reader declines every block so that the later readers are tried.
HRESULT ReadBmp(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
