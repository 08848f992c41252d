#pragma once
// JSON from outside (the posts feed, notes files) is parsed with a limit on
// its nesting depth. Neither format nests more than a few levels; a text of
// millions of "[" would otherwise cost about 75 bytes of memory and a
// microsecond per level before the parser even reached its end.
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace kestrova {

inline constexpr int kMaxJsonDepth = 512;

// A JSON text that nests arrays and objects deeper than kMaxJsonDepth.
class JsonTooDeepError : public std::runtime_error {
public:
    JsonTooDeepError();
};

// nlohmann::json::parse with the depth limit. Throws
// nlohmann::json::parse_error for a text that is not JSON and
// JsonTooDeepError as soon as the limit is passed.
nlohmann::json parseJsonWithDepthLimit(std::string_view text);

} // namespace kestrova
