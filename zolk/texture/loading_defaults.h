// The defaults that the loading entry points put in place of ZOLK_DEFAULT.
#pragma once

#include "zolk/blit/filter.h"
#include "zolk/core/api.h"

namespace zolk {

// Triangle filtering with dithering.
constexpr DWORD kDefaultLoadFilter = ZOLK_FILTER_TRIANGLE | ZOLK_FILTER_DITHER;

constexpr DWORD LoadingFilter(DWORD filter) { return filter == ZOLK_DEFAULT ? kDefaultLoadFilter : filter; }

}  // namespace zolk
