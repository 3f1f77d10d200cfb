// The object behind IZolkSprite.
#pragma once

#include "zolk/core/com_ptr.h"
#include "zolk/draw/sprite.h"

namespace zolk {

// Implements IZolkSprite; each instance holds a device reference and two state-block tokens, and
// draws one quad per Draw call.
class SpriteRenderer final : public IZolkSprite {
public:
    // Takes a reference on the device and reads the two capability flags.
    static HRESULT Create(IDirect3DDevice8* device, IZolkSprite** sprite);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE Begin() override;
    HRESULT STDMETHODCALLTYPE Draw(IDirect3DTexture8* texture, const RECT* sourceRect, const ZolkVector2* scaling,
                                   const ZolkVector2* rotationCenter, float rotation, const ZolkVector2* translation,
                                   D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE DrawTransform(IDirect3DTexture8* texture, const RECT* sourceRect,
                                            const ZolkMatrix* transform, D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE End() override;
    HRESULT STDMETHODCALLTYPE OnLostDevice() override;
    HRESULT STDMETHODCALLTYPE OnResetDevice() override;

    SpriteRenderer(ComPtr<IDirect3DDevice8> device, bool useAlphaBlend, bool pretransformed);
    ~SpriteRenderer();

private:
    // Records the caller's states to save (pass 0) and the sprite's own (pass 1).
    void RecordStateBlock(int pass, DWORD& token);
    // Frees both state blocks and zeroes their tokens; does nothing without a device.
    void DeleteStateBlocks();

    // Starts at 1: the reference Create hands out.
    ULONG m_refs = 1;
    ComPtr<IDirect3DDevice8> m_device;
    // True between a successful Begin and End; DrawTransform wraps itself when false.
    bool m_inBegin = false;
    // Zero until the first Begin records it, and again after OnLostDevice.
    DWORD m_savedStateBlock = 0;
    DWORD m_spriteStateBlock = 0;
    // Both chosen once in Create from the device caps, never changed afterwards.
    bool m_useAlphaBlend;
    bool m_pretransformed;
};

}  // namespace zolk
