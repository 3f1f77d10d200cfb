/*
 * Manages the memory an ImageBuffer owns: its pixels, its palette, and the levels and faces
 * chained behind it.
 */
#include "zolk/image/image_buffer.h"

#include "zolk/core/memory.h"
#include "zolk/core/result.h"

#include <cstring>
#include <utility>

namespace zolk {

void ImageBuffer::Release()
{
    if (ownsPixels)
        FreeBytes(pixels);
    if (ownsPalette)
        FreeBytes(palette);
    pixels = nullptr;
    palette = nullptr;
    ownsPixels = false;
    ownsPalette = false;
    // Each link releases its own successors when it is destroyed.
    delete std::exchange(nextLevel, nullptr);
    delete std::exchange(nextFace, nullptr);
}

HRESULT ImageBuffer::AllocatePixels(std::size_t bytes)
{
    // The new block is taken before the old one is freed, so a failed allocation leaves the buffer
    // as it was.
    void* block = AllocateBytes(bytes);
    if (!block)
        return E_OUTOFMEMORY;
    if (ownsPixels)
        FreeBytes(pixels);
    pixels = static_cast<BYTE*>(block);
    ownsPixels = true;
    return S_OK;
}

HRESULT ImageBuffer::AllocatePalette()
{
    constexpr std::size_t kBytes = 256 * sizeof(PALETTEENTRY);
    void* block = AllocateBytes(kBytes);
    if (!block)
        return E_OUTOFMEMORY;
    if (ownsPalette)
        FreeBytes(palette);
    // Entries that a colour table does not set keep 255 in every byte.
    std::memset(block, 0xFF, kBytes);
    palette = static_cast<PALETTEENTRY*>(block);
    ownsPalette = true;
    return S_OK;
}

}  // namespace zolk
