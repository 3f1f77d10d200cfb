/*
 * Decides, at the first CurrentDisplay call, which Display serves the window system, and keeps it
 * in a function-local unique_ptr until ForgetDisplayChoice destroys it. ChooseDisplay follows
 * ZOLK_PLATFORM_DISPLAY first, tries SDL only when an X or Wayland variable is non-empty, and
 * otherwise takes headless. When nothing could be allocated, a static fallback that refuses
 * windows is returned and nothing is stored, so the next call tries again.
 */
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/window/display.h"

namespace zolk::platform {
namespace {

std::unique_ptr<Display>& ChosenDisplay()
{
    static std::unique_ptr<Display> display;
    return display;
}

bool EnvironmentSet(const char* name)
{
    const char* value = std::getenv(name);
    // An empty value counts as unset.
    return value && *value;
}

Display* ChooseDisplay()
{
    const char* forced = std::getenv("ZOLK_PLATFORM_DISPLAY");
    if (forced && std::strcmp(forced, "headless") == 0)
        return CreateHeadlessDisplay();
    // Any other value of the variable is ignored and the automatic choice applies.
    if (forced && std::strcmp(forced, "window") == 0)
        return CreateSdlDisplay(true);
    if (EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY"))
        if (Display* sdl = CreateSdlDisplay(false))
            return sdl;
    return CreateHeadlessDisplay();
}

// Used only when even the headless display could not be allocated.
class NullDisplayFallback final : public Display {
public:
    bool HasScreen() const override { return false; }
    HRESULT OpenWindow(const std::string&, int, int, NativeWindow*& window) override
    {
        window = nullptr;
        return E_OUTOFMEMORY;
    }
    void CloseWindow(NativeWindow*) override { }
    void ShowWindow(NativeWindow*, bool) override { }
    void PresentFrame(NativeWindow*, const void*, UINT, UINT, INT, D3DFORMAT) override { }
    HRESULT SetFullScreen(NativeWindow*, UINT, UINT, bool) override { return E_OUTOFMEMORY; }
    void PollEvents(std::vector<DisplayEvent>&, int) override { }
    int ShowMessageBox(NativeWindow*, const std::string&, const std::string&, UINT) override { return 0; }
};

}  // namespace

Display& CurrentDisplay()
{
    std::unique_ptr<Display>& display = ChosenDisplay();
    if (!display)
        display.reset(ChooseDisplay());
    if (!display) {
        // Not owned by the unique_ptr, so ForgetDisplayChoice cannot destroy it; a reference to a
        // chosen display, by contrast, dangles once the choice is forgotten.
        static NullDisplayFallback fallback;
        return fallback;
    }
    return *display;
}

void ForgetDisplayChoice() { ChosenDisplay().reset(); }

}  // namespace zolk::platform
