#include "zolk/blit/box_halving.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

#include "zolk/math/mmx.h"

namespace zolk {

namespace {

// Channels that do not touch are averaged together inside one integer: the selected channels of
// the four texels and a bias of 2 in each channel's lowest bit are added, shifted right by 2 and
// masked again. A1R5G5B5's alpha bit lands above 16 bits, so the sums are 32 bits wide.
struct ChannelGroup {
    std::uint32_t preShift, mask, bias, postShift, outMask;
};
constexpr ChannelGroup Group(std::uint32_t mask, std::uint32_t bias) { return {0, mask, bias, 2, mask}; }
constexpr ChannelGroup kNoGroup = {0, 0, 0, 0, 0};

struct HalvingMasks {
    ChannelGroup first, second;
};

template <ChannelGroup G>
inline std::uint32_t AverageGroup(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d)
{
    if constexpr (G.mask == 0)
        return 0;
    const std::uint32_t sum = ((a >> G.preShift) & G.mask) + ((b >> G.preShift) & G.mask) +
        ((c >> G.preShift) & G.mask) + ((d >> G.preShift) & G.mask) + G.bias;
    return (sum >> G.postShift) & G.outMask;
}

// Pitches need not keep texels aligned, so texels are moved as bytes.
template <class Texel>
inline std::uint32_t LoadTexel(const std::byte* row, std::uint32_t index)
{
    Texel texel;
    std::memcpy(&texel, row + sizeof(Texel) * index, sizeof(Texel));
    return texel;
}

template <class Texel>
inline void StoreTexel(std::byte* row, std::uint32_t index, std::uint32_t value)
{
    const auto texel = static_cast<Texel>(value);
    std::memcpy(row + sizeof(Texel) * index, &texel, sizeof(Texel));
}

template <class Texel, HalvingMasks M>
void HalveMasked(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                 std::int32_t sourceRowPitch, std::int32_t destinationRowPitch)
{
    const std::uint32_t width = sourceWidth / 2;
    auto* out = static_cast<std::byte*>(destination);
    const auto* in = static_cast<const std::byte*>(source);
    for (std::uint32_t i = 0; i < sourceHeight / 2; ++i) {
        const std::byte* top = in + std::ptrdiff_t{sourceRowPitch} * (2 * i);
        const std::byte* bottom = top + sourceRowPitch;
        std::byte* row = out + std::ptrdiff_t{destinationRowPitch} * i;
        for (std::uint32_t j = 0; j < width; ++j) {
            const std::uint32_t a = LoadTexel<Texel>(top, 2 * j), b = LoadTexel<Texel>(top, 2 * j + 1);
            const std::uint32_t c = LoadTexel<Texel>(bottom, 2 * j), d = LoadTexel<Texel>(bottom, 2 * j + 1);
            StoreTexel<Texel>(row, j, AverageGroup<M.first>(a, b, c, d) | AverageGroup<M.second>(a, b, c, d));
        }
    }
}

// A8R8G8B8's second group is taken two bits down so that the alpha sum still fits in 32 bits; the
// shifted sum then already stands where A and G belong.
constexpr HalvingMasks kA8R8G8B8 = {Group(0x00FF00FF, 0x00020002), {2, 0x3FC03FC0, 0x00800080, 0, 0xFF00FF00}};
constexpr HalvingMasks kX8R8G8B8 = {Group(0x00FF00FF, 0x00020002), Group(0x0000FF00, 0x00000200)};

struct HalvingEntry {
    D3DFORMAT format;
    HalvingRoutine routine;
};

void HalveThroughA8R8G8B8Slot(void*, const void*, std::uint32_t, std::uint32_t, std::int32_t, std::int32_t);
void HalveThroughX8R8G8B8Slot(void*, const void*, std::uint32_t, std::uint32_t, std::int32_t, std::int32_t);

// Masks and biases per format, from the lowest channel group up.
constexpr HalvingMasks kR5G6B5 = {Group(0xF81F, 0x1002), Group(0x07E0, 0x0040)};
constexpr HalvingMasks kX1R5G5B5 = {Group(0x7C1F, 0x0802), Group(0x03E0, 0x0040)};
constexpr HalvingMasks kA1R5G5B5 = {Group(0x7C1F, 0x0802), Group(0x83E0, 0x10040)};
constexpr HalvingMasks kA4R4G4B4 = {Group(0x0F0F, 0x0202), Group(0xF0F0, 0x2020)};
constexpr HalvingMasks kX4R4G4B4 = {Group(0x0F0F, 0x0202), Group(0x00F0, 0x0020)};
constexpr HalvingMasks kR3G3B2 = {Group(0xE3, 0x42), Group(0x1C, 0x08)};
constexpr HalvingMasks kA8R3G3B2 = {Group(0x00E3, 0x0042), Group(0xFF1C, 0x0208)};
constexpr HalvingMasks kOneByte = {Group(0xFF, 0x02), kNoGroup};
constexpr HalvingMasks kA8L8 = {Group(0x00FF, 0x0002), Group(0xFF00, 0x0200)};
constexpr HalvingMasks kA4L4 = {Group(0x0F, 0x02), Group(0xF0, 0x20)};

constexpr std::array kHalvingRoutines = {
    HalvingEntry{D3DFMT_A8R8G8B8, HalveThroughA8R8G8B8Slot},
    HalvingEntry{D3DFMT_X8R8G8B8, HalveThroughX8R8G8B8Slot},
    HalvingEntry{D3DFMT_R5G6B5, HalveMasked<std::uint16_t, kR5G6B5>},
    HalvingEntry{D3DFMT_X1R5G5B5, HalveMasked<std::uint16_t, kX1R5G5B5>},
    HalvingEntry{D3DFMT_A1R5G5B5, HalveMasked<std::uint16_t, kA1R5G5B5>},
    HalvingEntry{D3DFMT_A4R4G4B4, HalveMasked<std::uint16_t, kA4R4G4B4>},
    HalvingEntry{D3DFMT_X4R4G4B4, HalveMasked<std::uint16_t, kX4R4G4B4>},
    HalvingEntry{D3DFMT_R3G3B2, HalveMasked<std::uint8_t, kR3G3B2>},
    HalvingEntry{D3DFMT_A8R3G3B2, HalveMasked<std::uint16_t, kA8R3G3B2>},
    HalvingEntry{D3DFMT_A8, HalveMasked<std::uint8_t, kOneByte>},
    HalvingEntry{D3DFMT_L8, HalveMasked<std::uint8_t, kOneByte>},
    HalvingEntry{D3DFMT_A8L8, HalveMasked<std::uint16_t, kA8L8>},
    HalvingEntry{D3DFMT_A4L4, HalveMasked<std::uint8_t, kA4L4>},
};

// The two slots start at a first-use routine that fills both and then runs what its own slot now
// holds. Every thread that gets there stores the same values, so no lock is needed.
void FillHalvingSlots();
void FirstUseA8R8G8B8(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp, std::int32_t dp);
void FirstUseX8R8G8B8(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp, std::int32_t dp);

std::atomic<HalvingRoutine> g_a8r8g8b8Slot{FirstUseA8R8G8B8};
std::atomic<HalvingRoutine> g_x8r8g8b8Slot{FirstUseX8R8G8B8};

void FillHalvingSlots()
{
    // The "DisableMMX" switch, which IsMmxAvailable honours, turns every SIMD halving off.
    const bool simd = IsMmxAvailable() != 0;
    g_a8r8g8b8Slot.store(simd ? WidestRgba32HalvingRoutine() : HalveA8R8G8B8, std::memory_order_relaxed);
    g_x8r8g8b8Slot.store(simd ? WidestRgba32HalvingRoutine() : HalveX8R8G8B8, std::memory_order_relaxed);
}

void FirstUseA8R8G8B8(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp, std::int32_t dp)
{
    FillHalvingSlots();
    g_a8r8g8b8Slot.load(std::memory_order_relaxed)(d, s, w, h, sp, dp);
}

void FirstUseX8R8G8B8(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp, std::int32_t dp)
{
    FillHalvingSlots();
    g_x8r8g8b8Slot.load(std::memory_order_relaxed)(d, s, w, h, sp, dp);
}

void HalveThroughA8R8G8B8Slot(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp,
                              std::int32_t dp)
{
    g_a8r8g8b8Slot.load(std::memory_order_relaxed)(d, s, w, h, sp, dp);
}

void HalveThroughX8R8G8B8Slot(void* d, const void* s, std::uint32_t w, std::uint32_t h, std::int32_t sp,
                              std::int32_t dp)
{
    g_x8r8g8b8Slot.load(std::memory_order_relaxed)(d, s, w, h, sp, dp);
}

}  // namespace

void HalveA8R8G8B8(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::int32_t sourceRowPitch, std::int32_t destinationRowPitch)
{
    HalveMasked<std::uint32_t, kA8R8G8B8>(destination, source, sourceWidth, sourceHeight, sourceRowPitch,
                                          destinationRowPitch);
}

void HalveX8R8G8B8(void* destination, const void* source, std::uint32_t sourceWidth, std::uint32_t sourceHeight,
                   std::int32_t sourceRowPitch, std::int32_t destinationRowPitch)
{
    HalveMasked<std::uint32_t, kX8R8G8B8>(destination, source, sourceWidth, sourceHeight, sourceRowPitch,
                                          destinationRowPitch);
}

HalvingRoutine WidestRgba32HalvingRoutine() { return CanHalveWithAvx2() ? HalveRgba32Avx2 : HalveRgba32Sse2; }

HalvingRoutine LookupHalvingRoutine(D3DFORMAT format)
{
    for (const HalvingEntry& entry : kHalvingRoutines)
        if (entry.format == format)
            return entry.routine;
    return nullptr;
}

HalvingRoutine CurrentA8R8G8B8HalvingRoutine() { return g_a8r8g8b8Slot.load(std::memory_order_relaxed); }
HalvingRoutine CurrentX8R8G8B8HalvingRoutine() { return g_x8r8g8b8Slot.load(std::memory_order_relaxed); }

}  // namespace zolk
