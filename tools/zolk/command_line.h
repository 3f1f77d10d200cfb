// Options and operands of one subcommand, in the usual conventions: long options (--size 4x4,
// --size=4x4), short ones (-s 4x4, -s4x4, -fq for flags), "--" ending the options and "-" as an
// operand.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zolk::tool {

struct OptionSpec {
    const char* longName;
    char shortName;  // 0 for none
    bool takesValue;
};

class CommandLine {
public:
    // False with `error` set for an unknown option or a missing value.
    bool Parse(std::span<char* const> arguments, std::span<const OptionSpec> specs, std::string& error);

    bool Has(const char* longName) const;
    // The last value given for the option, if any.
    std::optional<std::string> Value(const char* longName) const;
    const std::vector<std::string>& Operands() const { return m_operands; }

private:
    struct Given {
        const OptionSpec* spec;
        std::string value;
    };
    std::vector<Given> m_given;
    std::vector<std::string> m_operands;
};

}  // namespace zolk::tool
