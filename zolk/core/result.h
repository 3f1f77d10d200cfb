// The early-return helper used by every fallible function; the result codes are public.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/result.h"

// Evaluates a fallible expression once and returns its result from the enclosing function on failure.
#define ZOLK_TRY(expr)                                                                                                 \
    do {                                                                                                               \
        const HRESULT zolk_hr_ = (expr);                                                                               \
        if (FAILED(zolk_hr_))                                                                                          \
            return zolk_hr_;                                                                                           \
    } while (0)
