// The filters that the loading and filtering entry points put in place of ZOLK_DEFAULT: the one
// home of these defaults.
#pragma once

#include "zolk/blit/filter.h"
#include "zolk/core/api.h"

namespace zolk {

// Loading a surface, volume or texture level: triangle filtering with dithering.
constexpr DWORD kDefaultLoadFilter = ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER;
// Making the missing levels of a texture from a file: each level the box average of the one above.
constexpr DWORD kDefaultMipFilter = ZOLK_FILTER_BOX;

constexpr DWORD LoadingFilter(DWORD filter) { return filter == ZOLK_DEFAULT ? kDefaultLoadFilter : filter; }
constexpr DWORD MipFilter(DWORD filter) { return filter == ZOLK_DEFAULT ? kDefaultMipFilter : filter; }

// Filling a mip chain: exact halvings suit the box filter, anything else is resampled as loading is.
constexpr DWORD MipChainFilter(bool powersOfTwo) { return powersOfTwo ? kDefaultMipFilter : kDefaultLoadFilter; }

}  // namespace zolk
