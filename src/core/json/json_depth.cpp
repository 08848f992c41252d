#include "core/json/json_depth.h"

#include <string>

namespace kestrova {

JsonTooDeepError::JsonTooDeepError()
    : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

namespace {

// Whether the arrays and objects of `text` nest deeper than `limit`, in one
// pass that steps over strings. The parser reads strings the same way, so
// it never goes deeper than this scan saw before it stops at an error.
bool nestsDeeperThan(std::string_view text, int limit)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

nlohmann::json parseJsonWithDepthLimit(std::string_view text)
{
    // The depth is checked before the parse rather than by the parser's
    // callback: with a callback, the parser looks through the whole
    // enclosing array each time an object ends, which makes a long feed of
    // posts quadratic (400,000 posts took 30 s).
    if (nestsDeeperThan(text, kMaxJsonDepth))
        throw JsonTooDeepError();
    return nlohmann::json::parse(text.begin(), text.end());
}

} // namespace kestrova
