/*
 * Realises a GDI logical font with FreeType. Open asks ChooseFace for a file and face index, opens
 * the face through a library shared by every face, sets its size by GDI's height rules and fills
 * FaceMetrics in pixels. GlyphOf renders glyphs lazily and caches each one in m_glyphs, keeping
 * direct pointers for codes below 256. Render applies the synthetic oblique and bold styles that
 * ChooseFace requested. A process-wide counter goes up when a face opens and down when a
 * FaceRecord closes one.
 */
#include "platform/gdi/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "platform/gdi/font_match.h"

namespace zolk::platform::gdi {

// The library lives while the process holds it or any face still needs it, so that faces
// released during static destruction still find it.
class FreeTypeLibrary {
public:
    FreeTypeLibrary()
    {
        // If initialisation fails the library stays null, and Open then returns null for every
        // font.
        if (FT_Init_FreeType(&m_library) != 0)
            m_library = nullptr;
    }
    ~FreeTypeLibrary()
    {
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    FT_Library Get() const { return m_library; }

private:
    FT_Library m_library = nullptr;
};

namespace {

std::atomic<int> g_openFaces{0};

// The shared pointer is created once, on the first call. Each FaceRecord keeps its own copy, so
// the library lives until the last face is closed, even after this static is destroyed.
std::shared_ptr<FreeTypeLibrary> SharedLibrary()
{
    static const std::shared_ptr<FreeTypeLibrary> library = std::make_shared<FreeTypeLibrary>();
    return library;
}

// The default height of a font that asks for none: 12 points at 96 dots per inch.
constexpr LONG kDefaultCharacterHeight = 16;

int Round(double v) { return static_cast<int>(std::lround(v)); }

}  // namespace

// FT_Done_Face runs in the destructor body, before the library member gives up its reference.
struct FontFace::FaceRecord {
    std::shared_ptr<FreeTypeLibrary> library;
    FT_Face face = nullptr;
    bool emboldened = false;
    bool slanted = false;

    ~FaceRecord()
    {
        if (face) {
            FT_Done_Face(face);
            --g_openFaces;
        }
    }
};

int OpenFaceCount() { return g_openFaces.load(); }

std::unique_ptr<FontFace> FontFace::Open(const LOGFONTW& description)
{
    FaceChoice choice;
    if (!ChooseFace(description, choice))
        return nullptr;
    auto record = std::make_unique<FaceRecord>();
    record->library = SharedLibrary();
    if (!record->library->Get() ||
        FT_New_Face(record->library->Get(), choice.file.c_str(), choice.index, &record->face) != 0) {
        // The face is reset to null so that the record's destructor neither closes it nor
        // decrements the open-face count.
        record->face = nullptr;
        return nullptr;
    }
    // From here on, any early return destroys the record, which closes the face and decrements the
    // count again.
    ++g_openFaces;
    FT_Face face = record->face;
    // Bitmap-only faces are refused, and the units_per_EM check keeps the scale division below
    // from dividing by zero.
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return nullptr;
    const LONG weight = RequestedWeight(description);
    const bool fixedPitch = FT_IS_FIXED_WIDTH(face);
    const bool hasKerning = FT_HAS_KERNING(face);
    record->emboldened = choice.embolden;
    record->slanted = choice.oblique;

    // GDI's heights count in the face's Windows ascent and descent: a positive height is the
    // whole cell, a negative one the em square alone.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const double units = face->units_per_EM;
    const double winAscent = os2 && os2->usWinAscent ? os2->usWinAscent : face->ascender;
    // The descent also tests usWinAscent, so the ascent and the descent always come from the same
    // source.
    const double winDescent = os2 && os2->usWinAscent ? os2->usWinDescent : -face->descender;
    const LONG height = description.lfHeight == 0 ? -kDefaultCharacterHeight : description.lfHeight;
    // For example, with 2048 units, lfHeight 0 becomes -16 and gives a scale of 16/2048. lfHeight
    // 20 with a Windows ascent of 1854 and descent of 434 gives 20/2288.
    const double scale = height < 0 ? -double(height) / units : double(height) / (winAscent + winDescent);
    const double averageUnits = os2 && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : units / 2;
    // A nonzero lfWidth scales the average character width to that many pixels; otherwise the
    // horizontal scale equals the vertical one.
    const double xScale = description.lfWidth != 0 ? std::abs(double(description.lfWidth)) / averageUnits : scale;

    // Sizes are in 26.6 fixed point at 72 dpi, where one point is one pixel. 2048 * 16/2048 * 64 =
    // 1024, which is 16 pixels.
    const FT_F26Dot6 emHeight = std::max<FT_F26Dot6>(1, std::lround(units * scale * 64));
    const FT_F26Dot6 emWidth = std::max<FT_F26Dot6>(1, std::lround(units * xScale * 64));
    if (FT_Set_Char_Size(face, emWidth, emHeight, 72, 72) != 0)
        return nullptr;

    std::unique_ptr<FontFace> font(new FontFace(std::move(record)));
    FaceMetrics& m = font->m_metrics;
    m.ascent = Round(winAscent * scale);
    // For a positive height the descent takes the remainder, so the cell is exactly the height
    // asked for.
    m.descent = height > 0 ? height - m.ascent : Round(winDescent * scale);
    m.internalLeading = std::max(0, m.Height() - Round(units * scale));
    if (hhea) {
        // The hhea line gap is reduced by however much the Windows extent exceeds the hhea extent,
        // and the result is clamped at zero.
        const double gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
        m.externalLeading = std::max(0, Round(gap * scale));
    }
    m.averageWidth = Round(averageUnits * xScale);
    m.maxWidth = Round(face->max_advance_width * xScale);
    m.underlineThickness = std::max(1, Round(face->underline_thickness * scale));
    m.underlineTop = std::max(1, Round(-face->underline_position * scale) - m.underlineThickness / 2);
    // The underline is pulled up so that it stays within the descent.
    if (m.underlineTop + m.underlineThickness > m.descent)
        m.underlineTop = std::max(0, m.descent - m.underlineThickness);
    if (os2 && os2->yStrikeoutSize > 0) {
        m.strikeoutThickness = std::max(1, Round(os2->yStrikeoutSize * scale));
        m.strikeoutTop = Round(os2->yStrikeoutPosition * scale);
    } else {
        m.strikeoutThickness = m.underlineThickness;
        m.strikeoutTop = m.ascent / 3;
    }
    font->m_weight = weight;
    font->m_italic = description.lfItalic != 0;
    font->m_fixedPitch = fixedPitch;
    font->m_hasKerning = hasKerning;
    return font;
}

FontFace::FontFace(std::unique_ptr<FaceRecord> record) : m_record(std::move(record)) { }

FontFace::~FontFace() = default;

const Glyph& FontFace::GlyphOf(char32_t c)
{
    // Codes below 256 take the array fast path once they have been rendered. The pointers stay
    // valid because unordered_map never moves its elements.
    if (c < m_latin.size() && m_latin[c])
        return *m_latin[c];
    auto [it, added] = m_glyphs.try_emplace(c);
    // try_emplace adds a code only once, so each glyph is rendered a single time.
    if (added)
        Render(c, it->second);
    if (c < m_latin.size())
        m_latin[c] = &it->second;
    return it->second;
}

// A glyph FreeType cannot load or render keeps its advance, if any, and draws nothing.
void FontFace::Render(char32_t c, Glyph& glyph)
{
    FT_Face face = m_record->face;
    // Index 0 is the face's missing glyph, which Kerning treats as having no pair.
    glyph.index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, glyph.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return;
    FT_GlyphSlot slot = face->glyph;
    // The synthetic styles are applied before the advance is read, so the advance comes from the
    // altered slot.
    if (m_record->slanted)
        FT_GlyphSlot_Oblique(slot);
    if (m_record->emboldened)
        FT_GlyphSlot_Embolden(slot);
    // The advance is rounded from 26.6 to whole pixels. For example, 600 (9.375 px) gives (600 +
    // 32) >> 6 = 9.
    glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey bitmaps are copied. A blank glyph such as a space keeps only its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0)
        return;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    for (int y = 0; y < glyph.height; ++y) {
        // For a negative pitch the rows are taken in reverse order, so coverage always runs top to
        // bottom.
        const unsigned char* row = bitmap.pitch >= 0
            ? bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch
            : bitmap.buffer + static_cast<std::ptrdiff_t>(glyph.height - 1 - y) * -bitmap.pitch;
        // Exactly width bytes are copied per row, which drops any padding the pitch adds.
        std::memcpy(&glyph.coverage[static_cast<std::size_t>(y) * glyph.width], row, glyph.width);
    }
}

int FontFace::Kerning(unsigned leftIndex, unsigned rightIndex) const
{
    if (!m_hasKerning || leftIndex == 0 || rightIndex == 0)
        return 0;
    FT_Vector delta{};
    if (FT_Get_Kerning(m_record->face, leftIndex, rightIndex, FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    // The shift converts the 26.6 delta to whole pixels and rounds toward negative infinity; for
    // example, -32 gives -1.
    return static_cast<int>(delta.x >> 6);
}

}  // namespace zolk::platform::gdi
