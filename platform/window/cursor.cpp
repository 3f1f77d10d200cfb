// The cursor is the screen's business; the stand-in only keeps the platform's bookkeeping.
#include <SDL.h>

#include "platform/window/display.h"
#include "platform/window/winuser.h"

namespace {

HCURSOR g_cursor = nullptr;
int g_showCount = 0;  // the cursor shows while the count is not negative

}  // namespace

HCURSOR WINAPI SetCursor(HCURSOR hCursor)
{
    HCURSOR previous = g_cursor;
    g_cursor = hCursor;
    return previous;
}

int WINAPI ShowCursor(BOOL bShow)
{
    g_showCount += bShow ? 1 : -1;
    if (zolk::platform::CurrentDisplay().HasScreen())
        SDL_ShowCursor(g_showCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_showCount;
}
