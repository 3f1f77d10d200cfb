// Uses a few entry points of several libraries, so that missing headers, archives or link-order
// mistakes in an installed zolk show up as a build or run failure.
#include <zolk/zolk.h>

#include <cstdio>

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

    std::printf("%s %ux%u %s %g\n", hr == S_OK ? "ok" : "failed", info.width, info.height, name,
                double(ZolkMatrixDeterminant(&identity)));
    return hr == S_OK && info.width == 2 && info.height == 1 ? 0 : 1;
}
