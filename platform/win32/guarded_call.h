// Internal: keeps C++ exceptions (in practice std::bad_alloc from the standard containers) from
// leaving a platform entry point. They become the platform's answer: the call's failure value,
// with ERROR_NOT_ENOUGH_MEMORY (or ERROR_GEN_FAILURE for anything else) as the last error.
#pragma once

#include <exception>
#include <new>

#include "platform/win32/errors.h"

namespace zolk::platform {

template <class Result, class Body>
Result GuardedCall(Result failure, Body&& body) noexcept
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return failure;
    } catch (const std::exception&) {
        SetLastError(ERROR_GEN_FAILURE);
        return failure;
    }
}

}  // namespace zolk::platform
