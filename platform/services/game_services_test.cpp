/*
 * Checks the two implementations of the sign-in interface against their different timing. The
 * desktop one answers the callback before Authenticate returns, while the fake holds it until the
 * test completes the sign-in.
 */
#include <gtest/gtest.h>

#include "platform/services/desktop_game_services.h"
#include "platform/services/fake_game_services.h"

namespace Taleweave::Platform {
namespace {

TEST(DesktopGameServicesTest, SignsInTheConfiguredPlayerOrFails) {
    DesktopGameServices configured("player-123");
    configured.Initialize();
    configured.Activate();
    EXPECT_TRUE(configured.Initialized() && configured.Active());
    IGameServicesUser* user = configured.LocalUser();
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(user->Authenticated());
    int calls = 0;
    bool result = false;
    EXPECT_TRUE(user->Authenticate([&](bool ok) { ++calls, result = ok; }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(result);
    EXPECT_EQ(user->Id(), "player-123");

    // Without a configured player the sign-in still starts, so Authenticate answers true and the
    // failure arrives through the callback.
    DesktopGameServices none;
    calls = 0;
    EXPECT_TRUE(none.LocalUser()->Authenticate([&](bool ok) { ++calls, result = ok; }));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(none.LocalUser()->Id(), "");
}

TEST(FakeGameServicesTest, CompletesSignInsWhenTheTestSays) {
    FakeGameServices fake;
    std::vector<bool> results;
    ASSERT_TRUE(fake.LocalUser()->Authenticate([&](bool ok) { results.push_back(ok); }));
    // The callback must not have run yet: starting a sign-in and finishing it are separate steps
    // here.
    EXPECT_TRUE(results.empty());
    fake.CompleteAuthentication(true, "abc");
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(fake.LocalUser()->Id(), "abc");
    EXPECT_EQ(fake.calls, std::vector<std::string>{"Authenticate"});
    fake.hasLocalUser = false;
    EXPECT_EQ(fake.LocalUser(), nullptr);
}

}  // namespace
}  // namespace Taleweave::Platform
