// The library's own result codes, their symbolic names, and muting the platform's debug output
// around platform calls that are expected to fail.
#pragma once

#include "platform/d3d8/d3d8types.h"
#include "zolk/api.h"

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

ZOLK_API HRESULT WINAPI ZolkGetErrorStringA(HRESULT code, LPSTR buffer, UINT bufferChars);
ZOLK_API HRESULT WINAPI ZolkGetErrorStringW(HRESULT code, LPWSTR buffer, UINT bufferChars);

ZOLK_API BOOL WINAPI ZolkDebugMute(BOOL mute);
