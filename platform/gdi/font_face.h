// Internal: a logical font made real. fontconfig picks the face file from the description,
// FreeType opens it at the size GDI's height rules give, and rasterises glyphs in grey scale on
// demand, each kept once rendered.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/wingdi.h"

namespace zolk::platform::gdi {

class FreeTypeLibrary;

// A rendered glyph: coverage rows (0 = none, 255 = full) placed relative to the pen on the
// baseline, and the pen's advance.
struct Glyph {
    unsigned index = 0;
    int advance = 0;
    int left = 0;
    int top = 0;  // rows above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;
};

// Pixel metrics of a realised font, in the sense of TEXTMETRIC.
struct FaceMetrics {
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int externalLeading = 0;
    int averageWidth = 0;
    int maxWidth = 0;
    int underlineTop = 0;  // below the baseline
    int underlineThickness = 1;
    int strikeoutTop = 0;  // above the baseline
    int strikeoutThickness = 1;
    int Height() const { return ascent + descent; }
};

class FontFace {
public:
    // Null when fontconfig finds no face or FreeType cannot open it.
    static std::unique_ptr<FontFace> Open(const LOGFONTW& description);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FaceMetrics& Metrics() const { return m_metrics; }
    int Weight() const { return m_weight; }
    bool Italic() const { return m_italic; }
    bool FixedPitch() const { return m_fixedPitch; }

    // The glyph of a character (the face's missing-glyph box when it has none), rendered on
    // first use.
    const Glyph& GlyphOf(char32_t c);
    // The pen adjustment between two glyphs, in whole pixels.
    int Kerning(unsigned leftIndex, unsigned rightIndex) const;

private:
    struct FaceRecord;
    explicit FontFace(std::unique_ptr<FaceRecord> record);
    void Render(char32_t c, Glyph& glyph);

    std::unique_ptr<FaceRecord> m_record;
    FaceMetrics m_metrics;
    int m_weight = FW_NORMAL;
    bool m_italic = false;
    bool m_fixedPitch = false;
    bool m_hasKerning = false;
    std::array<const Glyph*, 256> m_latin{};
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

// The number of FreeType faces open in the process.
int OpenFaceCount();

}  // namespace zolk::platform::gdi
