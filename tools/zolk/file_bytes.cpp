/*
 * Reads whole streams or files into byte vectors and writes byte buffers to streams, each
 * returning false with `reason` set to the C library's text for `errno`. ReadFileBytes opens the
 * path in binary mode and passes the open file to ReadStream, which reads 64 KiB at a time.
 */
#include "file_bytes.h"

#include <cerrno>
#include <cstring>
#include <memory>

namespace zolk::tool {

bool ReadStream(std::FILE* stream, std::vector<unsigned char>& bytes, std::string& reason)
{
    bytes.clear();
    unsigned char chunk[65536];
    for (;;) {
        const std::size_t got = std::fread(chunk, 1, sizeof chunk, stream);
        bytes.insert(bytes.end(), chunk, chunk + got);
        // A short read means end of file or an error; ferror below tells the two apart, and bytes
        // read before an error stay in `bytes`.
        if (got < sizeof chunk)
            break;
    }
    if (std::ferror(stream)) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& reason)
{
    // The fclose deleter closes the file on every return path, including a failed read.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    return ReadStream(file.get(), bytes, reason);
}

bool WriteStream(std::FILE* stream, const void* bytes, std::size_t size, std::string& reason)
{
    if (std::fwrite(bytes, 1, size, stream) != size || std::fflush(stream) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace zolk::tool
