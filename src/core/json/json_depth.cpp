#include "core/json/json_depth.h"

#include <string>

namespace kestrova {

JsonTooDeepError::JsonTooDeepError()
    : std::runtime_error("JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels")
{
}

nlohmann::json parseJsonWithDepthLimit(std::string_view text)
{
    // The parser reports the depth of every value it starts; an array or
    // object at depth kMaxJsonDepth holds values one level deeper.
    const nlohmann::json::parser_callback_t limit = [](int depth, nlohmann::json::parse_event_t event,
                                                       nlohmann::json&) {
        if (depth >= kMaxJsonDepth
            && (event == nlohmann::json::parse_event_t::array_start
                || event == nlohmann::json::parse_event_t::object_start))
            throw JsonTooDeepError();
        return true;
    };
    return nlohmann::json::parse(text.begin(), text.end(), limit);
}

} // namespace kestrova
