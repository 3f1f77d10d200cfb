// Internal: open files as the share-mode rules see them, and the objects behind file and
// file-mapping handles.
#pragma once

#include <sys/types.h>

#include <memory>

#include "platform/win32/kernel_objects.h"

namespace zolk::platform {

// One opening of a file: its descriptor, the access it was opened for and the sharing it
// allows. It lasts as long as its handle or any mapping or view made from it, as the
// platform keeps a file in use while a view of it exists.
class OpenFile {
public:
    // Checks the file's other openings in this process and registers this one; ERROR_SUCCESS
    // or the reason (ERROR_SHARING_VIOLATION; ERROR_USER_MAPPED_FILE when `truncate` is asked
    // for a file that is mapped). On success the file is truncated when asked and `opened`
    // owns the descriptor; on failure the descriptor is closed.
    static LONG Register(int fd, DWORD access, DWORD share, bool truncate, std::shared_ptr<OpenFile>& opened);
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return m_fd; }
    DWORD Access() const { return m_access; }

private:
    friend class FileSection;
    OpenFile(int fd, dev_t device, ino_t inode, DWORD access, DWORD share)
        : m_fd(fd), m_device(device), m_inode(inode), m_access(access), m_share(share)
    {
    }

    int m_fd;
    dev_t m_device;
    ino_t m_inode;
    DWORD m_access;
    DWORD m_share;
    int m_sections = 0;  // mappings and views alive; guarded by the table's lock
    bool m_registered = false;
};

// A read-only file-mapping object; its views hold it too, so it outlives its handle while mapped.
class FileSection {
public:
    FileSection(std::shared_ptr<OpenFile> file, ULONGLONG size);
    ~FileSection();
    FileSection(const FileSection&) = delete;
    FileSection& operator=(const FileSection&) = delete;

    const OpenFile& File() const { return *m_file; }
    ULONGLONG Size() const { return m_size; }

private:
    std::shared_ptr<OpenFile> m_file;
    ULONGLONG m_size;
};

struct FileObject : KernelObject {
    explicit FileObject(std::shared_ptr<OpenFile> opened) : file(std::move(opened)) { }
    std::shared_ptr<OpenFile> file;
};

struct FileMappingObject : KernelObject {
    explicit FileMappingObject(std::shared_ptr<FileSection> mapped) : section(std::move(mapped)) { }
    std::shared_ptr<FileSection> section;
};

// The platform's error code for a POSIX errno value.
LONG ErrorFromErrno(int error);

}  // namespace zolk::platform
