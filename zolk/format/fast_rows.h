// SIMD row functions of the common 8-bit-per-channel formats. Each does exactly the arithmetic of
// the reference rows in masked_rows.h (one multiply per channel to widen; scale, add offset, round
// to single precision and truncate to narrow; out-of-range codes saturate), four texels at a time.
#pragma once

#include "zolk/format/row_functions.h"

namespace zolk {

void DecodeA8R8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count);
void EncodeA8R8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
void DecodeX8R8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count);
void EncodeX8R8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
// The variants behind the 32-bit rows above, which pick AVX2 when the processor has it.
bool Avx2RowsAvailable();
void DecodeA8R8G8B8Sse2(const BYTE* src, ZolkColor* out, UINT count);
void DecodeA8R8G8B8Avx2(const BYTE* src, ZolkColor* out, UINT count);
void EncodeA8R8G8B8Sse2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
void EncodeA8R8G8B8Avx2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
void DecodeX8R8G8B8Sse2(const BYTE* src, ZolkColor* out, UINT count);
void DecodeX8R8G8B8Avx2(const BYTE* src, ZolkColor* out, UINT count);
void EncodeX8R8G8B8Sse2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
void EncodeX8R8G8B8Avx2(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);

void DecodeR8G8B8Fast(const BYTE* src, ZolkColor* out, UINT count);
void EncodeR8G8B8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);
void DecodeL8Fast(const BYTE* src, ZolkColor* out, UINT count);
void EncodeL8Fast(const ZolkColor* in, BYTE* dst, UINT count, const float* offsets);

}  // namespace zolk
