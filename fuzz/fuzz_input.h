// The arguments of the public entry points, derived from fuzz input, and what a caller can check
// afterwards: a headless device of any profile, the SIMD switch, formats, sizes, rectangles,
// boxes, filters, colour keys, palettes and pools, and snapshots of a resource's bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device_control.h"
#include "platform/registry/registry.h"
#include "zolk/core/com_ptr.h"
#include "zolk/core/cpu.h"
#include "zolk/format/format_info.h"
#include "zolk/math/dispatch.h"
#include "zolk/math/mmx_state.h"
#include "zolk/zolk.h"

namespace zolk::fuzz {

// A failed expectation is a finding: say what, and abort so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// Reads the input front to back; an exhausted input reads as zeros, so every harness runs to its end.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) { }

    std::uint8_t Byte() { return m_offset < m_size ? m_data[m_offset++] : 0; }
    std::uint16_t U16() { return std::uint16_t(Byte() | Byte() << 8); }
    std::uint32_t U32() { return std::uint32_t(U16()) | std::uint32_t(U16()) << 16; }
    bool Bool() { return Byte() & 1; }
    // 0 .. count - 1.
    UINT Below(UINT count) { return count == 0 ? 0 : (count <= 256 ? Byte() : U32()) % count; }
    template <typename T, std::size_t N>
    T Pick(const T (&values)[N])
    {
        return values[Below(UINT(N))];
    }

    // Mostly values a caller might pass, sometimes any bits at all.
    float Float()
    {
        static constexpr float kInfinity = std::numeric_limits<float>::infinity();
        static constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
        static constexpr float kValues[] = {0.0f,      1.0f,       -1.0f,  0.5f,  2.0f,     -0.5f,    16.0f,  64.0f,
                                            1e-30f,    1e30f,      -1e30f, 3e38f, -3.4e38f, 1e-45f,   100.5f, -7.25f,
                                            kInfinity, -kInfinity, kNan,   0.25f, 4096.0f,  -4096.0f, 1e7f,   3.0f};
        const std::uint8_t selector = Byte();
        if (selector < sizeof kValues / sizeof kValues[0])
            return kValues[selector];
        if (selector < 200)
            return float(int(selector) - 128) * 0.125f;
        const std::uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    // The sizes the harnesses use: 1 to 67.
    UINT Size() { return 1 + Below(67); }

    // A coordinate near 0 .. limit: the edges, inside, one past, or outside on either side.
    LONG Coordinate(UINT limit)
    {
        switch (Byte() % 8) {
        case 0:
            return 0;
        case 1:
            return LONG(limit);
        case 2:
            return LONG(limit) - 1;
        case 3:
        case 4:
            return LONG(Below(limit + 1));
        case 5:
            return LONG(limit) + 1 + Byte() % 4;
        case 6:
            return -1 - Byte() % 4;
        default:
            return 1;
        }
    }

    // Rectangles of a width x height resource: mostly ordered, sometimes reversed or outside.
    RECT Rect(UINT width, UINT height)
    {
        RECT r{Coordinate(width), Coordinate(height), Coordinate(width), Coordinate(height)};
        if (Byte() % 4 != 0) {
            if (r.left > r.right)
                std::swap(r.left, r.right);
            if (r.top > r.bottom)
                std::swap(r.top, r.bottom);
        }
        return r;
    }

    D3DBOX Box(UINT width, UINT height, UINT depth)
    {
        const RECT r = Rect(width, height);
        const LONG front = Coordinate(depth), back = Coordinate(depth);
        const bool ordered = Byte() % 4 != 0;
        const auto corner = [](LONG value) { return UINT(value); };  // negative values wrap, as a caller's would
        D3DBOX box{corner(r.left), corner(r.top), corner(r.right), corner(r.bottom), corner(front), corner(back)};
        if (ordered && front > back)
            std::swap(box.Front, box.Back);
        return box;
    }

    // Every filter code with any of its flags, the default, and codes and bits the engine refuses.
    DWORD Filter()
    {
        static constexpr DWORD kCodes[] = {
            ZOLK_FILTER_NONE, ZOLK_FILTER_POINT, ZOLK_FILTER_LINEAR, ZOLK_FILTER_TRIANGLE, ZOLK_FILTER_BOX, 0, 6};
        const std::uint8_t choice = Byte();
        if (choice == 255)
            return ZOLK_DEFAULT;
        DWORD filter = kCodes[choice % 7];
        const std::uint8_t flags = Byte();
        filter |= DWORD(flags & 0x0F) << 16;  // mirror u, v, w, dither
        if (flags & 0x80)
            filter |= 0x100000u;  // above the known flags
        return filter;
    }

    D3DCOLOR ColorKey()
    {
        switch (Byte() % 4) {
        case 0:
            return 0;
        case 1:
            return 0xFF000000u;
        case 2:
            return 0xFF000000u | (U32() & 0x00FFFFFFu);
        default:
            return U32();
        }
    }

    // Mostly formats of the table (the library's own included), sometimes unknown or any code.
    D3DFORMAT Format()
    {
        const std::span<const FormatInfo> table = FormatTable();
        const std::uint8_t choice = Byte();
        if (choice < 240)
            return table[choice % table.size()].format;
        return choice < 250 ? D3DFMT_UNKNOWN : D3DFORMAT(U32());
    }

    D3DPOOL Pool()
    {
        static constexpr D3DPOOL kPools[] = {D3DPOOL_MANAGED, D3DPOOL_SYSTEMMEM, D3DPOOL_SCRATCH,
                                             D3DPOOL_DEFAULT, D3DPOOL_MANAGED,   D3DPOOL(7)};
        return Pick(kPools);
    }

    platform::DeviceProfile Profile()
    {
        static constexpr platform::DeviceProfile kProfiles[] = {
            platform::DeviceProfile::Full, platform::DeviceProfile::Legacy, platform::DeviceProfile::Minimal};
        return Pick(kProfiles);
    }

    // 256 entries from a seed of the input, or none.
    const PALETTEENTRY* Palette(PALETTEENTRY (&storage)[256])
    {
        if (Byte() % 3 == 0)
            return nullptr;
        std::uint32_t state = U32() | 1;
        for (PALETTEENTRY& entry : storage) {
            state ^= state << 13, state ^= state >> 17, state ^= state << 5;
            std::memcpy(&entry, &state, sizeof entry);
        }
        return storage;
    }

    // Fills `bytes` from the input, repeating what is left of it.
    void Fill(std::uint8_t* bytes, std::size_t count)
    {
        const std::size_t left = m_size - std::min(m_offset, m_size);
        for (std::size_t i = 0; i < count; ++i)
            bytes[i] = left ? m_data[m_offset + i % left] : std::uint8_t(i * 37);
    }

    std::span<const std::uint8_t> Rest() const
    {
        return m_offset < m_size ? std::span(m_data + m_offset, m_size - m_offset) : std::span<const std::uint8_t>();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
};

// The registry switch a user turns SIMD off with; the kept answers are forgotten so that the next
// call asks again, as a fresh process would.
inline void UseSimd(bool enabled)
{
    static int current = -1;
    if (current == int(enabled))
        return;
    current = int(enabled);
    const DWORD off = enabled ? 0 : 1;
    ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "DisableZOLKPSGP", REG_DWORD,
                                 &off, sizeof off);
    ZolkPlatformSetRegistryValue(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", "DisableMMX", REG_DWORD, &off,
                                 sizeof off);
    ForgetRowSimdTierForTesting();
    ResetMmxAnswerForTesting();
    ResetMathDispatchForTesting();
}

// A windowed device without a window, as tests and tools make it.
inline ComPtr<IDirect3DDevice8> HeadlessDevice(platform::DeviceProfile profile)
{
    platform::SetDeviceProfile(profile);
    const auto direct3d = ComPtr<IDirect3D8>::Adopt(Direct3DCreate8(D3D_SDK_VERSION));
    if (!direct3d)
        Fail("no Direct3D object");
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = 64;
    parameters.BackBufferHeight = 48;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    ComPtr<IDirect3DDevice8> device;
    if (FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &parameters, device.ReleaseAndGetAddressOf())))
        Fail("no headless device");
    return device;
}

// The storage units of a format (blocks, texel pairs or texels) that a rectangle touches.
struct UnitGrid {
    UINT unitWidth = 1, unitHeight = 1, unitBytes = 0;
    UINT Columns(UINT pixels) const { return (pixels + unitWidth - 1) / unitWidth; }
    UINT Rows(UINT pixels) const { return (pixels + unitHeight - 1) / unitHeight; }
};

inline UnitGrid GridOf(D3DFORMAT format)
{
    const FormatInfo& info = LookupFormatInfo(format);
    UnitGrid grid;
    grid.unitWidth = std::max(info.blockWidth, 1u);
    grid.unitHeight = std::max(info.blockHeight, 1u);
    grid.unitBytes = info.bytesPerBlock ? info.bytesPerBlock : info.bitsPerPixel / 8;
    return grid;
}

// Bytes of every slice, row of units and unit of a resource, read through a read-only lock.
struct Snapshot {
    bool valid = false;
    UnitGrid grid;
    UINT width = 0, height = 0, depth = 1, rowBytes = 0;
    std::vector<std::uint8_t> bytes;  // slices of rows, rowBytes each
};

inline void CopyRows(Snapshot& shot, const BYTE* bits, INT rowPitch, INT slicePitch)
{
    const UINT rows = shot.grid.Rows(shot.height);
    shot.bytes.resize(std::size_t(shot.rowBytes) * rows * shot.depth);
    std::uint8_t* out = shot.bytes.data();
    for (UINT z = 0; z < shot.depth; ++z)
        for (UINT y = 0; y < rows; ++y, out += shot.rowBytes)
            std::memcpy(out, bits + std::ptrdiff_t(z) * slicePitch + std::ptrdiff_t(y) * rowPitch, shot.rowBytes);
}

inline Snapshot Take(IDirect3DSurface8* surface)
{
    Snapshot shot;
    D3DSURFACE_DESC desc{};
    if (FAILED(surface->GetDesc(&desc)))
        return shot;
    shot.grid = GridOf(desc.Format);
    shot.width = desc.Width, shot.height = desc.Height;
    shot.rowBytes = shot.grid.Columns(desc.Width) * shot.grid.unitBytes;
    D3DLOCKED_RECT locked{};
    if (shot.rowBytes == 0 || FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY)))
        return shot;
    CopyRows(shot, static_cast<const BYTE*>(locked.pBits), locked.Pitch, 0);
    surface->UnlockRect();
    shot.valid = true;
    return shot;
}

inline Snapshot Take(IDirect3DVolume8* volume)
{
    Snapshot shot;
    D3DVOLUME_DESC desc{};
    if (FAILED(volume->GetDesc(&desc)))
        return shot;
    shot.grid = GridOf(desc.Format);
    shot.width = desc.Width, shot.height = desc.Height, shot.depth = desc.Depth;
    shot.rowBytes = shot.grid.Columns(desc.Width) * shot.grid.unitBytes;
    D3DLOCKED_BOX locked{};
    if (shot.rowBytes == 0 || FAILED(volume->LockBox(&locked, nullptr, D3DLOCK_READONLY)))
        return shot;
    CopyRows(shot, static_cast<const BYTE*>(locked.pBits), locked.RowPitch, locked.SlicePitch);
    volume->UnlockBox();
    shot.valid = true;
    return shot;
}

// Fails unless every unit outside `box` (pixels, back exclusive) is as it was; a unit that the
// box touches may change. A null box lets everything change.
inline void ExpectOnlyInside(const Snapshot& before, const Snapshot& after, const D3DBOX* box)
{
    if (!before.valid || !after.valid || !box)
        return;
    if (before.bytes.size() != after.bytes.size())
        Fail("resource changed size");
    const UnitGrid& g = before.grid;
    const UINT rows = g.Rows(before.height);
    const UINT columns = g.Columns(before.width);
    for (UINT z = 0; z < before.depth; ++z)
        for (UINT y = 0; y < rows; ++y)
            for (UINT x = 0; x < columns; ++x) {
                const bool touched = z >= box->Front && z < box->Back && (y + 1) * g.unitHeight > box->Top &&
                    y * g.unitHeight < box->Bottom && (x + 1) * g.unitWidth > box->Left && x * g.unitWidth < box->Right;
                const std::size_t at = (std::size_t(z) * rows + y) * before.rowBytes + std::size_t(x) * g.unitBytes;
                if (!touched && std::memcmp(&before.bytes[at], &after.bytes[at], g.unitBytes) != 0)
                    Fail("a byte outside the destination changed");
            }
}

inline void ExpectUnchanged(const Snapshot& before, const Snapshot& after)
{
    if (before.valid && after.valid && before.bytes != after.bytes)
        Fail("a failed call changed the destination");
}

inline D3DBOX BoxOf(const RECT& r) { return D3DBOX{UINT(r.left), UINT(r.top), UINT(r.right), UINT(r.bottom), 0, 1}; }

// Whether a rectangle lies inside a width x height resource, in order (empty ones included).
inline bool Inside(const RECT& r, UINT width, UINT height)
{
    return r.left >= 0 && r.top >= 0 && r.left <= r.right && r.top <= r.bottom && r.right <= LONG(width) &&
        r.bottom <= LONG(height);
}

inline bool Inside(const D3DBOX& b, UINT width, UINT height, UINT depth)
{
    return b.Left <= b.Right && b.Top <= b.Bottom && b.Front <= b.Back && b.Right <= width && b.Bottom <= height &&
        b.Back <= depth;
}

// Fills every level-0 unit of a lockable surface from the input.
inline void FillSurface(IDirect3DSurface8* surface, FuzzInput& in)
{
    D3DSURFACE_DESC desc{};
    D3DLOCKED_RECT locked{};
    if (FAILED(surface->GetDesc(&desc)) || FAILED(surface->LockRect(&locked, nullptr, 0)))
        return;
    const UnitGrid grid = GridOf(desc.Format);
    for (UINT y = 0; y < grid.Rows(desc.Height); ++y)
        in.Fill(static_cast<BYTE*>(locked.pBits) + std::ptrdiff_t(y) * locked.Pitch,
                std::size_t(grid.Columns(desc.Width)) * grid.unitBytes);
    surface->UnlockRect();
}

}  // namespace zolk::fuzz
