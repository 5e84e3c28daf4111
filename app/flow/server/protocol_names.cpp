/*
 * Turns status codes into their names and "X-Status" header texts back into status codes, with the
 * name switch doubling as the list of valid values.
 */
#include "app/flow/server/protocol_names.h"

#include <charconv>

namespace Taleweave::App {

std::string_view ResponseStatusName(ResponseStatus status) {
    switch (status) {
        case ResponseStatus::Ok: return "Ok";
        case ResponseStatus::Error: return "Error";
        case ResponseStatus::ForceUpdate: return "ForceUpdate";
        case ResponseStatus::Unauthorized: return "Unauthorized";
        case ResponseStatus::Maintenance: return "Maintenance";
        case ResponseStatus::NetworkError: return "NetworkError";
        case ResponseStatus::BadResponse: return "BadResponse";
    }
    return {};
}

std::optional<ResponseStatus> ParseResponseStatus(std::string_view text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    auto status = static_cast<ResponseStatus>(value);
    // The cast accepts any int32, so the name lookup decides what is valid: "100" gives
    // Maintenance, "5" has no name and gives none. A new enumerator without a case above would be
    // refused here.
    if (ResponseStatusName(status).empty()) return std::nullopt;
    return status;
}

}  // namespace Taleweave::App
