/*
 * Tests CreateFileA, CreateFileW, WriteFile, GetFileSize, CloseHandle and the read-only mapping
 * calls against real files in a temporary directory owned by each test. The fixture makes the
 * directory in SetUp, named after the process id and the test, and removes it in TearDown. PathOf,
 * MakeFile and Contents build paths and write or read whole files through the standard library, so
 * the calls under test are checked against what is actually on disk. Each test drives handles
 * through opening, use and closing, and checks both the result and the code left by GetLastError,
 * including how share modes, mapped views and creation dispositions act on each other.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/files.h"

namespace {

// Real files in a directory of the test's own.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = std::filesystem::temp_directory_path() /
            ("zolk_files_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    // Runs even when an assertion ends a test early, so files left by one test do not reach
    // another.
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::string PathOf(const std::string& name) const { return (directory / name).string(); }

    std::string MakeFile(const std::string& name, const std::string& contents) const
    {
        // The temporary stream is closed before the path is returned, so the file is complete on
        // disk.
        std::ofstream(PathOf(name), std::ios::binary) << contents;
        return PathOf(name);
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        // Reads every byte in binary mode; a missing file gives an empty string.
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    static HANDLE Open(const std::string& path, DWORD access, DWORD share, DWORD disposition)
    {
        // Every opening in these tests goes through here, with no security attributes and no
        // template file.
        return CreateFileA(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    std::filesystem::path directory;
};

TEST_F(FilesTest, WrittenBytesReachTheFile)
{
    const std::string path = PathOf("out.bin");
    HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // CREATE_ALWAYS sets the last error even when it succeeds: ERROR_SUCCESS for a new file,
    // ERROR_ALREADY_EXISTS for one that was there.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS)) << "a new file";
    DWORD written = 99;
    EXPECT_TRUE(WriteFile(file, "hello ", 6, &written, nullptr));
    EXPECT_EQ(written, 6u);
    EXPECT_TRUE(WriteFile(file, "world", 5, &written, nullptr));
    // A zero-byte write with a null buffer succeeds and leaves the size at 11.
    EXPECT_TRUE(WriteFile(file, nullptr, 0, &written, nullptr));
    // The size counts the written bytes while the handle is still open.
    EXPECT_EQ(GetFileSize(file, nullptr), 11u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Contents(path), "hello world");

    // Creating it again truncates it and says that it was there.
    file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, DispositionsDecideOnExistingFiles)
{
    const std::string existing = MakeFile("there.txt", "abc");
    struct Case {
        const char* what;
        std::string path;
        DWORD access;
        DWORD disposition;
        LONG error;  // last error after the call; success when the handle is valid
        bool opens;
    };
    // The cases trace these rules: OPEN_EXISTING needs the file, CREATE_NEW needs it absent,
    // OPEN_ALWAYS reports ERROR_ALREADY_EXISTS when the file was there, TRUNCATE_EXISTING needs
    // both write access and the file, a directory is refused with ERROR_ACCESS_DENIED, and a
    // missing parent folder counts as a missing file.
    const Case cases[] = {
        {"open missing", PathOf("missing"), GENERIC_READ, OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"open existing", existing, GENERIC_READ, OPEN_EXISTING, ERROR_SUCCESS, true},
        {"create new over existing", existing, GENERIC_WRITE, CREATE_NEW, ERROR_FILE_EXISTS, false},
        {"create new", PathOf("new1"), GENERIC_WRITE, CREATE_NEW, ERROR_SUCCESS, true},
        {"open always existing", existing, GENERIC_READ, OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true},
        {"open always new", PathOf("new2"), GENERIC_READ, OPEN_ALWAYS, ERROR_SUCCESS, true},
        {"truncate without write", existing, GENERIC_READ, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER, false},
        {"truncate missing", PathOf("missing"), GENERIC_WRITE, TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false},
        {"unknown disposition", existing, GENERIC_READ, 9, ERROR_INVALID_PARAMETER, false},
        {"a directory", directory.string(), GENERIC_READ, OPEN_EXISTING, ERROR_ACCESS_DENIED, false},
        {"in a missing folder", PathOf("none/file"), GENERIC_WRITE, CREATE_ALWAYS, ERROR_FILE_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        // Every call must overwrite this mark, even on success, so a stale code cannot pass as
        // ERROR_SUCCESS.
        SetLastError(12345);
        HANDLE file = Open(c.path, c.access, FILE_SHARE_READ, c.disposition);
        EXPECT_EQ(GetLastError(), DWORD(c.error)) << c.what;
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens) << c.what;
        if (file != INVALID_HANDLE_VALUE) {
            EXPECT_TRUE(CloseHandle(file));
        }
    }
    EXPECT_EQ(Contents(existing), "abc") << "nothing above truncated it";

    // Only now, opened for writing, does TRUNCATE_EXISTING empty the file.
    HANDLE file = Open(existing, GENERIC_WRITE, 0, TRUNCATE_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(Contents(existing), "");
}

TEST_F(FilesTest, NamesReachTheFileSystemAsBytesOrUtf8)
{
    // "bild_åäö.txt": as UTF-16 it becomes UTF-8 on disk; as 8-bit bytes it stays those bytes.
    HANDLE wide = CreateFileW((directory.u16string() + u"/bild_\u00e5\u00e4\u00f6.txt").c_str(), GENERIC_WRITE, 0,
                              nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(wide, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(wide));
    EXPECT_TRUE(std::filesystem::exists(PathOf("bild_\xc3\xa5\xc3\xa4\xc3\xb6.txt")));

    HANDLE narrow = Open(PathOf("bild_\xe5.txt"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(narrow, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(narrow));
    EXPECT_TRUE(std::filesystem::exists(PathOf("bild_\xe5.txt")));

    // A lone high surrogate has no UTF-8 form, so a name ending in one is refused with
    // ERROR_INVALID_NAME.
    const std::u16string lone = directory.u16string() + u"/x" + char16_t(0xD800);
    SetLastError(0);
    EXPECT_EQ(CreateFileW(lone.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_NAME));
    // A null name fails through both the wide and the narrow form.
    EXPECT_EQ(CreateFileW(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileA(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FilesTest, ShareModesOfOpenHandlesAreEnforced)
{
    const std::string path = MakeFile("shared.bin", "data");
    constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // The first handle stays open while the second is tried. The second opens only when each
    // handle's share mode allows the other's access; in {W, SR, R, SR} the first handle writes,
    // but the second will not share writing.
    const Case cases[] = {
        // clang-format off
        {R, SR, R, SR, true},           {R, SR, W, SR | SW, false},   // the first shares no writing
        {W, 0, R, SR | SW, false},      {R, SR | SW, W, SR | SW, true},
        // clang-format on
        {W, SR, R, SR, false},  // the second must share the first's writing
        {W, SR, R, SR | SW, true},
        {R | W, SR | SW, R | W, SR | SW, true},
    };
    for (const Case& c : cases) {
        HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        SetLastError(0);
        HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens)
            << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/" << c.secondShare;
        if (second != INVALID_HANDLE_VALUE)
            EXPECT_TRUE(CloseHandle(second));
        else
            EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));
        EXPECT_TRUE(CloseHandle(first));
    }
    HANDLE again = Open(path, W, 0, OPEN_EXISTING);
    EXPECT_NE(again, INVALID_HANDLE_VALUE) << "closed handles share nothing any more";
    EXPECT_TRUE(CloseHandle(again));
}

TEST_F(FilesTest, ReadOnlyMappingShowsTheFile)
{
    const std::string contents = "mapped bytes, read in place";
    const std::string path = MakeFile("image.tga", contents);
    HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // A size of 0, 0 maps the whole file.
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // A length of 0 maps from the offset to the end.
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    ASSERT_NE(view, nullptr);
    // high starts nonzero, so the call must write it for the check below to pass.
    DWORD high = 77;
    // The low half of the size is the return value; the high half, zero here, comes back through
    // the pointer.
    EXPECT_EQ(GetFileSize(file, &high), contents.size());
    EXPECT_EQ(high, 0u);
    EXPECT_EQ(std::string(static_cast<const char*>(view), contents.size()), contents);

    // A second, six-byte view of the same mapping can exist alongside the first.
    const void* start = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 6);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(start), 6), "mapped");
    EXPECT_TRUE(UnmapViewOfFile(start));

    // The view outlives both handles, as on the platform.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_EQ(std::string(static_cast<const char*>(view), contents.size()), contents);
    EXPECT_TRUE(UnmapViewOfFile(view));
    SetLastError(0);
    // Unmapping the same address again fails with ERROR_INVALID_ADDRESS.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_ADDRESS));
}

TEST_F(FilesTest, MappingRefusals)
{
    const std::string path = MakeFile("small.bin", "0123456789");
    HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetLastError(0);
    // A writable protection is refused with ERROR_INVALID_PARAMETER on this read-only file handle.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, 0x04 /* PAGE_READWRITE */, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 11, nullptr), nullptr) << "larger than the file";
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 16, nullptr), nullptr);
    // The invalid handle value is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    struct Case {
        DWORD access, offsetLow;
        SIZE_T length;
        LONG error;
    };
    // Each view request is refused: write access on a read-only mapping, an unaligned offset of 1
    // with ERROR_MAPPED_ALIGNMENT, a length past the ten bytes, and an offset past the end of the
    // file.
    const Case cases[] = {
        {0x0002 /* FILE_MAP_WRITE */, 0, 0, ERROR_ACCESS_DENIED},
        {FILE_MAP_READ, 1, 0, ERROR_MAPPED_ALIGNMENT},
        {FILE_MAP_READ, 0, 11, ERROR_ACCESS_DENIED},
        {FILE_MAP_READ, 65536, 0, ERROR_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(MapViewOfFile(mapping, c.access, 0, c.offsetLow, c.length), nullptr) << c.offsetLow;
        EXPECT_EQ(GetLastError(), DWORD(c.error)) << c.offsetLow;
    }
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr) << "a file handle is not a mapping";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GetFileSize(mapping, nullptr), INVALID_FILE_SIZE) << "nor a mapping a file";
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));

    HANDLE writeOnly = Open(PathOf("w.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    // A null pointer for the written count is accepted.
    EXPECT_TRUE(WriteFile(writeOnly, "x", 1, nullptr, nullptr));
    // Mapping needs read access, and this handle can only write.
    EXPECT_EQ(CreateFileMappingA(writeOnly, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(CloseHandle(writeOnly));
}

TEST_F(FilesTest, EmptyFileCannotBeMapped)
{
    HANDLE file = Open(MakeFile("empty.bin", ""), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    SetLastError(0);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    // A zero-length file has nothing to map, so a size of 0, 0 fails with ERROR_FILE_INVALID.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_INVALID));
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, MappedFileCannotBeTruncatedUnderItsView)
{
    const std::string path = MakeFile("busy.bin", "keep these bytes");
    HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const auto* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Both handles are closed while the view stays, so only the view keeps the file in use below.
    EXPECT_TRUE(CloseHandle(mapping));
    EXPECT_TRUE(CloseHandle(file));

    // Truncating would pull the pages from under the view; the file stays in use until it is unmapped.
    SetLastError(0);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // CREATE_ALWAYS would truncate the file, so it is refused with ERROR_USER_MAPPED_FILE even
    // though every sharing flag is offered.
    EXPECT_EQ(Open(path, GENERIC_WRITE, share, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_USER_MAPPED_FILE));
    EXPECT_EQ(std::string(view, 16), "keep these bytes");
    // Its share mode still holds too: an opening that will not share the reading is refused.
    EXPECT_EQ(Open(path, GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SHARING_VIOLATION));

    EXPECT_TRUE(UnmapViewOfFile(view));
    // Once the view is unmapped nothing holds the file, so even an opening that shares nothing may
    // truncate it.
    HANDLE writer = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    EXPECT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(CloseHandle(writer));
}

TEST_F(FilesTest, LargeFileSizeHasAHighHalf)
{
    const std::string path = MakeFile("sparse.bin", "");
    std::error_code error;
    // 2^32 + 5 bytes, made sparse where the file system allows, gives a size whose high half is 1
    // and whose low half is 5.
    std::filesystem::resize_file(path, (ULONGLONG(1) << 32) + 5, error);
    if (error)
        GTEST_SKIP() << "no sparse files here: " << error.message();
    HANDLE file = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 0;
    EXPECT_EQ(GetFileSize(file, &high), 5u);
    EXPECT_EQ(high, 1u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FilesTest, InvalidHandlesFailCleanly)
{
    int notAHandle = 0;
    // Three kinds of bad handle: the invalid value, null, and the address of an int that no call
    // ever returned.
    for (HANDLE handle : {INVALID_HANDLE_VALUE, HANDLE(nullptr), HANDLE(&notAHandle)}) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(handle));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
        EXPECT_EQ(GetFileSize(handle, nullptr), INVALID_FILE_SIZE);
        EXPECT_FALSE(WriteFile(handle, "x", 1, nullptr, nullptr));
        EXPECT_EQ(CreateFileMappingA(handle, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    }

    HANDLE file = Open(MakeFile("r.bin", "abc"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 5;
    SetLastError(0);
    // Writing through a read-only handle fails with ERROR_ACCESS_DENIED and sets written to zero,
    // so the caller does not see the old 5.
    EXPECT_FALSE(WriteFile(file, "x", 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
    EXPECT_EQ(written, 0u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(CloseHandle(file)) << "closing twice";
}

}  // namespace
