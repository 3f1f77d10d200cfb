/*
 * Lays text out into lines of positioned glyphs in the caller's TextLayout, clearing it first.
 * LayOutText strips prefix ampersands, then lays the text out either as one paragraph or split at
 * CR, LF and CR LF. ParagraphLayout appends each paragraph's glyphs and lines to the shared
 * layout. Under DT_WORDBREAK it wraps at the last space before an overflowing glyph. The layout
 * width is that of the widest line.
 */
#include "platform/gdi/text_layout.h"

namespace zolk::platform::gdi {
namespace {

struct MarkedChar {
    char32_t c;
    bool prefixMarked;
};

// '&' marks the next character (shown underlined unless DT_HIDEPREFIX); "&&" shows one '&'; a
// final '&' shows nothing.
std::vector<MarkedChar> TakeOutPrefixes(std::u32string_view text, UINT format)
{
    std::vector<MarkedChar> chars;
    chars.reserve(text.size());
    const bool prefixes = !(format & DT_NOPREFIX);
    const bool showMark = !(format & DT_HIDEPREFIX);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "&File" gives F marked, "a&&b" gives "a&b" with nothing marked, and "x&"
        // gives "x".
        if (prefixes && text[i] == U'&') {
            if (++i == text.size())
                break;
            chars.push_back({text[i], text[i] != U'&' && showMark});
        } else {
            chars.push_back({text[i], false});
        }
    }
    return chars;
}

bool IsBreakSpace(char32_t c) { return c == U' ' || c == U'\t'; }

class ParagraphLayout {
public:
    // DT_SINGLELINE turns word breaking off even when DT_WORDBREAK is set.
    ParagraphLayout(FontFace& face, UINT format, int rectWidth, TextLayout& layout)
        : m_face(face), m_layout(layout), m_wordBreak((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)),
          m_expandTabs(format & DT_EXPANDTABS), m_rectWidth(rectWidth)
    {
        // Under DT_TABSTOP, bits 8 to 15 give the tab stop in characters; otherwise it is 8. With
        // an average width of 7, a tab stop of 8 is 56 pixels.
        const int tabCharacters = (format & DT_TABSTOP) ? static_cast<int>((format >> 8) & 0xFF) : 8;
        m_tabWidth = tabCharacters * face.Metrics().averageWidth;
    }

    void LayOut(const MarkedChar* chars, std::size_t count)
    {
        // Each pass produces one line, so an empty paragraph still yields one empty line.
        std::size_t j = 0;
        while (true) {
            StartLine();
            j = LayOutLine(chars, count, j);
            if (j >= count)
                break;
        }
    }

private:
    void StartLine()
    {
        m_line = {m_layout.glyphs.size(), m_layout.glyphs.size(), 0};
        m_x = 0;
        m_previousIndex = 0;
        m_breakGlyphs = 0;
        m_breakWidth = 0;
        m_breakAt = kNoBreak;
    }

    void FinishLine(std::size_t glyphEnd, int width)
    {
        // Truncating drops the break space and any glyphs placed after it; the next line lays the
        // word out again.
        m_layout.glyphs.resize(glyphEnd);
        m_line.end = glyphEnd;
        m_line.width = width;
        m_layout.lines.push_back(m_line);
        m_layout.width = std::max(m_layout.width, width);
    }

    // Places characters from j on; returns where the next line starts (count at the end).
    std::size_t LayOutLine(const MarkedChar* chars, std::size_t count, std::size_t j)
    {
        for (; j < count; ++j) {
            const char32_t c = chars[j].c;
            // A break is possible at a space or tab that follows a non-space, once a glyph is
            // already on the line. The recorded width is x before the space, so it excludes the
            // space.
            if (IsBreakSpace(c) && j > 0 && !IsBreakSpace(chars[j - 1].c) && m_layout.glyphs.size() > m_line.first) {
                m_breakAt = j;
                m_breakGlyphs = m_layout.glyphs.size();
                m_breakWidth = m_x;
            }
            if (c == U'\t' && m_expandTabs) {
                // Tabs jump to the next multiple of the tab width: with a width of 56, x = 30 goes
                // to 56 and x = 56 goes to 112. Kerning restarts after a tab.
                if (m_tabWidth > 0)
                    m_x = (m_x / m_tabWidth + 1) * m_tabWidth;
                m_previousIndex = 0;
                continue;
            }
            if (c < 0x20)
                continue;  // line breaks in a single line, other control characters: nothing
            const Glyph& glyph = m_face.GlyphOf(c);
            const int penX = m_x + m_face.Kerning(m_previousIndex, glyph.index);
            const int nextX = penX + glyph.advance;
            if (m_wordBreak && !IsBreakSpace(c) && nextX > m_rectWidth && m_breakAt != kNoBreak) {
                FinishLine(m_breakGlyphs, m_breakWidth);
                std::size_t next = m_breakAt;
                while (next < count && IsBreakSpace(chars[next].c))
                    ++next;
                return next;
            }
            m_layout.glyphs.push_back({&glyph, penX, chars[j].prefixMarked});
            m_x = nextX;
            m_previousIndex = glyph.index;
        }
        FinishLine(m_layout.glyphs.size(), m_x);
        return count;
    }

    static constexpr std::size_t kNoBreak = ~std::size_t(0);
    FontFace& m_face;
    TextLayout& m_layout;
    bool m_wordBreak;
    bool m_expandTabs;
    int m_rectWidth;
    int m_tabWidth = 0;
    TextLine m_line;
    int m_x = 0;
    unsigned m_previousIndex = 0;
    std::size_t m_breakAt = kNoBreak;
    std::size_t m_breakGlyphs = 0;
    int m_breakWidth = 0;
};

}  // namespace

void LayOutText(FontFace& face, std::u32string_view text, const UINT fullFormat, int rectWidth, TextLayout& layout)
{
    const UINT format = FormatFlags(fullFormat);
    layout.glyphs.clear();
    layout.lines.clear();
    layout.width = 0;
    layout.lineHeight = face.Metrics().Height() + ((format & DT_EXTERNALLEADING) ? face.Metrics().externalLeading : 0);

    const std::vector<MarkedChar> chars = TakeOutPrefixes(text, format);
    ParagraphLayout paragraph(face, fullFormat, rectWidth, layout);
    if (format & DT_SINGLELINE) {
        // Empty single-line text yields no lines at all.
        if (!chars.empty())
            paragraph.LayOut(chars.data(), chars.size());
        return;
    }
    // CR LF, LF and CR each end a line; a break at the very end starts no new one.
    std::size_t start = 0;
    // With "a\r\nb" this lays out two lines, and with "\n" one empty line.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t c = chars[i].c;
        if (c != U'\r' && c != U'\n')
            continue;
        paragraph.LayOut(chars.data() + start, i - start);
        if (c == U'\r' && i + 1 < chars.size() && chars[i + 1].c == U'\n')
            ++i;
        start = i + 1;
    }
    if (start < chars.size())
        paragraph.LayOut(chars.data() + start, chars.size() - start);
}

}  // namespace zolk::platform::gdi
