// zolk: the library's command-line tool. Reads image information, converts images into textures
// of any format and writes them as DDS, BMP or DIB, assembles shaders, and shows or compares
// images, all through the library's public entry points and the stand-in's software device.
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "console.h"
#include "software_device.h"

namespace {

using namespace zolk::tool;

struct Subcommand {
    const char* name;
    int (*run)(Arguments);
    const char* summary;
};

constexpr Subcommand kSubcommands[] = {
    {"info", RunInfo, "what image files hold: size, depth, levels, format, resource and file type"},
    {"convert", RunConvert, "images to DDS, BMP or DIB textures of any format, with mips, cubes, volumes"},
    {"asm", RunAsm, "assemble vertex and pixel shader text into token streams"},
    {"sheet", RunSheet, "a PNG contact sheet of a file's levels, faces and slices"},
    {"compare", RunCompare, "PSNR and the largest channel difference between two images"},
};

void PrintHelp()
{
    std::printf("Usage: zolk COMMAND [OPTION]... [ARGUMENT]...\n"
                "The Zolk texture and shader tool.\n\nCommands:\n");
    for (const Subcommand& command : kSubcommands)
        std::printf("  %-9s %s\n", command.name, command.summary);
    std::printf("\n'zolk COMMAND --help' describes a command and its options.\n"
                "Exit status: 0 on success, 1 when some inputs failed, 2 on a usage error.\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return UsageError("", "no command given");
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "help") == 0) {
        PrintHelp();
        return kExitSuccess;
    }
    for (const Subcommand& command : kSubcommands) {
        if (std::strcmp(argv[1], command.name) == 0) {
            PreferHeadlessDisplay();
            return command.run(Arguments(argv + 2, std::size_t(argc - 2)));
        }
    }
    return UsageError("", std::string("unknown command '") + argv[1] + "'");
}
