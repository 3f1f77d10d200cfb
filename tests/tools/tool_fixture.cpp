/*
 * Gives each test a fresh scratch folder and a small Direct3D 8 device, runs the zolk program as a
 * child process inside that folder, and reads back what it wrote. SetUp makes the folder and the
 * device that every other method relies on, and TearDown releases the device before the Direct3D
 * object and then deletes the folder. Run and RunOnTerminal build an argv from copies of the
 * arguments and redirect the child's standard streams with posix_spawn file actions. The image
 * helpers create system-memory A8R8G8B8 textures through the device, and save or load them with
 * the library's file functions.
 */
#include "tests/tools/tool_fixture.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pty.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// The child gets the test's own environment through posix_spawn.
extern char** environ;

namespace zolk::tool::test {

void ToolTest::SetUp()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable, and
    // afterwards it holds the folder's name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zolk-tool-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_folder = pattern;
    m_direct3d = ComRef<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    ASSERT_TRUE(m_direct3d);
    // The device only creates and locks system-memory textures, so a tiny windowed back buffer is
    // enough.
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 16;
    parameters.BackBufferHeight = 16;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    ASSERT_EQ(m_direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                       &parameters, m_device.Out()),
              D3D_OK);
}

void ToolTest::TearDown()
{
    // The device is released before the Direct3D object that created it. The folder is removed
    // only if SetUp got as far as making it.
    m_device.Reset();
    m_direct3d.Reset();
    if (!m_folder.empty())
        std::filesystem::remove_all(m_folder);
}

RunResult ToolTest::Run(const std::vector<std::string>& arguments, const std::string& input)
{
    // argv needs writable char pointers, so they point into local copies of the program path and
    // the arguments, which outlive the spawn.
    std::vector<char*> argv;
    std::string program = ZOLK_TOOL_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const std::string outPath = Path(".stdout");
    const std::string errPath = Path(".stderr");
    // An empty `input` means empty standard input; otherwise the named file in the scratch folder
    // becomes standard input.
    const std::string inPath = input.empty() ? std::string("/dev/null") : Path(input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order, so the streams are opened by the paths built with Path before the
    // child changes into the scratch folder, where its relative file names then resolve.
    posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
    pid_t child = 0;
    // posix_spawn reports failure through its return value, not through errno.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    RunResult result;
    // On failure the result keeps status -1 and empty output.
    if (spawned != 0) {
        ADD_FAILURE() << "cannot run " << program;
        return result;
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, gets status -1.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadText(".stdout");
    result.err = ReadText(".stderr");
    // The capture files are removed so that they do not linger among the files the program writes.
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
    return result;
}

// Standard error goes to the far side of a pseudo-terminal and standard input and output go to
// /dev/null, so the program sees a terminal only on standard error.
RunResult ToolTest::RunOnTerminal(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::string program = ZOLK_TOOL_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    int terminal = -1;
    int side = -1;
    RunResult result;
    if (openpty(&terminal, &side, nullptr, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The child's copy of the far side becomes its standard error. The near side is closed in the
    // child so that only the parent holds it.
    posix_spawn_file_actions_adddup2(&actions, side, 2);
    posix_spawn_file_actions_addclose(&actions, terminal);
    posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its own copy of the far side; otherwise reading would not end once the
    // child exits.
    close(side);
    if (spawned == 0) {
        // Reading ends with an error once the program has closed its side.
        char chunk[4096];
        // Everything is drained before waitpid, so a child that writes more than the terminal
        // buffers is not left blocked.
        for (ssize_t got; (got = read(terminal, chunk, sizeof chunk)) > 0;)
            result.err.append(chunk, std::size_t(got));
        int status = 0;
        waitpid(child, &status, 0);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else {
        ADD_FAILURE() << "cannot run " << program;
    }
    close(terminal);
    return result;
}

void ToolTest::WriteText(const std::string& name, const std::string& text) const
{
    // Binary mode writes the text byte for byte.
    std::ofstream(Path(name), std::ios::binary) << text;
}

std::string ToolTest::ReadText(const std::string& name) const
{
    std::ifstream file(Path(name), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool ToolTest::Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

void ToolTest::WriteImage(const std::string& name, ZolkImageFileFormat type, UINT width, UINT height,
                          const std::function<D3DCOLOR(UINT, UINT)>& color)
{
    ComRef<IDirect3DTexture8> texture;
    // The texture has one level, no usage and lives in system memory, so it can be locked and
    // filled directly.
    ASSERT_EQ(m_device->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, texture.Out()), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < height; ++y) {
        // Rows are stepped by the lock's Pitch, which may be larger than width * 4.
        auto* row = reinterpret_cast<D3DCOLOR*>(static_cast<BYTE*>(locked.pBits) + std::size_t(y) * locked.Pitch);
        for (UINT x = 0; x < width; ++x)
            row[x] = color(x, y);
    }
    texture->UnlockRect(0);
    ASSERT_EQ(ZolkSaveTextureToFileA(Path(name).c_str(), type, texture.Get(), nullptr), D3D_OK);
}

ZolkImageInfo ToolTest::Info(const std::string& name) const
{
    ZolkImageInfo info{};
    // This uses EXPECT rather than ASSERT, so a failure is recorded and a zeroed info is returned.
    EXPECT_EQ(ZolkGetImageInfoFromFileA(Path(name).c_str(), &info), D3D_OK) << name;
    return info;
}

namespace {

// Copies width * 4 bytes of each locked row into a tightly packed picture, dropping any padding in
// the pitch.
Picture FromLock(UINT width, UINT height, const void* bits, std::size_t pitch)
{
    Picture picture{width, height, std::vector<D3DCOLOR>(std::size_t(width) * height)};
    for (UINT y = 0; y < height; ++y)
        std::memcpy(&picture.texels[std::size_t(y) * width], static_cast<const BYTE*>(bits) + y * pitch, width * 4);
    return picture;
}

}  // namespace

Picture ToolTest::ReadLevel(const std::string& name, UINT level)
{
    const ZolkImageInfo info = Info(name);
    ComRef<IDirect3DTexture8> texture;
    // Loading at the file's own width, height and level count with no filtering keeps the texels
    // as stored, only converted to A8R8G8B8.
    EXPECT_EQ(ZolkCreateTextureFromFileExA(m_device.Get(), Path(name).c_str(), info.width, info.height, info.mipLevels,
                                           0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0,
                                           nullptr, nullptr, texture.Out()),
              D3D_OK);
    // A failed load, or a level past the last one, gives an empty Picture.
    if (!texture || level >= texture->GetLevelCount())
        return {};
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    Picture picture = FromLock(desc.Width, desc.Height, locked.pBits, std::size_t(locked.Pitch));
    texture->UnlockRect(level);
    return picture;
}

Picture ToolTest::ReadCubeFace(const std::string& name, D3DCUBEMAP_FACES face)
{
    const ZolkImageInfo info = Info(name);
    ComRef<IDirect3DCubeTexture8> cube;
    EXPECT_EQ(ZolkCreateCubeTextureFromFileExA(m_device.Get(), Path(name).c_str(), info.width, 1, 0, D3DFMT_A8R8G8B8,
                                               D3DPOOL_SYSTEMMEM, ZOLK_FILTER_NONE, ZOLK_FILTER_NONE, 0, nullptr,
                                               nullptr, cube.Out()),
              D3D_OK);
    if (!cube)
        return {};
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(cube->LockRect(face, 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    Picture picture = FromLock(info.width, info.height, locked.pBits, std::size_t(locked.Pitch));
    cube->UnlockRect(face, 0);
    return picture;
}

Picture ToolTest::ReadVolumeSlice(const std::string& name, UINT slice)
{
    const ZolkImageInfo info = Info(name);
    ComRef<IDirect3DVolumeTexture8> volume;
    // All slices of the top level are loaded. The wanted slice starts slice * SlicePitch bytes
    // into the locked box, and its rows are stepped by RowPitch.
    EXPECT_EQ(ZolkCreateVolumeTextureFromFileExA(m_device.Get(), Path(name).c_str(), info.width, info.height,
                                                 info.depth, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, ZOLK_FILTER_NONE,
                                                 ZOLK_FILTER_NONE, 0, nullptr, nullptr, volume.Out()),
              D3D_OK);
    // A slice past the file's depth gives an empty Picture.
    if (!volume || slice >= info.depth)
        return {};
    D3DLOCKED_BOX locked{};
    EXPECT_EQ(volume->LockBox(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    Picture picture = FromLock(info.width, info.height,
                               static_cast<const BYTE*>(locked.pBits) + std::size_t(slice) * locked.SlicePitch,
                               std::size_t(locked.RowPitch));
    volume->UnlockBox(0);
    return picture;
}

// Compares the four 8-bit channels. For example, 0xFF808A80 against 0xFF808080 differs only in
// green, by 0x8A - 0x80 = 10, so the result is 10.
int ChannelDistance(D3DCOLOR a, D3DCOLOR b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return largest;
}

}  // namespace zolk::tool::test
