#include "engine/net/http_date.h"

#include <ctime>
#include <string>

namespace engine {

std::optional<int64_t> ParseHttpDate(std::string_view text) {
    static constexpr const char* kForms[] = {
        "%a, %d %b %Y %H:%M:%S GMT",  // the form every current server sends
        "%A, %d-%b-%y %H:%M:%S GMT",
        "%a %b %e %H:%M:%S %Y",
    };
    const std::string copy(text);
    for (const char* form : kForms) {
        std::tm parts{};
        const char* end = strptime(copy.c_str(), form, &parts);
        if (!end) continue;
        while (*end == ' ') ++end;
        if (*end != '\0') continue;
        // timegm reads the fields as UTC; mktime would apply the local zone.
        return static_cast<int64_t>(timegm(&parts));
    }
    return std::nullopt;
}

}  // namespace engine
