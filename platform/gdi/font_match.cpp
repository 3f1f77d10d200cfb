/*
 * Turns a LOGFONTW description into the file and face index fontconfig picks for it, and says
 * whether that face must be emboldened or slanted to fit. ChooseFace builds a fontconfig pattern
 * from the face name converted from UTF-16 to UTF-8, a generic family derived from the pitch and
 * family byte, and the requested weight and slant. It then runs the configuration and default
 * substitutions and matches the pattern. One fontconfig configuration is loaded on the first call
 * and shared by every later one.
 */
#include "platform/gdi/font_match.h"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace zolk::platform::gdi {
namespace {

// Lets Pattern own an FcPattern, so every early return in ChooseFace releases it.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// One configuration for the process, loaded on first use and freed at exit.
class FontConfiguration {
public:
    FontConfiguration() : m_config(FcInitLoadConfigAndFonts()) { }
    ~FontConfiguration()
    {
        if (m_config)
            FcConfigDestroy(m_config);
    }
    FcConfig* Get() const { return m_config; }

private:
    FcConfig* m_config;
};

FcConfig* Configuration()
{
    // A function-local static is built once, on the first call, even with concurrent callers. If
    // loading fails, the null result is kept and every later ChooseFace returns false without
    // retrying.
    static FontConfiguration configuration;
    return configuration.Get();
}

// Encodes one code point as one to four UTF-8 bytes according to its range; for example, U+00E9
// gives 0xC3 0xA9. Callers pass at most U+10FFFF.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The face name stops at its terminator or at the end of the field, whichever comes first.
std::string FaceNameUtf8(const LOGFONTW& description)
{
    std::string name;
    for (int i = 0; i < LF_FACESIZE && description.lfFaceName[i]; ++i) {
        const char32_t unit = description.lfFaceName[i];
        // A high surrogate followed by a low one inside the field joins into one code point, so
        // D800 DC00 gives U+10000. Any other surrogate unit becomes U+FFFD.
        const bool high = unit >= 0xD800 && unit < 0xDC00;
        if (high && i + 1 < LF_FACESIZE && description.lfFaceName[i + 1] >= 0xDC00 &&
            description.lfFaceName[i + 1] < 0xE000) {
            AppendUtf8(name, 0x10000 + ((unit - 0xD800) << 10) + (description.lfFaceName[++i] - 0xDC00));
        } else {
            AppendUtf8(name, (unit >= 0xD800 && unit < 0xE000) ? 0xFFFD : unit);
        }
    }
    return name;
}

const char* GenericFamily(BYTE pitchAndFamily)
{
    // Fixed pitch wins over the family nibble. Otherwise FF_ROMAN asks for serif, FF_MODERN for
    // monospace, and every other family, FF_DONTCARE included, for sans-serif.
    if ((pitchAndFamily & 0x3) == FIXED_PITCH)
        return "monospace";
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    default:
        return "sans-serif";
    }
}

}  // namespace

bool ChooseFace(const LOGFONTW& description, FaceChoice& choice)
{
    FcConfig* config = Configuration();
    if (!config)
        return false;
    Pattern pattern(FcPatternCreate());
    if (!pattern)
        return false;
    const std::string name = FaceNameUtf8(description);
    const auto utf8 = [](const char* s) { return reinterpret_cast<const FcChar8*>(s); };
    // Family values keep their order, so the named face is preferred and the generic family is the
    // fallback. An empty name adds only the generic family.
    if (!name.empty())
        FcPatternAddString(pattern.get(), FC_FAMILY, utf8(name.c_str()));
    FcPatternAddString(pattern.get(), FC_FAMILY, utf8(GenericFamily(description.lfPitchAndFamily)));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(RequestedWeight(description)));
    FcPatternAddInteger(pattern.get(), FC_SLANT, description.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // The substitutions fill in the defaults fontconfig expects before FcFontMatch can rank fonts.
    if (!FcConfigSubstitute(config, pattern.get(), FcMatchPattern))
        return false;
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(config, pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || !file)
        return false;
    // The string is copied here because file points into match, which is freed when ChooseFace
    // returns.
    choice.file = reinterpret_cast<const char*>(file);
    int index = 0;
    choice.index = FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
    // The configuration says when the face must be made bold or slanted to fit the request.
    FcBool embolden = FcFalse;
    choice.embolden = FcPatternGetBool(match.get(), FC_EMBOLDEN, 0, &embolden) == FcResultMatch && embolden;
    FcMatrix* matrix = nullptr;
    // A nonzero xy term in the face matrix is a horizontal shear, which slants an upright face.
    choice.oblique =
        FcPatternGetMatrix(match.get(), FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0;
    return true;
}

}  // namespace zolk::platform::gdi
