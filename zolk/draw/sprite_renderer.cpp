/*
 * Draws textured, tinted quads for the sprite interface through a Direct3D 8 device, either as
 * pre-transformed screen vertices or as untransformed vertices run through a world matrix that
 * maps pixels to clip space. Create reads the device caps once to choose alpha blending or alpha
 * testing and the vertex kind. Begin records two state blocks on first use, captures the caller's
 * states into one and applies the sprite's from the other; End applies the captured block back.
 * Draw folds scale, rotation and translation into a matrix for DrawTransform, which wraps itself
 * in Begin and End when called outside them.
 */
#include "zolk/draw/sprite_renderer.h"

#include <array>
#include <cmath>

#include "zolk/core/memory.h"
#include "zolk/core/result.h"
#include "zolk/format/format_info.h"
#include "zolk/math/matrix.h"
#include "zolk/math/vector.h"

namespace zolk {

namespace {

// These match ScreenVertex and SpaceVertex field for field; RecordStateBlock sets one of them as
// the fixed-function vertex shader.
constexpr DWORD kScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
constexpr DWORD kSpaceVertexFormat = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
struct SpaceVertex {
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
// Seven 4-byte fields and six; DrawPrimitiveUP is given these sizes as the stride, so any padding
// would make the device misread the vertices.
static_assert(sizeof(ScreenVertex) == 28 && sizeof(SpaceVertex) == 24);

struct RenderSetting {
    D3DRENDERSTATETYPE state;
    DWORD value;
};
struct StageSetting {
    DWORD stage;
    D3DTEXTURESTAGESTATETYPE type;
    DWORD value;
};

// The sprite's states in both modes.
constexpr std::array kCommonRenderStates = {
    RenderSetting{D3DRS_ZENABLE, D3DZB_FALSE},
    RenderSetting{D3DRS_FILLMODE, D3DFILL_SOLID},
    RenderSetting{D3DRS_CULLMODE, D3DCULL_NONE},
    RenderSetting{D3DRS_WRAP0, 0},
    RenderSetting{D3DRS_CLIPPING, TRUE},
    RenderSetting{D3DRS_VERTEXBLEND, D3DVBF_DISABLE},
    RenderSetting{D3DRS_CLIPPLANEENABLE, 0},
    RenderSetting{D3DRS_PATCHSEGMENTS, 1},
    RenderSetting{D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE},
};

// What the fixed-function vertex pipeline would otherwise add to untransformed vertices.
constexpr std::array kSpaceRenderStates = {
    RenderSetting{D3DRS_FOGENABLE, FALSE},
    RenderSetting{D3DRS_SPECULARENABLE, FALSE},
    RenderSetting{D3DRS_STENCILENABLE, FALSE},
    RenderSetting{D3DRS_LIGHTING, FALSE},
    RenderSetting{D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1},
};

// Texture times diffuse in colour and alpha, one stage, bilinear, clamped, no mip maps.
constexpr std::array kStageStates = {
    StageSetting{0, D3DTSS_COLOROP, D3DTOP_MODULATE},
    StageSetting{0, D3DTSS_COLORARG1, D3DTA_TEXTURE},
    StageSetting{0, D3DTSS_COLORARG2, D3DTA_DIFFUSE},
    StageSetting{0, D3DTSS_ALPHAOP, D3DTOP_MODULATE},
    StageSetting{0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE},
    StageSetting{0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
    StageSetting{1, D3DTSS_COLOROP, D3DTOP_DISABLE},
    StageSetting{1, D3DTSS_ALPHAOP, D3DTOP_DISABLE},
    StageSetting{0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR},
    StageSetting{0, D3DTSS_MINFILTER, D3DTEXF_LINEAR},
    StageSetting{0, D3DTSS_MIPFILTER, D3DTEXF_NONE},
    StageSetting{0, D3DTSS_TEXCOORDINDEX, 0},
    StageSetting{0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP},
    StageSetting{0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
    StageSetting{0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE},
};

// Used only when the caps allow source-alpha and inverse-source-alpha blending; DrawTransform then
// only toggles ALPHABLENDENABLE per draw.
constexpr std::array kBlendStates = {
    RenderSetting{D3DRS_ALPHABLENDENABLE, TRUE},
    RenderSetting{D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
    RenderSetting{D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
    RenderSetting{D3DRS_BLENDOP, D3DBLENDOP_ADD},
};

// Devices that cannot blend keep texels of at least half coverage.
constexpr std::array kAlphaTestStates = {
    RenderSetting{D3DRS_ALPHATESTENABLE, TRUE},
    RenderSetting{D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
    RenderSetting{D3DRS_ALPHAREF, 0x7F},
};

// Takes any array of RenderSetting; stage settings go through SetTextureStageState in their own
// loop instead.
template <class Table>
void Apply(IDirect3DDevice8& device, const Table& settings)
{
    for (const RenderSetting& setting : settings)
        device.SetRenderState(setting.state, setting.value);
}

D3DMATRIX Identity()
{
    D3DMATRIX m{};
    // Every other entry stays zero from the value-initialisation above.
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

// Signed comparisons, as the rectangle may come from anywhere; right and bottom may pass the
// texture's edge, where clamped addressing repeats the edge texels.
bool IsValidSourceRect(const RECT& rect, UINT width, UINT height)
{
    // Example: for a 64x32 texture, {0,0,80,40} passes, {10,0,5,32} fails because left exceeds
    // right, and an empty rectangle such as {64,32,64,32} passes.
    return rect.left >= 0 && rect.left <= rect.right && rect.left <= LONG(width) && rect.top >= 0 &&
        rect.top <= rect.bottom && rect.top <= LONG(height);
}

}  // namespace

SpriteRenderer::SpriteRenderer(ComPtr<IDirect3DDevice8> device, bool useAlphaBlend, bool pretransformed)
    : m_device(std::move(device)), m_useAlphaBlend(useAlphaBlend), m_pretransformed(pretransformed)
{
}

// Runs while m_device is still held, since DeleteStateBlocks does nothing without a device.
SpriteRenderer::~SpriteRenderer() { DeleteStateBlocks(); }

HRESULT SpriteRenderer::Create(IDirect3DDevice8* device, IZolkSprite** sprite)
{
    if (!device || !sprite)
        return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    D3DCAPS8 caps{};
    ZOLK_TRY(device->GetDeviceCaps(&caps));
    D3DDEVICE_CREATION_PARAMETERS creation{};
    ZOLK_TRY(device->GetCreationParameters(&creation));
    // Blending needs both factors; if either is missing, alpha testing stands in for it.
    const bool useAlphaBlend =
        (caps.SrcBlendCaps & D3DPBLENDCAPS_SRCALPHA) && (caps.DestBlendCaps & D3DPBLENDCAPS_INVSRCALPHA);
    // Screen-space vertices when the device clips them itself or is a pure device; otherwise
    // vertices go through the world, view and projection transforms that Begin sets.
    const bool pretransformed =
        (caps.PrimitiveMiscCaps & D3DPMISCCAPS_CLIPTLVERTS) || (creation.BehaviorFlags & D3DCREATE_PUREDEVICE);
    // The new object starts with one reference, which becomes the caller's through *sprite.
    SpriteRenderer* created =
        NewObject<SpriteRenderer>(ComPtr<IDirect3DDevice8>::Retain(device), useAlphaBlend, pretransformed);
    if (!created)
        return E_OUTOFMEMORY;
    *sprite = created;
    return S_OK;
}

HRESULT SpriteRenderer::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // Both identities give the same pointer, with a reference added for the caller.
    if (riid == IID_IUnknown || riid == IID_IZolkSprite) {
        AddRef();
        *object = static_cast<IZolkSprite*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SpriteRenderer::AddRef() { return ++m_refs; }

ULONG SpriteRenderer::Release()
{
    // The count is read into a local first because the object may be deleted on the next line.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT SpriteRenderer::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = ComPtr<IDirect3DDevice8>(m_device).Detach();
    return S_OK;
}

// Both passes record the same states, so capturing the pass-0 block saves exactly what applying
// the pass-1 block overwrites. Pass 0 alone also covers the world matrix, texture 0 and stream 0,
// which the sprite changes outside its block, so End brings those back too.
void SpriteRenderer::RecordStateBlock(int pass, DWORD& token)
{
    IDirect3DDevice8& device = *m_device;
    device.BeginStateBlock();
    device.SetVertexShader(m_pretransformed ? kScreenVertexFormat : kSpaceVertexFormat);
    // View and projection become identity so the world matrix alone maps pixels to clip space.
    if (!m_pretransformed) {
        const D3DMATRIX identity = Identity();
        device.SetTransform(D3DTS_VIEW, &identity);
        device.SetTransform(D3DTS_PROJECTION, &identity);
        // Begin sets the world matrix itself; only the caller's needs keeping.
        if (pass == 0)
            device.SetTransform(D3DTS_WORLD, &identity);
    }
    Apply(device, kCommonRenderStates);
    if (!m_pretransformed)
        Apply(device, kSpaceRenderStates);
    for (const StageSetting& setting : kStageStates)
        device.SetTextureStageState(setting.stage, setting.type, setting.value);
    // Only one of the two transparency mechanisms is recorded, the same one DrawTransform toggles
    // per draw.
    if (m_useAlphaBlend)
        Apply(device, kBlendStates);
    else
        Apply(device, kAlphaTestStates);
    // The caller's texture and stream are saved and restored; the sprite sets its own per draw.
    if (pass == 0) {
        device.SetTexture(0, nullptr);
        device.SetStreamSource(0, nullptr, 0);
    }
    // The token names the block for later capture, apply and delete calls.
    device.EndStateBlock(&token);
}

HRESULT SpriteRenderer::Begin()
{
    // A second Begin is refused, so the state captured by the first is not overwritten.
    if (m_inBegin)
        return E_FAIL;
    // A zero token means nothing is recorded yet, on the first call or after OnLostDevice deleted
    // the blocks.
    if (m_savedStateBlock == 0) {
        RecordStateBlock(0, m_savedStateBlock);
        RecordStateBlock(1, m_spriteStateBlock);
    }
    // Capture must come before apply, or the sprite's own values would be saved as the caller's.
    m_device->CaptureStateBlock(m_savedStateBlock);
    m_device->ApplyStateBlock(m_spriteStateBlock);
    if (!m_pretransformed) {
        // Pixel coordinates to clip space with the half-pixel offset built in, and z forced to 0.
        D3DVIEWPORT8 viewport{};
        m_device->GetViewport(&viewport);
        const float w = float(viewport.Width);
        const float h = float(viewport.Height);
        D3DMATRIX world{};
        // Example: for a 640x480 viewport, pixel x = 0 maps to -1/640 - 1, about -1.0016, and x =
        // 640 to 1 - 1/640; y = 0 maps to 1 + 1/480 with y running downward, each shifted half a
        // pixel. _33 stays 0, so every vertex lands at z = 0.
        world._11 = 2.f / w;
        world._22 = -2.f / h;
        world._41 = -1.f / w - 1.f;
        world._42 = 1.f / h + 1.f;
        world._44 = 1.f;
        m_device->SetTransform(D3DTS_WORLD, &world);
    }
    m_inBegin = true;
    return S_OK;
}

HRESULT SpriteRenderer::End()
{
    if (!m_inBegin)
        return E_FAIL;
    // Restores the caller's states, world matrix, texture and stream captured in Begin.
    m_device->ApplyStateBlock(m_savedStateBlock);
    m_inBegin = false;
    return S_OK;
}

HRESULT SpriteRenderer::Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const ZolkVector2* scaling,
                             const ZolkVector2* rotationCenter, float rotation, const ZolkVector2* translation,
                             D3DCOLOR color)
{
    ZolkVector3 scale3, center3, translation3;
    ZolkQuaternion turn;
    // Each missing argument leaves its stage out: null scaling scales nothing, a null
    // rotationCenter rotates about the origin, and a zero angle skips rotation.
    if (scaling)
        scale3 = ZolkVector3(scaling->x, scaling->y, 1.f);
    if (rotationCenter)
        center3 = ZolkVector3(rotationCenter->x, rotationCenter->y, 0.f);
    if (translation)
        translation3 = ZolkVector3(translation->x, translation->y, 0.f);
    if (rotation != 0.f)
        turn = ZolkQuaternion(0.f, 0.f, std::sin(-rotation / 2.f), std::cos(-rotation / 2.f));
    ZolkMatrix transform;
    ZolkMatrixTransformation(&transform, nullptr, nullptr, scaling ? &scale3 : nullptr,
                             rotationCenter ? &center3 : nullptr, rotation != 0.f ? &turn : nullptr,
                             translation ? &translation3 : nullptr);
    return DrawTransform(texture, sourceRect, &transform, color);
}

HRESULT SpriteRenderer::DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect, const ZolkMatrix* transform,
                                      D3DCOLOR color)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    D3DSURFACE_DESC desc{};
    ZOLK_TRY(texture->GetLevelDesc(0, &desc));
    // The whole top level by default; its width and height also normalise the texture coordinates
    // below.
    RECT rect{0, 0, LONG(desc.Width), LONG(desc.Height)};
    if (sourceRect) {
        if (!IsValidSourceRect(*sourceRect, desc.Width, desc.Height))
            return D3DERR_INVALIDCALL;
        rect = *sourceRect;
    }
    // A colour alpha below 0xFF or a format with texel alpha switches transparency on; 0xFFFFFFFF
    // on a format without alpha draws opaque.
    const bool transparent = (color >> 24) != 0xFF || HasTexelAlpha(desc.Format);

    // Outside a Begin/End pair this single draw is wrapped in its own, restoring the caller's
    // states afterwards.
    const bool bracketed = !m_inBegin;
    if (bracketed)
        ZOLK_TRY(Begin());

    m_device->SetTexture(0, texture);
    m_device->SetRenderState(m_useAlphaBlend ? D3DRS_ALPHABLENDENABLE : D3DRS_ALPHATESTENABLE,
                             transparent ? TRUE : FALSE);

    const float w = float(rect.right - rect.left);
    const float h = float(rect.bottom - rect.top);
    // Example: a 256-wide texture with rect.left = 64 and rect.right = 128 gives u from 0.25 to
    // 0.5 and a quad 64 units wide.
    const float inverseWidth = 1.f / float(desc.Width);
    const float inverseHeight = 1.f / float(desc.Height);
    const float uLeft = float(rect.left) * inverseWidth;
    const float uRight = float(rect.right) * inverseWidth;
    const float vTop = float(rect.top) * inverseHeight;
    const float vBottom = float(rect.bottom) * inverseHeight;

    // The corners in fan order with their texture coordinates.
    ZolkVector3 corners[4] = {{0.f, 0.f, 0.f}, {0.f, h, 0.f}, {w, h, 0.f}, {w, 0.f, 0.f}};
    const float us[4] = {uLeft, uLeft, uRight, uRight};
    const float vs[4] = {vTop, vBottom, vBottom, vTop};
    // Corners are transformed in place; us and vs stay paired with them by index, so the fan order
    // above must not change.
    if (transform)
        for (ZolkVector3& corner : corners)
            ZolkVec3TransformCoord(&corner, &corner, transform);

    // Screen vertices move up and left by half a pixel so texel centres fall on pixel centres; the
    // untransformed path gets the same shift from the world matrix set in Begin.
    if (m_pretransformed) {
        ScreenVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = ScreenVertex{corners[i].x - 0.5f, corners[i].y - 0.5f, 0.f, 1.f, color, us[i], vs[i]};
        // Four vertices in a fan make the two triangles of the quad.
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(ScreenVertex));
    } else {
        SpaceVertex quad[4];
        for (int i = 0; i < 4; ++i)
            quad[i] = SpaceVertex{corners[i].x, corners[i].y, corners[i].z, color, us[i], vs[i]};
        m_device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(SpaceVertex));
    }

    if (bracketed)
        ZOLK_TRY(End());
    return S_OK;
}

void SpriteRenderer::DeleteStateBlocks()
{
    if (!m_device)
        return;
    if (m_spriteStateBlock)
        m_device->DeleteStateBlock(m_spriteStateBlock);
    if (m_savedStateBlock)
        m_device->DeleteStateBlock(m_savedStateBlock);
    // Zeroed tokens make the next Begin record fresh blocks.
    m_spriteStateBlock = m_savedStateBlock = 0;
}

HRESULT SpriteRenderer::OnLostDevice()
{
    // State blocks are dropped before the device is reset; Begin records them again afterwards.
    DeleteStateBlocks();
    return S_OK;
}

// Nothing to rebuild here, as Begin records the state blocks on demand.
HRESULT SpriteRenderer::OnResetDevice() { return S_OK; }

}  // namespace zolk

ZOLK_API HRESULT WINAPI ZolkCreateSprite(IDirect3DDevice8* pDevice, IZolkSprite** ppSprite)
{
    // Any exception is reported as E_OUTOFMEMORY rather than leaving the exported function.
    try {
        return zolk::SpriteRenderer::Create(pDevice, ppSprite);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
