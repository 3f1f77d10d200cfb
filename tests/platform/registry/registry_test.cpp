/*
 * Tests the registry calls as a program sees them. RegOpenKeyA, RegQueryValueExA and RegCloseKey
 * read values loaded from the text file named by ZOLK_PLATFORM_REGISTRY, and
 * ZolkPlatformSetRegistryValue and ZolkPlatformRemoveRegistryValue change those values in memory.
 * ZolkPlatformResetRegistry rereads the file, drops every value set since the last load and
 * returns the status of the load, so each test writes its file, sets the variable and resets
 * before any read. TearDown unsets the variable and resets again, so no test sees another's
 * values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/registry/registry.h"

namespace {

constexpr const char* kDirect3DKey = "Software\\Microsoft\\Direct3D";

// Points ZOLK_PLATFORM_REGISTRY at a file of the test's own and puts the registry back afterwards.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep separate runs and separate tests from sharing one
        // file.
        directory = std::filesystem::temp_directory_path() /
            ("zolk_registry_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override
    {
        ::unsetenv("ZOLK_PLATFORM_REGISTRY");
        // Resets after unsetting, so values loaded or set here do not carry into the next test.
        ZolkPlatformResetRegistry();
        std::filesystem::remove_all(directory);
    }

    LONG UseFile(const std::string& text)
    {
        const auto path = directory / "registry.txt";
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the reset below reads it.
        std::ofstream(path, std::ios::binary) << text;
        ::setenv("ZOLK_PLATFORM_REGISTRY", path.c_str(), 1);
        // Returns the status of the reset: ERROR_SUCCESS, ERROR_INVALID_DATA when some lines were
        // bad, or ERROR_FILE_NOT_FOUND when the file is missing.
        return ZolkPlatformResetRegistry();
    }

    std::filesystem::path directory;
};

// Opens key under HKEY_LOCAL_MACHINE and reads name as a DWORD, passing the final code to status
// when one is given. A value of another type or size counts as ERROR_INVALID_DATA. On failure the
// returned number is only the initial value, so callers that expect failure check status instead.
DWORD ReadDword(const char* key, const char* name, LONG* status = nullptr)
{
    HKEY opened = nullptr;
    DWORD value = 0xDEADBEEF;
    LONG result = RegOpenKeyA(HKEY_LOCAL_MACHINE, key, &opened);
    if (result == ERROR_SUCCESS) {
        DWORD type = REG_NONE;
        DWORD size = sizeof value;
        result = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        if (result == ERROR_SUCCESS && (type != REG_DWORD || size != 4))
            result = ERROR_INVALID_DATA;
        // The key is closed whatever the query returned, so a failed read leaves no handle open.
        EXPECT_EQ(RegCloseKey(opened), ERROR_SUCCESS);
    }
    if (status)
        *status = result;
    return value;
}

TEST_F(RegistryTest, ValuesComeFromTheNamedFile)
{
    ASSERT_EQ(UseFile("[SOFTWARE\\Microsoft\\Direct3D]\n\"DisablePSGP\"=dword:00000002\n"), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(kDirect3DKey, "DisablePSGP"), 2u);
    EXPECT_EQ(ReadDword("software\\MICROSOFT\\direct3d", "disablepsgp"), 2u) << "names ignore case";
    LONG status = 0;
    ReadDword(kDirect3DKey, "DisableMMX", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
    ReadDword("Software\\Other", "DisablePSGP", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, FileProblemsAreReportedButGoodLinesKept)
{
    // The nonsense line makes the load report ERROR_INVALID_DATA, yet A and B on either side of it
    // are still loaded.
    EXPECT_EQ(UseFile("[Software\\Microsoft\\Direct3D]\n\"A\"=dword:1\nnonsense\n\"B\"=dword:2\n"), ERROR_INVALID_DATA);
    EXPECT_EQ(ReadDword(kDirect3DKey, "A"), 1u);
    EXPECT_EQ(ReadDword(kDirect3DKey, "B"), 2u);

    ::setenv("ZOLK_PLATFORM_REGISTRY", (directory / "missing.txt").c_str(), 1);
    // A missing file is reported by the reset itself, and no values are loaded.
    EXPECT_EQ(ZolkPlatformResetRegistry(), ERROR_FILE_NOT_FOUND);
    LONG status = 0;
    ReadDword(kDirect3DKey, "A", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND) << "a reset forgets the old file's values";
}

TEST_F(RegistryTest, KeysAboveAValueExist)
{
    // Opening any key on the path to a loaded key works, and so does a key that holds no values.
    ASSERT_EQ(UseFile("[Software\\Microsoft\\Direct3D]\n\"A\"=dword:1\n[Software\\Microsoft-Other]\n"), ERROR_SUCCESS);
    for (const char* path :
         {"Software", "software\\microsoft", "Software\\Microsoft-Other", "Software\\Microsoft\\Direct3D"}) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, path, &key), ERROR_SUCCESS) << path;
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    HKEY key = nullptr;
    // Software\Micro is only a prefix of a real key's name, and the file's keys are not found
    // under HKEY_CURRENT_USER.
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Micro", &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, "Software", &key), ERROR_FILE_NOT_FOUND);

    // A key opened below an opened key.
    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software", &software), ERROR_SUCCESS);
    HKEY direct3d = nullptr;
    // The relative path is joined to the opened parent's path, and the lower-case value name below
    // still matches A.
    ASSERT_EQ(RegOpenKeyA(software, "Microsoft\\Direct3D", &direct3d), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = 4;
    EXPECT_EQ(RegQueryValueExA(direct3d, "a", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(RegCloseKey(direct3d), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(software), ERROR_SUCCESS);
}

TEST_F(RegistryTest, QueryReportsSizesAndShortBuffers)
{
    ASSERT_EQ(UseFile("[Software\\Microsoft\\Direct3D]\n\"Text\"=\"abc\"\n\"Bytes\"=hex:01,02,03,04,05\n"),
              ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, kDirect3DKey, &key), ERROR_SUCCESS);

    DWORD type = REG_NONE;
    DWORD size = 0;
    // A null data pointer asks only for the type and the size.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 4u) << "a string counts its terminator";

    char text[8] = "#######";
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExA(key, "TEXT", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size), ERROR_SUCCESS);
    EXPECT_STREQ(text, "abc");

    BYTE bytes[4] = {9, 9, 9, 9};
    size = sizeof bytes;
    // A four-byte buffer for five bytes gives ERROR_MORE_DATA, sets size to the five bytes needed
    // and still reports the type.
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, &type, bytes, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(type, REG_BINARY);

    DWORD reserved = 0;
    // A non-null reserved pointer is refused, and so is a data buffer passed without a size
    // pointer.
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", &reserved, nullptr, nullptr, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, nullptr, bytes, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The handle closed just above is refused now, by a query and by a second close alike.
    EXPECT_EQ(RegQueryValueExA(key, "Bytes", nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE)
        << "a closed key";
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegOpenKeyA(HKEY_LOCAL_MACHINE, kDirect3DKey, nullptr), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, ProgramsSetAndRemoveValues)
{
    ASSERT_EQ(UseFile("[Software\\Microsoft\\Direct3D]\n\"DisableMMX\"=dword:1\n"), ERROR_SUCCESS);
    const DWORD zero = 0;
    // The name is matched without regard to case, so this replaces the file's DisableMMX and adds
    // no second value.
    EXPECT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "disablemmx", REG_DWORD, &zero, 4),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(kDirect3DKey, "DisableMMX"), 0u) << "the set value replaces the file's";

    const DWORD seven = 7;
    // Setting a value in a key that does not exist creates the key.
    EXPECT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\New\\Key", "V", REG_DWORD, &seven, 4),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadDword("Software\\New\\Key", "v"), 7u);

    EXPECT_EQ(ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DISABLEMMX"), ERROR_SUCCESS);
    // After the first removal, a second one finds nothing.
    EXPECT_EQ(ZolkPlatformRemoveRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "DisableMMX"), ERROR_FILE_NOT_FOUND);
    LONG status = 0;
    ReadDword(kDirect3DKey, "DisableMMX", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);

    // Null data with a nonzero size is refused.
    EXPECT_EQ(ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, "x", REG_DWORD, nullptr, 4),
              ERROR_INVALID_PARAMETER);
    // The reset rereads the file, so the removed DisableMMX comes back and the key made by the set
    // is gone.
    EXPECT_EQ(ZolkPlatformResetRegistry(), ERROR_SUCCESS);
    EXPECT_EQ(ReadDword(kDirect3DKey, "DisableMMX"), 1u) << "a reset goes back to the file";
    ReadDword("Software\\New\\Key", "V", &status);
    EXPECT_EQ(status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, ConcurrentReadersAndWritersSeeWholeValues)
{
    // An empty file loads with no problems and gives a registry with no keys.
    ASSERT_EQ(UseFile(""), ERROR_SUCCESS);
    std::vector<std::thread> threads;
    // One counter per thread, so no two threads ever write the same int.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        // Each thread writes its own value 500 times and reads it straight back. No other thread
        // writes that name, so reading anything but the number just written counts as a failure.
        threads.emplace_back([t, &failures] {
            const std::string name = "Value" + std::to_string(t);
            for (DWORD i = 0; i < 500; ++i) {
                ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, kDirect3DKey, name.c_str(), REG_DWORD, &i, 4);
                if (ReadDword(kDirect3DKey, name.c_str()) != i)
                    ++failures[std::size_t(t)];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int count : failures)
        EXPECT_EQ(count, 0);
}

}  // namespace
