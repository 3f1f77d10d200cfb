// State blocks: a recorded block holds exactly the states set while it was recorded; a created
// block holds the states of its kind. Capture refreshes a block's values from the device, Apply
// sets them on the device; neither touches a state the block does not hold.
#include <new>

#include "platform/d3d8/debug_runtime.h"
#include "platform/d3d8/device.h"
#include "platform/d3d8/drawing_state.h"
#include "platform/d3d8/surface.h"

namespace zolk::platform::d3d8 {

namespace {

// Hands out the token of a new block, whose mask is now final; the block stays with the caller on
// failure.
HRESULT StoreBlock(std::vector<std::unique_ptr<StateBlock>>& blocks, std::unique_ptr<StateBlock>& block, DWORD* token)
{
    // Builds the compact index list from the now final mask, so that Apply and Capture loop over
    // only the states the block holds.
    ListMaskedStates(block->mask, block->list);
    // Caps the count so that the token, which is the new size, stays inside a DWORD and below
    // 0xFFFFFFFF. Reaching the cap is reported as out of memory.
    if (blocks.size() >= 0xFFFFFFFEu)
        return E_OUTOFMEMORY;
    try {
        // A null slot is appended first, so a throwing push_back leaves block still owned by the
        // caller, which then frees it.
        blocks.push_back(nullptr);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    blocks.back() = std::move(block);
    *token = DWORD(blocks.size());
    return D3D_OK;
}

}  // namespace

HRESULT Device::BeginStateBlock()
{
    constexpr const char* call = "IDirect3DDevice8::BeginStateBlock";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is already being recorded", D3DERR_INVALIDCALL);
    // While recording is set, ApplyStateBlock, CaptureStateBlock, DeleteStateBlock and
    // CreateStateBlock all refuse to run.
    m_drawing->recording.reset(new (std::nothrow) StateBlock);
    if (!m_drawing->recording)
        return ReportFailure(call, "out of memory", E_OUTOFMEMORY);
    return D3D_OK;
}

HRESULT Device::EndStateBlock(DWORD* token)
{
    constexpr const char* call = "IDirect3DDevice8::EndStateBlock";
    if (!token)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *token = 0;
    if (!m_drawing->recording)
        return ReportFailure(call, "no state block is being recorded", D3DERR_INVALIDCALL);
    // Recording ends here even if storing fails. In that case the block is freed when block goes
    // out of scope.
    std::unique_ptr<StateBlock> block = std::move(m_drawing->recording);
    if (const HRESULT hr = StoreBlock(m_drawing->blocks, block, token); FAILED(hr))
        return ReportFailure(call, "out of memory", hr);
    return D3D_OK;
}

HRESULT Device::ApplyStateBlock(DWORD token)
{
    constexpr const char* call = "IDirect3DDevice8::ApplyStateBlock";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    StateBlock* block = m_drawing->FindBlock(token);
    if (!block)
        return ReportFailure(call, "unknown state block", D3DERR_INVALIDCALL);
    // Copies only the states the block holds, from its saved values into the current states. This
    // includes current.viewport, whatever the render target's size.
    CopyBlockStates(*block, block->values, m_drawing->current);
    // The viewport is the device's own; one that no longer fits the render target is left out.
    if (block->mask.viewport && m_renderTarget) {
        const D3DVIEWPORT8& viewport = block->values.viewport;
        const SurfaceShape& target = m_renderTarget->Shape();
        // The sums are widened to 64 bits so that X plus Width cannot wrap. For example, a 640 by
        // 480 target with X 600 and Width 100 gives 700 > 640, so m_viewport keeps its old value.
        // A zero width or height is also refused, and with no render target m_viewport is not
        // touched.
        if (std::uint64_t(viewport.X) + viewport.Width <= target.width &&
            std::uint64_t(viewport.Y) + viewport.Height <= target.height && viewport.Width && viewport.Height)
            m_viewport = viewport;
    }
    return D3D_OK;
}

HRESULT Device::CaptureStateBlock(DWORD token)
{
    constexpr const char* call = "IDirect3DDevice8::CaptureStateBlock";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    StateBlock* block = m_drawing->FindBlock(token);
    if (!block)
        return ReportFailure(call, "unknown state block", D3DERR_INVALIDCALL);
    // The live viewport is held in m_viewport, so it is copied into current first. Without this, a
    // block holding the viewport would capture an old value.
    m_drawing->current.viewport = m_viewport;
    CopyBlockStates(*block, m_drawing->current, block->values);
    return D3D_OK;
}

HRESULT Device::DeleteStateBlock(DWORD token)
{
    constexpr const char* call = "IDirect3DDevice8::DeleteStateBlock";
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    if (!m_drawing->FindBlock(token))
        return ReportFailure(call, "unknown state block", D3DERR_INVALIDCALL);
    // The slot is emptied, not erased, so the positions of later blocks, and therefore their
    // tokens, stay valid. StoreBlock only appends, so this token is not handed out again.
    m_drawing->blocks[token - 1].reset();
    return D3D_OK;
}

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE type, DWORD* token)
{
    constexpr const char* call = "IDirect3DDevice8::CreateStateBlock";
    if (!token)
        return ReportFailure(call, "null output", D3DERR_INVALIDCALL);
    *token = 0;
    if (m_drawing->recording)
        return ReportFailure(call, "a state block is being recorded", D3DERR_INVALIDCALL);
    std::unique_ptr<StateBlock> block(new (std::nothrow) StateBlock);
    if (!block)
        return ReportFailure(call, "out of memory", E_OUTOFMEMORY);
    // An unknown type fails here, and the unfinished block is freed on return.
    if (!MaskOfBlockType(type, block->mask))
        return ReportFailure(call, "unknown state block type", D3DERR_INVALIDCALL);
    // Syncs the live viewport before the initial capture, for the same reason as in
    // CaptureStateBlock.
    m_drawing->current.viewport = m_viewport;
    ListMaskedStates(block->mask, block->list);
    CopyBlockStates(*block, m_drawing->current, block->values);
    if (const HRESULT hr = StoreBlock(m_drawing->blocks, block, token); FAILED(hr))
        return ReportFailure(call, "out of memory", hr);
    return D3D_OK;
}

}  // namespace zolk::platform::d3d8
