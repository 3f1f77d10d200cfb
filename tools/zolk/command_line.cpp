/*
 * Parses one subcommand's arguments against a table of option specs: each option occurrence is
 * recorded in order with its value, and everything else is kept as an operand. Has and Value then
 * look the recorded options up by long name, so Parse must run first. A second Parse on the same
 * object appends to the first one's results.
 */
#include "command_line.h"

#include <cstring>

namespace zolk::tool {

namespace {

// Linear search by exact long name. The first match wins, so a repeated long name in a table hides
// the later spec. Returns null when none matches.
const OptionSpec* FindLong(std::span<const OptionSpec> specs, std::string_view name)
{
    for (const OptionSpec& spec : specs)
        if (name == spec.longName)
            return &spec;
    return nullptr;
}

// The zero check keeps specs that have no short form from matching.
const OptionSpec* FindShort(std::span<const OptionSpec> specs, char name)
{
    for (const OptionSpec& spec : specs)
        if (spec.shortName != 0 && spec.shortName == name)
            return &spec;
    return nullptr;
}

}  // namespace

bool CommandLine::Parse(std::span<char* const> arguments, std::span<const OptionSpec> specs, std::string& error)
{
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // Anything shorter than two characters, including "-" alone, is an operand, as is every
        // argument after "--". This is how "-" reaches the commands as standard input.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            m_operands.emplace_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument.starts_with("--")) {
            const std::string_view body = argument.substr(2);
            // For "--size=4x4", body is "size=4x4" and equals is 4, giving the name "size" and the
            // value "4x4". Without '=', substr(0, npos) takes the whole body as the name.
            const std::size_t equals = body.find('=');
            const std::string_view name = body.substr(0, equals);
            const OptionSpec* spec = FindLong(specs, name);
            if (!spec) {
                error = "unknown option '--" + std::string(name) + "'";
                return false;
            }
            if (!spec->takesValue) {
                if (equals != std::string_view::npos) {
                    error = "option '--" + std::string(name) + "' takes no value";
                    return false;
                }
                m_given.push_back({spec, {}});
            } else if (equals != std::string_view::npos) {
                m_given.push_back({spec, std::string(body.substr(equals + 1))});
            } else if (i + 1 < arguments.size()) {
                // The next argument is taken as the value even when it starts with '-': "--size
                // -q" gives the value "-q". The ++i keeps it from being parsed again.
                m_given.push_back({spec, arguments[++i]});
            } else {
                error = "option '--" + std::string(name) + "' needs a value";
                return false;
            }
            continue;
        }
        // A cluster of short options; one that takes a value ends it.
        for (std::size_t k = 1; k < argument.size(); ++k) {
            // "-fq" records f and q as flags, "-s4x4" gives s the value "4x4", and "-qs4x4" gives
            // q, then s with "4x4".
            const OptionSpec* spec = FindShort(specs, argument[k]);
            if (!spec) {
                error = std::string("unknown option '-") + argument[k] + "'";
                return false;
            }
            if (!spec->takesValue) {
                m_given.push_back({spec, {}});
                continue;
            }
            if (k + 1 < argument.size()) {
                m_given.push_back({spec, std::string(argument.substr(k + 1))});
            } else if (i + 1 < arguments.size()) {
                m_given.push_back({spec, arguments[++i]});
            } else {
                error = std::string("option '-") + argument[k] + "' needs a value";
                return false;
            }
            // A value-taking option has used up the rest of the cluster or the next argument, so
            // the cluster ends here.
            break;
        }
    }
    return true;
}

// True if the option was given at least once, with or without a value.
bool CommandLine::Has(const char* longName) const
{
    for (const Given& given : m_given)
        if (std::strcmp(given.spec->longName, longName) == 0)
            return true;
    return false;
}

std::optional<std::string> CommandLine::Value(const char* longName) const
{
    // Scans from the end so a repeated option yields its last value. A flag's entry holds an empty
    // string, so Value on a given flag returns an empty string, not nullopt.
    for (auto it = m_given.rbegin(); it != m_given.rend(); ++it)
        if (std::strcmp(it->spec->longName, longName) == 0)
            return it->value;
    return std::nullopt;
}

}  // namespace zolk::tool
