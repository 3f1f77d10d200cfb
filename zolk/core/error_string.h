// Symbolic names of result codes, for display and logging.
#pragma once

#include "zolk/core/api.h"

ZOLK_API HRESULT WINAPI ZolkGetErrorStringA(HRESULT code, LPSTR buffer, UINT bufferChars);
ZOLK_API HRESULT WINAPI ZolkGetErrorStringW(HRESULT code, LPWSTR buffer, UINT bufferChars);
