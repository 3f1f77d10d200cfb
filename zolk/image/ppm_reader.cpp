#include "zolk/image/ppm_reader.h"

#include "zolk/core/result.h"

#include <cstdint>
#include <cstring>

namespace zolk {

namespace {

constexpr DWORD kOpaque = 0xFF000000u;
constexpr UINT kBytesPerTexel = 4;

bool IsSpace(BYTE c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }

// Decimal numbers separated by white space and comments. A number ends at white space or at the end
// of the block; anything else inside it, and values beyond 32 bits, are refused.
class PpmTokens {
public:
    PpmTokens(const BYTE* begin, const BYTE* end) : m_pos(begin), m_end(end) { }

    [[nodiscard]] HRESULT Next(DWORD& value)
    {
        ZOLK_TRY(SkipSpaceAndComments());
        std::uint64_t number = 0;
        for (; m_pos < m_end && !IsSpace(*m_pos); ++m_pos) {
            if (!IsDigit(*m_pos))
                return E_FAIL;
            number = number * 10 + (*m_pos - '0');
            if (number > 0xFFFFFFFFu)
                return E_FAIL;
        }
        value = DWORD(number);
        return S_OK;
    }

    const BYTE* Position() const { return m_pos; }
    std::size_t Remaining() const { return std::size_t(m_end - m_pos); }

private:
    // Leaves the cursor on the first byte of a token; a block that ends first gives E_FAIL.
    HRESULT SkipSpaceAndComments()
    {
        for (;;) {
            while (m_pos < m_end && IsSpace(*m_pos))
                ++m_pos;
            if (m_pos == m_end)
                return E_FAIL;
            if (*m_pos != '#')
                return S_OK;
            const void* lineFeed = std::memchr(m_pos, '\n', Remaining());
            if (!lineFeed)
                return E_FAIL;
            m_pos = static_cast<const BYTE*>(lineFeed) + 1;
        }
    }

    const BYTE* m_pos;
    const BYTE* m_end;
};

// sample x 255 / maxval, truncated, for every sample a binary file can hold.
struct SampleScale {
    explicit SampleScale(DWORD maxval)
    {
        for (DWORD s = 0; s < 256; ++s)
            levels[s] = BYTE(s <= maxval ? s * 255 / maxval : 0);
    }
    BYTE levels[256];
};

DWORD Texel(DWORD r, DWORD g, DWORD b) { return kOpaque | (r << 16) | (g << 8) | b; }

HRESULT ReadTextSamples(PpmTokens& tokens, DWORD maxval, BYTE* out, std::size_t texels)
{
    for (std::size_t i = 0; i < texels; ++i, out += kBytesPerTexel) {
        DWORD rgb[3];
        for (DWORD& sample : rgb) {
            ZOLK_TRY(tokens.Next(sample));
            // Samples above maxval have no defined level.
            if (sample > maxval)
                return E_FAIL;
            sample = DWORD(std::uint64_t(sample) * 255 / maxval);
        }
        const DWORD texel = Texel(rgb[0], rgb[1], rgb[2]);
        std::memcpy(out, &texel, sizeof texel);
    }
    return S_OK;
}

HRESULT ReadBinarySamples(const BYTE* in, std::size_t available, DWORD maxval, BYTE* out, std::size_t texels)
{
    const std::size_t stored = available / 3 < texels ? available / 3 : texels;
    if (maxval == 255) {
        for (std::size_t i = 0; i < stored; ++i, in += 3, out += kBytesPerTexel) {
            const DWORD texel = Texel(in[0], in[1], in[2]);
            std::memcpy(out, &texel, sizeof texel);
        }
    } else {
        const SampleScale scale(maxval);
        for (std::size_t i = 0; i < stored; ++i, in += 3, out += kBytesPerTexel) {
            // Samples above maxval have no defined level.
            if (in[0] > maxval || in[1] > maxval || in[2] > maxval)
                return E_FAIL;
            const DWORD texel = Texel(scale.levels[in[0]], scale.levels[in[1]], scale.levels[in[2]]);
            std::memcpy(out, &texel, sizeof texel);
        }
    }
    return stored == texels ? S_OK : E_FAIL;
}

}  // namespace

HRESULT ReadPpm(ImageBuffer& buffer, const BYTE* data, UINT size)
{
    if (size <= 2 || data[0] != 'P' || (data[1] != '3' && data[1] != '6'))
        return E_FAIL;
    const bool binary = data[1] == '6';
    PpmTokens tokens(data + 2, data + size);

    DWORD width = 0, height = 0, maxval = 0;
    ZOLK_TRY(tokens.Next(width));
    if (width == 0)
        return E_FAIL;
    ZOLK_TRY(tokens.Next(height));
    if (height == 0)
        return E_FAIL;
    // Every texel takes at least three bytes of a binary file, and three digits with two separators of a
    // text file: a size that the rest of the block cannot hold is refused before anything is allocated.
    const std::uint64_t texels = std::uint64_t(width) * height;
    const std::uint64_t mostTexels = binary ? tokens.Remaining() / 3 : (tokens.Remaining() + 1) / 6;
    if (texels > mostTexels || std::uint64_t(width) * kBytesPerTexel > UINT(~0u))
        return E_FAIL;
    ZOLK_TRY(buffer.AllocatePixels(std::size_t(texels) * kBytesPerTexel));
    buffer.format = D3DFMT_X8R8G8B8;
    buffer.width = width;
    buffer.height = height;
    buffer.depth = 1;
    buffer.rowPitch = width * kBytesPerTexel;
    buffer.slicePitch = 0;

    ZOLK_TRY(tokens.Next(maxval));
    if (maxval == 0)
        return E_FAIL;
    if (!binary)
        return ReadTextSamples(tokens, maxval, buffer.pixels, std::size_t(texels));

    if (maxval > 255)
        return E_FAIL;
    // One white-space byte ends the header; a carriage return may come before it.
    const BYTE* in = tokens.Position();
    std::size_t available = tokens.Remaining();
    if (available >= 2 && *in == '\r') {
        ++in;
        --available;
    }
    if (available == 0)
        return E_FAIL;
    return ReadBinarySamples(in + 1, available - 1, maxval, buffer.pixels, std::size_t(texels));
}

}  // namespace zolk
