// A page of text: several faces, sizes, colours and alignments drawn with IZolkFont in a window.
// Headless runs (ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES=n
// ZOLK_PLATFORM_SCREENSHOT=page.png) end by themselves and leave the last frame as a picture.
#include <zolk/zolk.h>

#include <cstring>
#include <iterator>

#include "platform/windows.h"

namespace {

// The window and the back buffer both take this size, and any block whose rectangle reaches kWidth
// or kHeight spans the whole page.
constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr char kClassName[] = "ZolkTextPage";

// Each field is copied as it stands into a LOGFONTA in main. A negative height asks for that
// character height and a positive one for that cell height, as LOGFONT defines them.
struct FontSpec {
    const char* face;
    LONG height;
    LONG weight;
    bool italic, underline, strikeOut;
};

// The faces of the page, in the order the blocks below name them.
constexpr FontSpec kFonts[] = {
    {"Times New Roman", -44, FW_BOLD, false, false, false},  // 0 title
    {"Arial", -16, FW_NORMAL, false, false, false},  // 1 body
    {"Courier New", -15, FW_NORMAL, false, false, false},  // 2 code
    {"Arial", -22, FW_BOLD, true, false, false},  // 3 headings
    {"DejaVu Serif", -18, FW_NORMAL, false, true, false},  // 4 underlined
    {"DejaVu Sans", 13, FW_NORMAL, false, false, true},  // 5 small, struck out
    {"Liberation Sans", -60, FW_HEAVY, false, false, false},  // 6 large
};

// font indexes both kFonts and the pointer list given to DrawPage. format takes DT_ flags, and
// color is an ARGB tint.
struct TextBlock {
    int font;
    RECT rect;
    DWORD format;
    D3DCOLOR color;
    const char* text;  // Windows-1252
};

// The blocks are drawn in array order each frame, so later ones cover earlier ones. The last block
// draws its 0x80 alpha text over the bottom of the prefix line. DT_BOTTOM only takes effect
// together with DT_SINGLELINE. Without DT_NOPREFIX, each & underlines the character after it.
constexpr TextBlock kBlocks[] = {
    {0, {0, 16, kWidth, 70}, DT_CENTER | DT_SINGLELINE, 0xFFFFFFFF, "Zolk: text on a device"},
    {3, {40, 90, 380, 120}, DT_LEFT, 0xFFFFC040, "Left, wrapped"},
    {1,
     {40, 122, 380, 300},
     DT_LEFT | DT_WORDBREAK,
     0xFFE0E0E0,
     "GDI lays the string out with its own rules: words wrap at the edge of the rectangle, "
     "kerning pairs move closer, and each line is measured before it is drawn. The result goes "
     "to the device as small tiles drawn with the sprite renderer, tinted by the colour."},
    {3, {420, 90, 760, 120}, DT_RIGHT, 0xFF60D0FF, "Right, wrapped"},
    {1,
     {420, 122, 760, 300},
     DT_RIGHT | DT_WORDBREAK,
     0xFFB0FFB0,
     "R\xE4ksm\xF6rg\xE5s, sm\xF6rg\xE5sbord och \xE5tta \xF6l: Windows-1252 text with "
     "\x93quotes\x94, the \x80 sign and an en dash \x96 all from single bytes."},
    // Tab stops every 18 characters: the stop takes the format's second byte.
    {2,
     {40, 310, 760, 400},
     DT_LEFT | DT_EXPANDTABS | DT_TABSTOP | (18 << 8),
     0xFFFFFFFF,
     "face\theight\tweight\n"
     "Arial\t-16\t400\n"
     "Courier New\t-15\t400\n"
     "Times New Roman\t-44\t700"},
    {4, {40, 410, 760, 440}, DT_CENTER, 0xFFFF8080, "Underlined and centred in DejaVu Serif"},
    {5, {40, 445, 760, 470}, DT_CENTER, 0xFFC0C0C0, "Struck out, a cell height of 13 pixels"},
    {1, {40, 480, 760, 505}, DT_LEFT, 0xFFFFFF00, "&File  &Edit  &View  (prefix characters underlined)"},
    {6, {0, 500, kWidth - 20, kHeight}, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 0x80FFFFFF, "Zolk"},
};

// Cleared on WM_DESTROY, so the loop in main stops even if it never sees WM_QUIT.
bool g_running = true;

// Escape and closing the window both end in WM_DESTROY. Every message not handled here goes to
// DefWindowProcA.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        g_running = false;
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Owns one reference and releases it at scope exit, so each early return in main frees what was
// made. Locals are destroyed in reverse order of declaration, so the fonts go before the device
// and the device before direct3d.
template <class T>
struct Released {
    T* p = nullptr;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

// Returns Present's result, so a failed present ends the loop in main. If BeginScene fails, the
// frame is cleared but not presented.
HRESULT DrawPage(IDirect3DDevice8* device, IZolkFont* const* fonts)
{
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203048, 0.f, 0);
    if (FAILED(device->BeginScene()))
        return E_FAIL;
    fonts[0]->Begin();  // one Begin for all: the fonts share their renderer
    for (const TextBlock& block : kBlocks) {
        // Each call works on a copy because DrawTextA takes a modifiable rectangle, and kBlocks is
        // constexpr. A count of -1 draws up to the terminator.
        RECT rect = block.rect;
        fonts[block.font]->DrawTextA(block.text, -1, &rect, block.format, block.color);
    }
    // A wide string: characters beyond the code page.
    RECT wide{40, 530, 500, 560};
    fonts[1]->DrawTextW(
        u"UTF-16: \u0141\u00F3d\u017A, \u0391\u03B8\u03AE\u03BD\u03B1, \u041C\u043E\u0441\u043A\u0432\u0430", -1, &wide,
        DT_LEFT, 0xFF80FFFF);
    // Pairs with the single Begin made on fonts[0].
    fonts[0]->End();
    device->EndScene();
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

int main()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = WNDCLASSEXA_SIZE_32BIT;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kClassName;
    if (!RegisterClassExA(&windowClass))
        return 1;
    // The width and height given here are the outer window size, frame included.
    HWND window = CreateWindowExA(0, kClassName, "Zolk text", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, kWidth,
                                  kHeight, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);

    // Creation failure leaves p null, and the destructor then does nothing.
    Released<IDirect3D8> direct3d{Direct3DCreate8(D3D_SDK_VERSION)};
    if (!direct3d.p)
        return 1;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    Released<IDirect3DDevice8> device;
    if (FAILED(direct3d.p->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &parameters, &device.p)))
        return 1;

    // fonts owns the references. fontList holds the same pointers in kFonts order, which is the
    // order block.font indexes.
    Released<IZolkFont> fonts[std::size(kFonts)];
    IZolkFont* fontList[std::size(kFonts)];
    for (size_t i = 0; i < std::size(kFonts); ++i) {
        LOGFONTA description{};
        description.lfHeight = kFonts[i].height;
        description.lfWeight = kFonts[i].weight;
        description.lfItalic = kFonts[i].italic;
        description.lfUnderline = kFonts[i].underline;
        description.lfStrikeOut = kFonts[i].strikeOut;
        // Copying at most LF_FACESIZE - 1 bytes into the zeroed description keeps the face name
        // terminated.
        std::strncpy(description.lfFaceName, kFonts[i].face, LF_FACESIZE - 1);
        // Fonts made before a failure are released by their Released holders.
        if (FAILED(ZolkCreateFontIndirect(device.p, &description, &fonts[i].p)))
            return 1;
        fontList[i] = fonts[i].p;
    }

    // Queued messages are handled first, and a frame is drawn only when the queue is empty. The
    // loop ends on WM_QUIT, on g_running going false, or on a failed DrawPage.
    MSG message{};
    while (g_running) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (FAILED(DrawPage(device.p, fontList))) {
            break;
        }
    }
    return 0;
}
