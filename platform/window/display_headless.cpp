// Windows with no pixels on any screen: every request succeeds and nothing is shown.
#include <new>

#include "platform/window/display.h"

namespace zolk::platform {
namespace {

// Keeps no state: OpenWindow succeeds with a null window, meaning a window with no pixels,
// full-screen requests succeed, and ShowMessageBox answers 0, meaning no dialog was shown.
class HeadlessDisplay final : public Display {
public:
    bool HasScreen() const override { return false; }
    HRESULT OpenWindow(const std::string&, int, int, NativeWindow*& window) override
    {
        window = nullptr;
        return S_OK;
    }
    void CloseWindow(NativeWindow*) override { }
    void ShowWindow(NativeWindow*, bool) override { }
    void PresentFrame(NativeWindow*, const void*, UINT, UINT, INT, D3DFORMAT) override { }
    HRESULT SetFullScreen(NativeWindow*, UINT, UINT, bool) override { return S_OK; }
    void PollEvents(std::vector<DisplayEvent>&, int) override { }
    int ShowMessageBox(NativeWindow*, const std::string&, const std::string&, UINT) override { return 0; }
};

}  // namespace

// Null when allocation fails; CurrentDisplay then answers with its own fallback.
Display* CreateHeadlessDisplay() { return new (std::nothrow) HeadlessDisplay; }

}  // namespace zolk::platform
