// Real windows through SDL2: a window per Win32 window, frames shown through a streaming texture,
// the keyboard and focus turned into the window system's events.
#include <SDL.h>

#include <cstdio>
#include <new>

#include "platform/window/display.h"
#include "platform/window/winuser.h"

namespace zolk::platform {

// Owns the SDL window, its renderer and one streaming texture; the texture's size and format are
// remembered so PresentFrame recreates it only when a frame differs. Made by OpenWindow and freed
// only by CloseWindow.
struct NativeWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    UINT textureWidth = 0;
    UINT textureHeight = 0;
    Uint32 textureFormat = 0;
};

namespace {

struct KeyMapping {
    SDL_Keycode key;
    UINT virtualKey;
};

// Keys outside the letter, digit and F-key ranges. Both Enter keys give VK_RETURN and each left
// and right modifier pair gives one code, so the two sides cannot be told apart.
constexpr KeyMapping kNamedKeys[] = {
    // clang-format off
    {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_RETURN, VK_RETURN},   {SDLK_KP_ENTER, VK_RETURN}, {SDLK_SPACE, VK_SPACE},
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},         {SDLK_LEFT, VK_LEFT},       {SDLK_RIGHT, VK_RIGHT},
    {SDLK_UP, VK_UP},           {SDLK_DOWN, VK_DOWN},       {SDLK_PAGEUP, VK_PRIOR},    {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_HOME, VK_HOME},       {SDLK_END, VK_END},         {SDLK_INSERT, VK_INSERT},   {SDLK_DELETE, VK_DELETE},
    {SDLK_LSHIFT, VK_SHIFT},    {SDLK_RSHIFT, VK_SHIFT},    {SDLK_LCTRL, VK_CONTROL},   {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},       {SDLK_RALT, VK_MENU},       {SDLK_PAUSE, VK_PAUSE},
    // clang-format on
};

// 0 for keys the window system has no code for.
UINT VirtualKeyFromSdl(SDL_Keycode key)
{
    // SDL's letter keycodes are the lower-case characters and the window system's are upper-case,
    // so SDLK_q gives 'Q'; digits map to '0' to '9' the same way.
    if (key >= SDLK_a && key <= SDLK_z)
        return UINT('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return UINT('0' + (key - SDLK_0));
    // An offset from VK_F1, so F5 gives VK_F1 + 4.
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + UINT(key - SDLK_F1);
    for (const KeyMapping& m : kNamedKeys)
        if (m.key == key)
            return m.virtualKey;
    return 0;
}

struct SdlPixelFormat {
    D3DFORMAT format;
    Uint32 sdlFormat;
};

// Both alpha formats share the opaque SDL format, so alpha is dropped; a format missing here makes
// PresentFrame show nothing.
constexpr SdlPixelFormat kPixelFormats[] = {
    {D3DFMT_X8R8G8B8, SDL_PIXELFORMAT_RGB888}, {D3DFMT_A8R8G8B8, SDL_PIXELFORMAT_RGB888},  // the screen shows no alpha
    {D3DFMT_R5G6B5, SDL_PIXELFORMAT_RGB565},   {D3DFMT_X1R5G5B5, SDL_PIXELFORMAT_RGB555},
    {D3DFMT_A1R5G5B5, SDL_PIXELFORMAT_RGB555},
};

Uint32 SdlFormatOf(D3DFORMAT format)
{
    for (const SdlPixelFormat& f : kPixelFormats)
        if (f.format == format)
            return f.sdlFormat;
    return SDL_PIXELFORMAT_UNKNOWN;
}

Uint32 MessageBoxFlags(UINT type)
{
    // Only the error and warning icons change the dialog; any other icon bits, or none, give the
    // information style.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

struct ButtonSet {
    UINT type;
    int count;
    int ids[3];
    const char* labels[3];
};

// The first row, MB_OK, also serves as the set for any button type not listed.
constexpr ButtonSet kButtonSets[] = {
    {MB_OK, 1, {IDOK}, {"OK"}},
    {MB_OKCANCEL, 2, {IDOK, IDCANCEL}, {"OK", "Cancel"}},
    {MB_ABORTRETRYIGNORE, 3, {IDABORT, IDRETRY, IDIGNORE}, {"Abort", "Retry", "Ignore"}},
    {MB_YESNOCANCEL, 3, {IDYES, IDNO, IDCANCEL}, {"Yes", "No", "Cancel"}},
    {MB_YESNO, 2, {IDYES, IDNO}, {"Yes", "No"}},
    {MB_RETRYCANCEL, 2, {IDRETRY, IDCANCEL}, {"Retry", "Cancel"}},
};

class SdlDisplay final : public Display {
public:
    // `started` is false only when video could not start and the choice was forced; such a display
    // still exists but refuses every window.
    explicit SdlDisplay(bool started) : m_started(started) { }
    ~SdlDisplay() override
    {
        // SDL_Quit, not only the video subsystem: it also lets go of the session bus connection
        // that SDL opened on the way.
        if (m_started)
            SDL_Quit();
    }

    bool HasScreen() const override { return m_started; }

    HRESULT OpenWindow(const std::string& titleUtf8, int width, int height, NativeWindow*& window) override
    {
        window = nullptr;
        if (!m_started)
            return E_FAIL;
        auto* native = new (std::nothrow) NativeWindow;
        if (!native)
            return E_OUTOFMEMORY;
        // Created hidden; it appears only when ShowWindow is called with true.
        native->window = SDL_CreateWindow(titleUtf8.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_HIDDEN);
        if (native->window)
            native->renderer = SDL_CreateRenderer(native->window, -1, 0);
        // A failed SDL_CreateWindow leaves the renderer null too, so this one check covers both;
        // CloseWindow frees whatever was made and the NativeWindow itself.
        if (!native->renderer) {
            std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
            CloseWindow(native);
            return E_FAIL;
        }
        // FindWindow reads this pointer back under the same key to route events to their window.
        SDL_SetWindowData(native->window, "zolk", native);
        window = native;
        return S_OK;
    }

    void CloseWindow(NativeWindow* window) override
    {
        // Null, as for a window that never got pixels, is a no-op.
        if (!window)
            return;
        if (window->texture)
            SDL_DestroyTexture(window->texture);
        if (window->renderer)
            SDL_DestroyRenderer(window->renderer);
        if (window->window)
            SDL_DestroyWindow(window->window);
        delete window;
    }

    void ShowWindow(NativeWindow* window, bool visible) override
    {
        if (!window)
            return;
        if (visible)
            SDL_ShowWindow(window->window);
        else
            SDL_HideWindow(window->window);
    }

    void PresentFrame(NativeWindow* window, const void* pixels, UINT width, UINT height, INT pitch,
                      D3DFORMAT format) override
    {
        const Uint32 sdlFormat = SdlFormatOf(format);
        // Frames with a negative pitch or a format outside kPixelFormats are dropped without a
        // message.
        if (!window || sdlFormat == SDL_PIXELFORMAT_UNKNOWN || pitch < 0)
            return;
        // The new size and format are recorded even when creation fails; the texture then stays
        // null, so the next frame tries to create it again.
        if (!window->texture || window->textureWidth != width || window->textureHeight != height ||
            window->textureFormat != sdlFormat) {
            if (window->texture)
                SDL_DestroyTexture(window->texture);
            window->texture =
                SDL_CreateTexture(window->renderer, sdlFormat, SDL_TEXTUREACCESS_STREAMING, int(width), int(height));
            window->textureWidth = width;
            window->textureHeight = height;
            window->textureFormat = sdlFormat;
            if (!window->texture)
                return;
        }
        // The whole texture is refreshed from the caller's rows and, with null rectangles,
        // stretched over the whole window.
        SDL_UpdateTexture(window->texture, nullptr, pixels, pitch);
        SDL_RenderClear(window->renderer);
        SDL_RenderCopy(window->renderer, window->texture, nullptr, nullptr);
        SDL_RenderPresent(window->renderer);
    }

    HRESULT SetFullScreen(NativeWindow* window, UINT width, UINT height, bool fullScreen) override
    {
        // A window without pixels succeeds, as on the headless display.
        if (!window)
            return S_OK;
        if (!fullScreen)
            return SDL_SetWindowFullscreen(window->window, 0) == 0 ? S_OK : E_FAIL;
        // The window is sized first, then the closest mode the display offers is chosen; when
        // there is none or the display index is unknown, the window keeps whatever mode SDL picks.
        SDL_SetWindowSize(window->window, int(width), int(height));
        SDL_DisplayMode mode{};
        mode.w = int(width);
        mode.h = int(height);
        SDL_DisplayMode closest{};
        const int displayIndex = SDL_GetWindowDisplayIndex(window->window);
        if (displayIndex >= 0 && SDL_GetClosestDisplayMode(displayIndex, &mode, &closest))
            SDL_SetWindowDisplayMode(window->window, &closest);
        if (SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN) == 0)
            return S_OK;
        // Some servers (Xvfb among them) cannot change mode; covering the desktop still gives the program the screen.
        return SDL_SetWindowFullscreen(window->window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0 ? S_OK : E_FAIL;
    }

    void PollEvents(std::vector<DisplayEvent>& events, int timeoutMs) override
    {
        if (!m_started)
            return;
        SDL_Event event;
        // A positive timeout waits for the first event only; zero or less just polls. Either way
        // the rest of the queue is drained without waiting.
        bool any = timeoutMs > 0 ? SDL_WaitEventTimeout(&event, timeoutMs) != 0 : SDL_PollEvent(&event) != 0;
        while (any) {
            Translate(event, events);
            any = SDL_PollEvent(&event) != 0;
        }
    }

    int ShowMessageBox(NativeWindow* owner, const std::string& captionUtf8, const std::string& textUtf8,
                       UINT type) override
    {
        if (!m_started)
            return 0;
        // The set matching the button type is used; an unknown type keeps the OK set.
        const ButtonSet* set = &kButtonSets[0];
        for (const ButtonSet& s : kButtonSets)
            if (s.type == (type & MB_TYPEMASK))
                set = &s;
        SDL_MessageBoxButtonData buttons[3] = {};
        for (int i = 0; i < set->count; ++i) {
            buttons[i].buttonid = set->ids[i];
            buttons[i].text = set->labels[i];
        }
        // The first button answers the Return key.
        buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        SDL_MessageBoxData data{};
        data.flags = MessageBoxFlags(type);
        data.window = owner ? owner->window : nullptr;
        data.title = captionUtf8.c_str();
        data.message = textUtf8.c_str();
        data.numbuttons = set->count;
        data.buttons = buttons;
        int pressed = 0;
        // 0 when SDL could not show the dialog, the same answer as headless.
        if (SDL_ShowMessageBox(&data, &pressed) != 0)
            return 0;
        // A non-positive id, a dialog closed without a button, answers with the set's last button:
        // IDCANCEL for MB_YESNOCANCEL, IDNO for MB_YESNO.
        return pressed > 0 ? pressed : set->ids[set->count - 1];
    }

private:
    // Null for an unknown id or an SDL window without the data OpenWindow sets.
    NativeWindow* FindWindow(Uint32 windowId) const
    {
        SDL_Window* window = SDL_GetWindowFromID(windowId);
        return window ? static_cast<NativeWindow*>(SDL_GetWindowData(window, "zolk")) : nullptr;
    }

    void Translate(const SDL_Event& event, std::vector<DisplayEvent>& events)
    {
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Keys with no virtual-key code are dropped rather than sent as 0.
            if (const UINT vk = VirtualKeyFromSdl(event.key.keysym.sym)) {
                const auto kind = event.type == SDL_KEYDOWN ? DisplayEvent::Kind::KeyDown : DisplayEvent::Kind::KeyUp;
                events.push_back({kind, FindWindow(event.key.windowID), vk, false});
            }
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                events.push_back({DisplayEvent::Kind::Activation, FindWindow(event.window.windowID), 0, true});
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                events.push_back({DisplayEvent::Kind::Activation, FindWindow(event.window.windowID), 0, false});
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                events.push_back({DisplayEvent::Kind::Close, FindWindow(event.window.windowID), 0, false});
            break;
        // Mouse, text and every other kind of event are discarded.
        default:
            break;
        }
    }

    bool m_started;
};

}  // namespace

// The hints must be set before the video subsystem starts to take effect.
Display* CreateSdlDisplay(bool forced)
{
    // Closing the last window is the program's business (WM_CLOSE), not a reason for SDL to quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Keeps the screen saver allowed, which SDL would otherwise turn off while video runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    // Unforced, a failure gives null so ChooseDisplay can fall back to headless; forced, the error
    // is printed and a display whose windows fail is returned.
    if (!started) {
        if (!forced)
            return nullptr;
        std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    }
    return new (std::nothrow) SdlDisplay(started);
}

}  // namespace zolk::platform
