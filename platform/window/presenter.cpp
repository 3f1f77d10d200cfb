/*
 * Keeps a copy of the last presented frame in the format it arrived in and passes the frame on to
 * the display. The stored bytes become 0xAARRGGBB pixels only when a test asks for them or a
 * screenshot is saved. All of this lives in one function-local FrameStore with its own mutex,
 * separate from the window system's lock. PresentFrame copies the rows, bumps the frame count and
 * registers an exit hook. When the count reaches ZOLK_PLATFORM_FRAMES, it saves at once and posts
 * an Escape key press. FlushScreenshot writes only when a frame has arrived since the last save.
 */
#include "platform/window/presenter.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/window/frame_convert.h"
#include "platform/window/png_writer.h"
#include "platform/window/window_state.h"
#include "platform/window/window_testing.h"

namespace zolk::platform {
namespace {

// The last frame exactly as presented (rows packed), converted only when someone looks at it.
struct FrameStore {
    std::mutex lock;
    // Rows are packed at width times bytes per pixel, with the caller's pitch removed.
    std::vector<BYTE> bytes;
    UINT width = 0;
    UINT height = 0;
    // Null means no frame is stored; ConvertLocked then fails.
    const PresentableFormat* format = nullptr;
    // Frames presented since the last reset; the count that PresentFrame compares with the limit.
    UINT presented = 0;
    // Set by every present and cleared by a save, so FlushScreenshot writes each frame at most
    // once.
    bool unsaved = false;
    // std::atexit cannot be undone, so the hook is registered only once, even across resets.
    bool exitSaveRegistered = false;
};

FrameStore& Store()
{
    static FrameStore store;
    return store;
}

// 0 when unset or not a positive number.
UINT FrameLimit()
{
    // For example, "12" gives 12, while "12x" or "" give 0. A limit of 0 never matches, because
    // the count is at least 1 when it is compared.
    const char* text = std::getenv("ZOLK_PLATFORM_FRAMES");
    if (!text || !*text)
        return 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    // The upper bound matters where unsigned long is 64 bits wide: larger values give 0 instead of
    // being truncated.
    return (*end == '\0' && value <= 0xFFFFFFFFul) ? static_cast<UINT>(value) : 0;
}

// Call with the store's lock held. It fails when no frame is stored or when the pixel vector
// cannot grow. Each stored row is converted by the format's toXrgb.
bool ConvertLocked(const FrameStore& store, PresentedFrame& frame)
{
    if (!store.format)
        return false;
    try {
        frame.pixels.resize(size_t(store.width) * store.height);
    } catch (const std::bad_alloc&) {
        return false;
    }
    frame.width = store.width;
    frame.height = store.height;
    const size_t rowBytes = size_t(store.width) * store.format->bytesPerPixel;
    for (UINT y = 0; y < store.height; ++y)
        store.format->toXrgb(store.bytes.data() + y * rowBytes, frame.pixels.data() + size_t(y) * store.width,
                             store.width);
    return true;
}

void SaveAtExit() { FlushScreenshot(); }

}  // namespace

HRESULT PresentFrame(HWND window, const void* pixels, UINT width, UINT height, INT pitch, D3DFORMAT format)
{
    const PresentableFormat* layout = FindPresentableFormat(format);
    if (!pixels || !layout || width == 0 || height == 0)
        return D3DERR_INVALIDCALL;
    const size_t rowBytes = size_t(width) * layout->bytesPerPixel;
    // The magnitude of the pitch: -2560 and 2560 both give 2560.
    const size_t pitchBytes = pitch < 0 ? size_t(-static_cast<LONGLONG>(pitch)) : size_t(pitch);
    // For example, 640 X8R8G8B8 pixels need 2560 bytes per row, so a pitch of 2048 is rejected.
    if (pitchBytes < rowBytes)
        return D3DERR_INVALIDCALL;

    FrameStore& store = Store();
    UINT presented;
    {
        std::lock_guard guard(store.lock);
        try {
            store.bytes.resize(rowBytes * height);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        const auto* row = static_cast<const BYTE*>(pixels);
        // A negative pitch, cast to size_t, never equals rowBytes, so bottom-up frames always take
        // the row-by-row path.
        if (size_t(pitch) == rowBytes) {
            std::memcpy(store.bytes.data(), row, rowBytes * height);  // rows without gaps: one copy
        } else {
            // With a negative pitch, `row` steps backwards, so the first stored row is the one at
            // `pixels`.
            for (UINT y = 0; y < height; ++y, row += pitch)
                std::memcpy(store.bytes.data() + y * rowBytes, row, rowBytes);
        }
        store.width = width;
        store.height = height;
        store.format = layout;
        store.unsaved = true;
        // The count is captured under the lock, so the limit check below uses this call's number
        // even if another thread presents meanwhile.
        presented = ++store.presented;
        if (!store.exitSaveRegistered)
            store.exitSaveRegistered = std::atexit(SaveAtExit) == 0;
    }

    // The display gets the caller's buffer and pitch, not the packed copy, and is called without
    // the store's lock.
    CurrentDisplay().PresentFrame(NativeWindowOf(window), pixels, width, height, pitch, format);

    // The frame that triggers the Escape is normally the program's last: save it while it is certain to exist.
    if (presented == FrameLimit()) {
        // The save comes before the key press, so the file exists before the program can react to
        // the Escape. The window is the fallback target when nothing has the focus.
        FlushScreenshot();
        PostKeyPress(window, VK_ESCAPE);
    }
    return S_OK;
}

void FlushScreenshot()
{
    const char* path = std::getenv("ZOLK_PLATFORM_SCREENSHOT");
    if (!path || !*path)
        return;
    PresentedFrame frame;
    {
        FrameStore& store = Store();
        std::lock_guard guard(store.lock);
        // The flag is cleared under the lock. The file is then written outside the lock, so the
        // disk write does not hold up PresentFrame.
        if (!store.unsaved || !ConvertLocked(store, frame))
            return;
        store.unsaved = false;
    }
    WritePngFile(path, frame.pixels.data(), frame.width, frame.height);
}

bool GetLastPresentedFrame(PresentedFrame& frame)
{
    FrameStore& store = Store();
    std::lock_guard guard(store.lock);
    return ConvertLocked(store, frame);
}

UINT PresentedFrameCount()
{
    FrameStore& store = Store();
    std::lock_guard guard(store.lock);
    return store.presented;
}

void ForgetPresentedFrames()
{
    FrameStore& store = Store();
    std::lock_guard guard(store.lock);
    store.bytes.clear();
    store.width = store.height = 0;
    store.format = nullptr;
    // The count restarts from zero, so the frame limit applies again from the first frame after a
    // reset.
    store.presented = 0;
    store.unsaved = false;
}

}  // namespace zolk::platform
