#include "zolk/image/dib_reader.h"

namespace zolk {

// FIXME: device-independent bitmaps are not read yet; the reader declines every block so that the later readers are
// tried.
HRESULT ReadDib(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
