// Whole files and streams as bytes, for "-" (standard input and output) and for files that the
// library reads from memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace zolk::tool {

// False with `reason` set when the stream cannot be read to its end.
bool ReadStream(std::FILE* stream, std::vector<unsigned char>& bytes, std::string& reason);
bool ReadFileBytes(const std::string& path, std::vector<unsigned char>& bytes, std::string& reason);
// Writes all of `bytes` to the stream and flushes it.
bool WriteStream(std::FILE* stream, const void* bytes, std::size_t size, std::string& reason);

}  // namespace zolk::tool
