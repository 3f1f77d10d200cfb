/*
 * Decodes the two run-length bitmap streams into a cleared buffer of one index byte per pixel,
 * with one loop whose only difference between them is the Indices policy given as a template
 * argument. Decode keeps a cursor of column x and buffer row y, starts at the bottom row because
 * the stream runs upwards, and reads two-byte codes from the span, which it advances as it goes.
 */
#include "zolk/image/dib_run_length.h"

#include "zolk/core/result.h"

#include <cstring>

namespace zolk {

namespace {

enum Escape : BYTE { kEndOfRow = 0, kEndOfBitmap = 1, kDelta = 2 };

// Only the way a byte turns into pixels differs between the two streams.
struct Indices8 {
    static constexpr UINT StoredBytes(UINT pixels) { return pixels; }
    static void Fill(BYTE* out, UINT count, BYTE value) { std::memset(out, value, count); }
    static void Copy(BYTE* out, const BYTE* in, UINT count) { std::memcpy(out, in, count); }
};

struct Indices4 {
    static constexpr UINT StoredBytes(UINT pixels) { return (pixels + 1) / 2; }
    // Each value byte holds two indices, high nibble first, and the run alternates them: a count
    // of 3 with value 0x12 gives 1, 2, 1.
    static void Fill(BYTE* out, UINT count, BYTE value)
    {
        const BYTE pair[2] = {BYTE(value >> 4), BYTE(value & 0x0F)};
        for (UINT i = 0; i < count; ++i)
            out[i] = pair[i & 1];
    }
    static void Copy(BYTE* out, const BYTE* in, UINT count)
    {
        for (UINT i = 0; i < count; ++i)
            out[i] = (i & 1) ? BYTE(in[i / 2] & 0x0F) : BYTE(in[i / 2] >> 4);
    }
};

template <class Indices>
HRESULT Decode(ImageBuffer& buffer, ByteSpan& stream)
{
    const UINT width = buffer.width;
    const std::size_t pitch = buffer.rowPitch;
    UINT x = 0;
    UINT y = buffer.height - 1;  // buffer row; the stream runs upwards from the bottom
    while (stream.Remaining() >= 2) {
        const BYTE* pair = stream.Take(2);
        BYTE* row = buffer.pixels + y * pitch;
        if (pair[0] != 0) {
            // x never exceeds width, so width - x cannot wrap; a run of 5 at x = 8 in a row of 10
            // is refused.
            if (pair[0] > width - x)
                return E_FAIL;
            Indices::Fill(row + x, pair[0], pair[1]);
            x += pair[0];
            continue;
        }
        switch (pair[1]) {
        case kEndOfRow:
            if (y == 0)
                return S_OK;
            --y;
            x = 0;
            break;
        case kEndOfBitmap:
            return S_OK;
        case kDelta: {
            if (stream.Remaining() < 2)
                return E_FAIL;
            const BYTE* move = stream.Take(2);
            if (move[0] > width - x)
                return E_FAIL;
            if (move[1] > y)
                return S_OK;
            x += move[0];
            y -= move[1];
            break;
        }
        default: {
            const UINT count = pair[1];
            // For 4-bit indices, 5 pixels take 3 bytes, which is odd, so one pad byte follows
            // them.
            const UINT bytes = Indices::StoredBytes(count);
            if (count > width - x || stream.Remaining() < bytes)
                return E_FAIL;
            Indices::Copy(row + x, stream.Take(bytes), count);
            x += count;
            // Absolute runs are padded to an even number of bytes; a stream may end without the pad.
            if ((bytes & 1) && stream.Remaining() > 0)
                stream.Take(1);
            break;
        }
        }
    }
    // The stream ran out before an end-of-bitmap code or the top row was reached.
    return E_FAIL;
}

}  // namespace

HRESULT DecodeRunLength8(ImageBuffer& buffer, ByteSpan& stream) { return Decode<Indices8>(buffer, stream); }
HRESULT DecodeRunLength4(ImageBuffer& buffer, ByteSpan& stream) { return Decode<Indices4>(buffer, stream); }

}  // namespace zolk
