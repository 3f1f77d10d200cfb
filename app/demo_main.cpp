/*
 * Holds the single DemoApp and runs the program. It builds the window, then the device, then the
 * resources, and enters the message loop. On the way out it releases in reverse order and shows at
 * most one error box. The loop renders continuously while the application is active and blocks in
 * GetMessageA while it is not.
 */
#include "app/demo_app.h"

namespace solvarv1 {

DemoApp& TheDemo()
{
    static DemoApp demo;
    return demo;
}

namespace {

// Renders whenever no message waits while active; sleeps in the queue while not.
void RunMessageLoop(MSG& message)
{
    DemoApp& demo = TheDemo();
    for (;;) {
        if (demo.active) {
            if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT)
                    return;
                TranslateMessage(&message);
                DispatchMessageA(&message);
            } else if (FAILED(RenderFrame())) {
                (void)RestoreDevice();
            }
        } else {
            if (GetMessageA(&message, nullptr, 0, 0) == 0)
                return;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
}

}  // namespace

}  // namespace solvarv1

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    using namespace solvarv1;
    DemoApp& demo = TheDemo();
    // Resetting the state lets WinMain start clean even if it runs more than once in the process.
    demo = DemoApp{};
    demo.instance = instance;
    MSG message{};
    const char* finalMessage = nullptr;

    if (FAILED(InitWindow())) {
        finalMessage = kWindowNotCreated;
    } else if (FAILED(InitDirect3D())) {
        finalMessage = kDirectXFailed;
    } else if (FAILED(LoadResources())) {
        finalMessage = kImageNotLoaded;
    } else {
        RunMessageLoop(message);
        // Without its texture and sprite the demo cannot go on, as at start-up.
        if (demo.reloadFailed)
            finalMessage = kImageNotLoaded;
    }

    ReleaseResources();
    ReleaseDirect3D();
    if (finalMessage)
        MessageBoxA(demo.window, finalMessage, kErrorCaption, MB_ICONERROR);
    ForgetWindow();
    // Returns the code passed to PostQuitMessage(0), or 0 from the zeroed message when start-up
    // failed.
    return int(message.wParam);
}
