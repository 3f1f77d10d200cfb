// The drawing state of the software device: render and texture-stage states, transforms, bound
// textures, streams and indices, shaders, material and clip planes; and the state blocks that
// record and restore parts of it.
#pragma once

#include <bitset>
#include <memory>
#include <utility>
#include <vector>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/device_child.h"

namespace zolk::platform::d3d8 {

constexpr UINT kRenderStateSlots = 256;  // every D3DRENDERSTATETYPE is below this
constexpr UINT kTextureStages = 8;
constexpr UINT kStageStateSlots = 32;  // every D3DTEXTURESTAGESTATETYPE is below this
constexpr UINT kStreams = 16;
constexpr UINT kClipPlanes = 6;
// View, projection, the eight texture transforms and the 256 world matrices.
constexpr UINT kTransformSlots = 2 + 8 + 256;
constexpr UINT kNoSlot = 0xFFFFFFFFu;

// The slot of a transform, kNoSlot for a state that names none.
UINT TransformSlot(D3DTRANSFORMSTATETYPE state);
constexpr UINT kWorldSlot = 10;
constexpr UINT kViewSlot = 0;
constexpr UINT kProjectionSlot = 1;

// Which parts of the pipeline a state belongs to, for CreateStateBlock.
enum StateKind : unsigned { kNeitherKind = 0, kPixelKind = 1, kVertexKind = 2, kBothKinds = 3 };

bool IsRenderState(D3DRENDERSTATETYPE state);
StateKind RenderStateKind(D3DRENDERSTATETYPE state);
bool IsStageState(D3DTEXTURESTAGESTATETYPE type);
StateKind StageStateKind(D3DTEXTURESTAGESTATETYPE type);

// A bind reference on an object of the device together with the interface it was bound through.
// Bind references keep the object but not the device alive, so a device and what is bound to it
// cannot keep each other.
template <class Interface>
class Binding {
public:
    Binding() = default;
    Binding(Interface* object, DeviceChild* child) : m_interface(object), m_child(child)
    {
        if (m_child)
            m_child->AddBindRef();
    }
    Binding(const Binding& other) : Binding(other.m_interface, other.m_child) { }
    Binding(Binding&& other) noexcept
        : m_interface(std::exchange(other.m_interface, nullptr)), m_child(std::exchange(other.m_child, nullptr))
    {
    }
    Binding& operator=(Binding other) noexcept
    {
        std::swap(m_interface, other.m_interface);
        std::swap(m_child, other.m_child);
        return *this;
    }
    ~Binding()
    {
        if (m_child)
            m_child->ReleaseBindRef();
    }

    Interface* Get() const { return m_interface; }
    // A public reference for a caller asking what is bound.
    Interface* Share() const
    {
        if (m_interface)
            m_interface->AddRef();
        return m_interface;
    }

private:
    Interface* m_interface = nullptr;
    DeviceChild* m_child = nullptr;
};

struct StreamBinding {
    Binding<IDirect3DVertexBuffer8> buffer;
    UINT stride = 0;
};

struct IndexBinding {
    Binding<IDirect3DIndexBuffer8> buffer;
    UINT baseVertex = 0;
};

struct DeviceStates {
    DWORD render[kRenderStateSlots] = {};
    DWORD stage[kTextureStages][kStageStateSlots] = {};
    D3DMATRIX transforms[kTransformSlots] = {};
    Binding<IDirect3DBaseTexture8> textures[kTextureStages];
    StreamBinding streams[kStreams];
    IndexBinding indices;
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    D3DVIEWPORT8 viewport{};
    D3DMATERIAL8 material{};
    float clipPlanes[kClipPlanes][4] = {};
};

// The states a block covers.
struct StateMask {
    std::bitset<kRenderStateSlots> render;
    std::bitset<kTextureStages * kStageStateSlots> stage;
    std::bitset<kTransformSlots> transforms;
    std::bitset<kTextureStages> textures;
    std::bitset<kStreams> streams;
    std::bitset<kClipPlanes> clipPlanes;
    bool indices = false;
    bool vertexShader = false;
    bool pixelShader = false;
    bool viewport = false;
    bool material = false;
};

// The render states, texture-stage states and transforms of a mask as lists of slots, so that
// capturing and applying a block visits only what it holds.
struct StateList {
    WORD render[kRenderStateSlots];
    WORD stage[kTextureStages * kStageStateSlots];  // stage * kStageStateSlots + type
    WORD transforms[kTransformSlots];
    UINT renderCount = 0;
    UINT stageCount = 0;
    UINT transformCount = 0;
};

void ListMaskedStates(const StateMask& mask, StateList& list);

// The states of a new device (depth test on when it has an automatic depth buffer).
void SetDefaultStates(DeviceStates& states, bool depthEnabled, bool softwareVertexProcessing);

// The mask of D3DSBT_ALL, D3DSBT_PIXELSTATE or D3DSBT_VERTEXSTATE.
bool MaskOfBlockType(D3DSTATEBLOCKTYPE type, StateMask& mask);

// A block's mask is final once it is stored; `list` is made from it then.
struct StateBlock {
    StateMask mask;
    StateList list;
    DeviceStates values;
};

// Copies the states a stored block holds from one record to the other.
void CopyBlockStates(const StateBlock& block, const DeviceStates& from, DeviceStates& to);

struct Device::DrawingState {
    DeviceStates current;
    // The block being recorded between BeginStateBlock and EndStateBlock: while it exists, state
    // changes go into it instead of the device.
    std::unique_ptr<StateBlock> recording;
    // Token n is blocks[n - 1]; deleted tokens leave an empty entry so that tokens stay unique.
    std::vector<std::unique_ptr<StateBlock>> blocks;

    // Where a state change goes, and which mask records it (null when it goes to the device).
    DeviceStates& Target() { return recording ? recording->values : current; }
    StateMask* RecordingMask() { return recording ? &recording->mask : nullptr; }
    StateBlock* FindBlock(DWORD token)
    {
        return token != 0 && token <= blocks.size() ? blocks[token - 1].get() : nullptr;
    }
};

}  // namespace zolk::platform::d3d8
