// The subcommands: each takes the arguments after its name and returns the exit status.
#pragma once

#include <span>

namespace zolk::tool {

using Arguments = std::span<char* const>;

int RunInfo(Arguments arguments);
int RunConvert(Arguments arguments);
int RunAsm(Arguments arguments);
int RunSheet(Arguments arguments);
int RunCompare(Arguments arguments);

}  // namespace zolk::tool
