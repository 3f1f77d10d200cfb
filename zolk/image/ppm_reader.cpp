#include "zolk/image/ppm_reader.h"

namespace zolk {

// FIXME: portable pixmaps are not read yet; the reader declines every block so that the later readers are tried.
HRESULT ReadPpm(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
