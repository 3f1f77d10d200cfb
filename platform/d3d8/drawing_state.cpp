/*
 * Holds the device's state tables. Each render state and texture-stage state has a row giving its
 * initial value and the kind that decides which created state blocks hold it. SetDefaultStates
 * fills DeviceStates from these rows, and MaskOfBlockType turns a block type into a StateMask.
 * ListMaskedStates turns a mask into compact index lists, and CopyBlockStates uses the mask and
 * the lists together to copy only the held states between two DeviceStates, in either direction.
 * The lists must be rebuilt after the mask changes, because render, stage and transform entries
 * are copied only through them.
 */
#include "platform/d3d8/drawing_state.h"

#include <array>
#include <bit>

namespace zolk::platform::d3d8 {

namespace {

// Render and stage states are stored as DWORDs, so float-valued states keep the float's bit
// pattern. bit_cast keeps this usable in the constexpr tables.
constexpr DWORD FloatBits(float value) { return std::bit_cast<DWORD>(value); }

// Placeholder for the two defaults that depend on how the device was made.
constexpr DWORD kFromDevice = 0xFFFFFFFFu;

// One row per render state the device accepts. A state missing from the table fails IsRenderState
// and reports kNeitherKind.
struct RenderStateRow {
    D3DRENDERSTATETYPE state;
    DWORD initial;
    StateKind kind;
};

//                state                                 initial value               kind
constexpr std::array kRenderStates = {
    // clang-format off
    RenderStateRow{D3DRS_ZENABLE,                  kFromDevice,                kPixelKind},
    RenderStateRow{D3DRS_FILLMODE,                 D3DFILL_SOLID,              kPixelKind},
    RenderStateRow{D3DRS_SHADEMODE,                D3DSHADE_GOURAUD,           kBothKinds},
    RenderStateRow{D3DRS_LINEPATTERN,              0,                          kPixelKind},
    RenderStateRow{D3DRS_ZWRITEENABLE,             TRUE,                       kPixelKind},
    RenderStateRow{D3DRS_ALPHATESTENABLE,          FALSE,                      kPixelKind},
    RenderStateRow{D3DRS_LASTPIXEL,                TRUE,                       kPixelKind},
    RenderStateRow{D3DRS_SRCBLEND,                 D3DBLEND_ONE,               kPixelKind},
    RenderStateRow{D3DRS_DESTBLEND,                D3DBLEND_ZERO,              kPixelKind},
    RenderStateRow{D3DRS_CULLMODE,                 D3DCULL_CCW,                kVertexKind},
    RenderStateRow{D3DRS_ZFUNC,                    D3DCMP_LESSEQUAL,           kPixelKind},
    RenderStateRow{D3DRS_ALPHAREF,                 0,                          kPixelKind},
    RenderStateRow{D3DRS_ALPHAFUNC,                D3DCMP_ALWAYS,              kPixelKind},
    RenderStateRow{D3DRS_DITHERENABLE,             FALSE,                      kPixelKind},
    RenderStateRow{D3DRS_ALPHABLENDENABLE,         FALSE,                      kPixelKind},
    RenderStateRow{D3DRS_FOGENABLE,                FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_SPECULARENABLE,           FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_ZVISIBLE,                 0,                          kNeitherKind},
    RenderStateRow{D3DRS_FOGCOLOR,                 0,                          kVertexKind},
    RenderStateRow{D3DRS_FOGTABLEMODE,             D3DFOG_NONE,                kVertexKind},
    RenderStateRow{D3DRS_FOGSTART,                 FloatBits(0.f),             kBothKinds},
    RenderStateRow{D3DRS_FOGEND,                   FloatBits(1.f),             kBothKinds},
    RenderStateRow{D3DRS_FOGDENSITY,               FloatBits(1.f),             kBothKinds},
    RenderStateRow{D3DRS_EDGEANTIALIAS,            FALSE,                      kPixelKind},
    RenderStateRow{D3DRS_ZBIAS,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_RANGEFOGENABLE,           FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_STENCILENABLE,            FALSE,                      kPixelKind},
    RenderStateRow{D3DRS_STENCILFAIL,              D3DSTENCILOP_KEEP,          kPixelKind},
    RenderStateRow{D3DRS_STENCILZFAIL,             D3DSTENCILOP_KEEP,          kPixelKind},
    RenderStateRow{D3DRS_STENCILPASS,              D3DSTENCILOP_KEEP,          kPixelKind},
    RenderStateRow{D3DRS_STENCILFUNC,              D3DCMP_ALWAYS,              kPixelKind},
    RenderStateRow{D3DRS_STENCILREF,               0,                          kPixelKind},
    RenderStateRow{D3DRS_STENCILMASK,              0xFFFFFFFFu,                kPixelKind},
    RenderStateRow{D3DRS_STENCILWRITEMASK,         0xFFFFFFFFu,                kPixelKind},
    RenderStateRow{D3DRS_TEXTUREFACTOR,            0xFFFFFFFFu,                kPixelKind},
    RenderStateRow{D3DRS_WRAP0,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP1,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP2,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP3,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP4,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP5,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP6,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_WRAP7,                    0,                          kPixelKind},
    RenderStateRow{D3DRS_CLIPPING,                 TRUE,                       kVertexKind},
    RenderStateRow{D3DRS_LIGHTING,                 TRUE,                       kVertexKind},
    RenderStateRow{D3DRS_AMBIENT,                  0,                          kVertexKind},
    RenderStateRow{D3DRS_FOGVERTEXMODE,            D3DFOG_NONE,                kVertexKind},
    RenderStateRow{D3DRS_COLORVERTEX,              TRUE,                       kVertexKind},
    RenderStateRow{D3DRS_LOCALVIEWER,              TRUE,                       kVertexKind},
    RenderStateRow{D3DRS_NORMALIZENORMALS,         FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_DIFFUSEMATERIALSOURCE,    D3DMCS_COLOR1,              kVertexKind},
    RenderStateRow{D3DRS_SPECULARMATERIALSOURCE,   D3DMCS_COLOR2,              kVertexKind},
    RenderStateRow{D3DRS_AMBIENTMATERIALSOURCE,    D3DMCS_MATERIAL,            kVertexKind},
    RenderStateRow{D3DRS_EMISSIVEMATERIALSOURCE,   D3DMCS_MATERIAL,            kVertexKind},
    RenderStateRow{D3DRS_VERTEXBLEND,              D3DVBF_DISABLE,             kVertexKind},
    RenderStateRow{D3DRS_CLIPPLANEENABLE,          0,                          kVertexKind},
    RenderStateRow{D3DRS_SOFTWAREVERTEXPROCESSING, kFromDevice,                kVertexKind},
    RenderStateRow{D3DRS_POINTSIZE,                FloatBits(1.f),             kVertexKind},
    RenderStateRow{D3DRS_POINTSIZE_MIN,            FloatBits(0.f),             kVertexKind},
    RenderStateRow{D3DRS_POINTSPRITEENABLE,        FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_POINTSCALEENABLE,         FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_POINTSCALE_A,             FloatBits(1.f),             kVertexKind},
    RenderStateRow{D3DRS_POINTSCALE_B,             FloatBits(0.f),             kVertexKind},
    RenderStateRow{D3DRS_POINTSCALE_C,             FloatBits(0.f),             kVertexKind},
    RenderStateRow{D3DRS_MULTISAMPLEANTIALIAS,     TRUE,                       kVertexKind},
    RenderStateRow{D3DRS_MULTISAMPLEMASK,          0xFFFFFFFFu,                kVertexKind},
    RenderStateRow{D3DRS_PATCHEDGESTYLE,           D3DPATCHEDGE_DISCRETE,      kVertexKind},
    RenderStateRow{D3DRS_PATCHSEGMENTS,            FloatBits(1.f),             kVertexKind},
    RenderStateRow{D3DRS_DEBUGMONITORTOKEN,        D3DDMT_ENABLE,              kNeitherKind},
    RenderStateRow{D3DRS_POINTSIZE_MAX,            FloatBits(64.f),            kVertexKind},
    RenderStateRow{D3DRS_INDEXEDVERTEXBLENDENABLE, FALSE,                      kVertexKind},
    RenderStateRow{D3DRS_COLORWRITEENABLE,         0xF,                        kPixelKind},
    RenderStateRow{D3DRS_TWEENFACTOR,              FloatBits(0.f),             kVertexKind},
    RenderStateRow{D3DRS_BLENDOP,                  D3DBLENDOP_ADD,             kPixelKind},
    RenderStateRow{D3DRS_POSITIONORDER,            D3DORDER_CUBIC,             kVertexKind},
    RenderStateRow{D3DRS_NORMALORDER,              D3DORDER_LINEAR,            kVertexKind},
    // clang-format on
};

// Same shape as RenderStateRow, for texture stage states. Each row applies to every stage.
struct StageStateRow {
    D3DTEXTURESTAGESTATETYPE type;
    DWORD initial;  // stage 0 of COLOROP and ALPHAOP and TEXCOORDINDEX differ; see SetDefaultStates
    StateKind kind;
};

//                type                              initial value          kind
constexpr std::array kStageStates = {
    // clang-format off
    StageStateRow{D3DTSS_COLOROP,               D3DTOP_DISABLE,        kPixelKind},
    StageStateRow{D3DTSS_COLORARG1,             D3DTA_TEXTURE,         kPixelKind},
    StageStateRow{D3DTSS_COLORARG2,             D3DTA_CURRENT,         kPixelKind},
    StageStateRow{D3DTSS_ALPHAOP,               D3DTOP_DISABLE,        kPixelKind},
    StageStateRow{D3DTSS_ALPHAARG1,             D3DTA_TEXTURE,         kPixelKind},
    StageStateRow{D3DTSS_ALPHAARG2,             D3DTA_CURRENT,         kPixelKind},
    StageStateRow{D3DTSS_BUMPENVMAT00,          FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_BUMPENVMAT01,          FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_BUMPENVMAT10,          FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_BUMPENVMAT11,          FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_TEXCOORDINDEX,         0,                     kVertexKind},
    StageStateRow{D3DTSS_ADDRESSU,              D3DTADDRESS_WRAP,      kPixelKind},
    StageStateRow{D3DTSS_ADDRESSV,              D3DTADDRESS_WRAP,      kPixelKind},
    StageStateRow{D3DTSS_BORDERCOLOR,           0,                     kPixelKind},
    StageStateRow{D3DTSS_MAGFILTER,             D3DTEXF_POINT,         kPixelKind},
    StageStateRow{D3DTSS_MINFILTER,             D3DTEXF_POINT,         kPixelKind},
    StageStateRow{D3DTSS_MIPFILTER,             D3DTEXF_NONE,          kPixelKind},
    StageStateRow{D3DTSS_MIPMAPLODBIAS,         FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_MAXMIPLEVEL,           0,                     kPixelKind},
    StageStateRow{D3DTSS_MAXANISOTROPY,         1,                     kPixelKind},
    StageStateRow{D3DTSS_BUMPENVLSCALE,         FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_BUMPENVLOFFSET,        FloatBits(0.f),        kPixelKind},
    StageStateRow{D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE,       kVertexKind},
    StageStateRow{D3DTSS_ADDRESSW,              D3DTADDRESS_WRAP,      kPixelKind},
    StageStateRow{D3DTSS_COLORARG0,             D3DTA_CURRENT,         kPixelKind},
    StageStateRow{D3DTSS_ALPHAARG0,             D3DTA_CURRENT,         kPixelKind},
    StageStateRow{D3DTSS_RESULTARG,             D3DTA_CURRENT,         kPixelKind},
    // clang-format on
};

// A linear search over the static table. It returns a pointer into the table, or null for an
// unknown state.
const RenderStateRow* FindRenderState(D3DRENDERSTATETYPE state)
{
    for (const RenderStateRow& row : kRenderStates)
        if (row.state == state)
            return &row;
    return nullptr;
}

const StageStateRow* FindStageState(D3DTEXTURESTAGESTATETYPE type)
{
    for (const StageStateRow& row : kStageStates)
        if (row.type == type)
            return &row;
    return nullptr;
}

// Checks at compile time that every state value indexes inside its slot array. SetDefaultStates
// and MaskOfBlockType rely on this when they index directly by enum value.
static_assert([] {
    for (const RenderStateRow& row : kRenderStates)
        if (DWORD(row.state) >= kRenderStateSlots)
            return false;
    for (const StageStateRow& row : kStageStates)
        if (DWORD(row.type) >= kStageStateSlots)
            return false;
    return true;
}());

// Ones on the diagonal and zeros elsewhere. SetDefaultStates gives this matrix to every transform
// slot.
D3DMATRIX Identity()
{
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.f;
    return m;
}

}  // namespace

UINT TransformSlot(D3DTRANSFORMSTATETYPE state)
{
    const DWORD value = state;
    if (value == D3DTS_VIEW)
        return kViewSlot;
    if (value == D3DTS_PROJECTION)
        return kProjectionSlot;
    // Texture transforms map to slots 2 to 9. For example, D3DTS_TEXTURE3 gives 2 + 3 = 5.
    if (value >= D3DTS_TEXTURE0 && value <= D3DTS_TEXTURE7)
        return 2 + (value - D3DTS_TEXTURE0);
    // D3DTS_WORLD is world matrix 0, and world matrix n is D3DTS_WORLD + n. So
    // D3DTS_WORLDMATRIX(3) maps to kWorldSlot + 3, and n may go up to 255.
    if (value >= DWORD(D3DTS_WORLD) && value < DWORD(D3DTS_WORLD) + 256)
        return kWorldSlot + (value - DWORD(D3DTS_WORLD));
    // Any other value, including D3DTS_WORLDMATRIX(256), gets kNoSlot, which callers must check
    // for.
    return kNoSlot;
}

bool IsRenderState(D3DRENDERSTATETYPE state) { return FindRenderState(state) != nullptr; }

StateKind RenderStateKind(D3DRENDERSTATETYPE state)
{
    const RenderStateRow* row = FindRenderState(state);
    // Unknown states report kNeitherKind, the same kind as table rows marked that way.
    return row ? row->kind : kNeitherKind;
}

bool IsStageState(D3DTEXTURESTAGESTATETYPE type) { return FindStageState(type) != nullptr; }

StateKind StageStateKind(D3DTEXTURESTAGESTATETYPE type)
{
    const StageStateRow* row = FindStageState(type);
    return row ? row->kind : kNeitherKind;
}

void SetDefaultStates(DeviceStates& states, bool depthEnabled, bool softwareVertexProcessing)
{
    // The table is copied first and the specific overrides follow. Reversing the order would undo
    // the overrides.
    for (const RenderStateRow& row : kRenderStates)
        states.render[row.state] = row.initial;
    states.render[D3DRS_ZENABLE] = depthEnabled ? D3DZB_TRUE : D3DZB_FALSE;
    states.render[D3DRS_SOFTWAREVERTEXPROCESSING] = softwareVertexProcessing ? TRUE : FALSE;
    for (UINT s = 0; s < kTextureStages; ++s) {
        for (const StageStateRow& row : kStageStates)
            states.stage[s][row.type] = row.initial;
        // Stage s reads texture coordinate set s by default, replacing the table's 0. For example,
        // stage 3 reads set 3.
        states.stage[s][D3DTSS_TEXCOORDINDEX] = s;
    }
    // Only stage 0 is enabled by default. It multiplies COLORARG1 (texture) by COLORARG2 (current)
    // and passes the texture alpha. Every later stage keeps D3DTOP_DISABLE.
    states.stage[0][D3DTSS_COLOROP] = D3DTOP_MODULATE;
    states.stage[0][D3DTSS_ALPHAOP] = D3DTOP_SELECTARG1;
    for (D3DMATRIX& matrix : states.transforms)
        matrix = Identity();
    for (auto& texture : states.textures)
        texture = {};
    for (StreamBinding& stream : states.streams)
        stream = {};
    states.indices = {};
    states.vertexShader = 0;
    states.pixelShader = 0;
    // Zeroed here. The device keeps its live viewport separately and copies it in before each
    // capture.
    states.viewport = {};
    states.material = {};
    for (auto& plane : states.clipPlanes)
        plane[0] = plane[1] = plane[2] = plane[3] = 0.f;
}

// An unknown type returns false before the mask is cleared, so the caller's mask is left as it
// was.
bool MaskOfBlockType(D3DSTATEBLOCKTYPE type, StateMask& mask)
{
    if (type != D3DSBT_ALL && type != D3DSBT_PIXELSTATE && type != D3DSBT_VERTEXSTATE)
        return false;
    // Kinds are tested as bits. ALL wants kBothKinds, PIXELSTATE wants kPixelKind and VERTEXSTATE
    // wants kVertexKind, and a row joins the mask when its kind shares a bit with wanted.
    const unsigned wanted = type == D3DSBT_ALL ? kBothKinds : type == D3DSBT_PIXELSTATE ? kPixelKind : kVertexKind;
    // Clears the mask so that nothing set before survives.
    mask = {};
    for (const RenderStateRow& row : kRenderStates)
        mask.render[row.state] = (row.kind & wanted) != 0;
    for (UINT s = 0; s < kTextureStages; ++s)
        for (const StageStateRow& row : kStageStates)
            mask.stage[s * kStageStateSlots + row.type] = (row.kind & wanted) != 0;
    mask.vertexShader = (wanted & kVertexKind) != 0;
    mask.pixelShader = (wanted & kPixelKind) != 0;
    // Only ALL holds transforms, textures, stream bindings, clip planes, the index binding, the
    // viewport and the material. Pixel and vertex blocks leave all of these out.
    if (type == D3DSBT_ALL) {
        mask.transforms.set();
        mask.textures.set();
        mask.streams.set();
        mask.clipPlanes.set();
        mask.indices = mask.viewport = mask.material = true;
    }
    return true;
}

void ListMaskedStates(const StateMask& mask, StateList& list)
{
    // The counts are reset first, so the lists always match the mask exactly and stay in ascending
    // order.
    list.renderCount = list.stageCount = list.transformCount = 0;
    for (UINT i = 0; i < kRenderStateSlots; ++i)
        if (mask.render[i])
            list.render[list.renderCount++] = WORD(i);
    for (UINT i = 0; i < kTextureStages * kStageStateSlots; ++i)
        if (mask.stage[i])
            list.stage[list.stageCount++] = WORD(i);
    for (UINT i = 0; i < kTransformSlots; ++i)
        if (mask.transforms[i])
            list.transforms[list.transformCount++] = WORD(i);
}

// The direction is set by the argument order. Apply passes the block's values as from and the
// current states as to, and Capture passes the reverse.
void CopyBlockStates(const StateBlock& block, const DeviceStates& from, DeviceStates& to)
{
    const StateMask& mask = block.mask;
    const StateList& list = block.list;
    // Render, stage and transform states are reached only through the lists. If the lists were
    // never built, none of these is copied.
    for (UINT k = 0; k < list.renderCount; ++k)
        to.render[list.render[k]] = from.render[list.render[k]];
    for (UINT k = 0; k < list.stageCount; ++k) {
        // Reverses the flat stage index. For example, with 28 slots per stage, index 61 gives
        // stage 2, type 5.
        const UINT stage = list.stage[k] / kStageStateSlots, type = list.stage[k] % kStageStateSlots;
        to.stage[stage][type] = from.stage[stage][type];
    }
    for (UINT k = 0; k < list.transformCount; ++k)
        to.transforms[list.transforms[k]] = from.transforms[list.transforms[k]];
    // Textures, streams and clip planes have no lists, so they are tested against the mask
    // directly.
    for (UINT s = 0; s < kTextureStages; ++s)
        if (mask.textures[s])
            to.textures[s] = from.textures[s];
    for (UINT i = 0; i < kStreams; ++i)
        if (mask.streams[i])
            to.streams[i] = from.streams[i];
    for (UINT i = 0; i < kClipPlanes; ++i)
        if (mask.clipPlanes[i])
            for (int k = 0; k < 4; ++k)
                to.clipPlanes[i][k] = from.clipPlanes[i][k];
    if (mask.indices)
        to.indices = from.indices;
    if (mask.vertexShader)
        to.vertexShader = from.vertexShader;
    if (mask.pixelShader)
        to.pixelShader = from.pixelShader;
    // Copied whatever the render target's size. ApplyStateBlock checks that the viewport fits
    // separately, before it changes the device's live viewport.
    if (mask.viewport)
        to.viewport = from.viewport;
    if (mask.material)
        to.material = from.material;
}

}  // namespace zolk::platform::d3d8
