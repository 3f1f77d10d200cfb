/*
 * Stages small writes in a 256 KiB block and hands them to WriteFile in large pieces, keeping the
 * first failure in m_result so that later calls return it without writing. Start must come before
 * any write for staging to happen, since without a block Write goes straight to the file. Finish
 * must come last, because the destructor does not flush what is staged.
 */
#include "zolk/image/file_writer.h"

#include "platform/d3d8/d3d8types.h"
#include "platform/win32/errors.h"
#include "platform/win32/files.h"
#include "zolk/core/memory.h"

#include <algorithm>
#include <cstring>

namespace zolk {

namespace {

constexpr std::size_t kBlockBytes = 256 * 1024;
// WriteFile counts in 32 bits; larger spans go in pieces.
constexpr std::size_t kLargestWrite = 1u << 30;
constexpr unsigned kFacilityWin32 = 7;

// A failed write as the platform reports it (a full disk, a lost device), in result-code form.
HRESULT LastWriteError()
{
    const DWORD error = GetLastError();
    // Win32 error codes become failure results of facility 7; a failure without an error code
    // becomes E_FAIL.
    return error ? MAKE_HRESULT(1, kFacilityWin32, error & 0xFFFF) : E_FAIL;
}

}  // namespace

HRESULT FileWriter::Start()
{
    m_block = NewArray<BYTE>(kBlockBytes);
    m_used = 0;
    m_result = m_block ? S_OK : E_OUTOFMEMORY;
    return m_result;
}

HRESULT FileWriter::WriteThrough(const BYTE* bytes, std::size_t count)
{
    while (count > 0 && SUCCEEDED(m_result)) {
        const DWORD piece = DWORD(std::min(count, kLargestWrite));
        DWORD written = 0;
        if (!WriteFile(m_file, bytes, piece, &written, nullptr) || written != piece)
            m_result = LastWriteError();
        bytes += piece;
        count -= piece;
    }
    return m_result;
}

HRESULT FileWriter::Write(const void* bytes, std::size_t count)
{
    if (FAILED(m_result))
        return m_result;
    const BYTE* p = static_cast<const BYTE*>(bytes);
    if (!m_block)
        return WriteThrough(p, count);
    if (m_used + count <= kBlockBytes) {
        std::memcpy(m_block.get() + m_used, p, count);
        m_used += count;
        return S_OK;
    }
    // When the span does not fit, what is already staged is written first, so the file keeps its
    // order.
    if (FAILED(Finish()))
        return m_result;
    // Spans as large as the block gain nothing from staging.
    if (count >= kBlockBytes)
        return WriteThrough(p, count);
    std::memcpy(m_block.get(), p, count);
    m_used = count;
    return S_OK;
}

HRESULT FileWriter::WriteZeros(std::size_t count)
{
    static constexpr BYTE kZeros[256] = {};
    while (count > 0 && SUCCEEDED(m_result)) {
        const std::size_t piece = std::min(count, sizeof(kZeros));
        (void)Write(kZeros, piece);
        count -= piece;
    }
    return m_result;
}

HRESULT FileWriter::Finish()
{
    if (SUCCEEDED(m_result) && m_used > 0)
        (void)WriteThrough(m_block.get(), m_used);
    m_used = 0;
    return m_result;
}

}  // namespace zolk
