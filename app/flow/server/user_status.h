#pragma once
// The reader's balances and timers as the app keeps them.
#include <cstdint>
#include <optional>
#include <string>

namespace Taleweave::App {

struct UserStatus {
    std::string userId;
    std::optional<std::string> language;
    int32_t points = 0;
    int32_t tickets = 0;
    int32_t rubies = 0;
    int32_t freeTicketTimeStamp = 0;  // Unix seconds; 0 or less: no refill pending
    int32_t videoBonusTimeStamp = 0;
};

}  // namespace Taleweave::App
