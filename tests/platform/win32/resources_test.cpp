/*
 * Checks resources registered into a module and found with FindResourceA/W. Both names and types
 * match regardless of case, even for letters beyond ASCII, and integer IDs are matched too. The
 * fixture gives each test a fresh created module and destroys it in TearDown, which also drops its
 * resources. A found HRSRC is read back through SizeofResource, LoadResource and LockResource, and
 * only against the module it came from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/modules.h"
#include "platform/win32/resources.h"

namespace {

// A module of the test's own, destroyed with its resources at the end of each test.
class ResourcesTest : public ::testing::Test {
protected:
    // The member initializer has already created the module by the time SetUp runs.
    void SetUp() override { ASSERT_NE(module, nullptr); }
    void TearDown() override { EXPECT_TRUE(ZolkPlatformDestroyModule(module)); }

    std::string Contents(HRSRC info)
    {
        const DWORD size = SizeofResource(module, info);
        HGLOBAL loaded = LoadResource(module, info);
        const void* bytes = LockResource(loaded);
        return bytes ? std::string(static_cast<const char*>(bytes), size) : std::string("<none>");
    }

    // Created once per test, since gtest builds a new fixture object for each test.
    HMODULE module = ZolkPlatformCreateModule();
};

TEST_F(ResourcesTest, NamedAndNumberedResourcesAreFound)
{
    // Lengths exclude the terminator: "vs.1.1" is 6 bytes.
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "Shader.vsh", "vs.1.1", 6));
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_BITMAP, MAKEINTRESOURCEA(101), "BM-bytes", 8));
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, "CUSTOM", "\xe5ngen", "x", 1));  // "ången" in Windows-1252

    EXPECT_EQ(Contents(FindResourceA(module, "SHADER.VSH", RT_RCDATA)), "vs.1.1");
    // The wide lookup finds an entry registered through the narrow API, with the name in different
    // case.
    EXPECT_EQ(Contents(FindResourceW(module, u"shader.vsh", RT_RCDATAW)), "vs.1.1");
    EXPECT_EQ(Contents(FindResourceA(module, MAKEINTRESOURCEA(101), RT_BITMAP)), "BM-bytes");
    EXPECT_EQ(Contents(FindResourceW(module, MAKEINTRESOURCEW(101), RT_BITMAPW)), "BM-bytes");
    EXPECT_EQ(Contents(FindResourceA(module, "\xc5NGEN", "custom")), "x") << "case folds beyond ASCII";
    EXPECT_EQ(Contents(FindResourceW(module, u"\u00c5ngen", u"Custom")), "x");
}

TEST_F(ResourcesTest, TypeAndNameMustBothMatch)
{
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "a", "1", 1));
    SetLastError(0);
    // The error codes tell the two misses apart: nothing of type RT_BITMAP exists, while RT_RCDATA
    // exists but has no "b".
    EXPECT_EQ(FindResourceA(module, "a", RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(FindResourceA(module, "b", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
    // Integer ID 1 is not the string name "a", and a null name matches nothing.
    EXPECT_EQ(FindResourceA(module, MAKEINTRESOURCEA(1), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceA(module, nullptr, RT_RCDATA), nullptr);
    // The program module keeps a separate table.
    EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "a", RT_RCDATA), nullptr) << "another module's table";
}

TEST_F(ResourcesTest, BytesAreCopiedAndStayUntilUnregistered)
{
    char data[] = "original";
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "r", data, 8));
    // Overwriting the caller's buffer after registration must not reach the stored copy.
    std::memcpy(data, "changed!", 8);
    HRSRC info = FindResourceA(module, "r", RT_RCDATA);
    EXPECT_EQ(Contents(info), "original");

    SetLastError(0);
    // "R" collides with "r" because names compare regardless of case.
    EXPECT_FALSE(ZolkPlatformRegisterResource(module, RT_RCDATA, "R", data, 8));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(Contents(info), "original") << "a refused duplicate changes nothing";

    EXPECT_TRUE(ZolkPlatformUnregisterResource(module, RT_RCDATA, "r"));
    EXPECT_EQ(FindResourceA(module, "r", RT_RCDATA), nullptr);
    // Unregistering an entry that is already gone fails.
    EXPECT_FALSE(ZolkPlatformUnregisterResource(module, RT_RCDATA, "r"));
}

TEST_F(ResourcesTest, EmptyResourceHasSizeZero)
{
    // Null data is accepted only together with length zero.
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "empty", nullptr, 0));
    HRSRC info = FindResourceA(module, "empty", RT_RCDATA);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(SizeofResource(module, info), 0u);
    EXPECT_FALSE(ZolkPlatformRegisterResource(module, RT_RCDATA, "bad", nullptr, 4));
}

TEST_F(ResourcesTest, ForeignResourceHandlesAreRefused)
{
    ASSERT_TRUE(ZolkPlatformRegisterResource(module, RT_RCDATA, "r", "abc", 3));
    HRSRC info = FindResourceA(module, "r", RT_RCDATA);
    HMODULE other = ZolkPlatformCreateModule();
    SetLastError(0);
    // A handle found in one module is refused when paired with another.
    EXPECT_EQ(SizeofResource(other, info), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadResource(other, info), nullptr);
    int notAResource = 0;
    // A pointer that FindResource never returned is refused too.
    EXPECT_EQ(LoadResource(module, reinterpret_cast<HRSRC>(&notAResource)), nullptr);
    EXPECT_TRUE(ZolkPlatformDestroyModule(other));
    // Destroying the second module here leaves TearDown with only the fixture's own.
    EXPECT_EQ(FindResourceA(other, "r", RT_RCDATA), nullptr) << "a destroyed module is gone";
}

TEST(Resources, TheProgramModuleIsTheNullHandle)
{
    // A null module handle means the program module. This plain TEST has no fixture cleanup, so
    // the entry is unregistered at the end to keep the shared program table empty for other tests.
    ASSERT_TRUE(ZolkPlatformRegisterResource(nullptr, RT_RCDATA, "ProgramData", "p", 1));
    HRSRC viaNull = FindResourceA(nullptr, "programdata", RT_RCDATA);
    EXPECT_NE(viaNull, nullptr);
    EXPECT_EQ(FindResourceA(GetModuleHandleA(nullptr), "PROGRAMDATA", RT_RCDATA), viaNull);
    EXPECT_EQ(SizeofResource(nullptr, viaNull), 1u);
    EXPECT_TRUE(ZolkPlatformUnregisterResource(GetModuleHandleA(nullptr), RT_RCDATA, "programdata"));
}

}  // namespace
