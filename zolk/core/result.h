// The library's own result codes and the early-return helper used by every fallible function.
#pragma once

#include "platform/d3d8/d3d8types.h"

constexpr unsigned _FACZOLK = 0x876;
constexpr HRESULT MAKE_ZOLKHRESULT(unsigned code) { return MAKE_HRESULT(1, _FACZOLK, code); }

constexpr HRESULT ZOLKERR_CANNOTMODIFYINDEXBUFFER = MAKE_ZOLKHRESULT(2900);
constexpr HRESULT ZOLKERR_INVALIDMESH = MAKE_ZOLKHRESULT(2901);
constexpr HRESULT ZOLKERR_CANNOTATTRSORT = MAKE_ZOLKHRESULT(2902);
constexpr HRESULT ZOLKERR_SKINNINGNOTSUPPORTED = MAKE_ZOLKHRESULT(2903);
constexpr HRESULT ZOLKERR_TOOMANYINFLUENCES = MAKE_ZOLKHRESULT(2904);
constexpr HRESULT ZOLKERR_INVALIDDATA = MAKE_ZOLKHRESULT(2905);
constexpr HRESULT ZOLKERR_LOADEDMESHASNODATA = MAKE_ZOLKHRESULT(2906);

static_assert(ZOLKERR_INVALIDDATA == static_cast<HRESULT>(0x88760B59u));

// Evaluates a fallible expression once and returns its result from the enclosing function on failure.
#define ZOLK_TRY(expr)                                                                                                 \
    do {                                                                                                               \
        const HRESULT zolk_hr_ = (expr);                                                                               \
        if (FAILED(zolk_hr_))                                                                                          \
            return zolk_hr_;                                                                                           \
    } while (0)
