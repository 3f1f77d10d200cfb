/*
 * Turns result codes into their names by looking them up in a table of stringised code macros,
 * falling back to a formatted hexadecimal text for any other code. The wide form calls the narrow
 * form on a small buffer and converts the result with the ANSI code page. Both cut the text to the
 * caller's size, end it with a terminator and return S_OK, and both write nothing when the buffer
 * is null or its size is zero.
 */
#include "zolk/core/error_string.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/codepage.h"
#include "zolk/core/result.h"

namespace {

struct ErrorName {
    HRESULT code;
    const char* name;
};

// Pairs each code with its spelled name, so E_FAIL becomes {E_FAIL, "E_FAIL"}.
#define ZOLK_ERROR_NAME(code)                                                                                          \
    {                                                                                                                  \
        code, #code                                                                                                    \
    }
constexpr ErrorName kErrorNames[] = {
    ZOLK_ERROR_NAME(S_OK),
    ZOLK_ERROR_NAME(E_NOTIMPL),
    ZOLK_ERROR_NAME(E_FAIL),
    ZOLK_ERROR_NAME(E_OUTOFMEMORY),
    ZOLK_ERROR_NAME(D3DERR_OUTOFVIDEOMEMORY),
    ZOLK_ERROR_NAME(D3DERR_WRONGTEXTUREFORMAT),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDCOLOROPERATION),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDCOLORARG),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDALPHAOPERATION),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDALPHAARG),
    ZOLK_ERROR_NAME(D3DERR_TOOMANYOPERATIONS),
    ZOLK_ERROR_NAME(D3DERR_CONFLICTINGTEXTUREFILTER),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDFACTORVALUE),
    ZOLK_ERROR_NAME(D3DERR_CONFLICTINGRENDERSTATE),
    ZOLK_ERROR_NAME(D3DERR_UNSUPPORTEDTEXTUREFILTER),
    ZOLK_ERROR_NAME(D3DERR_CONFLICTINGTEXTUREPALETTE),
    ZOLK_ERROR_NAME(D3DERR_DRIVERINTERNALERROR),
    ZOLK_ERROR_NAME(D3DERR_NOTFOUND),
    ZOLK_ERROR_NAME(D3DERR_MOREDATA),
    ZOLK_ERROR_NAME(D3DERR_DEVICELOST),
    ZOLK_ERROR_NAME(D3DERR_DEVICENOTRESET),
    ZOLK_ERROR_NAME(D3DERR_NOTAVAILABLE),
    ZOLK_ERROR_NAME(D3DERR_INVALIDDEVICE),
    ZOLK_ERROR_NAME(D3DERR_INVALIDCALL),
    ZOLK_ERROR_NAME(D3DERR_DRIVERINVALIDCALL),
    ZOLK_ERROR_NAME(ZOLKERR_CANNOTMODIFYINDEXBUFFER),
    ZOLK_ERROR_NAME(ZOLKERR_INVALIDMESH),
    ZOLK_ERROR_NAME(ZOLKERR_CANNOTATTRSORT),
    ZOLK_ERROR_NAME(ZOLKERR_SKINNINGNOTSUPPORTED),
    ZOLK_ERROR_NAME(ZOLKERR_TOOMANYINFLUENCES),
    ZOLK_ERROR_NAME(ZOLKERR_INVALIDDATA),
    ZOLK_ERROR_NAME(ZOLKERR_LOADEDMESHASNODATA),
};
#undef ZOLK_ERROR_NAME
// Fails the build when a row is added or removed without this count being changed.
static_assert(std::size(kErrorNames) == 32);

// No text is longer: the longest name has 32 characters, the unrecognised-code text 30.
constexpr std::size_t kLongestText = 32;
// Checked at compile time, because both functions size their temporary buffers as kLongestText + 1
// characters.
constexpr bool AllNamesFit()
{
    for (const ErrorName& e : kErrorNames) {
        if (std::char_traits<char>::length(e.name) > kLongestText)
            return false;
    }
    return true;
}
static_assert(AllNamesFit());

}  // namespace

HRESULT WINAPI ZolkGetErrorStringA(HRESULT code, LPSTR buffer, UINT bufferChars)
{
    if (!buffer || bufferChars == 0)
        return S_OK;

    // The fallback is "Unrecognized error: 0x" plus eight hex digits, 30 characters, which fits
    // here with its terminator.
    char unrecognised[kLongestText + 1];
    const char* text = unrecognised;
    // A linear search in which the first matching row wins.
    const auto* found = std::find_if(std::begin(kErrorNames), std::end(kErrorNames),
                                     [code](const ErrorName& e) { return e.code == code; });
    if (found != std::end(kErrorNames))
        text = found->name;
    else
        std::snprintf(unrecognised, sizeof unrecognised, "Unrecognized error: 0x%08x", static_cast<unsigned>(code));

    // bufferChars is at least 1 here, so the subtraction cannot wrap; with bufferChars 5, "E_FAIL"
    // is cut to "E_FA" plus the terminator.
    const std::size_t length = std::min<std::size_t>(std::strlen(text), bufferChars - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return S_OK;
}

HRESULT WINAPI ZolkGetErrorStringW(HRESULT code, LPWSTR buffer, UINT bufferChars)
{
    if (!buffer || bufferChars == 0)
        return S_OK;

    // The 8-bit text is cut to the caller's size; no text is longer than this buffer, so a
    // temporary of min(size, capacity) characters cuts exactly as one of the caller's size would.
    char narrow[kLongestText + 1];
    // With bufferChars 100 the narrow buffer gets 33, which holds every text whole; with
    // bufferChars 5 the narrow text is cut to 4 characters, as the caller's would be.
    const UINT narrowChars = std::min<UINT>(bufferChars, sizeof narrow);
    const HRESULT hr = ZolkGetErrorStringA(code, narrow, narrowChars);
    if (FAILED(hr))
        return hr;

    // An empty text skips the conversion and writes only the terminator.
    const int length = static_cast<int>(std::strlen(narrow));
    const int converted =
        length == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, narrow, length, buffer, static_cast<int>(bufferChars));
    // A failed conversion returns 0, leaving an empty string. The clamp keeps the terminator
    // inside the buffer: "E_FAIL" into 7 converts 6 characters and writes buffer[6].
    buffer[std::min<UINT>(static_cast<UINT>(std::max(converted, 0)), bufferChars - 1)] = u'\0';
    return S_OK;
}
