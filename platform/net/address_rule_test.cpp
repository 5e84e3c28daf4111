/*
 * Pins down both halves of the address rule: a table of addresses with the verdict expected for
 * each, and the exact text of refusals. Neither test opens a connection, since the functions work
 * on strings alone.
 */
#include "platform/net/address_rule.h"

#include <gtest/gtest.h>

namespace Taleweave::Platform {
namespace {

TEST(AddressRule, HttpsEverywhereAndPlainHttpOnThisMachineOnly) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://api.example/api", true},
        {"HTTPS://api.example", true},
        {"https://user@cdn.example/v.mp4", true},
        {"http://127.0.0.1:8080/api", true},
        {"http://localhost/api", true},
        {"HTTP://LocalHost:9/content/a.png", true},
        {"http://[::1]:9/api", true},
        {"http://[::1]", true},
        {"http://127.0.0.1?x", true},
        {"http://api.example/api", false},
        {"http://127.0.0.1.evil.example/", false},
        {"http://localhost.evil/", false},
        {"http://127.0.0.2/", false},
        {"http://[::1]x/", false},
        {"http://[::1/", false},
        {"http://user@127.0.0.1/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"https://", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {" http://127.0.0.1/", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllowedAddress(c.url), c.allowed) << c.url;
}

TEST(AddressRule, ARefusalNamesTheAddressWithoutItsCredentialsAndTheRule) {
    // Spelled out here instead of taken from kAddressRule, so that a change of the wording there
    // fails this test.
    const std::string rule = "addresses must be https, or plain http on this machine (127.0.0.1, localhost or [::1])";
    EXPECT_EQ(RefusedAddress("the content address", "http://cdn.example/a.png"),
              "the content address \"http://cdn.example/a.png\" is refused: " + rule);
    EXPECT_EQ(RefusedAddress("the video address", "http://me:pw@cdn.example/v.mp4?sig=abc#t"),
              "the video address \"http://cdn.example/v.mp4\" is refused: " + rule);
    EXPECT_EQ(RefusedAddress("the address", "ftp://host/x"), "the address \"ftp://host/x\" is refused: " + rule);
}

}  // namespace
}  // namespace Taleweave::Platform
