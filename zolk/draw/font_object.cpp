/*
 * Creates the IZolkFont object from a LOGFONTA. It acquires the device's text renderer, creates a
 * GDI font, and hands both to a reference-counted FontObject that passes drawing and device-state
 * calls to that renderer along with its own font. Create keeps the renderer and font in two local
 * guards, so an early return frees whatever was already obtained. The exported functions check
 * their arguments, null the out pointer and turn exceptions into E_OUTOFMEMORY. ZolkCreateFont
 * reads the description out of an existing HFONT and then takes the indirect path, so the new
 * object always owns a GDI font of its own.
 */
#include "zolk/draw/font_object.h"

#include "zolk/core/memory.h"

namespace zolk {
namespace {

// Owns the renderer reference and the GDI font until the font object takes them over.
struct RendererReference {
    // Non-null only while Create still owns the reference; Create nulls it once the font object
    // has taken it over.
    TextRenderer* renderer = nullptr;
    ~RendererReference()
    {
        if (renderer)
            renderer->Release();
    }
};
struct GdiFont {
    HFONT font = nullptr;
    ~GdiFont()
    {
        if (font)
            DeleteObject(font);
    }
};

}  // namespace

HRESULT FontObject::Create(IDirect3DDevice8* device, const LOGFONTA& description, IZolkFont** font)
{
    RendererReference renderer;
    // A failure here returns before any GDI font exists, so the guard has nothing to release.
    if (const HRESULT hr = TextRenderer::Acquire(device, &renderer.renderer); FAILED(hr))
        return hr;
    GdiFont gdiFont{CreateFontIndirectA(&description)};
    // Returning here releases the renderer through its guard.
    if (!gdiFont.font)
        return E_OUTOFMEMORY;
    // If no object is made, both guards still own the renderer and the font and free them on
    // return.
    FontObject* created = NewObject<FontObject>(gdiFont.font, description, renderer.renderer, device);
    if (!created)
        return E_OUTOFMEMORY;
    // Nulling the guards hands both resources to the new object, so the guards' destructors do
    // nothing.
    gdiFont.font = nullptr;
    renderer.renderer = nullptr;
    *font = created;
    return S_OK;
}

FontObject::FontObject(HFONT font, const LOGFONTA& description, TextRenderer* renderer, IDirect3DDevice8* device)
    : m_font(font), m_description(description), m_renderer(renderer), m_device(ComPtr<IDirect3DDevice8>::Retain(device))
{
}

// Runs only from Release when the count reaches zero. It gives back the one renderer reference and
// the GDI font that Create handed over, with the font deleted last.
FontObject::~FontObject()
{
    m_renderer->RestoreFont();
    m_renderer->Release();
    DeleteObject(m_font);
}

// Only IUnknown and IZolkFont are answered. Success adds a reference the caller must release; any
// other IID nulls the out pointer.
HRESULT FontObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IZolkFont) {
        AddRef();
        *object = static_cast<IZolkFont*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// The count starts at 1, so the pointer Create hands out owns the first reference.
ULONG FontObject::AddRef() { return ++m_refs; }

ULONG FontObject::Release()
{
    // The result is kept in a local because no member may be read once the object has deleted
    // itself.
    const ULONG remaining = --m_refs;
    if (remaining == 0)
        delete this;
    return remaining;
}

HRESULT FontObject::GetDevice(IDirect3DDevice8** device)
{
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = ComPtr<IDirect3DDevice8>(m_device).Detach();
    return S_OK;
}

HRESULT FontObject::GetLogFont(LOGFONTA* description)
{
    if (!description)
        return D3DERR_INVALIDCALL;
    *description = m_description;
    return S_OK;
}

HRESULT FontObject::Begin() { return m_renderer->Begin(); }
HRESULT FontObject::End() { return m_renderer->End(); }
HRESULT FontObject::OnLostDevice() { return m_renderer->OnLostDevice(); }
HRESULT FontObject::OnResetDevice() { return m_renderer->OnResetDevice(); }

INT FontObject::DrawTextA(LPCSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color)
{
    // Both the A and W forms pass this object's HFONT. The bool tells the renderer whether the
    // text is wide.
    return m_renderer->DrawText(m_font, text, count, false, rect, format, color);
}

INT FontObject::DrawTextW(LPCWSTR text, INT count, LPRECT rect, DWORD format, D3DCOLOR color)
{
    return m_renderer->DrawText(m_font, text, count, true, rect, format, color);
}

}  // namespace zolk

ZOLK_API HRESULT WINAPI ZolkCreateFontIndirect(IDirect3DDevice8* pDevice, const LOGFONTA* pLogFont, IZolkFont** ppFont)
{
    // The out pointer is nulled before creation, so any later failure leaves the caller holding
    // null.
    if (!pDevice || !pLogFont || !ppFont)
        return D3DERR_INVALIDCALL;
    *ppFont = nullptr;
    // No exception crosses the exported boundary; every one becomes E_OUTOFMEMORY.
    try {
        return zolk::FontObject::Create(pDevice, *pLogFont, ppFont);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

ZOLK_API HRESULT WINAPI ZolkCreateFont(IDirect3DDevice8* pDevice, HFONT hFont, IZolkFont** ppFont)
{
    if (!pDevice || !ppFont)
        return D3DERR_INVALIDCALL;
    *ppFont = nullptr;
    LOGFONTA description{};
    // GetObjectA returns 0 for a handle it cannot describe, such as a null hFont.
    if (GetObjectA(hFont, sizeof(description), &description) == 0)
        return D3DERR_INVALIDCALL;
    return ZolkCreateFontIndirect(pDevice, &description, ppFont);
}
