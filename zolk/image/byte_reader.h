// Bounds-checked reading of file images: explicit little-endian fields and a cursor that knows
// how many bytes remain. Readers check Remaining() before every Take().
#pragma once

#include "platform/win32/types.h"

#include <cassert>
#include <cstddef>

namespace zolk {

constexpr WORD ReadLe16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
constexpr DWORD ReadLe32(const BYTE* p)
{
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

class ByteSpan {
public:
    ByteSpan(const BYTE* data, std::size_t size) : m_pos(data), m_end(data + size) { }

    const BYTE* Position() const { return m_pos; }
    std::size_t Remaining() const { return static_cast<std::size_t>(m_end - m_pos); }

    // Returns the current position and moves past `bytes`, which the caller has checked remain.
    const BYTE* Take(std::size_t bytes)
    {
        assert(bytes <= Remaining());
        const BYTE* taken = m_pos;
        m_pos += bytes;
        return taken;
    }

private:
    const BYTE* m_pos;
    const BYTE* m_end;
};

}  // namespace zolk
