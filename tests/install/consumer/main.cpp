// Uses a few entry points of several libraries, and takes the address of every public entry point
// (entry_points.cpp, generated from the installed headers), so that missing headers, archives,
// definitions or link-order mistakes in an installed zolk show up as a build or run failure.
#include <zolk/zolk.h>

#include <cstdio>

using ZolkEntryPoint = void (*)();
extern const ZolkEntryPoint kZolkEntryPoints[];
extern const unsigned kZolkEntryPointCount;

int main()
{
    // A 2 x 1 true-colour TGA, top-down.
    const unsigned char tga[] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 1, 0, 32, 0x28, 1, 2, 3, 4, 5, 6, 7, 8};
    ZolkImageInfo info = {};
    const HRESULT hr = ZolkGetImageInfoFromFileInMemory(tga, sizeof(tga), &info);

    char name[64] = {};
    ZolkGetErrorStringA(ZOLKERR_INVALIDDATA, name, sizeof(name));

    ZolkMatrix identity;
    ZolkMatrixIdentity(&identity);

    unsigned linked = 0;
    for (unsigned i = 0; i < kZolkEntryPointCount; ++i)
        linked += kZolkEntryPoints[i] != nullptr;

    std::printf("%s %ux%u %s %g %u/%u\n", hr == S_OK ? "ok" : "failed", info.width, info.height, name,
                double(ZolkMatrixDeterminant(&identity)), linked, kZolkEntryPointCount);
    return hr == S_OK && info.width == 2 && info.height == 1 && linked == kZolkEntryPointCount ? 0 : 1;
}
