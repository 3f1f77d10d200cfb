// Sequential writing to a file handle through a staging block, so that files made of many short
// rows cost few system calls. The first failure sticks: later writes do nothing and return it.
#pragma once

#include "platform/win32/types.h"

#include <cstddef>
#include <memory>

namespace zolk {

class FileWriter {
public:
    explicit FileWriter(HANDLE file) : m_file(file) { }
    ~FileWriter() = default;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Gets the staging block; E_OUTOFMEMORY when it cannot be had.
    [[nodiscard]] HRESULT Start();

    [[nodiscard]] HRESULT Write(const void* bytes, std::size_t count);
    [[nodiscard]] HRESULT WriteZeros(std::size_t count);

    // Hands what is staged to the file; the writer's result so far.
    [[nodiscard]] HRESULT Finish();

private:
    HRESULT WriteThrough(const BYTE* bytes, std::size_t count);

    HANDLE m_file;
    std::unique_ptr<BYTE[]> m_block;
    std::size_t m_used = 0;
    HRESULT m_result = S_OK;
};

}  // namespace zolk
