/*
 * Walks a shader token stream word by word and groups the words into version, comment, instruction
 * and end entries; the other two functions build on that split. InstructionLines takes the line
 * number from each "LINE"-tagged comment and gives it to the instructions that follow. ListStream
 * prints each entry as rows of hex words, with its source line beside the first row. Because def
 * instructions carry no line comment, ListStream instead matches them in order to the source lines
 * that begin with "def".
 */
#include "token_listing.h"

#include <cstdio>
#include <cstring>

namespace zolk::tool {

namespace {

constexpr std::uint32_t kEndToken = 0x0000FFFFu;
constexpr std::uint32_t kCommentOpcode = 0xFFFEu;
constexpr std::uint32_t kDefOpcode = 0x51u;
constexpr std::uint32_t kParameterBit = 0x80000000u;
constexpr std::size_t kWordsPerRow = 5;

// A comment token has the comment opcode in its low 16 bits and its length in words in bits 16 to
// 30.
bool IsComment(std::uint32_t token) { return (token & 0xFFFF) == kCommentOpcode; }

// Packs four characters into one word in memory order, the way a comment's tag is compared against
// a stream word; the terminating null is not copied.
std::uint32_t Tag(const char (&name)[5])
{
    std::uint32_t tag;
    std::memcpy(&tag, name, 4);
    return tag;
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // Drops the carriage return of a CRLF line ending so that trimming and the def match see
        // the same text.
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Constant definitions carry no line comments: the k-th def of the stream is the k-th line that
// starts with "def".
std::vector<unsigned> DefinitionLines(const std::vector<std::string_view>& lines)
{
    std::vector<unsigned> found;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = Trimmed(lines[i]);
        // "def c0, ..." matches, while "defb" or "dcl" do not; the stored number is 1-based.
        if (text.starts_with("def") && (text.size() == 3 || text[3] == ' ' || text[3] == '\t'))
            found.push_back(unsigned(i + 1));
    }
    return found;
}

}  // namespace

std::vector<StreamEntry> SplitStream(std::span<const std::uint32_t> words)
{
    std::vector<StreamEntry> entries;
    if (words.empty())
        return entries;
    // The first word is always taken as the version token.
    entries.push_back({0, 1, StreamEntry::Kind::Version});
    std::size_t at = 1;
    while (at < words.size()) {
        const std::uint32_t token = words[at];
        if (token == kEndToken) {
            entries.push_back({at, 1, StreamEntry::Kind::End});
            break;
        }
        std::size_t length = 1;
        StreamEntry::Kind kind = StreamEntry::Kind::Instruction;
        if (IsComment(token)) {
            length += (token >> 16) & 0x7FFF;
            kind = StreamEntry::Kind::Comment;
        } else {
            // Takes the following words as parameters while their bit 31 is set.
            while (at + length < words.size() && (words[at + length] & kParameterBit) &&
                   words[at + length] != kEndToken)
                ++length;
            // The four constant values follow the parameter tokens and are counted by number
            // rather than by bit 31.
            if ((token & 0xFFFF) == kDefOpcode)
                length += 4;
        }
        // Clamped so that a comment length or a def that runs past the buffer cannot give an entry
        // reaching beyond the words.
        length = std::min(length, words.size() - at);
        entries.push_back({at, length, kind});
        at += length;
    }
    return entries;
}

std::vector<unsigned> InstructionLines(std::span<const std::uint32_t> debugWords)
{
    std::vector<unsigned> lines;
    unsigned line = 0;
    for (const StreamEntry& entry : SplitStream(debugWords)) {
        // A LINE comment needs three words: the comment token, the tag and the line number. A def
        // gets 0 here because ListStream finds its line in the source.
        if (entry.kind == StreamEntry::Kind::Comment && entry.words >= 3 && debugWords[entry.offset + 1] == Tag("LINE"))
            line = debugWords[entry.offset + 2];
        else if (entry.kind == StreamEntry::Kind::Instruction)
            lines.push_back((debugWords[entry.offset] & 0xFFFF) == kDefOpcode ? 0 : line);
    }
    return lines;
}

std::string ListStream(std::span<const std::uint32_t> words, const std::vector<unsigned>& lines,
                       std::string_view source)
{
    const std::vector<std::string_view> sourceLines = SplitLines(source);
    const std::vector<unsigned> definitionLines = DefinitionLines(sourceLines);
    std::size_t instruction = 0;
    std::size_t definition = 0;
    std::string listing;
    char text[64];
    for (const StreamEntry& entry : SplitStream(words)) {
        std::string note;
        if (entry.kind == StreamEntry::Kind::Version) {
            note = "version";
        } else if (entry.kind == StreamEntry::Kind::End) {
            note = "end";
        } else if (entry.kind == StreamEntry::Kind::Comment) {
            std::snprintf(text, sizeof text, "comment, %zu words", entry.words - 1);
            note = text;
        } else {
            // lines counts instructions only, in the order SplitStream finds them, so the index
            // lines up when both streams come from the same shader.
            unsigned line = instruction < lines.size() ? lines[instruction] : 0;
            if ((words[entry.offset] & 0xFFFF) == kDefOpcode && definition < definitionLines.size())
                line = definitionLines[definition++];
            ++instruction;
            // A line of 0, or one past the end of the source, leaves the note empty.
            if (line > 0 && line <= sourceLines.size()) {
                std::snprintf(text, sizeof text, "%u: ", line);
                note = std::string(text) + std::string(Trimmed(sourceLines[line - 1]));
            }
        }
        for (std::size_t row = 0; row < entry.words; row += kWordsPerRow) {
            std::string hex;
            std::snprintf(text, sizeof text, "%04zx:", entry.offset + row);
            hex = text;
            for (std::size_t k = row; k < std::min(entry.words, row + kWordsPerRow); ++k) {
                std::snprintf(text, sizeof text, " %08x", words[entry.offset + k]);
                hex += text;
            }
            listing += hex;
            if (row == 0 && !note.empty()) {
                // Pads to where a full row of five words ends (5 characters for "oooo:" and 9 for
                // each " xxxxxxxx") plus two spaces, so notes line up in one column; a full row of
                // 50 characters gets exactly two spaces.
                listing.append(5 + kWordsPerRow * 9 + 2 - hex.size(), ' ');
                listing += note;
            }
            listing += '\n';
        }
    }
    return listing;
}

}  // namespace zolk::tool
