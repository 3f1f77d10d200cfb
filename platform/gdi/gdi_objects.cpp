/*
 * Keeps every live GDI object in one process-wide table keyed by the object's own address, which
 * also serves as its handle, so lookups reject any handle not in the table. Callers hold LockGdi
 * while touching the table. Stock objects are created on first request by their accessors and kept
 * until exit. They are counted apart, so LiveObjectCount reports only objects made by callers.
 * Device contexts count the selections of their font and bitmap, and DeleteObject consults that
 * count.
 */
#include "platform/gdi/gdi_objects.h"

#include <unordered_map>

namespace zolk::platform::gdi {
namespace {

struct ObjectTable {
    std::mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
    int stockCount = 0;

    // Device contexts go first, since each lets go of the font and bitmap it holds.
    ~ObjectTable()
    {
        // Without this order, a font or bitmap destroyed before the device context holding it
        // would leave the context's destructor decrementing a freed object.
        std::erase_if(objects, [](const auto& entry) { return entry.second->Kind() == GdiKind::DeviceContext; });
    }
};

ObjectTable& Table()
{
    static ObjectTable table;
    return table;
}

LOGFONTW StockDescription(const char* face, LONG height)
{
    LOGFONTW description{};
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    // Copies at most LF_FACESIZE - 1 characters, so the zeroed last element stays a terminator. An
    // empty face leaves only the generic family, which is sans-serif for the zero pitch and family
    // byte.
    for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i)
        description.lfFaceName[i] = static_cast<WCHAR>(face[i]);
    return description;
}

template <class T>
T* AddStock(std::unique_ptr<T> object)
{
    T* raw = object.get();
    AddObject(std::move(object));
    ++Table().stockCount;
    return raw;
}

}  // namespace

std::unique_lock<std::mutex> LockGdi() { return std::unique_lock<std::mutex>(Table().mutex); }

void* AddObject(std::unique_ptr<GdiObject> object)
{
    GdiObject* raw = object.get();
    Table().objects.emplace(raw, std::move(object));
    return raw;
}

GdiObject* FindObject(const void* handle)
{
    if (!handle)
        return nullptr;
    auto& objects = Table().objects;
    auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second.get();
}

void RemoveObject(GdiObject* object) { Table().objects.erase(object); }

int LiveObjectCount() { return static_cast<int>(Table().objects.size()) - Table().stockCount; }

// The system font of a new device context and the GUI font: sans-serif faces of the platform's
// usual sizes.
Font* StockSystemFont()
{
    static Font* font = AddStock(std::make_unique<Font>(StockDescription("", 16), true));
    return font;
}

Font* StockGuiFont()
{
    static Font* font = AddStock(std::make_unique<Font>(StockDescription("", -11), true));
    return font;
}

// The one-pixel bitmap a new memory device context starts with.
Bitmap* StockBitmap()
{
    static Bitmap* bitmap = AddStock(std::make_unique<Bitmap>(1, 1, true, std::make_unique<std::uint32_t[]>(1), true));
    return bitmap;
}

FontFace* Font::Face()
{
    // m_realised makes a failed open final: the face stays null and Open is never tried again.
    if (!m_realised) {
        m_face = FontFace::Open(m_description);
        m_realised = true;
    }
    return m_face.get();
}

DeviceContext::DeviceContext(Font* font, Bitmap* bitmap)
    : GdiObject(GdiKind::DeviceContext, false), m_font(font), m_bitmap(bitmap)
{
    ++m_font->m_selections;
    ++m_bitmap->m_selections;
}

DeviceContext::~DeviceContext()
{
    --m_font->m_selections;
    --m_bitmap->m_selections;
}

}  // namespace zolk::platform::gdi
