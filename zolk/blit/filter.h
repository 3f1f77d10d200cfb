// Reading the filter argument; its public values are in the public header.
#pragma once

#include "platform/win32/types.h"
#include "zolk/filter.h"

namespace zolk {

constexpr DWORD FilterCode(DWORD filter) { return filter & 0xFFFFu; }

// A filter the blit engine accepts: a known code, and no bit set above the known flags.
constexpr bool IsValidFilter(DWORD filter)
{
    const DWORD code = FilterCode(filter);
    return code >= ZOLK_FILTER_NONE && code <= ZOLK_FILTER_BOX && (filter & 0xFFF00000u) == 0;
}

}  // namespace zolk
