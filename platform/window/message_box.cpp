// Message boxes: a real dialog on a screen; headless, the caption and the text on standard error.
#include <cstdio>
#include <iterator>
#include <new>

#include "platform/window/text_1252.h"
#include "platform/window/window_state.h"

namespace zolk::platform {
namespace {

// Headless, nobody can press a button: the box answers as if its first (default) button were pressed.
constexpr int kFirstButton[] = {IDOK, IDOK, IDABORT, IDYES, IDYES, IDRETRY};

int DefaultButton(UINT type)
{
    const UINT set = type & MB_TYPEMASK;
    return set < std::size(kFirstButton) ? kFirstButton[set] : IDOK;
}

}  // namespace
}  // namespace zolk::platform

using namespace zolk::platform;

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    try {
        // A null caption is shown as the platform's "Error".
        const std::string caption = Utf8FromWindows1252(lpCaption ? lpCaption : "Error");
        const std::string text = Utf8FromWindows1252(lpText ? lpText : "");
        if (const int pressed = CurrentDisplay().ShowMessageBox(NativeWindowOf(hWnd), caption, text, uType))
            return pressed;
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return DefaultButton(uType);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
