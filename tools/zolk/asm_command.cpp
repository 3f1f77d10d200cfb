// zolk asm: shader text to token streams, with messages in the form editors jump to.
#include <cstdio>
#include <cstring>

#include "com_ref.h"
#include "command_line.h"
#include "commands.h"
#include "console.h"
#include "file_bytes.h"
#include "token_listing.h"

namespace zolk::tool {

namespace {

// Printed unchanged for -h or --help.
constexpr char kHelp[] = R"(Usage: zolk asm [OPTION]... SHADER...
Assemble vertex (vs.1.0, vs.1.1) and pixel (ps.1.0 - ps.1.4) shader text into Direct3D 8 token
streams, validated as the runtime would. Messages read 'file(line) : message'. Without -o the
shaders are only checked. SHADER '-' reads standard input.

  -o, --output FILE   write the token stream (one SHADER); '-' for standard output
  -g, --debug         put file, line and source-text comments into the stream
      --no-validate   skip the runtime's validation
  -l, --listing       print the stream as hex words beside each instruction's source line
  -h, --help          show this help and exit

Exit status: 0 when every shader assembled, 1 when some did not, 2 on a usage error.
)";

// Each entry gives the long name, the short letter (0 for none) and whether the option takes a
// value; only output takes one.
constexpr OptionSpec kOptions[] = {
    {"output", 'o', true},   {"debug", 'g', false}, {"no-validate", 0, false},
    {"listing", 'l', false}, {"help", 'h', false},
};

// A missing buffer gives an empty span. The size is counted in whole 32-bit words, so trailing
// bytes of a partial word are dropped.
std::span<const std::uint32_t> Words(IZolkBuffer* buffer)
{
    if (!buffer)
        return {};
    return {static_cast<const std::uint32_t*>(buffer->GetData()), buffer->GetSize() / 4};
}

// The number at the start of `text`, and the length of its digits (0 for none).
std::size_t LeadingNumber(std::string_view text, unsigned long& value)
{
    // At most nine digits are read, so the value stays below a billion and cannot overflow. For
    // example, "12) : x" gives 2 digits and the value 12.
    std::size_t digits = 0;
    value = 0;
    while (digits < text.size() && digits < 9 && text[digits] >= '0' && text[digits] <= '9')
        value = value * 10 + unsigned(text[digits++] - '0');
    return digits;
}

// Messages that carry no place of their own (the validator's, which count instructions from 1)
// get the file and, where the instruction is known, its line.
std::string Placed(const std::string& message, const std::string& name, const std::vector<unsigned>& lines)
{
    unsigned long number = 0;
    // The assembler's own messages carry the line, after the file name it was not given.
    if (message.starts_with('(')) {
        const std::size_t digits = LeadingNumber(std::string_view(message).substr(1), number);
        if (digits > 0 && std::string_view(message).substr(1 + digits).starts_with(") : "))
            return name + message;
    }
    constexpr std::string_view kInstruction = "instruction ";
    // "instruction 3" looks up lines[2]. A number of 0, a number past the table, or a stored line
    // of 0 falls through to the unplaced form.
    if (const std::size_t at = message.find(kInstruction); at != std::string::npos) {
        if (LeadingNumber(std::string_view(message).substr(at + kInstruction.size()), number) > 0 && number >= 1 &&
            number <= lines.size() && lines[number - 1] > 0)
            return name + "(" + std::to_string(lines[number - 1]) + ") : " + message;
    }
    // Otherwise only the file is named, as in "a.vsh : message".
    return name + " : " + message;
}

bool WriteTokens(const std::string& output, std::span<const std::uint32_t> words, std::string& reason)
{
    // "-" writes the words to standard output instead of to a file.
    if (output == "-")
        return WriteStream(stdout, words.data(), words.size_bytes(), reason);
    std::FILE* file = std::fopen(output.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    const bool written = WriteStream(file, words.data(), words.size_bytes(), reason);
    // A close error is reported only when the write itself succeeded, so the first reason is the
    // one kept.
    if (std::fclose(file) != 0 && written) {
        reason = std::strerror(errno);
        return false;
    }
    // A file left behind by a failed write is deleted.
    if (!written)
        std::remove(output.c_str());
    return written;
}

bool AssembleOne(const std::string& path, const CommandLine& line)
{
    std::vector<unsigned char> source;
    std::string reason;
    if (!(path == "-" ? ReadStream(stdin, source, reason) : ReadFileBytes(path, source, reason))) {
        ReportFailure(path, reason);
        return false;
    }
    // The library takes the length as a UINT, so the shader must fit in 32 bits; an empty shader
    // is refused before assembling.
    if (source.empty() || source.size() > 0xFFFFFFFFu) {
        ReportFailure(path, source.empty() ? "empty shader" : "shader too large");
        return false;
    }
    const std::string name = path == "-" ? "<stdin>" : path;
    const DWORD flags =
        (line.Has("debug") ? ZOLKASM_DEBUGINFO : 0) | (line.Has("no-validate") ? ZOLKASM_NOVALIDATION : 0);
    // From memory rather than the file, so that standard input and files read alike; the name
    // is put in front of the messages here.
    ComRef<IZolkBuffer> tokens;
    ComRef<IZolkBuffer> errors;
    // This assembly uses the user's flags, and its tokens are the ones that get listed and
    // written.
    const HRESULT hr =
        ZolkAssembleShader(source.data(), UINT(source.size()), flags, nullptr, tokens.Out(), errors.Out());
    // Lines of instructions, from a second assembly with line comments, place the validator's
    // messages and the listing.
    ComRef<IZolkBuffer> debugTokens;
    // Its result is ignored. Its tokens, built with line comments and without validation, are used
    // only to number the instructions.
    ZolkAssembleShader(source.data(), UINT(source.size()), ZOLKASM_DEBUGINFO | ZOLKASM_NOVALIDATION, nullptr,
                       debugTokens.Out(), nullptr);
    const std::vector<unsigned> lines = InstructionLines(Words(debugTokens.Get()));

    if (errors && errors->GetSize() > 0) {
        const char* text = static_cast<const char*>(errors->GetData());
        // The message text may lack a terminating zero, so its length is bounded by the buffer
        // size.
        std::string_view all(text, strnlen(text, errors->GetSize()));
        // Each line of the buffer is one message. Empty lines are skipped, and the last line need
        // not end in a newline.
        while (!all.empty()) {
            const std::size_t end = all.find('\n');
            const std::string message(all.substr(0, end));
            if (!message.empty())
                ReportLine(Placed(message, name, lines));
            all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
        }
    }
    if (FAILED(hr)) {
        // When the error buffer holds no text (at most a terminator), a general reason built from
        // the result code is reported instead.
        if (!errors || errors->GetSize() <= 1)
            ReportFailure(name, "cannot assemble: " + ResultText(hr));
        return false;
    }
    if (line.Has("listing")) {
        // The words come from the user's assembly and the line numbers from the debug one, shown
        // beside the source text.
        const std::string listing = ListStream(
            Words(tokens.Get()), lines, std::string_view(reinterpret_cast<const char*>(source.data()), source.size()));
        std::printf("; %s\n%s", name.c_str(), listing.c_str());
        // The listing is flushed so that it reaches standard output before anything written later.
        std::fflush(stdout);
    }
    if (const auto output = line.Value("output")) {
        if (!WriteTokens(*output, Words(tokens.Get()), reason)) {
            ReportFailure(*output, "cannot write: " + reason);
            return false;
        }
    }
    return true;
}

}  // namespace

// Parsing and then help come before the operand checks, so "zolk asm --help" succeeds with no
// shader given.
int RunAsm(Arguments arguments)
{
    CommandLine line;
    std::string error;
    if (!line.Parse(arguments, kOptions, error))
        return UsageError("asm", error);
    if (line.Has("help")) {
        std::fputs(kHelp, stdout);
        return kExitSuccess;
    }
    const std::vector<std::string>& shaders = line.Operands();
    if (shaders.empty())
        return UsageError("asm", "no shader given");
    if (line.Value("output") && shaders.size() != 1)
        return UsageError("asm", "-o takes one shader");
    // Both options would write to standard output.
    if (line.Value("output") == "-" && line.Has("listing"))
        return UsageError("asm", "--listing and -o - both want standard output");
    int status = kExitSuccess;
    // Every shader is tried even after one fails, and any failure makes the status
    // kExitSomeFailed.
    for (const std::string& shader : shaders)
        if (!AssembleOne(shader, line))
            status = kExitSomeFailed;
    return status;
}

}  // namespace zolk::tool
