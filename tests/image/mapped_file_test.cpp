/*
 * Tests MappedFile and MappedResource: opening, mapping, closing and creating files, and finding a
 * module's resources by name and type. Each file test counts the process's open descriptors before
 * and after a scope that holds the objects, so a handle left open by Open, Create, Close or the
 * destructor shows up as a difference. The resource test registers four resources on a module it
 * creates and reuses one MappedResource across successive Open calls. It destroys the module only
 * after that object's scope has ended.
 */
#include "zolk/image/mapped_file.h"
#include "zolk/image/mapped_resource.h"

#include "platform/win32/files.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "temp_dir.h"
#include "zolk/core/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace zolk {
namespace {

// Open descriptors of this process: a handle the stand-in forgets to close shows up here.
std::size_t OpenDescriptors()
{
    std::size_t count = 0;
    // Each entry of /proc/self/fd is one open descriptor, so this works only where that Linux
    // directory exists; the iterator's own descriptor is open during every count alike, so
    // comparisons cancel it.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

TEST(MappedFile, ViewHoldsTheFileUntilClosed)
{
    test::TempDir dir;
    const std::string path = dir.Write("bytes.bin", {'z', 'o', 'l', 'k', 0, 1});
    // Taken after the temporary directory and file exist, so only descriptors of the MappedFile
    // itself can change the count.
    const std::size_t before = OpenDescriptors();
    {
        MappedFile file;
        ASSERT_EQ(file.Open(path.c_str()), S_OK);
        ASSERT_EQ(file.Size(), 6u);
        EXPECT_EQ(std::memcmp(file.View(), "zolk\0\1", 6), 0);
        EXPECT_EQ(file.Close(), S_OK);
        // After Close, View and Size both report that nothing is mapped.
        EXPECT_EQ(file.View(), nullptr);
        EXPECT_EQ(file.Size(), 0u);
        EXPECT_EQ(file.Close(), S_OK);  // nothing left to release
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(MappedFile, FailedOpensReleaseWhatTheyOpenedWhenDestroyed)
{
    test::TempDir dir;
    const std::string empty = dir.Write("empty.bin", {});
    const std::string missing = dir.Path() + "/missing.bin";
    const std::size_t before = OpenDescriptors();
    {
        MappedFile file;
        EXPECT_EQ(file.Open(empty.c_str()), ZOLKERR_INVALIDDATA);  // opened, but cannot be mapped
        // The handle stays open after the failed map, and the count at the end shows that the
        // destructor releases it.
        EXPECT_NE(file.Handle(), INVALID_HANDLE_VALUE);
    }
    {
        MappedFile file;
        // A missing file fails with the same code as an unmappable one, and null names of either
        // character width are refused as invalid calls.
        EXPECT_EQ(file.Open(missing.c_str()), ZOLKERR_INVALIDDATA);
        EXPECT_EQ(file.Open(static_cast<LPCSTR>(nullptr)), D3DERR_INVALIDCALL);
        EXPECT_EQ(file.Open(static_cast<LPCWSTR>(nullptr)), D3DERR_INVALIDCALL);
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(MappedFile, CreateTruncatesAndWrites)
{
    test::TempDir dir;
    // The file starts with 100 bytes, so a size of 3 after reopening shows that Create truncated
    // it rather than writing over its start.
    const std::string path = dir.Write("out.bin", std::vector<unsigned char>(100, 7));
    {
        MappedFile file;
        ASSERT_EQ(file.Create(path.c_str()), S_OK);
        DWORD written = 0;
        // Create leaves a handle open for writing; the scope ends here so that the handle is
        // closed before the file is reopened and read back.
        ASSERT_TRUE(WriteFile(file.Handle(), "abc", 3, &written, nullptr));
        EXPECT_EQ(written, 3u);
    }
    MappedFile file;
    ASSERT_EQ(file.Open(path.c_str()), S_OK);
    ASSERT_EQ(file.Size(), 3u);
    EXPECT_EQ(std::memcmp(file.View(), "abc", 3), 0);

    MappedFile nowhere;
    // A path inside a directory that does not exist cannot be created.
    EXPECT_EQ(nowhere.Create((dir.Path() + "/no/such/dir").c_str()), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(nowhere.Create(static_cast<LPCSTR>(nullptr)), D3DERR_INVALIDCALL);
}

TEST(MappedResource, TypesTriedAndReopening)
{
    HMODULE module = ZolkPlatformCreateModule();
    ASSERT_NE(module, nullptr);
    // SHADER is only a bitmap, TEXT is only raw data and BOTH is both, so each Open below shows
    // which types are looked at and in what order.
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_BITMAP, "SHADER", "bitmap", 6));
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "TEXT", "raw data", 8));
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_BITMAP, "BOTH", "bitmap", 6));
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "BOTH", "raw data", 8));
    {
        MappedResource resource;
        // Without the bitmap flag only raw data is looked at.
        EXPECT_EQ(resource.Open(module, "SHADER", false), ZOLKERR_INVALIDDATA);
        ASSERT_EQ(resource.Open(module, "SHADER", true), S_OK);
        EXPECT_EQ(std::memcmp(resource.Data(), "bitmap", 6), 0);
        // The name matches in another case and in the other character width: lowercase u"both"
        // finds BOTH and, without the bitmap flag, gets the 8-byte raw data.
        ASSERT_EQ(resource.Open(module, u"both", false), S_OK);
        ASSERT_EQ(resource.Size(), 8u);
        EXPECT_EQ(std::memcmp(resource.Data(), "raw data", 8), 0);
        // With the flag, BOTH yields the 6-byte bitmap, so the bitmap type is tried before raw
        // data.
        ASSERT_EQ(resource.Open(module, u"BOTH", true), S_OK);
        EXPECT_EQ(resource.Size(), 6u);
        // TEXT has no bitmap, so with the flag the lookup falls back to raw data.
        ASSERT_EQ(resource.Open(module, "TEXT", true), S_OK);
        EXPECT_EQ(resource.Size(), 8u);
        EXPECT_EQ(resource.Open(module, "NONE", true), ZOLKERR_INVALIDDATA);
        EXPECT_EQ(resource.Data(), nullptr);  // the earlier resource was closed first
        EXPECT_EQ(resource.Close(), S_OK);
    }
    // Destroyed only after the resource's scope has closed it.
    ZolkPlatformDestroyModule(module);
}

}  // namespace
}  // namespace zolk
