#include "player/engine/modules/backlog/backlog.h"

#include <gtest/gtest.h>

#include "player/engine/modules/backlog/backlog_key.h"

namespace Taleweave::Player {
namespace {

TEST(BacklogKey, IsBuiltFromACheckedLanguageCode) {
    EXPECT_EQ(BacklogStorageKey("en", 1), std::optional<std::string>("en/backlog"));
    EXPECT_EQ(BacklogStorageKey("zh-Hant", 3), std::optional<std::string>("zh-Hant/backlog3"));
    EXPECT_EQ(BacklogStorageKey("pt_BR", 0), std::optional<std::string>("pt_BR/backlog0"));
    for (const char* bad : {"", "..", "../x", "en/../..", "/etc", "e n", "en\\x", "ja.", "\xE6\x97\xA5"}) {
        EXPECT_EQ(BacklogStorageKey(bad, 1), std::nullopt) << bad;
    }
    EXPECT_EQ(BacklogStorageKey(std::string(MaxLanguageCodeLength, 'a'), 1).has_value(), true);
    EXPECT_EQ(BacklogStorageKey(std::string(MaxLanguageCodeLength + 1, 'a'), 1), std::nullopt);
}

}  // namespace
}  // namespace Taleweave::Player
