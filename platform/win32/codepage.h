// Code-page conversion. The ANSI code page of the stand-in is Windows-1252; wide strings are UTF-16.
#pragma once

#include "platform/win32/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x00000001u;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008u;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080u;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400u;

// Code pages: CP_ACP (= 1252) and CP_UTF8. A length of -1 means "up to and including the
// terminating zero"; an output size of 0 asks for the size needed. Returns the number of
// characters written (or needed), 0 on failure with the reason in GetLastError.
// UTF-8 decoding turns each malformed sequence into U+FFFD unless MB_ERR_INVALID_CHARS is given;
// characters Windows-1252 cannot hold become the default character ('?').
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);
