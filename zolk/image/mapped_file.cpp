/*
 * Opens and closes the handles behind MappedFile. Reading opens an existing file, maps all of it
 * read-only and records its size. Writing creates or truncates a file and leaves it for the caller
 * to write through its handle. The wide-name overloads pass the 16-bit name straight through on NT
 * platforms and convert it to the system code page elsewhere. Close releases the view, the mapping
 * and the file in that order, and the destructor calls it.
 */
#include "zolk/image/mapped_file.h"

#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/version.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"

namespace zolk {

namespace {

// Platforms outside the NT family have no 16-bit file functions.
bool HasWideFileFunctions()
{
    // GetVersionExA requires the size field to be set. If the call fails, dwPlatformId stays 0 and
    // the 8-bit path is taken.
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    GetVersionExA(&version);
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// A 16-bit name in the system's 8-bit code page, terminating zero included.
class NarrowName {
public:
    HRESULT Convert(LPCWSTR wide)
    {
        // A length of -1 makes the count include the terminating zero, so the converted name is
        // always terminated.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
        if (bytes <= 0)
            return ZOLKERR_INVALIDDATA;
        m_chars = NewArray<char>(static_cast<std::size_t>(bytes));
        if (!m_chars)
            return E_OUTOFMEMORY;
        // The second call must write exactly the measured count; anything else is treated as a
        // failed conversion.
        if (WideCharToMultiByte(CP_ACP, 0, wide, -1, m_chars.get(), bytes, nullptr, nullptr) != bytes)
            return ZOLKERR_INVALIDDATA;
        return S_OK;
    }
    LPCSTR Get() const { return m_chars.get(); }

private:
    std::unique_ptr<char[]> m_chars;
};

// Both values are checked because CreateFile reports failure with INVALID_HANDLE_VALUE while
// CreateFileMapping reports it with null.
bool IsOpen(HANDLE handle) { return handle != INVALID_HANDLE_VALUE && handle != nullptr; }

void CloseIfOpen(HANDLE& handle)
{
    if (IsOpen(handle))
        CloseHandle(handle);
    // Resetting the handle makes a second Close do nothing.
    handle = INVALID_HANDLE_VALUE;
}

// Runs `open` with the 8-bit name, or with the 16-bit one where the platform takes it as it is.
template <class OpenFunction>
HRESULT WithPlatformName(LPCWSTR wideName, OpenFunction open)
{
    if (!wideName)
        return D3DERR_INVALIDCALL;
    // `open` always receives exactly one non-null name.
    if (HasWideFileFunctions())
        return open(nullptr, wideName);
    NarrowName narrow;
    ZOLK_TRY(narrow.Convert(wideName));
    return open(narrow.Get(), nullptr);
}

}  // namespace

HRESULT MappedFile::Open(LPCSTR name)
{
    if (!name)
        return D3DERR_INVALIDCALL;
    return OpenForReading(name, nullptr);
}

HRESULT MappedFile::Open(LPCWSTR name)
{
    return WithPlatformName(name, [this](LPCSTR narrow, LPCWSTR wide) { return OpenForReading(narrow, wide); });
}

HRESULT MappedFile::Create(LPCSTR name)
{
    if (!name)
        return D3DERR_INVALIDCALL;
    return OpenForWriting(name, nullptr);
}

HRESULT MappedFile::Create(LPCWSTR name)
{
    return WithPlatformName(name, [this](LPCSTR narrow, LPCWSTR wide) { return OpenForWriting(narrow, wide); });
}

HRESULT MappedFile::OpenForReading(LPCSTR narrowName, LPCWSTR wideName)
{
    // Decoders jump about within the file.
    constexpr DWORD kAccess = GENERIC_READ, kShare = FILE_SHARE_READ, kFlags = FILE_FLAG_RANDOM_ACCESS;
    // Other processes may still read the file while it is mapped, but none may write to it.
    m_file = narrowName ? CreateFileA(narrowName, kAccess, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr)
                        : CreateFileW(wideName, kAccess, kShare, nullptr, OPEN_EXISTING, kFlags, nullptr);
    if (!IsOpen(m_file))
        return ZOLKERR_INVALIDDATA;
    // Sizes of 0, 0 map the whole file. An empty file cannot be mapped and fails here.
    m_mapping = CreateFileMappingA(m_file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!IsOpen(m_mapping))
        return ZOLKERR_INVALIDDATA;
    m_view = static_cast<const BYTE*>(MapViewOfFile(m_mapping, FILE_MAP_READ, 0, 0, 0));
    if (!m_view)
        return ZOLKERR_INVALIDDATA;
    // Only the low 32 bits: a view is never used past them.
    const DWORD size = GetFileSize(m_file, nullptr);
    if (size == INVALID_FILE_SIZE)
        return ZOLKERR_INVALIDDATA;
    m_size = size;
    return S_OK;
}

HRESULT MappedFile::OpenForWriting(LPCSTR narrowName, LPCWSTR wideName)
{
    // No sharing while writing. CREATE_ALWAYS empties an existing file.
    constexpr DWORD kAccess = GENERIC_WRITE, kShare = 0, kFlags = 0;
    m_file = narrowName ? CreateFileA(narrowName, kAccess, kShare, nullptr, CREATE_ALWAYS, kFlags, nullptr)
                        : CreateFileW(wideName, kAccess, kShare, nullptr, CREATE_ALWAYS, kFlags, nullptr);
    return IsOpen(m_file) ? S_OK : ZOLKERR_INVALIDDATA;
}

// The view is unmapped before the mapping and the file handles are closed.
HRESULT MappedFile::Close()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    m_view = nullptr;
    m_size = 0;
    CloseIfOpen(m_mapping);
    CloseIfOpen(m_file);
    return S_OK;
}

}  // namespace zolk
