#include "zolk/image/jpeg_reader.h"

namespace zolk {

// FIXME: JPEG files are not read yet; the reader declines every block so that the later readers are tried.
HRESULT ReadJpeg(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
