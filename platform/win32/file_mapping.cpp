/*
 * Provides read-only file mappings on top of mmap. CreateFileMappingA wraps the open file behind a
 * file handle in a FileSection of fixed size and adds it to the handle table. MapViewOfFile maps
 * part of that section and records the view in a process-wide table under its base address;
 * UnmapViewOfFile removes the entry and unmaps it. Each view holds its own reference to the
 * section, so closing the mapping handle does not release the section while one of its views is
 * still mapped.
 */
#include <sys/mman.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "platform/win32/guarded_call.h"
#include "platform/win32/open_files.h"

using zolk::platform::ErrorFromErrno;
using zolk::platform::FileMappingObject;
using zolk::platform::FileObject;
using zolk::platform::FileSection;
using zolk::platform::GuardedCall;
using zolk::platform::LookupHandle;

namespace {

// The platform places views at multiples of its allocation granularity.
constexpr ULONGLONG kAllocationGranularity = 65536;

// length is the value passed to mmap, and munmap needs it again.
struct View {
    std::size_t length = 0;
    std::shared_ptr<FileSection> section;  // keeps the file in use while it is mapped
};

struct ViewTable {
    std::mutex mutex;
    std::map<const void*, View> views;
};

ViewTable& Views()
{
    // A function-local static, so the table is built on first use by whichever entry point comes
    // first.
    static ViewTable table;
    return table;
}

template <class Result>
Result Fail(Result failure, LONG error)
{
    SetLastError(DWORD(error));
    return failure;
}

ULONGLONG Combine(DWORD high, DWORD low) { return (ULONGLONG(high) << 32) | low; }

}  // namespace

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES /*lpAttributes*/, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    // Only what the library asks for: unnamed read-only mappings of files.
    if (flProtect != PAGE_READONLY || lpName)
        return Fail<HANDLE>(nullptr, ERROR_INVALID_PARAMETER);
    const auto file = LookupHandle<FileObject>(hFile);
    if (!file)
        return nullptr;
    if (!(file->file->Access() & GENERIC_READ))
        return Fail<HANDLE>(nullptr, ERROR_ACCESS_DENIED);
    struct stat status { };
    if (::fstat(file->file->Descriptor(), &status) != 0)
        return Fail<HANDLE>(nullptr, ErrorFromErrno(errno));

    const auto fileSize = static_cast<ULONGLONG>(status.st_size);
    // Example: high 1 and low 0 ask for 0x100000000 bytes (4 GiB); 0 in both asks for the whole
    // file.
    const ULONGLONG requested = Combine(dwMaximumSizeHigh, dwMaximumSizeLow);
    const ULONGLONG size = requested == 0 ? fileSize : requested;
    if (size == 0)
        return Fail<HANDLE>(nullptr, ERROR_FILE_INVALID);  // an empty file cannot be mapped
    if (size > fileSize)
        return Fail<HANDLE>(nullptr, ERROR_NOT_ENOUGH_MEMORY);  // a read-only mapping cannot grow its file

    return GuardedCall<HANDLE>(nullptr, [&] {
        auto section = std::make_shared<FileSection>(file->file, size);
        const HANDLE handle = zolk::platform::InsertHandle(std::make_shared<FileMappingObject>(std::move(section)));
        SetLastError(ERROR_SUCCESS);
        return handle;
    });
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    const auto mapping = LookupHandle<FileMappingObject>(hFileMappingObject);
    if (!mapping)
        return nullptr;
    if (dwDesiredAccess != FILE_MAP_READ)
        return Fail<LPVOID>(nullptr, ERROR_ACCESS_DENIED);
    const ULONGLONG offset = Combine(dwFileOffsetHigh, dwFileOffsetLow);
    const ULONGLONG size = mapping->section->Size();
    // Offsets must be multiples of 65536; 65536 is accepted, while 4096 gives
    // ERROR_MAPPED_ALIGNMENT.
    if (offset % kAllocationGranularity != 0)
        return Fail<LPVOID>(nullptr, ERROR_MAPPED_ALIGNMENT);
    // The view must lie inside the mapping's size, which may be smaller than the file. The check
    // is written as size - offset so that no sum can overflow.
    if (offset >= size || dwNumberOfBytesToMap > size - offset)
        return Fail<LPVOID>(nullptr, ERROR_ACCESS_DENIED);
    // Example: with a 100000-byte section, offset 65536 and 0 bytes requested, 34464 bytes are
    // mapped.
    const std::size_t length = dwNumberOfBytesToMap == 0 ? std::size_t(size - offset) : dwNumberOfBytesToMap;

    void* base = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, mapping->section->File().Descriptor(), off_t(offset));
    if (base == MAP_FAILED)
        return Fail<LPVOID>(nullptr, ErrorFromErrno(errno));
    // The pages are mapped before the table entry is added. If adding it throws, the pages are
    // unmapped and the exception passes on to GuardedCall, which returns null.
    return GuardedCall<LPVOID>(nullptr, [&]() -> LPVOID {
        try {
            ViewTable& table = Views();
            std::lock_guard lock(table.mutex);
            table.views.emplace(base, View{length, mapping->section});
        } catch (...) {
            ::munmap(base, length);
            throw;
        }
        return base;
    });
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    View view;
    {
        ViewTable& table = Views();
        std::lock_guard lock(table.mutex);
        // Only the exact base address returned by MapViewOfFile is found; an address inside a view
        // gives ERROR_INVALID_ADDRESS.
        const auto found = table.views.find(lpBaseAddress);
        if (found == table.views.end())
            return Fail<BOOL>(FALSE, ERROR_INVALID_ADDRESS);
        // The section reference moves into the local view, which is destroyed when the function
        // returns. That happens after the munmap below and outside the lock, so the file is not
        // released while its pages are still mapped.
        view = std::move(found->second);
        table.views.erase(found);
    }
    ::munmap(const_cast<void*>(lpBaseAddress), view.length);
    return TRUE;
}
