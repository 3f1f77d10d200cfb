// Internal: the registry's contents and the reader of the registry text file.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace zolk::platform {

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};

// Keys and value names are stored folded (see FoldRegistryName); the root is the empty path.
using RegistryKey = std::map<std::string, RegistryValue>;
using RegistryHive = std::map<std::string, RegistryKey>;

// The registry compares names without regard to case.
std::string FoldRegistryName(std::string_view name);

struct RegistryFileProblem {
    int line;  // 1-based
    std::string reason;
};

// Adds the keys and values of a registry text file to `hive`. Lines that cannot be read are
// skipped and returned.
std::vector<RegistryFileProblem> ReadRegistryText(std::string_view text, RegistryHive& hive);

}  // namespace zolk::platform
