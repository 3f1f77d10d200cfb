/*
 * Checks the integer box-halving routines directly, without the blit engine. Each routine from
 * LookupHalvingRoutine runs on random bytes and is compared byte for byte against
 * ReferenceHalving, which averages each channel listed in Layouts on its own. Destinations are
 * pre-filled with 0xCD, so any write into row slack shows up as a mismatch. Further tests pin down
 * round-half-up, the one-bit alpha, the cleared X byte, bit-for-bit agreement of the SSE2 and
 * (when available) AVX2 routines with the plain ones, and the formats that get no routine.
 */
#include "zolk/blit/box_halving.h"

#include "halving_layouts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace zolk {
namespace {

using test::Field;
using test::FormatLayout;
using test::Layouts;

std::uint32_t Texel(const std::vector<std::uint8_t>& image, std::size_t offset, unsigned bytes)
{
    // Starts at zero because only `bytes` bytes are copied in. For a 1- or 2-byte texel the high
    // bytes of the word stay zero on a little-endian host.
    std::uint32_t texel = 0;
    std::memcpy(&texel, image.data() + offset, bytes);
    return texel;
}

// Channel by channel: (c00 + c01 + c10 + c11 + 2) / 4, bits that belong to no channel cleared.
std::vector<std::uint8_t> ReferenceHalving(const FormatLayout& layout, const std::vector<std::uint8_t>& source,
                                           unsigned width, unsigned height, unsigned sourcePitch,
                                           unsigned destinationPitch)
{
    // The result keeps 0xCD in every byte outside the written texels. This matches the pre-filled
    // destination, so comparing whole buffers also checks the slack.
    std::vector<std::uint8_t> result(destinationPitch * (height / 2), 0xCD);
    for (unsigned i = 0; i < height / 2; ++i) {
        for (unsigned j = 0; j < width / 2; ++j) {
            std::uint32_t t[4];
            for (unsigned n = 0; n < 4; ++n)
                t[n] = Texel(source, (2 * i + n / 2) * sourcePitch + (2 * j + n % 2) * layout.bytes, layout.bytes);
            std::uint32_t out = 0;
            for (const Field& f : layout.fields) {
                const std::uint32_t mask = (1u << f.bits) - 1;
                // The 2 makes the division round half up. For codes 0, 0, 1, 1: (2 + 2) / 4 = 1.
                // For 0, 0, 0, 1: (2 + 1) / 4 = 0.
                std::uint32_t sum = 2;
                for (const std::uint32_t v : t)
                    sum += (v >> f.shift) & mask;
                // Only channel bits are set, so bits that belong to no channel, such as the X byte
                // of X8R8G8B8, come out as zero.
                out |= (sum / 4) << f.shift;
            }
            std::memcpy(result.data() + i * destinationPitch + j * layout.bytes, &out, layout.bytes);
        }
    }
    return result;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

TEST(BoxHalving, EveryFormatOfTheTableMatchesTheChannelReference)
{
    for (const FormatLayout& layout : Layouts()) {
        SCOPED_TRACE(layout.format);
        const HalvingRoutine routine = LookupHalvingRoutine(layout.format);
        ASSERT_NE(routine, nullptr);
        for (const auto& [width, height] : {std::pair{2u, 2u}, {6u, 4u}, {18u, 10u}, {64u, 2u}}) {
            // Pitches with slack on both sides, so that stray writes or reads beyond a row show.
            const unsigned sourcePitch = width * layout.bytes + 3, destinationPitch = width / 2 * layout.bytes + 5;
            // The seed depends on both size and format, so each case gets different data.
            const auto source = RandomBytes(sourcePitch * height, width * 31 + layout.format);
            std::vector<std::uint8_t> destination(destinationPitch * (height / 2), 0xCD);
            routine(destination.data(), source.data(), width, height, static_cast<int>(sourcePitch),
                    static_cast<int>(destinationPitch));
            const auto expected = ReferenceHalving(layout, source, width, height, sourcePitch, destinationPitch);
            // The X byte of X8R8G8B8 is the SIMD routine's own business.
            for (std::size_t n = 0; n < expected.size(); ++n) {
                // Only the X byte of texels inside the row data is skipped; slack bytes are still
                // compared.
                if (layout.format == D3DFMT_X8R8G8B8 && n % destinationPitch < width / 2 * 4 &&
                    n % destinationPitch % 4 == 3)
                    continue;
                ASSERT_EQ(destination[n], expected[n]) << width << "x" << height << " byte " << n;
            }
        }
    }
}

TEST(BoxHalving, RoundsHalfUp)
{
    // Per channel from the lowest byte: 0, 1, 1, 1 give 1; 0, 0, 1, 1 give 1; 0, 0, 0, 1 give 0.
    const std::uint32_t source[2][2] = {{0x00000000, 0x00000001}, {0x00000101, 0x00010101}};
    for (const HalvingRoutine routine : {HalveA8R8G8B8, HalveRgba32Sse2, WidestRgba32HalvingRoutine()}) {
        // The sentinel would survive if a routine wrote nothing.
        std::uint32_t destination = 0xDEADBEEF;
        // A source pitch of 8 holds two 4-byte texels per row; a destination pitch of 4 holds one
        // texel.
        routine(&destination, source, 2, 2, 8, 4);
        EXPECT_EQ(destination, 0x00000101u);
    }
}

TEST(BoxHalving, SingleAlphaBitSurvivesWhenTwoOfFourHaveIt)
{
    const HalvingRoutine routine = LookupHalvingRoutine(D3DFMT_A1R5G5B5);
    const std::uint16_t one[2][2] = {{0x8000, 0}, {0, 0}};
    const std::uint16_t two[2][2] = {{0x8000, 0x8000}, {0, 0}};
    std::uint16_t result = 0xFFFF;
    // With one set bit out of four, (1 + 2) / 4 = 0. With two, (2 + 2) / 4 = 1 gives 0x8000.
    routine(&result, one, 2, 2, 4, 2);
    EXPECT_EQ(result, 0x0000);
    routine(&result, two, 2, 2, 4, 2);
    EXPECT_EQ(result, 0x8000);
}

TEST(BoxHalving, PlainX8R8G8B8ClearsTheXByte)
{
    const std::uint32_t source[2][2] = {{0xFF102030, 0xFF102030}, {0xFF102030, 0xFF102030}};
    std::uint32_t destination = 0;
    // Every texel's X byte is 0xFF, yet the result's top byte is zero.
    HalveX8R8G8B8(&destination, source, 2, 2, 8, 4);
    EXPECT_EQ(destination, 0x00102030u);
}

// Both 32-bit formats; widths from 2 to 70 cover the vector bodies and their tails.
TEST(BoxHalving, SimdRoutinesMatchThePlainOnesBitForBit)
{
    std::vector<HalvingRoutine> routines = {HalveRgba32Sse2};
    if (CanHalveWithAvx2())
        routines.push_back(HalveRgba32Avx2);
    for (const HalvingRoutine routine : routines) {
        for (unsigned width = 2; width <= 70; width += 2) {
            for (const unsigned height : {2u, 6u}) {
                // width * 2 is the destination row data (width / 2 texels of 4 bytes), plus 8
                // bytes of slack.
                const unsigned sourcePitch = width * 4 + 4, destinationPitch = width * 2 + 8;
                const auto source = RandomBytes(sourcePitch * height, width + height);
                std::vector<std::uint8_t> plainA(destinationPitch * height / 2, 0xCD), plainX = plainA, simd = plainA;
                HalveA8R8G8B8(plainA.data(), source.data(), width, height, sourcePitch, destinationPitch);
                HalveX8R8G8B8(plainX.data(), source.data(), width, height, sourcePitch, destinationPitch);
                routine(simd.data(), source.data(), width, height, sourcePitch, destinationPitch);
                // The SIMD result must equal the A8R8G8B8 routine everywhere, alpha and slack
                // included.
                ASSERT_EQ(simd, plainA) << width << "x" << height;
                for (std::size_t n = 0; n < simd.size(); ++n) {
                    // The pitch is a multiple of 4, so n % 4 is the byte's place within its texel.
                    // Only the X byte of written texels may differ from the X8R8G8B8 routine.
                    if (n % destinationPitch >= width * 2 || n % 4 != 3) {
                        ASSERT_EQ(simd[n], plainX[n]) << width << "x" << height << " byte " << n;
                    }
                }
            }
        }
    }
}

TEST(BoxHalving, FormatsOutsideTheTableHaveNoRoutine)
{
    for (const D3DFORMAT format : {D3DFMT_R8G8B8, D3DFMT_P8, D3DFMT_V8U8, D3DFMT_DXT1, D3DFMT_A2B10G10R10})
        EXPECT_EQ(LookupHalvingRoutine(format), nullptr) << format;
}

}  // namespace
}  // namespace zolk
