/*
 * Turns option text into the values the library takes: whole numbers through std::from_chars,
 * amplitudes through strtof, and words through small tables of name and flag pairs. Lookup matches
 * one word exactly, and LookupAll or's together a list of words joined with '+' or ','. Every
 * parser returns nullopt rather than a partial value when any part of the text fails, so a caller
 * can report the whole option as a usage error. ParseFilter combines both kinds of table: one base
 * filter word, then an optional list of flags.
 */
#include "option_values.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace zolk::tool {

namespace {

// One accepted spelling and the library constant or flag bits it stands for.
struct Word {
    const char* text;
    DWORD value;
};

// Exactly one of these words starts a filter value; ParseFilter refuses flags after "default".
constexpr Word kFilters[] = {{"none", ZOLK_FILTER_NONE},     {"point", ZOLK_FILTER_POINT},
                             {"linear", ZOLK_FILTER_LINEAR}, {"triangle", ZOLK_FILTER_TRIANGLE},
                             {"box", ZOLK_FILTER_BOX},       {"default", ZOLK_DEFAULT}};
// "mirror" sets all three mirror bits at once, so "mirror+mirror-u" gives the same value as
// "mirror".
constexpr Word kFilterFlags[] = {{"dither", ZOLK_FILTER_DITHER},
                                 {"mirror", ZOLK_FILTER_MIRROR_U | ZOLK_FILTER_MIRROR_V | ZOLK_FILTER_MIRROR_W},
                                 {"mirror-u", ZOLK_FILTER_MIRROR_U},
                                 {"mirror-v", ZOLK_FILTER_MIRROR_V},
                                 {"mirror-w", ZOLK_FILTER_MIRROR_W}};
constexpr Word kChannels[] = {{"red", ZOLK_CHANNEL_RED},
                              {"green", ZOLK_CHANNEL_GREEN},
                              {"blue", ZOLK_CHANNEL_BLUE},
                              {"alpha", ZOLK_CHANNEL_ALPHA},
                              {"luminance", ZOLK_CHANNEL_LUMINANCE}};
constexpr Word kNormalMapFlags[] = {{"mirror", ZOLK_NORMALMAP_MIRROR},
                                    {"mirror-u", ZOLK_NORMALMAP_MIRROR_U},
                                    {"mirror-v", ZOLK_NORMALMAP_MIRROR_V},
                                    {"invert-sign", ZOLK_NORMALMAP_INVERTSIGN},
                                    {"occlusion", ZOLK_NORMALMAP_COMPUTE_OCCLUSION}};

// Matching is exact and case-sensitive, and the first entry with equal text wins; an empty word
// matches no entry.
template <std::size_t N>
std::optional<DWORD> Lookup(const Word (&words)[N], std::string_view text)
{
    for (const Word& word : words)
        if (text == word.text)
            return word.value;
    return std::nullopt;
}

// Words joined with '+' or ',', each from the table, or'ed together.
template <std::size_t N>
std::optional<DWORD> LookupAll(const Word (&words)[N], std::string_view text)
{
    DWORD value = 0;
    while (!text.empty()) {
        // On the last word, end is npos, and substr(0, npos) takes the rest of the text.
        const std::size_t end = text.find_first_of("+,");
        const auto word = Lookup(words, text.substr(0, end));
        // An empty word, as from "dither++mirror" or a leading ',', finds no entry and fails the
        // whole list.
        if (!word)
            return std::nullopt;
        value |= *word;
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // A trailing separator would end the loop with empty text and be accepted, so it is
        // refused here: "dither+" fails.
        if (end != std::string_view::npos && text.empty())
            return std::nullopt;
    }
    return value;
}

// Decimal digits only, with no sign or spaces; from_chars reports a value above the range of
// unsigned as an error, and the end check refuses trailing text such as "12px".
std::optional<unsigned> ParseWhole(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<Size> ParseSize(std::string_view text)
{
    // "256" has no x, so height repeats width and gives 256x256; "256x" leaves an empty height and
    // fails, and "0x16" fails on its zero width.
    const std::size_t x = text.find_first_of("xX");
    const auto width = ParseWhole(text.substr(0, x));
    const auto height = x == std::string_view::npos ? width : ParseWhole(text.substr(x + 1));
    // Sizes beyond this are no texture any device holds, and would overflow level sizes.
    constexpr unsigned kLargest = 65536;
    if (!width || !height || *width == 0 || *height == 0 || *width > kLargest || *height > kLargest)
        return std::nullopt;
    return Size{*width, *height};
}

std::optional<unsigned> ParseCount(std::string_view text, unsigned minimum, unsigned maximum)
{
    const auto value = ParseWhole(text);
    if (!value || *value < minimum || *value > maximum)
        return std::nullopt;
    return value;
}

std::optional<UINT> ParseMipLevels(std::string_view text)
{
    // 0 stands for the whole chain; otherwise a count from 1 to 32 is accepted.
    if (text == "all")
        return 0u;
    return ParseCount(text, 1, 32);
}

std::optional<DWORD> ParseFilter(std::string_view text)
{
    // Only the first separator splits the filter from its flags, and the rest goes to LookupAll:
    // "triangle+dither+mirror" gives TRIANGLE | DITHER | MIRROR_U | MIRROR_V | MIRROR_W.
    const std::size_t end = text.find_first_of("+,");
    const auto filter = Lookup(kFilters, text.substr(0, end));
    if (!filter)
        return std::nullopt;
    if (end == std::string_view::npos)
        return filter;
    if (*filter == ZOLK_DEFAULT)
        return std::nullopt;  // the default has its own flags
    const auto flags = LookupAll(kFilterFlags, text.substr(end + 1));
    // "box+" leaves an empty flag list, which LookupAll would accept as 0, so it is refused here.
    if (!flags || text.size() == end + 1)
        return std::nullopt;
    return *filter | *flags;
}

std::optional<D3DCOLOR> ParseColor(std::string_view text)
{
    // After the prefix, exactly eight hex digits must remain, so "#FF0000" (six digits) fails
    // rather than getting an implied alpha; from_chars in base 16 accepts no prefix of its own.
    if (text.starts_with("0x") || text.starts_with("0X"))
        text.remove_prefix(2);
    else if (text.starts_with("#"))
        text.remove_prefix(1);
    if (text.size() != 8)
        return std::nullopt;
    D3DCOLOR value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<float> ParseAmplitude(std::string_view text)
{
    // strtof needs a terminated string, hence the copy. The *end check refuses trailing text, and
    // isfinite refuses "inf", "nan" and values that overflow to infinity, such as "1e99"; strtof
    // itself skips leading whitespace and accepts a sign, so " -2.5" passes.
    const std::string copy(text);
    char* end = nullptr;
    const float value = std::strtof(copy.c_str(), &end);
    if (copy.empty() || *end != 0 || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<DWORD> ParseChannel(std::string_view text) { return Lookup(kChannels, text); }

std::optional<DWORD> ParseNormalMapFlags(std::string_view text)
{
    // Refused here because LookupAll would return 0 for an empty list.
    if (text.empty())
        return std::nullopt;
    return LookupAll(kNormalMapFlags, text);
}

}  // namespace zolk::tool
