// The committed reader fixtures under data/: whole files, and the index.tsv tables that list, for each
// fixture that decodes, the buffer it must give (see data/make_png_jpeg_fixtures.py).
#pragma once

#include "platform/d3d8/d3d8types.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace zolk::test {

inline std::string FixturePath(const std::string& relative) { return std::string(ZOLK_TEST_DATA_DIR) + "/" + relative; }

// The file's bytes in a block of exactly their size, so that the address sanitizer sees any read past it.
inline std::vector<BYTE> ReadFixture(const std::string& relative)
{
    std::ifstream in(FixturePath(relative), std::ios::binary);
    return std::vector<BYTE>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ExpectedImage {
    std::string file;
    D3DFORMAT format;
    UINT width;
    UINT height;
    UINT rowPitch;
};

inline void PrintTo(const ExpectedImage& image, std::ostream* out) { *out << image.file; }

inline std::vector<ExpectedImage> ReadFixtureIndex(const std::string& folder)
{
    std::vector<ExpectedImage> rows;
    std::ifstream in(FixturePath(folder + "/index.tsv"));
    std::string line;
    std::getline(in, line);  // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        ExpectedImage row{};
        std::uint64_t format = 0;
        fields >> row.file >> format >> row.width >> row.height >> row.rowPitch;
        row.format = D3DFORMAT(format);
        row.file = folder + "/" + row.file;
        rows.push_back(row);
    }
    return rows;
}

// A test name from a fixture's file name: letters and digits only.
inline std::string FixtureTestName(const std::string& file)
{
    std::string name;
    for (char c : file.substr(file.find('/') + 1)) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name += c;
        else if (c == '.')
            break;
        else
            name += '_';
    }
    return name;
}

}  // namespace zolk::test
