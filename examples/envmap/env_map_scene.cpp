// Environment maps: a small room with orbiting boxes is rendered into a cube map from the middle of
// the room with IZolkRenderToEnvMap, the cube map is turned into sphere, hemisphere and parabolic
// maps, and a mirror ball in the middle of the room reflects the cube map. The frame shows the ball
// (right), the six cube faces as a cross (left) and the five derived maps (bottom: sphere,
// hemisphere front and back, parabolic front and back). Headless runs
// (ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES=n ZOLK_PLATFORM_SCREENSHOT=shot.png) end by
// themselves and leave the last frame as a picture.
#include <zolk/zolk.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/windows.h"

namespace {

// Back buffer and window size; the scene viewport, the cross and the strip of maps are laid out
// within it.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// Side of each cube face and each derived map, and the height of the strip of maps along the
// bottom.
constexpr UINT kMapSize = 128;
// A cross face is drawn 64 pixels wide, so the four-by-three cross takes 256 x 192 on screen
// although its texture holds 128-pixel faces.
constexpr UINT kCrossFace = 64;  // on screen
constexpr char kClassName[] = "ZolkEnvMap";
constexpr float kPi = 3.14159265f;

// Owns one COM reference and releases it when destroyed; copying is deleted so no reference is
// released twice. Creation calls fill p through their out parameters.
template <class T>
struct Released {
    T* p = nullptr;
    Released() = default;
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    ~Released()
    {
        if (p)
            p->Release();
    }
};

// Copies raw bytes, so ZolkMatrix must share D3DMATRIX's layout of 16 floats.
D3DMATRIX ToPlatform(const ZolkMatrix& m)
{
    D3DMATRIX result;
    std::memcpy(&result, &m, sizeof result);
    return result;
}

// --- The room ---------------------------------------------------------------------------------

struct ColorVertex {
    float x, y, z;
    D3DCOLOR color;
};
// Position then diffuse colour, matching the order of ColorVertex's fields.
constexpr DWORD kColorVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE;

void AddQuad(std::vector<ColorVertex>& out, const ZolkVector3 (&c)[4], const D3DCOLOR (&colors)[4])
{
    // Two triangles, 0 1 2 and 0 2 3, sharing the diagonal from corner 0 to corner 2; the corners
    // must go round the quad in order.
    for (int i : {0, 1, 2, 0, 2, 3})
        out.push_back({c[i].x, c[i].y, c[i].z, colors[i]});
}

// An axis-aligned box around `centre`, each side a shade of `color`.
void AddBox(std::vector<ColorVertex>& out, ZolkVector3 centre, float half, D3DCOLOR color)
{
    // Scales each channel by f with alpha forced opaque: 0xFFFF4040 at 0.5 gives 127, 32, 32, so
    // 0xFF7F2020. f must stay at or below 1 to keep each channel within a byte.
    auto shade = [&](float f) {
        const DWORD r = DWORD(float((color >> 16) & 0xFF) * f), g = DWORD(float((color >> 8) & 0xFF) * f),
                    b = DWORD(float(color & 0xFF) * f);
        return D3DCOLOR(0xFF000000u | r << 16 | g << 8 | b);
    };
    const float l = centre.x - half, r = centre.x + half, d = centre.y - half, u = centre.y + half, n = centre.z - half,
                f = centre.z + half;
    // Lighting is off, so a fixed brightness per side gives each box its shape: top brightest,
    // bottom darkest.
    const struct {
        ZolkVector3 corners[4];
        float light;
    } sides[] = {
        {{{l, u, n}, {r, u, n}, {r, u, f}, {l, u, f}}, 1.f},  {{{l, d, n}, {l, d, f}, {r, d, f}, {r, d, n}}, 0.35f},
        {{{l, d, n}, {r, d, n}, {r, u, n}, {l, u, n}}, 0.8f}, {{{l, d, f}, {l, u, f}, {r, u, f}, {r, d, f}}, 0.6f},
        {{{l, d, n}, {l, u, n}, {l, u, f}, {l, d, f}}, 0.7f}, {{{r, d, n}, {r, d, f}, {r, u, f}, {r, u, n}}, 0.5f},
    };
    for (const auto& side : sides) {
        const D3DCOLOR c = shade(side.light);
        AddQuad(out, side.corners, {c, c, c, c});
    }
}

// Walls with a gradient from floor to ceiling, a sky ceiling and a chequered floor, ten units
// around the middle; four boxes orbit the middle, turned by `angle`.
std::vector<ColorVertex> BuildRoom(float angle)
{
    std::vector<ColorVertex> room;
    // Walls stand at ±10 on x and z and reach from the floor at -2 to the ceiling at 6.
    constexpr float kR = 10.f, kFloor = -2.f, kCeiling = 6.f;
    const struct {
        ZolkVector3 corners[4];
        D3DCOLOR low, high;
    } walls[] = {
        {{{-kR, kFloor, kR}, {kR, kFloor, kR}, {kR, kCeiling, kR}, {-kR, kCeiling, kR}}, 0xFF803020, 0xFFF0A060},
        {{{kR, kFloor, -kR}, {-kR, kFloor, -kR}, {-kR, kCeiling, -kR}, {kR, kCeiling, -kR}}, 0xFF203080, 0xFF70A0F0},
        {{{kR, kFloor, kR}, {kR, kFloor, -kR}, {kR, kCeiling, -kR}, {kR, kCeiling, kR}}, 0xFF206020, 0xFF90E070},
        {{{-kR, kFloor, -kR}, {-kR, kFloor, kR}, {-kR, kCeiling, kR}, {-kR, kCeiling, -kR}}, 0xFF705010, 0xFFF0E060},
    };
    for (const auto& wall : walls)
        AddQuad(room, wall.corners, {wall.low, wall.low, wall.high, wall.high});
    AddQuad(room, {{-kR, kCeiling, -kR}, {-kR, kCeiling, kR}, {kR, kCeiling, kR}, {kR, kCeiling, -kR}},
            {0xFFB0D8FF, 0xFFFFFFFF, 0xFFB0D8FF, 0xFF80B0F0});
    constexpr int kTiles = 10;
    // Ten tiles of 2 units span the 20-unit floor; i + j odd picks a light tile, even a dark one.
    const float tile = 2.f * kR / kTiles;
    for (int i = 0; i < kTiles; ++i)
        for (int j = 0; j < kTiles; ++j) {
            const float x = -kR + tile * float(i), z = -kR + tile * float(j);
            const D3DCOLOR c = (i + j) % 2 ? 0xFFE8E8E8 : 0xFF303030;
            AddQuad(room, {{x, kFloor, z}, {x, kFloor, z + tile}, {x + tile, kFloor, z + tile}, {x + tile, kFloor, z}},
                    {c, c, c, c});
        }
    constexpr D3DCOLOR kBoxColors[] = {0xFFFF4040, 0xFF40FF40, 0xFF4080FF, 0xFFFFD040};
    for (int k = 0; k < 4; ++k) {
        // Boxes sit a quarter turn apart on a circle of radius 3; odd boxes are half a unit
        // higher, and with half-size 0.6 the lowest box bottom is at -1.6, above the floor.
        const float a = angle + float(k) * kPi / 2.f;
        AddBox(room, {3.f * std::cos(a), -1.f + 0.5f * float(k % 2), 3.f * std::sin(a)}, 0.6f, kBoxColors[k]);
    }
    // Walls 24, ceiling 6, floor 600 and boxes 144 vertices: 774 in all, 258 triangles.
    return room;
}

void DrawRoom(IDirect3DDevice8* device, const std::vector<ColorVertex>& room, const ZolkMatrix& view,
              const ZolkMatrix& projection)
{
    // Identity world matrix: the vertices are already in room coordinates.
    const D3DMATRIX world = ToPlatform(ZolkMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    const D3DMATRIX viewMatrix = ToPlatform(view), projectionMatrix = ToPlatform(projection);
    device->SetTransform(D3DTS_WORLD, &world);
    device->SetTransform(D3DTS_VIEW, &viewMatrix);
    device->SetTransform(D3DTS_PROJECTION, &projectionMatrix);
    // Depth testing is turned on at every call because drawing the flat pictures in DrawFrame
    // turns it off and that state carries into the next frame.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Culling is off so quads draw whichever way their corners wind, as the room is seen from
    // inside and the boxes from outside.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // With no texture, the stage passes the vertex colour straight through for colour and alpha.
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    device->SetVertexShader(kColorVertexFormat);
    // Every quad adds six vertices, so size / 3 is the triangle count.
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(room.size() / 3), room.data(), sizeof(ColorVertex));
}

// --- The maps ---------------------------------------------------------------------------------

// Where each face of the device's cube convention looks, and which way is up in it.
struct FaceView {
    ZolkVector3 look, up;
};
// Entries follow D3DCUBEMAP_FACES order, +X, -X, +Y, -Y, +Z, -Z; the ±Y faces take -Z and +Z as
// up, since a view along y cannot use y as up.
constexpr FaceView kFaceViews[6] = {
    {{1, 0, 0}, {0, 1, 0}},  {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, -1}},
    {{0, -1, 0}, {0, 0, 1}}, {{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
};

HRESULT RenderCube(IDirect3DDevice8* device, IZolkRenderToEnvMap* renderer, IDirect3DCubeTexture8* cube,
                   const std::vector<ColorVertex>& room)
{
    ZolkMatrix projection;
    // A 90 degree field of view with aspect 1 makes each face's frustum exactly one face of the
    // cube, so neighbouring faces meet at their edges.
    ZolkMatrixPerspectiveFovLH(&projection, kPi / 2.f, 1.f, 0.1f, 100.f);
    // The eye at the origin puts the cube's centre where the mirror ball stands.
    const ZolkVector3 eye(0, 0, 0);
    if (HRESULT hr = renderer->BeginCube(cube); FAILED(hr))
        return hr;
    for (UINT face = 0; face < 6; ++face) {
        if (HRESULT hr = renderer->BeginFace(D3DCUBEMAP_FACES(face)); FAILED(hr)) {
            // End closes the cube already begun before the error is passed up.
            renderer->End();
            return hr;
        }
        // Colour and depth are cleared for every face so nothing drawn for one face remains in the
        // next.
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.f, 0);
        ZolkMatrix view;
        ZolkMatrixLookAtLH(&view, &eye, &kFaceViews[face].look, &kFaceViews[face].up);
        DrawRoom(device, room, view, projection);
    }
    return renderer->End();
}

enum class MapKind { Sphere, Hemisphere, Parabolic };

// The six faces of `cube` copied, as they are, into the faces of another map.
HRESULT ConvertCube(IDirect3DDevice8* device, IZolkRenderToEnvMap* renderer, IDirect3DCubeTexture8* cube, MapKind kind,
                    IDirect3DTexture8* first, IDirect3DTexture8* second)
{
    // Sphere takes one texture; hemisphere and parabolic take two, front and back.
    const HRESULT begun = kind == MapKind::Sphere ? renderer->BeginSphere(first)
        : kind == MapKind::Hemisphere             ? renderer->BeginHemisphere(first, second)
                                                  : renderer->BeginParabolic(first, second);
    if (FAILED(begun))
        return begun;
    for (UINT face = 0; face < 6; ++face) {
        if (HRESULT hr = renderer->BeginFace(D3DCUBEMAP_FACES(face)); FAILED(hr)) {
            renderer->End();
            return hr;
        }
        // Declared inside the loop, so each face's surface references are released before the next
        // face.
        Released<IDirect3DSurface8> source, target;
        // The render target read after BeginFace is the surface this face's copy goes to; the
        // whole cube face is copied to its top left.
        if (FAILED(cube->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &source.p)) ||
            FAILED(device->GetRenderTarget(&target.p)) ||
            FAILED(device->CopyRects(source.p, nullptr, 0, target.p, nullptr))) {
            renderer->End();
            // The failing call's own code is replaced with E_FAIL.
            return E_FAIL;
        }
    }
    return renderer->End();
}

// --- On screen --------------------------------------------------------------------------------

struct ScreenVertex {
    float x, y, z, rhw;
    float u, v;
};
// Pretransformed screen positions with one 2D texture coordinate.
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;

void DrawPicture(IDirect3DDevice8* device, IDirect3DBaseTexture8* texture, float left, float top, float width,
                 float height)
{
    // Shifting by half a pixel lines texel centres up with pixel centres; the corners go round the
    // rectangle for the fan.
    const ScreenVertex quad[4] = {{left - 0.5f, top - 0.5f, 0, 1, 0, 0},
                                  {left + width - 0.5f, top - 0.5f, 0, 1, 1, 0},
                                  {left + width - 0.5f, top + height - 0.5f, 0, 1, 1, 1},
                                  {left - 0.5f, top + height - 0.5f, 0, 1, 0, 1}};
    // The stage's colour operation is whatever was set last; DrawFrame leaves it selecting the
    // texture before calling this.
    device->SetTexture(0, texture);
    device->SetVertexShader(kScreenVertexFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
}

struct MirrorVertex {
    float x, y, z;
    float rx, ry, rz;  // the reflected view direction: the cube map's texture coordinates
};
// TEXCOORDSIZE3(0) makes coordinate set 0 three floats, the direction the cube map is looked up
// with.
constexpr DWORD kMirrorVertexFormat = D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// A unit ball at the middle of the room, each vertex carrying the direction it reflects toward `eye`.
std::vector<MirrorVertex> BuildMirrorBall(const ZolkVector3& eye)
{
    // 24 rings of 48 segments at six vertices per cell: 6912 vertices, 2304 triangles.
    constexpr int kRings = 24, kSegments = 48;
    auto vertexAt = [&](int ring, int segment) {
        // theta runs from 0 at the top (y = 1) to π at the bottom; segment 48 gives φ = 2π, the
        // same points as segment 0, closing the seam.
        const float theta = kPi * float(ring) / kRings, phi = 2.f * kPi * float(segment) / kSegments;
        const ZolkVector3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
        // On a unit ball at the origin the position n is also the surface normal; toPoint is the
        // view ray from the eye to the vertex.
        ZolkVector3 toPoint = n - eye;
        ZolkVec3Normalize(&toPoint, &toPoint);
        const float along = ZolkVec3Dot(&toPoint, &n);
        // Mirror reflection r = d - 2(d·n)n: a ray striking head on, d = -n, comes back as n.
        const ZolkVector3 reflected = toPoint - n * (2.f * along);
        return MirrorVertex{n.x, n.y, n.z, reflected.x, reflected.y, reflected.z};
    };
    std::vector<MirrorVertex> ball;
    for (int ring = 0; ring < kRings; ++ring)
        for (int segment = 0; segment < kSegments; ++segment) {
            const MirrorVertex a = vertexAt(ring, segment), b = vertexAt(ring, segment + 1),
                               c = vertexAt(ring + 1, segment + 1), d = vertexAt(ring + 1, segment);
            for (const MirrorVertex& v : {a, b, c, a, c, d})
                ball.push_back(v);
        }
    return ball;
}

// Members are released in reverse order of declaration, so cross goes first and renderer last.
struct Maps {
    Released<IZolkRenderToEnvMap> renderer;
    Released<IDirect3DCubeTexture8> cube;
    Released<IDirect3DTexture8> sphere, hemisphere[2], parabolic[2];
    Released<IDirect3DTexture8> cross;  // the six faces side by side, to show them flat
};

HRESULT CreateMaps(IDirect3DDevice8* device, Maps& maps)
{
    // When a later step fails, every member already created is released by its Released destructor
    // once the caller's Maps goes out of scope.
    if (HRESULT hr = ZolkCreateRenderToEnvMap(device, kMapSize, D3DFMT_A8R8G8B8, TRUE, D3DFMT_D16, &maps.renderer.p);
        FAILED(hr))
        return hr;
    // One level, usable as a render target, in the default pool.
    if (HRESULT hr = device->CreateCubeTexture(kMapSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                               &maps.cube.p);
        FAILED(hr))
        return hr;
    for (IDirect3DTexture8** texture :
         {&maps.sphere.p, &maps.hemisphere[0].p, &maps.hemisphere[1].p, &maps.parabolic[0].p, &maps.parabolic[1].p})
        if (HRESULT hr = device->CreateTexture(kMapSize, kMapSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                               D3DPOOL_DEFAULT, texture);
            FAILED(hr))
            return hr;
    // Four faces wide and three high, 512 x 384; not a render target, only a CopyRects
    // destination.
    return device->CreateTexture(4 * kMapSize, 3 * kMapSize, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &maps.cross.p);
}

// Clears a map to a dark grey, since a projection draws over what a map holds.
void ClearMap(IDirect3DDevice8* device, IDirect3DTexture8* texture)
{
    Released<IDirect3DSurface8> savedTarget, savedDepth, level;
    device->GetRenderTarget(&savedTarget.p);
    device->GetDepthStencilSurface(&savedDepth.p);
    texture->GetSurfaceLevel(0, &level.p);
    // Binding the map without a depth surface is why only the target is cleared; the previous
    // target and depth surface are restored afterwards.
    device->SetRenderTarget(level.p, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF202020, 1.f, 0);
    device->SetRenderTarget(savedTarget.p, savedDepth.p);
}

// Where each face sits in the cross: -X +Z +X -Z in the middle row, +Y above +Z, -Y below it.
constexpr POINT kCrossCells[6] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}};

HRESULT DrawFrame(IDirect3DDevice8* device, Maps& maps, int frame)
{
    // The boxes turn 0.08 radians a frame, starting at 0.6.
    const float angle = 0.6f + 0.08f * float(frame);
    const std::vector<ColorVertex> room = BuildRoom(angle);

    // The cube is rendered first because the derived maps and the cross are all made from it, and
    // all of this happens before the frame's own scene begins.
    if (HRESULT hr = RenderCube(device, maps.renderer.p, maps.cube.p, room); FAILED(hr))
        return hr;
    // Cleared every frame, before conversion, so each map starts from the same grey.
    for (IDirect3DTexture8* texture :
         {maps.sphere.p, maps.hemisphere[0].p, maps.hemisphere[1].p, maps.parabolic[0].p, maps.parabolic[1].p})
        ClearMap(device, texture);
    if (FAILED(ConvertCube(device, maps.renderer.p, maps.cube.p, MapKind::Sphere, maps.sphere.p, nullptr)) ||
        FAILED(ConvertCube(device, maps.renderer.p, maps.cube.p, MapKind::Hemisphere, maps.hemisphere[0].p,
                           maps.hemisphere[1].p)) ||
        FAILED(ConvertCube(device, maps.renderer.p, maps.cube.p, MapKind::Parabolic, maps.parabolic[0].p,
                           maps.parabolic[1].p)))
        return E_FAIL;
    {
        Released<IDirect3DSurface8> cross;
        maps.cross.p->GetSurfaceLevel(0, &cross.p);
        for (UINT face = 0; face < 6; ++face) {
            Released<IDirect3DSurface8> source;
            maps.cube.p->GetCubeMapSurface(D3DCUBEMAP_FACES(face), 0, &source.p);
            // Cell times 128 texels: -Z at cell (3, 1) lands at (384, 128).
            const POINT at{LONG(kCrossCells[face].x * LONG(kMapSize)), LONG(kCrossCells[face].y * LONG(kMapSize))};
            // No source rectangles, so the whole face is copied with its top left at `at`; the
            // result is not checked.
            device->CopyRects(source.p, nullptr, 0, cross.p, &at);
        }
    }

    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF101018, 1.f, 0);
    if (FAILED(device->BeginScene()))
        return E_FAIL;
    // The room and the mirror ball, seen from a camera going round the ball.
    const float cameraAngle = -1.2f + 0.03f * float(frame);
    // The camera circles at radius 4.5 and height 1.2, outside the boxes' orbit of radius 3 and
    // inside the walls, advancing 0.03 radians a frame.
    const ZolkVector3 eye(4.5f * std::cos(cameraAngle), 1.2f, 4.5f * std::sin(cameraAngle)), at(0, 0, 0), up(0, 1, 0);
    // Right of the cross's 256 pixels and above the strip: x 256, width 384, height 352.
    const D3DVIEWPORT8 scene{4 * kCrossFace, 0, kWidth - 4 * kCrossFace, kHeight - kMapSize, 0.f, 1.f};
    device->SetViewport(&scene);
    ZolkMatrix view, projection;
    ZolkMatrixLookAtLH(&view, &eye, &at, &up);
    // The aspect comes from the viewport, 384 / 352 ≈ 1.09.
    ZolkMatrixPerspectiveFovLH(&projection, kPi / 3.f, float(scene.Width) / float(scene.Height), 0.1f, 100.f);
    DrawRoom(device, room, view, projection);
    // Rebuilt every frame because the reflection directions depend on the eye; it is drawn with
    // the world, view and projection DrawRoom has just set.
    const std::vector<MirrorVertex> ball = BuildMirrorBall(eye);
    device->SetTexture(0, maps.cube.p);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Colour from the cube map; this selection stays set for the DrawPicture calls below.
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    device->SetVertexShader(kMirrorVertexFormat);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, UINT(ball.size() / 3), ball.data(), sizeof(MirrorVertex));

    // The maps, flat.
    const D3DVIEWPORT8 whole{0, 0, kWidth, kHeight, 0.f, 1.f};
    device->SetViewport(&whole);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    // Clamping keeps edge texels from wrapping; these address modes also stay set for the next
    // frame's mirror ball.
    device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // (480 - 128 - 192) / 2 = 80 centres the cross vertically above the strip.
    const float crossTop = float(kHeight - kMapSize - 3 * kCrossFace) / 2.f;
    DrawPicture(device, maps.cross.p, 0.f, crossTop, 4.f * kCrossFace, 3.f * kCrossFace);
    IDirect3DTexture8* const strip[] = {maps.sphere.p, maps.hemisphere[0].p, maps.hemisphere[1].p, maps.parabolic[0].p,
                                        maps.parabolic[1].p};
    for (int i = 0; i < 5; ++i)
        DrawPicture(device, strip[i], float(i * kMapSize), float(kHeight - kMapSize), float(kMapSize), float(kMapSize));
    device->EndScene();
    // Present's result is returned, so a failure ends the main loop.
    return device->Present(nullptr, nullptr, nullptr, nullptr);
}

bool g_running = true;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The loop checks this flag as well as WM_QUIT.
        g_running = false;
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            // Destroying the window sends WM_DESTROY, which stops the loop.
            DestroyWindow(window);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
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
    HWND window = CreateWindowExA(0, kClassName, "Zolk environment maps", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    ShowWindow(window, SW_SHOW);

    // Declared before the device and the maps, so it is released last, after both.
    Released<IDirect3D8> direct3d;
    direct3d.p = Direct3DCreate8(D3D_SDK_VERSION);
    if (!direct3d.p)
        return 1;
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = window;
    parameters.Windowed = TRUE;
    // The automatic D16 depth buffer is the one the scene's depth test uses and the one ClearMap
    // restores.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    Released<IDirect3DDevice8> device;
    if (FAILED(direct3d.p->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                        &parameters, &device.p)))
        return 1;
    // Declared after the device, so its textures and renderer are released before the device.
    Maps maps;
    if (FAILED(CreateMaps(device.p, maps)))
        return 1;

    MSG message{};
    int frame = 0;
    while (g_running) {
        // PeekMessageA does not wait, so a frame is drawn whenever the queue is empty.
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else if (FAILED(DrawFrame(device.p, maps, frame++))) {
            return 1;
        }
    }
    return 0;
}
