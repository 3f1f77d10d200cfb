// Runs the zolk program in a scratch folder and reads what it writes back through the library.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <zolk/zolk.h>

#include "tools/zolk/com_ref.h"

namespace zolk::tool::test {

struct RunResult {
    int status = -1;  // the exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// A picture as the tests make and read them: A8R8G8B8 texels, rows top first.
struct Picture {
    UINT width = 0;
    UINT height = 0;
    std::vector<D3DCOLOR> texels;
    D3DCOLOR At(UINT x, UINT y) const { return texels[std::size_t(y) * width + x]; }
};

class ToolTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs zolk with `arguments` in the scratch folder; standard input from `input` (a file
    // there) or empty.
    RunResult Run(const std::vector<std::string>& arguments, const std::string& input = {});

    // Runs zolk with standard error on a pseudo-terminal; `err` is what the terminal received.
    RunResult RunOnTerminal(const std::vector<std::string>& arguments);

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    void WriteText(const std::string& name, const std::string& text) const;
    std::string ReadText(const std::string& name) const;
    bool Exists(const std::string& name) const;

    // Saves a picture whose texel (x, y) is color(x, y) as an image file of `type`.
    void WriteImage(const std::string& name, ZolkImageFileFormat type, UINT width, UINT height,
                    const std::function<D3DCOLOR(UINT, UINT)>& color);
    ZolkImageInfo Info(const std::string& name) const;
    // Level `level` of a 2D texture file, face `face` of a cube file or slice `slice` of a volume
    // file, as A8R8G8B8 at the file's own size.
    Picture ReadLevel(const std::string& name, UINT level = 0);
    Picture ReadCubeFace(const std::string& name, D3DCUBEMAP_FACES face);
    Picture ReadVolumeSlice(const std::string& name, UINT slice);

    IDirect3DDevice8* Device() const { return m_device.Get(); }

private:
    std::string m_folder;
    ComRef<IDirect3D8> m_direct3d;
    ComRef<IDirect3DDevice8> m_device;
};

// Channel-wise distance of two colours: the largest difference of any channel.
int ChannelDistance(D3DCOLOR a, D3DCOLOR b);

}  // namespace zolk::tool::test
