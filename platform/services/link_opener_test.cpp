/*
 * Tests the allow-list on its own, then through the recording and desktop openers. The desktop
 * cases use a missing program for the failure path and a small script for the successful one, so
 * no real browser is started.
 */
#include "platform/services/link_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace Taleweave::Platform {
namespace {

TEST(LinkOpener, AllowsOnlyListedSchemes) {
    const auto schemes = DefaultLinkSchemes();
    struct Case {
        const char* url;
        bool allowed;
    };
    // The refused cases fail at different points: "http" is a valid scheme but not listed,
    // "https:" has nothing after the colon, the space and newline are caught by the character
    // scan, and "example.com" has no colon and so no scheme.
    const Case cases[] = {
        {"https://example.com/page?a=1&b=2", true},
        {"HTTPS://example.com", true},
        {"market://details?id=com.example.app", true},
        {"http://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"fb://page/123", false},
        {"https:", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--x", false},
        {"-https://example.com", false},
        {"", false},
        {"example.com", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsAllowedLink(c.url, schemes), c.allowed) << c.url;
}

TEST(LinkOpener, RecordingFakeKeepsOpenedAndRefused) {
    RecordingLinkOpener opener;
    EXPECT_TRUE(opener.Open("https://a.example"));
    EXPECT_FALSE(opener.Open("file:///x"));
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://a.example"});
    EXPECT_EQ(opener.refused, std::vector<std::string>{"file:///x"});
}

TEST(LinkOpener, DesktopOpenerRefusesAndLogsADisallowedScheme) {
    auto sink = std::make_shared<CaptureSink>();
    // The path contains a slash, so PATH is not searched and starting the program is sure to fail.
    DesktopLinkOpener opener(std::make_shared<Logger>(sink), DefaultLinkSchemes(), "/nonexistent/opener");
    EXPECT_FALSE(opener.Open("file:///etc/passwd"));
    EXPECT_EQ(sink->Count(LogLevel::Warning, "Link refused"), 1u);
    // An allowed link with a missing program fails without a shell and is logged.
    EXPECT_FALSE(opener.Open("https://example.com"));
    EXPECT_EQ(sink->Count(LogLevel::Error, "could not start"), 1u);
}

TEST(LinkOpener, DesktopOpenerPassesTheLinkAsOneArgument) {
    // A stand-in opener that writes its arguments to a file: the link arrives whole, and shell
    // characters in it do nothing.
    const auto dir = std::filesystem::path(::testing::TempDir()) / "link_opener_test";
    std::filesystem::create_directories(dir);
    const auto script = dir / "opener.sh";
    const auto out = dir / "args.txt";
    // Removes the output of an earlier run, which the polling loop would otherwise take for this
    // one's.
    std::filesystem::remove(out);
    {
        // The inner scope closes the script before it is run; its text must be flushed, and Linux
        // refuses to execute a file still open for writing.
        std::ofstream s(script);
        s << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out.string() << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    DesktopLinkOpener opener(nullptr, DefaultLinkSchemes(), script.string());
    const std::string link = "https://example.com/?q=$(touch${IFS}pwned);x=`id`";
    ASSERT_TRUE(opener.Open(link));
    std::string got;
    // Open returns without waiting for the script, so the test polls for its output, sleeping up
    // to 200 times 10 ms, about 2 seconds.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::getline(in, got);
    }
    // The script prints the argument count and then each argument, each followed by '|', so a
    // leading 1 proves the link was not split.
    EXPECT_EQ(got, "1|" + link + "|");
    EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
}

}  // namespace
}  // namespace Taleweave::Platform
