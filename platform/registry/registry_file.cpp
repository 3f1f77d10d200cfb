/*
 * Parses the text of a registry file into a RegistryHive, one line at a time. ReadRegistryText
 * sorts each line into one of three kinds: blank or comment, a [key] line that selects the current
 * key, or a "name"=value line. For the last kind, ReadData turns the value into a REG_SZ,
 * REG_DWORD or REG_BINARY value stored under the current key. Key and value names are folded to
 * lowercase ASCII before they are stored. Lines that cannot be read are skipped and collected as
 * problems with their 1-based line number, and the other lines are still stored.
 */
#include "platform/registry/registry_file.h"

#include <optional>

#include "platform/registry/registry.h"

namespace zolk::platform {

namespace {

// Carriage returns count as blanks, so files with CRLF line ends trim cleanly.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only `s` is folded, so `prefix` must already be lowercase.
bool StartsWithFolded(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && FoldRegistryName(s.substr(0, prefix.size())) == prefix;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A quoted text at the start of `s` with the escapes \\ and \"; `s` is left after the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return text;
        }
        if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        text += s[i];
    }
    // Without a closing quote nothing is taken, and `s` is left unchanged.
    return std::nullopt;
}

std::optional<RegistryValue> ReadDword(std::string_view digits)
{
    // At most eight hex digits are allowed, so the value always fits in 32 bits.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    DWORD value = 0;
    // For example, dword:0000012c gives 300, stored as the bytes 2c 01 00 00.
    for (char c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return std::nullopt;
        value = (value << 4) | DWORD(digit);
    }
    // Stored little-endian, as the platform keeps a REG_DWORD.
    return RegistryValue{REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}};
}

std::optional<RegistryValue> ReadHexBytes(std::string_view list)
{
    RegistryValue value{REG_BINARY, {}};
    list = Trim(list);
    // Each item must be exactly two hex digits, with blanks allowed around commas. An empty list
    // gives a REG_BINARY value with no bytes. For example, "01, ff" gives the bytes 01 and ff.
    while (!list.empty()) {
        const std::size_t comma = list.find(',');
        const std::string_view item = Trim(list.substr(0, comma));
        if (item.size() != 2 || HexDigit(item[0]) < 0 || HexDigit(item[1]) < 0)
            return std::nullopt;
        value.data.push_back(BYTE(HexDigit(item[0]) * 16 + HexDigit(item[1])));
        if (comma == std::string_view::npos)
            break;
        list.remove_prefix(comma + 1);
        if (Trim(list).empty())
            return std::nullopt;  // a trailing comma promises another byte
    }
    return value;
}

std::optional<RegistryValue> ReadData(std::string_view data)
{
    if (!data.empty() && data.front() == '"') {
        std::optional<std::string> text = TakeQuoted(data);
        // Anything but blanks after the closing quote rejects the line.
        if (!text || !Trim(data).empty())
            return std::nullopt;
        RegistryValue value{REG_SZ, {text->begin(), text->end()}};
        // The stored text ends with a zero byte, so "ab" becomes the three bytes a, b, 0.
        value.data.push_back(0);
        return value;
    }
    // The type prefixes are matched without regard to case.
    if (StartsWithFolded(data, "dword:"))
        return ReadDword(data.substr(6));
    if (StartsWithFolded(data, "hex:"))
        return ReadHexBytes(data.substr(4));
    return std::nullopt;
}

// The key path of a "[...]" line, relative to HKEY_LOCAL_MACHINE; an error text otherwise.
std::optional<std::string> ReadKeyPath(std::string_view inside, std::string& error)
{
    inside = Trim(inside);
    for (std::string_view root : {"hkey_local_machine\\", "hklm\\"}) {
        if (StartsWithFolded(inside, root)) {
            inside.remove_prefix(root.size());
            break;
        }
    }
    // Any other root, such as HKEY_CURRENT_USER, is rejected.
    if (StartsWithFolded(inside, "hkey_")) {
        error = "only keys of HKEY_LOCAL_MACHINE are read";
        return std::nullopt;
    }
    // Trailing backslashes are dropped, so [Software\Zolk\] and [software\zolk] name the same key.
    while (!inside.empty() && inside.back() == '\\')
        inside.remove_suffix(1);
    if (inside.empty()) {
        error = "empty key name";
        return std::nullopt;
    }
    return FoldRegistryName(inside);
}

}  // namespace

std::string FoldRegistryName(std::string_view name)
{
    std::string folded(name);
    // Only ASCII A to Z are lowered. Other bytes, including those above 127, stay as they are.
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return folded;
}

std::vector<RegistryFileProblem> ReadRegistryText(std::string_view text, RegistryHive& hive)
{
    std::vector<RegistryFileProblem> problems;
    RegistryKey* currentKey = nullptr;
    int lineNumber = 0;
    // Values are added to whatever `hive` already holds, and a later line with the same key and
    // name replaces the earlier one.
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view line = Trim(text.substr(0, newline));
        // A last line without a newline is still read.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++lineNumber;

        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // This default error covers a '[' line without a closing ']'. ReadKeyPath replaces it
            // with its own reason.
            std::string error = "a key line ends with ']'";
            std::optional<std::string> path;
            if (line.back() == ']')
                path = ReadKeyPath(line.substr(1, line.size() - 2), error);
            if (!path) {
                problems.push_back({lineNumber, error});
                currentKey = nullptr;  // the values below belong to no key we know
                continue;
            }
            // Naming a key creates its entry even if no values follow, which is what lets
            // RegOpenKeyA open it.
            currentKey = &hive[*path];
            continue;
        }
        std::string_view rest = line;
        std::optional<std::string> name = TakeQuoted(rest);
        rest = Trim(rest);
        // Blanks are allowed between the quoted name and '='.
        if (!name || rest.empty() || rest.front() != '=') {
            problems.push_back({lineNumber, "expected [key] or \"name\"=value"});
            continue;
        }
        std::optional<RegistryValue> value = ReadData(Trim(rest.substr(1)));
        if (!value) {
            problems.push_back({lineNumber, "value is not \"text\", dword:<hex> or hex:<bytes>"});
            continue;
        }
        // The key is checked only after the value parses, so a bad value outside a key reports the
        // value, not the missing key.
        if (!currentKey) {
            problems.push_back({lineNumber, "value outside a [key]"});
            continue;
        }
        (*currentKey)[FoldRegistryName(*name)] = std::move(*value);
    }
    return problems;
}

}  // namespace zolk::platform
