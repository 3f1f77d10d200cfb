// The demo program: a full-screen window that draws "segment.tga" a hundred times per frame in a
// slowly turning pattern until Escape, and recovers from a lost device.
#pragma once

#include <zolk/zolk.h>

#include "platform/windows.h"

namespace solvarv1 {

// The program's process-wide state.
struct DemoApp {
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    IDirect3D8* direct3d = nullptr;
    IDirect3DDevice8* device = nullptr;
    D3DPRESENT_PARAMETERS presentParams{};
    IDirect3DTexture8* texture = nullptr;
    IZolkSprite* sprite = nullptr;
    int frameCount = 0;
    bool active = true;
    // Set when the resources could not be made again after a reset: the program then ends.
    bool reloadFailed = false;
};

DemoApp& TheDemo();

// The texts, in the window system's code page 1252.
inline constexpr char kAppName[] = "Solvarv1";
inline constexpr char kClassNotRegistered[] = "F\xF6nsterklassen kunde inte registreras!";
inline constexpr char kMainWindowNotCreated[] = "Huvudf\xF6nstret kunde inte skapas!";
inline constexpr char kWindowNotCreated[] = "F\xF6nstret kunde inte skapas!";
inline constexpr char kDirectXFailed[] = "DirectX-initiering misslyckades! Detta program kr\xE4ver DirectX 8.1.";
inline constexpr char kImageNotLoaded[] = "Kunde inte ladda bilden!";
inline constexpr char kErrorCaption[] = "Felmeddelande!";
inline constexpr char kImageFile[] = "segment.tga";

HRESULT InitWindow();
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HRESULT ForgetWindow();

HRESULT InitDirect3D();
HRESULT LoadResources();
HRESULT LoadTextureFile(IDirect3DTexture8** target, const char* fileName);
HRESULT RestoreDevice();
HRESULT ReleaseResources();
HRESULT ReleaseDirect3D();

HRESULT RenderFrame();
HRESULT DrawSpriteAt(int x, int y);
// Where sprite `index` (0..99) goes in frame `frame` (counted from 1).
POINT SpritePosition(int frame, int index);

}  // namespace solvarv1

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
