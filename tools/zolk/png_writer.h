// RGBA pictures to PNG files through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zolk::tool {

// `path` "-" writes standard output. False with `reason` set on failure; no partial file stays.
bool WritePng(const std::string& path, unsigned width, unsigned height, const std::vector<std::uint8_t>& rgba,
              std::string& reason);

}  // namespace zolk::tool
