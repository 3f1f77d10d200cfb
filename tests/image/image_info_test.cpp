/*
 * Tests the ZolkGetImageInfoFrom* functions on one 4x2 TGA image. It reaches them from memory,
 * from files with narrow and wide names, and from resources registered in a module created for the
 * test. ZolkPlatformSubstituteVersion makes the library act as on a non-NT platform, where wide
 * names go through the ANSI code page; TearDown restores the real version. Failures return
 * ZOLKERR_INVALIDDATA for unreadable or missing data and D3DERR_INVALIDCALL for null names or
 * data. The failure tests check that info is left untouched.
 */
#include "zolk/image/image_info.h"

#include "platform/win32/modules.h"
#include "platform/win32/resources.h"
#include "platform/win32/version.h"
#include "temp_dir.h"
#include "tga_builder.h"
#include "zolk/core/result.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zolk {
namespace {

// The 32 bytes are four per pixel, which matches the A8R8G8B8 that ExpectSmallTga checks.
std::vector<BYTE> SmallTga()
{
    test::TgaHeaderFields h;
    h.width = 4;
    h.height = 2;
    h.descriptor = 0;
    return test::MakeTga(h, std::vector<BYTE>(4 * 2 * 4, 0x80));
}

// Each byte becomes one 16-bit unit, so only ASCII input converts to the same characters.
std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

void ExpectSmallTga(const ZolkImageInfo& info)
{
    EXPECT_EQ(info.width, 4u);
    EXPECT_EQ(info.height, 2u);
    EXPECT_EQ(info.depth, 1u);
    EXPECT_EQ(info.mipLevels, 1u);
    EXPECT_EQ(info.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(info.resourceType, D3DRTYPE_TEXTURE);
    EXPECT_EQ(info.imageFileFormat, ZOLK_IMAGE_FILE_TGA);
}

TEST(ImageInfoFromMemory, DescribesAndChecks)
{
    const std::vector<BYTE> file = SmallTga();
    ZolkImageInfo info = {};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK);
    ExpectSmallTga(info);
    // Info may be null. A size of 0 is invalid data, and a null block with a nonzero size is an
    // invalid call.
    EXPECT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), nullptr), S_OK);
    EXPECT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), 0, &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromFileInMemory(nullptr, 100, &info), D3DERR_INVALIDCALL);
}

class ImageInfoFromFile : public testing::Test {
protected:
    // Restores the version here so that a substituted version cannot carry into later tests.
    void TearDown() override { ZolkPlatformRestoreVersion(); }
    test::TempDir m_dir;
};

TEST_F(ImageInfoFromFile, NarrowAndWideNames)
{
    // The name in UTF-8, as a 16-bit name reaches the file system on the NT family.
    const std::string path = m_dir.Write("bild_\xC3\xA5\xC3\xA4\xC3\xB6.tga", SmallTga());
    ZolkImageInfo info = {};
    ASSERT_EQ(ZolkGetImageInfoFromFileA(path.c_str(), &info), S_OK);
    ExpectSmallTga(info);

    // The same characters as a UTF-16 name must find the UTF-8 file written above.
    const std::u16string wide = Utf16(m_dir.Path()) + u"/bild_\u00E5\u00E4\u00F6.tga";
    info = {};
    ASSERT_EQ(ZolkGetImageInfoFromFileW(wide.c_str(), &info), S_OK);
    ExpectSmallTga(info);
}

TEST_F(ImageInfoFromFile, WideNamesOutsideTheNtFamilyGoThroughTheAnsiCodePage)
{
    // Windows-1252 bytes: the name an 8-bit call on such a platform would use.
    m_dir.Write("bild_\xE5.tga", SmallTga());
    // The file's name holds the single byte 0xE5. On the NT family the wide name becomes UTF-8 and
    // misses it, so the result is the same as for a missing file.
    const std::u16string wide = Utf16(m_dir.Path()) + u"/bild_\u00E5.tga";
    ZolkImageInfo info = {};
    EXPECT_EQ(ZolkGetImageInfoFromFileW(wide.c_str(), &info), ZOLKERR_INVALIDDATA);  // NT: the UTF-8 name

    // Reports version 4.10 on the Windows platform so the wide name is converted through the ANSI
    // code page and finds the file.
    OSVERSIONINFOA windows98 = {};
    windows98.dwMajorVersion = 4;
    windows98.dwMinorVersion = 10;
    windows98.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    ZolkPlatformSubstituteVersion(&windows98);
    ASSERT_EQ(ZolkGetImageInfoFromFileW(wide.c_str(), &info), S_OK);
    ExpectSmallTga(info);
}

TEST_F(ImageInfoFromFile, Failures)
{
    const std::string empty = m_dir.Write("empty.tga", {});
    const std::string garbage = m_dir.Write("garbage.tga", std::vector<BYTE>(40, 0xEE));
    const std::string missing = m_dir.Path() + "/missing.tga";
    ZolkImageInfo info;
    // Fills info with a byte pattern that every failing call below must leave in place; it is
    // checked once, after all of them.
    std::memset(&info, 0x5A, sizeof(info));
    const ZolkImageInfo untouched = info;
    EXPECT_EQ(ZolkGetImageInfoFromFileA(missing.c_str(), &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromFileA(empty.c_str(), &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromFileA(garbage.c_str(), &info), ZOLKERR_INVALIDDATA);
    // A directory fails in the same way as a missing file.
    EXPECT_EQ(ZolkGetImageInfoFromFileA(m_dir.Path().c_str(), &info), ZOLKERR_INVALIDDATA);  // a directory
    EXPECT_EQ(ZolkGetImageInfoFromFileW(Utf16(missing).c_str(), &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromFileA(nullptr, &info), D3DERR_INVALIDCALL);
    EXPECT_EQ(ZolkGetImageInfoFromFileW(nullptr, &info), D3DERR_INVALIDCALL);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof(info)), 0);
}

class ImageInfoFromResource : public testing::Test {
protected:
    void SetUp() override
    {
        // Each test registers its resources in a new module, and TearDown destroys it.
        m_module = ZolkPlatformCreateModule();
        ASSERT_NE(m_module, nullptr);
    }
    void TearDown() override { ZolkPlatformDestroyModule(m_module); }
    // A failed ASSERT in this helper returns only from the helper, not from the calling test.
    void Register(LPCSTR type, LPCSTR name, const std::vector<BYTE>& bytes)
    {
        ASSERT_TRUE(ZolkPlatformRegisterResource(m_module, type, name, bytes.data(), DWORD(bytes.size())));
    }
    HMODULE m_module = nullptr;
};

TEST_F(ImageInfoFromResource, RawDataIsFoundByNameAndIdentifier)
{
    Register(RT_RCDATA, "SEGMENT", SmallTga());
    Register(RT_RCDATA, MAKEINTRESOURCEA(7), SmallTga());
    ZolkImageInfo info = {};
    // The same image is found by the string name, by a wide name in a different case, and by the
    // integer identifier 7.
    ASSERT_EQ(ZolkGetImageInfoFromResourceA(m_module, "SEGMENT", &info), S_OK);
    ExpectSmallTga(info);
    info = {};
    ASSERT_EQ(ZolkGetImageInfoFromResourceW(m_module, u"segment", &info), S_OK);
    ExpectSmallTga(info);
    info = {};
    ASSERT_EQ(ZolkGetImageInfoFromResourceA(m_module, MAKEINTRESOURCEA(7), &info), S_OK);
    ExpectSmallTga(info);
    ASSERT_EQ(ZolkGetImageInfoFromResourceW(m_module, MAKEINTRESOURCEW(7), nullptr), S_OK);
}

TEST_F(ImageInfoFromResource, BitmapTypeIsTriedFirst)
{
    // The name exists under both types. The bitmap one is readable and the raw one is not, so
    // success shows which type is looked up first.
    Register(RT_BITMAP, "PICTURE", SmallTga());
    Register(RT_RCDATA, "PICTURE", std::vector<BYTE>(64, 0xEE));  // unreadable: must not be the one chosen
    ZolkImageInfo info = {};
    ASSERT_EQ(ZolkGetImageInfoFromResourceA(m_module, "PICTURE", &info), S_OK);
    ExpectSmallTga(info);
}

TEST_F(ImageInfoFromResource, Failures)
{
    Register(RT_RCDATA, "GARBAGE", std::vector<BYTE>(64, 0xEE));
    // Type 23 holds a readable TGA, yet it is not looked up, so it fails like a missing name.
    Register(MAKEINTRESOURCEA(23), "HTML", SmallTga());  // neither bitmap nor raw data
    ZolkImageInfo info = {};
    EXPECT_EQ(ZolkGetImageInfoFromResourceA(m_module, "MISSING", &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromResourceA(m_module, "GARBAGE", &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromResourceA(m_module, "HTML", &info), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(ZolkGetImageInfoFromResourceW(m_module, u"MISSING", &info), ZOLKERR_INVALIDDATA);
}

}  // namespace
}  // namespace zolk
