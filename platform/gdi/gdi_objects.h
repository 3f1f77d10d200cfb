// Internal: the GDI objects behind the handles, and the table of live ones that every entry point
// checks a handle against before using it.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/gdi/font_face.h"
#include "platform/gdi/wingdi.h"

namespace zolk::platform::gdi {

enum class GdiKind { Font, Bitmap, DeviceContext };

class GdiObject {
public:
    GdiObject(GdiKind kind, bool stock) : m_kind(kind), m_stock(stock) { }
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    GdiKind Kind() const { return m_kind; }
    bool IsStock() const { return m_stock; }
    // Device contexts holding the object; it cannot be deleted while any does.
    int m_selections = 0;

private:
    GdiKind m_kind;
    bool m_stock;
};

// A logical font: the description as given, and the face it stands for once it is first used.
class Font final : public GdiObject {
public:
    Font(const LOGFONTW& description, bool stock) : GdiObject(GdiKind::Font, stock), m_description(description) { }
    const LOGFONTW& Description() const { return m_description; }
    // The realised face, or null when no face could be opened.
    FontFace* Face();

private:
    LOGFONTW m_description;
    std::unique_ptr<FontFace> m_face;
    bool m_realised = false;
};

// A 32-bit DIB section: rows of width x 4 bytes, stored top-down whatever the header said, with
// the caller's pointer at the first stored row.
class Bitmap final : public GdiObject {
public:
    Bitmap(LONG width, LONG height, bool topDown, std::unique_ptr<std::uint32_t[]> pixels, bool stock)
        : GdiObject(GdiKind::Bitmap, stock), m_width(width), m_height(height), m_topDown(topDown),
          m_pixels(std::move(pixels))
    {
    }
    LONG Width() const { return m_width; }
    LONG Height() const { return m_height; }
    std::uint32_t* Bits() const { return m_pixels.get(); }
    // Row y counted from the top of the image.
    std::uint32_t* Row(LONG y) const
    {
        return m_pixels.get() + static_cast<std::size_t>(m_topDown ? y : m_height - 1 - y) * m_width;
    }

private:
    LONG m_width;
    LONG m_height;
    bool m_topDown;
    std::unique_ptr<std::uint32_t[]> m_pixels;
};

class DeviceContext final : public GdiObject {
public:
    DeviceContext(Font* font, Bitmap* bitmap);
    ~DeviceContext() override;

    Font* m_font;
    Bitmap* m_bitmap;
    int m_bkMode = OPAQUE;
    COLORREF m_bkColor = 0xFFFFFF;
    COLORREF m_textColor = 0;
};

// Serialises every GDI entry point: the object table, the faces and their glyph caches.
std::unique_lock<std::mutex> LockGdi();

// Takes ownership of a new object and gives its handle.
void* AddObject(std::unique_ptr<GdiObject> object);
// The live object of a handle, null for anything else.
GdiObject* FindObject(const void* handle);
// Destroys a live object.
void RemoveObject(GdiObject* object);
int LiveObjectCount();

template <class T, GdiKind kind>
T* Find(const void* handle)
{
    GdiObject* object = FindObject(handle);
    return object && object->Kind() == kind ? static_cast<T*>(object) : nullptr;
}
inline Font* FindFont(const void* h) { return Find<Font, GdiKind::Font>(h); }
inline Bitmap* FindBitmap(const void* h) { return Find<Bitmap, GdiKind::Bitmap>(h); }
inline DeviceContext* FindDC(const void* h) { return Find<DeviceContext, GdiKind::DeviceContext>(h); }

// Stock objects live as long as the process.
Font* StockSystemFont();
Font* StockGuiFont();
Bitmap* StockBitmap();

}  // namespace zolk::platform::gdi
