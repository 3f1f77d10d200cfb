#include "zolk/image/png_reader.h"

namespace zolk {

// FIXME: PNG files are not read yet; the reader declines every block so that the later readers are tried.
HRESULT ReadPng(ImageBuffer&, const BYTE*, UINT) { return E_NOTIMPL; }

}  // namespace zolk
