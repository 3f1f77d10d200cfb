// Window classes: registered by name (compared without regard to ASCII case) and known by atom.
#include <cctype>
#include <new>

#include "platform/window/window_state.h"

namespace zolk::platform {

// An atom-form name compares the class atom. A string is compared byte by byte after std::tolower
// on both sides, so "button" matches a class registered as "Button".
bool ClassNameMatches(const WindowClass& windowClass, LPCSTR name)
{
    if (IS_INTRESOURCE(name))
        return windowClass.atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name));
    const std::string& own = windowClass.name;
    size_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (i >= own.size() ||
            std::tolower(static_cast<unsigned char>(name[i])) != std::tolower(static_cast<unsigned char>(own[i])))
            return false;
    }
    // The loop stops at the end of `name`; requiring the end of `own` too keeps a prefix such as
    // "Butto" from matching "Button".
    return i == own.size();
}

// Call with the lock held. The pointer goes into `classes` and is valid only until that vector
// changes.
const WindowClass* FindClassLocked(WindowSystem& state, LPCSTR name)
{
    if (!name)
        return nullptr;
    for (const WindowClass& c : state.classes)
        if (ClassNameMatches(c, name))
            return &c;
    return nullptr;
}

}  // namespace zolk::platform

using namespace zolk::platform;

// Names must be non-empty strings; atom-form names are refused. A name already registered,
// compared without regard to case, gives 0. Atoms are handed out upward from 0xC000. When nextAtom
// wraps from 0xFFFF to 0, no further class can be registered.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass)
{
    if (!lpWndClass || !lpWndClass->lpfnWndProc || !lpWndClass->lpszClassName ||
        IS_INTRESOURCE(lpWndClass->lpszClassName) || lpWndClass->lpszClassName[0] == '\0')
        return 0;
    // Programs built for the platform's 32-bit data model pass that record size.
    if (lpWndClass->cbSize != sizeof(WNDCLASSEXA) && lpWndClass->cbSize != WNDCLASSEXA_SIZE_32BIT)
        return 0;
    if (lpWndClass->cbClsExtra < 0 || lpWndClass->cbWndExtra < 0)
        return 0;
    try {
        WindowSystem& state = State();
        std::lock_guard guard(state.lock);
        if (FindClassLocked(state, lpWndClass->lpszClassName) || state.nextAtom == 0)
            return 0;
        // The name is copied into the record's own string.
        WindowClass added{lpWndClass->lpszClassName, *lpWndClass, state.nextAtom};
        added.description.lpszClassName = nullptr;  // the caller's string need not outlive the call
        added.description.lpszMenuName = nullptr;
        state.classes.push_back(std::move(added));
        // The post-increment returns this class's atom and moves the counter on.
        return state.nextAtom++;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Converts to the extended form and registers through RegisterClassExA. The value-initialized
// record leaves the small icon null.
ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
{
    if (!lpWndClass)
        return 0;
    WNDCLASSEXA extended{};
    extended.cbSize = sizeof(WNDCLASSEXA);
    extended.style = lpWndClass->style;
    extended.lpfnWndProc = lpWndClass->lpfnWndProc;
    extended.cbClsExtra = lpWndClass->cbClsExtra;
    extended.cbWndExtra = lpWndClass->cbWndExtra;
    extended.hInstance = lpWndClass->hInstance;
    extended.hIcon = lpWndClass->hIcon;
    extended.hCursor = lpWndClass->hCursor;
    extended.hbrBackground = lpWndClass->hbrBackground;
    extended.lpszMenuName = lpWndClass->lpszMenuName;
    extended.lpszClassName = lpWndClass->lpszClassName;
    return RegisterClassExA(&extended);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE)
{
    WindowSystem& state = State();
    std::lock_guard guard(state.lock);
    const WindowClass* found = FindClassLocked(state, lpClassName);
    if (!found)
        return FALSE;
    // The pointer becomes an iterator by its offset from data(). Later classes shift down, so
    // earlier pointers from FindClassLocked are no longer valid. Existing windows keep working,
    // because they hold a copy of the procedure.
    state.classes.erase(state.classes.begin() + (found - state.classes.data()));
    return TRUE;
}
