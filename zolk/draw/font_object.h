// The object behind IZolkFont: a GDI font, the description it was made from, and the device's
// shared text renderer.
#pragma once

#include "zolk/core/com_ptr.h"
#include "zolk/draw/text_renderer.h"
#include "zolk/font.h"

namespace zolk {

class FontObject final : public IZolkFont {
public:
    static HRESULT Create(IDirect3DDevice8* device, const LOGFONTA& description, IZolkFont** font);

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** device) override;
    HRESULT STDMETHODCALLTYPE GetLogFont(LOGFONTA* description) override;
    HRESULT STDMETHODCALLTYPE Begin() override;
    INT STDMETHODCALLTYPE DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override;
    INT STDMETHODCALLTYPE DrawTextW(LPCWSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color) override;
    HRESULT STDMETHODCALLTYPE End() override;
    HRESULT STDMETHODCALLTYPE OnLostDevice() override;
    HRESULT STDMETHODCALLTYPE OnResetDevice() override;

    FontObject(HFONT font, const LOGFONTA& description, TextRenderer* renderer, IDirect3DDevice8* device);
    ~FontObject();

    // For tests: the renderer the font draws with.
    TextRenderer* Renderer() const { return m_renderer; }

private:
    ULONG m_refs = 1;
    HFONT m_font;
    LOGFONTA m_description;
    TextRenderer* m_renderer;
    ComPtr<IDirect3DDevice8> m_device;
};

}  // namespace zolk
