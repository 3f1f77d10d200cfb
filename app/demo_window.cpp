/*
 * Registers the window class, makes the 1024 x 768 window and handles its messages. Escape, or any
 * DestroyWindow call, leads through WM_DESTROY to PostQuitMessage, which ends the message loop.
 * WM_ACTIVATEAPP sets the active flag that decides whether the loop renders or waits.
 */
#include "app/demo_app.h"

namespace solvarv1 {

HRESULT InitWindow()
{
    DemoApp& demo = TheDemo();
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = WNDCLASSEXA_SIZE_32BIT;
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = demo.instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(DKGRAY_BRUSH));
    windowClass.lpszClassName = kAppName;
    if (RegisterClassExA(&windowClass) == 0) {
        // WinMain adds its own window error after this one, so a failure here shows two boxes.
        MessageBoxA(nullptr, kClassNotRegistered, kAppName, MB_ICONERROR);
        return E_FAIL;
    }
    demo.window = CreateWindowExA(0, kAppName, kAppName, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 1024, 768,
                                  nullptr, nullptr, demo.instance, nullptr);
    if (!demo.window) {
        MessageBoxA(nullptr, kMainWindowNotCreated, kAppName, MB_ICONERROR);
        return E_FAIL;
    }
    ShowWindow(demo.window, SW_SHOW);
    UpdateWindow(demo.window);
    return S_OK;
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DemoApp& demo = TheDemo();
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_ACTIVATEAPP:
        // wParam is nonzero when the application gains activation and zero when it loses it.
        demo.active = wParam != 0;
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(demo.window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// The window itself stays; the process is about to end.
HRESULT ForgetWindow()
{
    TheDemo().window = nullptr;
    return S_OK;
}

}  // namespace solvarv1
