// ImageBuffer::SaveToFile: the file types it writes and refuses, conversion to a format the file
// stores, and files that appear whole or not at all.
#include "zolk/image/image_buffer.h"

#include "platform/win32/version.h"
#include "temp_dir.h"
#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zolk {
namespace {

// A file that cannot be opened gives an empty vector.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names are sorted so comparisons do not depend on directory order. The list shows any
// temporary file left behind.
std::vector<std::string> FileNames(const std::string& dir)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::u16string Utf16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// One level over memory the test keeps.
class Image {
public:
    // Fills the bytes with a repeating pattern so that copies can be checked. The buffer points at
    // this memory without owning it, covers the whole image with its box and has a slice pitch of
    // 0.
    Image(D3DFORMAT format, UINT width, UINT height, UINT bpp) : m_bytes(std::size_t(width) * height * bpp)
    {
        for (std::size_t i = 0; i < m_bytes.size(); ++i)
            m_bytes[i] = BYTE(i * 13 + 5);
        buffer.format = format;
        buffer.pixels = m_bytes.data();
        buffer.width = width;
        buffer.height = height;
        buffer.depth = 1;
        buffer.rowPitch = width * bpp;
        buffer.slicePitch = 0;
        buffer.box = D3DBOX{0, 0, width, height, 0, 1};
    }
    const std::vector<BYTE>& Bytes() const { return m_bytes; }

    ImageBuffer buffer;

private:
    std::vector<BYTE> m_bytes;
};

class ImageSave : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return m_dir.Path() + "/" + name; }
    test::TempDir m_dir;
};

TEST_F(ImageSave, DdsKeepsAFormatOfItsTable)
{
    // 3 * 2 texels at 2 bytes give 12 bytes after the 128-byte header, written unchanged because
    // DDS stores this format.
    Image image(D3DFMT_A4R4G4B4, 3, 2, 2);
    ASSERT_EQ(image.buffer.SaveToFile(Path("a.dds").c_str(), ZOLK_IMAGE_FILE_DDS), S_OK);
    const std::vector<BYTE> file = ReadAll(Path("a.dds"));
    ASSERT_EQ(file.size(), 128u + 12);
    EXPECT_EQ(std::memcmp(file.data() + 128, image.Bytes().data(), 12), 0);
    EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"a.dds"});
}

TEST_F(ImageSave, ConvertsToTheNearestFormatTheFileStores)
{
    // 16-bit grey has no DDS row; the nearest row keeps ten bits of each channel.
    Image image(ZOLK_FMT_L16, 4, 1, 2);
    // The top ten bits of each value are expected in each channel: 0x8080 >> 6 = 514, 0xFFFF gives
    // 1023 and 0x4040 gives 257. The tolerance of 1 allows for rounding.
    const WORD grey[] = {0, 0x8080, 0xFFFF, 0x4040};
    std::memcpy(image.buffer.pixels, grey, sizeof(grey));
    ASSERT_EQ(image.buffer.SaveToFile(Path("grey.dds").c_str(), ZOLK_IMAGE_FILE_DDS), S_OK);
    EXPECT_EQ(image.buffer.format, D3DFMT_A2B10G10R10);
    // After a conversion the buffer holds the converted pixels, which it owns, in the new format.
    EXPECT_TRUE(image.buffer.ownsPixels);
    const std::vector<BYTE> file = ReadAll(Path("grey.dds"));
    ZolkImageInfo info{};
    ASSERT_EQ(ZolkGetImageInfoFromFileInMemory(file.data(), UINT(file.size()), &info), S_OK);
    EXPECT_EQ(info.format, D3DFMT_A2B10G10R10);
    ASSERT_EQ(file.size(), 128u + 16);
    const int expected[] = {0, 514, 1023, 257};
    for (int i = 0; i < 4; ++i) {
        DWORD texel = 0;
        std::memcpy(&texel, file.data() + 128 + 4 * i, 4);
        // The same grey appears in all three 10-bit channels, and the top two bits, the alpha, are
        // both set.
        for (const int shift : {0, 10, 20})
            EXPECT_NEAR(int((texel >> shift) & 0x3FF), expected[i], 1) << i << " " << shift;
        EXPECT_EQ(texel >> 30, 3u);
    }
}

TEST_F(ImageSave, RefusesFileTypesItDoesNotWriteAndCreatesNothing)
{
    Image image(D3DFMT_A8R8G8B8, 2, 2, 4);
    // Readable types that are not written give invalid data, while values outside the file types
    // and null names give an invalid call. The directory must still be empty at the end.
    for (const ZolkImageFileFormat type :
         {ZOLK_IMAGE_FILE_JPG, ZOLK_IMAGE_FILE_TGA, ZOLK_IMAGE_FILE_PNG, ZOLK_IMAGE_FILE_PPM})
        EXPECT_EQ(image.buffer.SaveToFile(Path("x").c_str(), type), ZOLKERR_INVALIDDATA) << type;
    for (const UINT type : {7u, 0xFFFFFFFFu})
        EXPECT_EQ(image.buffer.SaveToFile(Path("x").c_str(), ZolkImageFileFormat(type)), D3DERR_INVALIDCALL);
    EXPECT_EQ(image.buffer.SaveToFile(static_cast<LPCSTR>(nullptr), ZOLK_IMAGE_FILE_DDS), D3DERR_INVALIDCALL);
    EXPECT_EQ(image.buffer.SaveToFile(static_cast<LPCWSTR>(nullptr), ZOLK_IMAGE_FILE_DDS), D3DERR_INVALIDCALL);
    // Both the width and the box's right edge are set to 0 to make the image empty.
    image.buffer.width = 0;
    image.buffer.box.Right = 0;
    EXPECT_EQ(image.buffer.SaveToFile(Path("x").c_str(), ZOLK_IMAGE_FILE_DDS), D3DERR_INVALIDCALL);
    EXPECT_TRUE(FileNames(m_dir.Path()).empty());
}

TEST_F(ImageSave, AFailedSaveKeepsTheOldFileAndLeavesNothingElse)
{
    m_dir.Write("keep.dds", {'o', 'l', 'd'});
    Image image(D3DFMT_A8R8G8B8, 2, 2, 4);
    // Fail each allocation of the save in turn: the two names, the write block.
    for (long countdown = 0; countdown < 3; ++countdown) {
        // The countdown is reset right after the save so the checks and the next round allocate
        // normally.
        SetAllocationFailureCountdown(countdown);
        EXPECT_EQ(image.buffer.SaveToFile(Path("keep.dds").c_str(), ZOLK_IMAGE_FILE_DDS), E_OUTOFMEMORY) << countdown;
        SetAllocationFailureCountdown(-1);
        // The old content survives, and no temporary file is left.
        EXPECT_EQ(ReadAll(Path("keep.dds")), (std::vector<BYTE>{'o', 'l', 'd'}));
        EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"keep.dds"});
    }
    // A conversion that cannot get its memory fails before any file is made.
    Image grey(ZOLK_FMT_L16, 2, 2, 2);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(grey.buffer.SaveToFile(Path("keep.dds").c_str(), ZOLK_IMAGE_FILE_DDS), E_OUTOFMEMORY);
    SetAllocationFailureCountdown(-1);
    EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"keep.dds"});

    // The saved file replaces the old one only when it is whole.
    ASSERT_EQ(image.buffer.SaveToFile(Path("keep.dds").c_str(), ZOLK_IMAGE_FILE_DDS), S_OK);
    EXPECT_EQ(ReadAll(Path("keep.dds")).size(), 128u + 16);
    EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"keep.dds"});
}

TEST_F(ImageSave, FailsWhereNoFileCanBeMade)
{
    Image image(D3DFMT_A8R8G8B8, 2, 2, 4);
    // A missing folder, and a name that is a folder: nothing is created, the folder stays.
    EXPECT_EQ(image.buffer.SaveToFile(Path("missing/a.dds").c_str(), ZOLK_IMAGE_FILE_DDS), ZOLKERR_INVALIDDATA);
    std::filesystem::create_directory(Path("folder"));
    std::ofstream(Path("folder/inside")) << "x";
    EXPECT_EQ(image.buffer.SaveToFile(Path("folder").c_str(), ZOLK_IMAGE_FILE_DDS), ZOLKERR_INVALIDDATA);
    EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"folder"});
    EXPECT_EQ(FileNames(Path("folder")), std::vector<std::string>{"inside"});
}

TEST_F(ImageSave, TemporaryNamesAlreadyTakenAreSkipped)
{
    // The first two temporary names are taken, so the save must choose another. It must leave
    // these files untouched and leave nothing extra behind. 1 * 1 * 4 = 4 data bytes plus the
    // header give 132.
    m_dir.Write("a.dds.~0.tmp", {'x'});
    m_dir.Write("a.dds.~1.tmp", {'y'});
    Image image(D3DFMT_A8R8G8B8, 1, 1, 4);
    ASSERT_EQ(image.buffer.SaveToFile(Path("a.dds").c_str(), ZOLK_IMAGE_FILE_DDS), S_OK);
    EXPECT_EQ(ReadAll(Path("a.dds.~0.tmp")), std::vector<BYTE>{'x'});
    EXPECT_EQ(ReadAll(Path("a.dds")).size(), 132u);
    EXPECT_EQ(FileNames(m_dir.Path()), (std::vector<std::string>{"a.dds", "a.dds.~0.tmp", "a.dds.~1.tmp"}));
}

TEST_F(ImageSave, WideNames)
{
    Image image(D3DFMT_A8R8G8B8, 1, 1, 4);
    // The same wide name is saved twice. On the NT family it becomes UTF-8 bytes; with the
    // substituted version it becomes the ANSI code page's single byte, so two files result.
    const std::u16string wide = Utf16(m_dir.Path()) + u"/bild_\u00E5.dds";
    ASSERT_EQ(image.buffer.SaveToFile(wide.c_str(), ZOLK_IMAGE_FILE_DDS), S_OK);
    EXPECT_EQ(FileNames(m_dir.Path()), std::vector<std::string>{"bild_\xC3\xA5.dds"});  // UTF-8 on the NT family

    OSVERSIONINFOA windows98 = {};
    windows98.dwMajorVersion = 4;
    windows98.dwMinorVersion = 10;
    windows98.dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    ZolkPlatformSubstituteVersion(&windows98);
    const HRESULT hr = image.buffer.SaveToFile(wide.c_str(), ZOLK_IMAGE_FILE_DDS);
    // Restored before the ASSERT, because this fixture has no TearDown to restore the version if
    // the ASSERT returns early.
    ZolkPlatformRestoreVersion();
    ASSERT_EQ(hr, S_OK);
    // Outside it, the ANSI code page's bytes.
    EXPECT_EQ(FileNames(m_dir.Path()), (std::vector<std::string>{"bild_\xC3\xA5.dds", "bild_\xE5.dds"}));
}

}  // namespace
}  // namespace zolk
