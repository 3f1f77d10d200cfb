// The instructions of a shader token stream, each with the source line it came from, and their
// listing as hex words beside the source text.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zolk::tool {

struct StreamEntry {
    std::size_t offset;  // in words from the start of the stream
    std::size_t words;
    enum class Kind { Version, Comment, Instruction, End } kind;
};

// Splits a stream into its version token, comments, instructions and end token. An instruction
// is its opcode token and the parameter tokens after it (bit 31 set); def takes four raw values
// besides. Stops at the end token or the end of the words.
std::vector<StreamEntry> SplitStream(std::span<const std::uint32_t> words);

// The source line of each instruction (in stream order, comments not counted), read from the
// line comments of a stream assembled with debug information; 0 where none is known.
std::vector<unsigned> InstructionLines(std::span<const std::uint32_t> debugWords);

// The listing: one row per entry, its offset and hex words, and for instructions the source line
// number and text. `lines` as InstructionLines gives them, `source` the shader text.
std::string ListStream(std::span<const std::uint32_t> words, const std::vector<unsigned>& lines,
                       std::string_view source);

}  // namespace zolk::tool
