/*
 * Implements opening, size queries, writing, renaming and deleting of files with POSIX calls. The
 * A functions pass 8-bit names to the file system as raw bytes; the W functions first convert
 * 16-bit names to UTF-8 and refuse names that are not valid UTF-16. Opening goes through
 * OpenFileByPath, which checks the arguments, opens a descriptor, accepts only regular files, and
 * registers the file with OpenFile before giving it a handle. The other handle functions look up
 * the FileObject on each call.
 */
#include "platform/win32/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/errors.h"
#include "platform/win32/guarded_call.h"
#include "platform/win32/open_files.h"

using zolk::platform::ErrorFromErrno;
using zolk::platform::FileObject;
using zolk::platform::GuardedCall;
using zolk::platform::LookupHandle;
using zolk::platform::OpenFile;

namespace {

constexpr DWORD kSupportedAccess = GENERIC_READ | GENERIC_WRITE;
constexpr DWORD kSupportedShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE Fail(LONG error)
{
    SetLastError(DWORD(error));
    return INVALID_HANDLE_VALUE;
}

// Access 0, with neither flag set, opens read-only.
int OpenFlagsFor(DWORD access)
{
    if ((access & GENERIC_READ) && (access & GENERIC_WRITE))
        return O_RDWR;
    return (access & GENERIC_WRITE) ? O_WRONLY : O_RDONLY;
}

// Opens `path` with O_CREAT|O_EXCL first where the disposition may create, to learn whether the
// file was already there. Returns the descriptor or -1 with errno set.
int OpenPath(const char* path, int flags, DWORD disposition, bool& existed)
{
    // O_NONBLOCK keeps a FIFO from blocking the open; it is cleared again below.
    flags |= O_CLOEXEC | O_NONBLOCK;
    // This stays true when the plain open below runs, and is set false whenever the O_EXCL attempt
    // decides the result.
    existed = true;
    if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) {
        const int fd = ::open(path, flags | O_CREAT | O_EXCL, 0666);
        // The O_EXCL attempt decides the result unless the file already exists and the disposition
        // allows that; for CREATE_NEW an existing file gives EEXIST. Other errors, such as a
        // missing folder, are returned without a second try.
        if (fd >= 0 || errno != EEXIST || disposition == CREATE_NEW) {
            existed = false;
            return fd;
        }
    }
    // No O_CREAT here: OPEN_EXISTING and TRUNCATE_EXISTING fail on a missing file, and for the
    // creating dispositions the file has already been found to exist.
    return ::open(path, flags);
}

// A 16-bit name as the file system takes it (UTF-8); false, with the last error set, for a name
// that is not valid UTF-16.
bool Utf8Path(LPCWSTR name, std::string& path)
{
    // The length includes the terminating zero. A result of 0, which includes a name that is not
    // valid UTF-16, is reported as ERROR_INVALID_NAME.
    const int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, nullptr, 0, nullptr, nullptr);
    if (length == 0) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    path.assign(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, name, -1, path.data(), length, nullptr, nullptr);
    // Example: L"a/b" gives length 4, and the string becomes "a/b" without the zero.
    path.resize(std::size_t(length) - 1);
    return true;
}

BOOL FailWith(LONG error)
{
    SetLastError(DWORD(error));
    return FALSE;
}

// Data first, then the directory entry, so that a crash cannot leave the new name on an empty file.
bool SyncFileAndFolder(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A failed data sync fails the move, although the rename itself has already happened.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced)
        return false;
    std::string folder(path);
    const std::size_t slash = folder.find_last_of('/');
    // Examples: "x" gives ".", "/x" gives "/", and "a/b/c" gives "a/b".
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return false;
    ::fsync(dir);
    ::close(dir);
    return true;
}

BOOL MoveByPath(const char* from, const char* to, DWORD flags)
{
    if (!from || !to || (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)))
        return FailWith(ERROR_INVALID_PARAMETER);
    struct stat status { };
    // lstat is used, so a symbolic link is moved as itself, and a missing source fails here with
    // its own error.
    if (::lstat(from, &status) != 0)
        return FailWith(ErrorFromErrno(errno));
    // Without MOVEFILE_REPLACE_EXISTING, RENAME_NOREPLACE makes the kernel refuse an existing
    // target, and EEXIST then becomes ERROR_ALREADY_EXISTS.
    const unsigned replace = (flags & MOVEFILE_REPLACE_EXISTING) ? 0 : RENAME_NOREPLACE;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, replace) != 0)
        return FailWith(errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorFromErrno(errno));
    // The sync runs on the new name after the rename; if it fails, the file has been moved but
    // FALSE is returned.
    if ((flags & MOVEFILE_WRITE_THROUGH) && !SyncFileAndFolder(to))
        return FailWith(ErrorFromErrno(errno));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL DeleteByPath(const char* path)
{
    if (!path)
        return FailWith(ERROR_INVALID_PARAMETER);
    struct stat status { };
    // lstat is used, so a symbolic link is removed rather than its target; a link to a folder is
    // not S_ISDIR here and is unlinked.
    if (::lstat(path, &status) != 0)
        return FailWith(ErrorFromErrno(errno));
    // Folders are removed by another function on the platform.
    if (S_ISDIR(status.st_mode))
        return FailWith(ERROR_ACCESS_DENIED);
    if (::unlink(path) != 0)
        return FailWith(ErrorFromErrno(errno));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

HANDLE OpenFileByPath(const char* path, DWORD access, DWORD share, DWORD disposition)
{
    // Dispositions must lie in the range CREATE_NEW to TRUNCATE_EXISTING, that is 1 to 5.
    if (!path || (access & ~kSupportedAccess) || (share & ~kSupportedShare) || disposition < CREATE_NEW ||
        disposition > TRUNCATE_EXISTING)
        return Fail(ERROR_INVALID_PARAMETER);
    if (disposition == TRUNCATE_EXISTING && !(access & GENERIC_WRITE))
        return Fail(ERROR_INVALID_PARAMETER);

    bool existed = false;
    const int fd = OpenPath(path, OpenFlagsFor(access), disposition, existed);
    if (fd < 0)
        return Fail(ErrorFromErrno(errno));
    struct stat status { };
    // A FIFO, opened without blocking, is refused here along with directories and devices.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        // Directories and devices are not files to the platform's file functions.
        ::close(fd);
        return Fail(ERROR_ACCESS_DENIED);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // A file just created is already empty, so only an existing file is truncated, and only under
    // CREATE_ALWAYS or TRUNCATE_EXISTING. The truncation is handed to OpenFile::Register; no
    // O_TRUNC is used.
    const bool truncate = existed && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
    std::shared_ptr<OpenFile> opened;
    if (const LONG error = OpenFile::Register(fd, access, share, truncate, opened); error != ERROR_SUCCESS)
        return Fail(error);
    const HANDLE handle = zolk::platform::InsertHandle(std::make_shared<FileObject>(std::move(opened)));
    // CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing file but report ERROR_ALREADY_EXISTS;
    // every other success clears the last error.
    const bool reportsExisting = existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/)
{
    // 8-bit names reach the file system as the bytes they are.
    return GuardedCall<HANDLE>(INVALID_HANDLE_VALUE, [&] {
        return OpenFileByPath(lpFileName, dwDesiredAccess, dwShareMode, dwCreationDisposition);
    });
}

HANDLE WINAPI CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, DWORD dwCreationDisposition,
                          DWORD /*dwFlagsAndAttributes*/, HANDLE /*hTemplateFile*/)
{
    if (!lpFileName)
        return Fail(ERROR_INVALID_PARAMETER);
    return GuardedCall<HANDLE>(INVALID_HANDLE_VALUE, [&] {
        // 16-bit names reach the file system as UTF-8; a name that is not valid UTF-16 has no such form.
        const int length =
            WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lpFileName, -1, nullptr, 0, nullptr, nullptr);
        if (length == 0)
            return Fail(ERROR_INVALID_NAME);
        // path keeps the terminating zero as its last char; c_str stops there, so OpenFileByPath
        // sees only the name.
        std::string path(std::size_t(length), '\0');
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lpFileName, -1, path.data(), length, nullptr, nullptr);
        return OpenFileByPath(path.c_str(), dwDesiredAccess, dwShareMode, dwCreationDisposition);
    });
}

DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh)
{
    const auto file = LookupHandle<FileObject>(hFile);
    if (!file)
        return INVALID_FILE_SIZE;
    struct stat status { };
    if (::fstat(file->file->Descriptor(), &status) != 0) {
        SetLastError(DWORD(ErrorFromErrno(errno)));
        return INVALID_FILE_SIZE;
    }
    // Example: a size of 0x100000005 stores 1 in *lpFileSizeHigh and returns 5; without
    // lpFileSizeHigh the high half is dropped.
    const auto size = static_cast<ULONGLONG>(status.st_size);
    if (lpFileSizeHigh)
        *lpFileSizeHigh = DWORD(size >> 32);
    // A size whose low half is all ones is told apart from failure by the last error.
    SetLastError(ERROR_SUCCESS);
    return DWORD(size);
}

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped)
{
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = 0;
    // Overlapped writes are refused. A null buffer is allowed with 0 bytes, and that call succeeds
    // without writing once the handle checks pass.
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto file = LookupHandle<FileObject>(hFile);
    if (!file)
        return FALSE;
    if (!(file->file->Access() & GENERIC_WRITE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const auto* bytes = static_cast<const char*>(lpBuffer);
    DWORD written = 0;
    // write may accept fewer bytes than asked, so the loop resumes where it stopped; a call
    // interrupted by a signal is retried.
    while (written < nNumberOfBytesToWrite) {
        const ssize_t result = ::write(file->file->Descriptor(), bytes + written, nNumberOfBytesToWrite - written);
        if (result < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes while more remain is reported as ERROR_DISK_FULL; both failures still
        // report how many bytes went out.
        if (result <= 0) {
            SetLastError(DWORD(result < 0 ? ErrorFromErrno(errno) : ERROR_DISK_FULL));
            if (lpNumberOfBytesWritten)
                *lpNumberOfBytesWritten = written;
            return FALSE;
        }
        written += DWORD(result);
    }
    if (lpNumberOfBytesWritten)
        *lpNumberOfBytesWritten = written;
    return TRUE;
}

BOOL WINAPI MoveFileExA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, DWORD dwFlags)
{
    return MoveByPath(lpExistingFileName, lpNewFileName, dwFlags);
}

BOOL WINAPI MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags)
{
    if (!lpExistingFileName || !lpNewFileName)
        return FailWith(ERROR_INVALID_PARAMETER);
    return GuardedCall<BOOL>(FALSE, [&] {
        std::string from, to;
        if (!Utf8Path(lpExistingFileName, from) || !Utf8Path(lpNewFileName, to))
            return FALSE;
        return MoveByPath(from.c_str(), to.c_str(), dwFlags);
    });
}

BOOL WINAPI DeleteFileA(LPCSTR lpFileName) { return DeleteByPath(lpFileName); }

BOOL WINAPI DeleteFileW(LPCWSTR lpFileName)
{
    if (!lpFileName)
        return FailWith(ERROR_INVALID_PARAMETER);
    return GuardedCall<BOOL>(FALSE, [&] {
        std::string path;
        if (!Utf8Path(lpFileName, path))
            return FALSE;
        return DeleteByPath(path.c_str());
    });
}
