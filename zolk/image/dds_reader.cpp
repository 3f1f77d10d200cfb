#include "zolk/image/dds_reader.h"

namespace zolk {

// FIXME: DirectDraw surface files are not read yet; the reader declines every block so that the later readers are
// tried.
HRESULT ReadDds(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
