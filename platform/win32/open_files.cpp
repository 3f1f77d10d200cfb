/*
 * Enforces share modes between openings of one file within the process. Register checks a new
 * descriptor against every opening in a process-wide table, truncates only after the checks pass,
 * and records it; the OpenFile destructor removes it. FileSection counts live mappings on an
 * OpenFile under the same lock, so Register can refuse to truncate a mapped file.
 */
#include "platform/win32/open_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace zolk::platform {

namespace {

struct OpenFileTable {
    std::mutex mutex;
    std::vector<OpenFile*> files;
};

OpenFileTable& Table()
{
    static OpenFileTable table;
    return table;
}

// Whether one opening forbids the other: each must share what the other has access to.
bool Conflicts(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB)
{
    // Only GENERIC_READ and GENERIC_WRITE count: an opening for reading that shares only reading
    // conflicts with a later one asking GENERIC_WRITE, whatever the later one shares.
    auto forbids = [](DWORD share, DWORD access) {
        return ((access & GENERIC_READ) && !(share & FILE_SHARE_READ)) ||
            ((access & GENERIC_WRITE) && !(share & FILE_SHARE_WRITE));
    };
    return forbids(shareA, accessB) || forbids(shareB, accessA);
}

struct ErrnoMapping {
    int error;
    LONG platformError;
};

constexpr ErrnoMapping kErrnoMappings[] = {
    // clang-format off
    {ENOENT, ERROR_FILE_NOT_FOUND},        {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},         {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},          {EISDIR, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_FILE_EXISTS},           {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},   {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},     {ENOSPC, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},             {EFBIG, ERROR_DISK_FULL},
    {EINVAL, ERROR_INVALID_PARAMETER},     {ELOOP, ERROR_PATH_NOT_FOUND},
    // clang-format on
    {EBADF, ERROR_INVALID_HANDLE},
};

}  // namespace

LONG ErrorFromErrno(int error)
{
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.error == error)
            return mapping.platformError;
    }
    // Any errno missing from the table becomes ERROR_GEN_FAILURE.
    return ERROR_GEN_FAILURE;
}

LONG OpenFile::Register(int fd, DWORD access, DWORD share, bool truncate, std::shared_ptr<OpenFile>& opened)
{
    struct stat status { };
    // The error is mapped before close, which may overwrite errno.
    if (::fstat(fd, &status) != 0) {
        const LONG error = ErrorFromErrno(errno);
        ::close(fd);
        return error;
    }
    // From here on `file` owns the descriptor on every path. It is declared before the lock,
    // so that a refused opening is destroyed after the lock is released.
    std::unique_ptr<OpenFile> owner(new (std::nothrow) OpenFile(fd, status.st_dev, status.st_ino, access, share));
    if (!owner) {
        ::close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    std::shared_ptr<OpenFile> file(std::move(owner));

    OpenFileTable& table = Table();
    std::lock_guard lock(table.mutex);
    // Openings are matched by device and inode, so two paths to one file, such as hard links,
    // collide.
    for (const OpenFile* other : table.files) {
        if (other->m_device != file->m_device || other->m_inode != file->m_inode)
            continue;
        // As `file` is not yet registered, its destructor on these early returns only closes the
        // descriptor without retaking the lock.
        if (Conflicts(other->m_access, other->m_share, access, share))
            return ERROR_SHARING_VIOLATION;
        // A view of the file must never lose its bytes under it.
        if (truncate && other->m_sections > 0)
            return ERROR_USER_MAPPED_FILE;
    }
    // Truncating inside the lock and after every check means a refused opening never loses bytes
    // and no mapping can appear between check and truncation.
    if (truncate && ::ftruncate(fd, 0) != 0)
        return ErrorFromErrno(errno);
    table.files.push_back(file.get());
    file->m_registered = true;
    opened = std::move(file);
    return ERROR_SUCCESS;
}

OpenFile::~OpenFile()
{
    // Openings refused by Register never entered the table, so only registered ones are removed,
    // by pointer identity.
    if (m_registered) {
        OpenFileTable& table = Table();
        std::lock_guard lock(table.mutex);
        table.files.erase(std::remove(table.files.begin(), table.files.end(), this), table.files.end());
    }
    ::close(m_fd);
}

FileSection::FileSection(std::shared_ptr<OpenFile> file, ULONGLONG size) : m_file(std::move(file)), m_size(size)
{
    // Register reads m_sections under this lock, so counting here keeps its truncation check
    // consistent.
    std::lock_guard lock(Table().mutex);
    ++m_file->m_sections;
}

FileSection::~FileSection()
{
    std::lock_guard lock(Table().mutex);
    --m_file->m_sections;
}

}  // namespace zolk::platform
