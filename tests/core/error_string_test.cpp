/*
 * Checks ZolkGetErrorStringA and ZolkGetErrorStringW: known codes come back as their constant
 * names, other codes as "Unrecognized error: 0x" followed by eight hex digits, and the text is cut
 * to the given size and terminated, with nothing written past it. NameOf wraps the 8-bit call and
 * reads back up to the first terminator. The table test works from raw numbers and the
 * named-constants test works from the header constants, so a wrong value on either side shows up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "zolk/core/error_string.h"
#include "zolk/core/result.h"

namespace {

// The buffer is filled with a nonzero byte, so the returned string ends only at a terminator the
// call wrote. The default size of 64 holds every name in the table; the longest is 32 characters.
std::string NameOf(HRESULT code, UINT size = 64)
{
    std::string buffer(size, '\x7f');
    EXPECT_EQ(ZolkGetErrorStringA(code, buffer.data(), size), S_OK);
    // std::string keeps a zero at buffer[size]. If the call writes no terminator, the whole filler
    // comes back and the comparison fails.
    return buffer.c_str();
}

// The code is stored unsigned so the hex literals above 0x7FFFFFFF need no casts. It is cast to
// HRESULT at the point of use.
struct NamedCode {
    std::uint32_t code;
    const char* name;
};

// Every row of the table, written out from the codes' numeric values so a mistyped constant shows.
constexpr NamedCode kTable[] = {
    {0x00000000, "S_OK"},
    {0x80004001, "E_NOTIMPL"},
    {0x80004005, "E_FAIL"},
    {0x8007000E, "E_OUTOFMEMORY"},
    {0x8876017C, "D3DERR_OUTOFVIDEOMEMORY"},
    {0x88760818, "D3DERR_WRONGTEXTUREFORMAT"},
    {0x88760819, "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {0x8876081A, "D3DERR_UNSUPPORTEDCOLORARG"},
    {0x8876081B, "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {0x8876081C, "D3DERR_UNSUPPORTEDALPHAARG"},
    {0x8876081D, "D3DERR_TOOMANYOPERATIONS"},
    {0x8876081E, "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {0x8876081F, "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {0x88760821, "D3DERR_CONFLICTINGRENDERSTATE"},
    {0x88760822, "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {0x88760826, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {0x88760827, "D3DERR_DRIVERINTERNALERROR"},
    {0x88760866, "D3DERR_NOTFOUND"},
    {0x88760867, "D3DERR_MOREDATA"},
    {0x88760868, "D3DERR_DEVICELOST"},
    {0x88760869, "D3DERR_DEVICENOTRESET"},
    {0x8876086A, "D3DERR_NOTAVAILABLE"},
    {0x8876086B, "D3DERR_INVALIDDEVICE"},
    {0x8876086C, "D3DERR_INVALIDCALL"},
    {0x8876086D, "D3DERR_DRIVERINVALIDCALL"},
    {0x88760B54, "ZOLKERR_CANNOTMODIFYINDEXBUFFER"},
    {0x88760B55, "ZOLKERR_INVALIDMESH"},
    {0x88760B56, "ZOLKERR_CANNOTATTRSORT"},
    {0x88760B57, "ZOLKERR_SKINNINGNOTSUPPORTED"},
    {0x88760B58, "ZOLKERR_TOOMANYINFLUENCES"},
    {0x88760B59, "ZOLKERR_INVALIDDATA"},
    {0x88760B5A, "ZOLKERR_LOADEDMESHASNODATA"},
};

TEST(ErrorString, EveryTableRowHasItsName)
{
    for (const auto& row : kTable)
        EXPECT_EQ(NameOf(static_cast<HRESULT>(row.code)), row.name) << std::hex << row.code;
}

TEST(ErrorString, NamedConstantsMatchTheirNumbers)
{
    EXPECT_EQ(NameOf(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    EXPECT_EQ(NameOf(ZOLKERR_INVALIDDATA), "ZOLKERR_INVALIDDATA");
    EXPECT_EQ(NameOf(D3DERR_DEVICENOTRESET), "D3DERR_DEVICENOTRESET");
}

TEST(ErrorString, UnknownCodesAreFormattedInHex)
{
    EXPECT_EQ(NameOf(1), "Unrecognized error: 0x00000001");
    // Digits are zero-padded to eight; 0x12345 gives 00012345.
    EXPECT_EQ(NameOf(0x12345), "Unrecognized error: 0x00012345");
    // Between two listed codes, and one above the facility's last library code.
    EXPECT_EQ(NameOf(static_cast<HRESULT>(0x88760820u)), "Unrecognized error: 0x88760820");
    // This code is one above the last table row, and the expected text shows the hex digits in
    // lowercase.
    EXPECT_EQ(NameOf(static_cast<HRESULT>(0x88760B5Bu)), "Unrecognized error: 0x88760b5b");
}

// At most size - 1 characters are kept before the terminator. E_OUTOFMEMORY with size 5 gives
// "E_OU", size 1 gives only the terminator, and code 1 with size 12 keeps 11 characters.
TEST(ErrorString, TextIsCutToTheBufferAndTerminated)
{
    struct Case {
        HRESULT code;
        UINT size;
        const char* expected;
    };
    const Case cases[] = {
        {E_OUTOFMEMORY, 5, "E_OU"}, {E_FAIL, 6, "E_FAI"}, {E_FAIL, 7, "E_FAIL"}, {E_FAIL, 1, ""},
        {1, 12, "Unrecognize"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        // The 'x' fill makes any write at buffer[c.size] visible. Every size used is below 32, so
        // that index stays inside the array.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(ZolkGetErrorStringA(c.code, buffer, c.size), S_OK);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'x') << "wrote past the buffer";
    }
}

TEST(ErrorString, ZeroSizeOrNullBufferWritesNothing)
{
    char buffer[4] = {'a', 'b', 'c', 'd'};
    // A size of 0 leaves the buffer untouched, with no terminator written.
    EXPECT_EQ(ZolkGetErrorStringA(E_FAIL, buffer, 0), S_OK);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // A null buffer with a nonzero size still returns S_OK.
    EXPECT_EQ(ZolkGetErrorStringA(E_FAIL, nullptr, 10), S_OK);

    WCHAR wide[4] = {u'a', u'b', u'c', u'd'};
    EXPECT_EQ(ZolkGetErrorStringW(E_FAIL, wide, 0), S_OK);
    EXPECT_EQ(std::u16string(wide, 4), u"abcd");
    EXPECT_EQ(ZolkGetErrorStringW(E_FAIL, nullptr, 10), S_OK);
}

TEST(ErrorString, WideFormConvertsAndCuts)
{
    WCHAR wide[64];
    EXPECT_EQ(ZolkGetErrorStringW(D3DERR_NOTAVAILABLE, wide, 64), S_OK);
    EXPECT_EQ(std::u16string(wide), u"D3DERR_NOTAVAILABLE");

    WCHAR shortBuffer[8];
    std::fill(std::begin(shortBuffer), std::end(shortBuffer), u'x');
    // The wide form cuts by the same rule as the 8-bit form: size 5 keeps four characters.
    EXPECT_EQ(ZolkGetErrorStringW(E_OUTOFMEMORY, shortBuffer, 5), S_OK);
    EXPECT_EQ(std::u16string(shortBuffer), u"E_OU");
    EXPECT_EQ(shortBuffer[5], u'x');

    EXPECT_EQ(ZolkGetErrorStringW(0x12345, wide, 64), S_OK);
    EXPECT_EQ(std::u16string(wide), u"Unrecognized error: 0x00012345");

    // The cut follows the 8-bit form's rules at every size, the longest name included.
    struct Case {
        HRESULT code;
        UINT size;
        std::u16string expected;
    };
    // Size 33 holds the 32-character name plus its terminator. Size 32 drops the name's last
    // character.
    const Case cases[] = {
        {E_FAIL, 1, u""},
        {E_FAIL, 6, u"E_FAI"},
        {E_FAIL, 7, u"E_FAIL"},
        {0x12345, 13, u"Unrecognized"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, 33, u"D3DERR_UNSUPPORTEDCOLOROPERATION"},
        {D3DERR_UNSUPPORTEDCOLOROPERATION, 32, u"D3DERR_UNSUPPORTEDCOLOROPERATIO"},
    };
    for (const Case& c : cases) {
        // The array is larger than the largest size tested, 33, so out[c.size] can be read to
        // check that nothing was written there.
        WCHAR out[40];
        std::fill(std::begin(out), std::end(out), u'x');
        EXPECT_EQ(ZolkGetErrorStringW(c.code, out, c.size), S_OK);
        EXPECT_EQ(std::u16string(out), c.expected) << c.size;
        EXPECT_EQ(out[c.size], u'x') << "wrote past the buffer";
    }
}

}  // namespace
