/*
 * Creates a new file under a numbered temporary name beside the requested one, keeps both names in
 * the width of the file functions used, and on Commit renames the temporary file over the final
 * name. Each Create first calls Discard, so one object can be reused and a previous unfinished
 * file is deleted. On platforms without wide file functions, a wide name is converted to the ANSI
 * code page and handled as a narrow one. After a successful Commit only the temporary names are
 * cleared, so the destructor's Discard leaves the renamed file alone.
 */
#include "zolk/image/saved_file.h"

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/version.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

#include <cstring>

namespace zolk {

namespace {

// Platforms outside the NT family have no 16-bit file functions.
bool HasWideFileFunctions()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

template <class Char>
std::size_t Length(const Char* text)
{
    std::size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// A copy of `name` with room for `extra` more characters and the terminating zero.
template <class Char>
std::unique_ptr<Char[]> CopyName(const Char* name, std::size_t extra)
{
    const std::size_t length = Length(name);
    // A null result is passed back to the caller, which reports E_OUTOFMEMORY.
    std::unique_ptr<Char[]> copy = NewArray<Char>(length + extra + 1);
    if (copy)
        std::memcpy(copy.get(), name, (length + 1) * sizeof(Char));
    return copy;
}

// "<name>.~<n>.tmp": in the same folder as the final name, so that the rename stays within one
// file system and replaces the old file in one step.
template <class Char>
void WriteTempSuffix(Char* temp, std::size_t nameLength, unsigned n)
{
    // For n = 42, the digits come out as "24" and are reversed into ".~42.tmp".
    char suffix[24];
    std::size_t length = 0;
    for (const char c : {'.', '~'})
        suffix[length++] = c;
    char digits[12];
    std::size_t d = 0;
    // A do loop, so that n = 0 still writes one digit, ".~0.tmp".
    do {
        digits[d++] = char('0' + n % 10);
        n /= 10;
    } while (n);
    while (d)
        suffix[length++] = digits[--d];
    for (const char c : {'.', 't', 'm', 'p'})
        suffix[length++] = c;
    for (std::size_t i = 0; i < length; ++i)
        temp[nameLength + i] = Char(suffix[i]);
    temp[nameLength + length] = 0;
}

// This must hold the longest suffix: the last attempt, ".~999.tmp", takes nine characters.
constexpr std::size_t kSuffixRoom = 16;
constexpr unsigned kTempAttempts = 1000;

// CREATE_NEW fails when the name exists, so an existing file is never opened or overwritten; share
// mode 0 keeps others out while it is being written.
HANDLE CreateNew(const char* name) { return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr); }
HANDLE CreateNew(const WCHAR* name) { return CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr); }

bool IsOpen(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

}  // namespace

template <class Char>
HRESULT SavedFile::CreateBeside(const Char* name)
{
    std::unique_ptr<Char[]> final = CopyName(name, 0);
    std::unique_ptr<Char[]> temp = CopyName(name, kSuffixRoom);
    if (!final || !temp)
        return E_OUTOFMEMORY;
    const std::size_t length = Length(name);
    // Tries ".~0.tmp" through ".~999.tmp" in turn, stopping at the first that can be created.
    for (unsigned n = 0; n < kTempAttempts; ++n) {
        WriteTempSuffix(temp.get(), length, n);
        m_file = CreateNew(temp.get());
        if (IsOpen(m_file))
            break;
        // Only a name already taken is worth another try.
        const DWORD error = GetLastError();
        if (error != DWORD(ERROR_FILE_EXISTS) && error != DWORD(ERROR_ALREADY_EXISTS))
            return ZOLKERR_INVALIDDATA;
    }
    // Reached with no open file when all attempts found their names taken.
    if (!IsOpen(m_file))
        return ZOLKERR_INVALIDDATA;
    // Only one pair of names is set, and Commit picks MoveFileExA or MoveFileExW by which
    // temporary name is present.
    if constexpr (sizeof(Char) == 1) {
        m_narrowName = std::move(final);
        m_narrowTemp = std::move(temp);
    } else {
        m_wideName = std::move(final);
        m_wideTemp = std::move(temp);
    }
    return S_OK;
}

HRESULT SavedFile::Create(LPCSTR name)
{
    Discard();
    if (!name)
        return D3DERR_INVALIDCALL;
    return CreateBeside(name);
}

HRESULT SavedFile::Create(LPCWSTR name)
{
    Discard();
    if (!name)
        return D3DERR_INVALIDCALL;
    if (HasWideFileFunctions())
        return CreateBeside(name);
    // With a length of -1, the returned count includes the terminating zero, so the second call
    // must return exactly the same count.
    const int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0)
        return ZOLKERR_INVALIDDATA;
    std::unique_ptr<char[]> narrow = NewArray<char>(std::size_t(bytes));
    if (!narrow)
        return E_OUTOFMEMORY;
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.get(), bytes, nullptr, nullptr) != bytes)
        return ZOLKERR_INVALIDDATA;
    return CreateBeside(narrow.get());
}

void SavedFile::Close()
{
    if (IsOpen(m_file))
        CloseHandle(m_file);
    m_file = INVALID_HANDLE_VALUE;
}

HRESULT SavedFile::Commit()
{
    Close();
    // Without a successful Create there is no temporary name, and the move counts as failed.
    const BOOL moved = m_narrowTemp ? MoveFileExA(m_narrowTemp.get(), m_narrowName.get(), MOVEFILE_REPLACE_EXISTING)
        : m_wideTemp                ? MoveFileExW(m_wideTemp.get(), m_wideName.get(), MOVEFILE_REPLACE_EXISTING)
                                    : FALSE;
    if (!moved) {
        Discard();
        return ZOLKERR_INVALIDDATA;
    }
    // Clearing the temporary names keeps a later Discard or the destructor from deleting the
    // renamed file.
    m_narrowTemp.reset();
    m_wideTemp.reset();
    return S_OK;
}

void SavedFile::Discard()
{
    Close();
    if (m_narrowTemp)
        DeleteFileA(m_narrowTemp.get());
    if (m_wideTemp)
        DeleteFileW(m_wideTemp.get());
    m_narrowTemp.reset();
    m_wideTemp.reset();
    m_narrowName.reset();
    m_wideName.reset();
}

}  // namespace zolk
