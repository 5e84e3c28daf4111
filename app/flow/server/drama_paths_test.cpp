/*
 * Pins which package names pass and the exact directory name for each sample title, so a changed
 * encoding shows up here.
 */
#include "app/flow/server/drama_paths.h"

#include <gtest/gtest.h>

namespace Taleweave::App {
namespace {

TEST(DramaPaths, PackageNames) {
    for (const char* good : {"com.example.drama", "drama", "a_b.C9"}) EXPECT_TRUE(IsValidPackageName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a..b", ".a", "a.", "a/b", "a b", "a-b", "/abs", "a\\b"}) {
        EXPECT_FALSE(IsValidPackageName(bad)) << bad;
    }
}

TEST(DramaPaths, LanguageTitlesKeepOrdinaryNamesAndEncodeTheRest) {
    // The NUL case gives its length, since a plain literal would end at the NUL and test only "a".
    const std::pair<std::string, std::string> cases[] = {
        {"日本語", "日本語"},
        {"English", "English"},
        {"Português (BR)", "Português (BR)"},
        {"a/b", "a%2Fb"},
        {"..\\x", "..%5Cx"},
        {".", "%2E"},
        {"..", "%2E%2E"},
        {"100%", "100%25"},
        {std::string("a\0b", 3), "a%00b"},
        {"tab\there\n", "tab%09here%0A"},
    };
    for (const auto& [title, name] : cases) EXPECT_EQ(LanguageDirectoryName(title), name) << title;
    // The last check relies on '%' being encoded: "a/b" becomes "a%2Fb", while "a%2Fb" becomes
    // "a%252Fb".
    EXPECT_EQ(LanguageDirectoryName(""), std::nullopt);
    // Distinct titles never share a directory.
    EXPECT_NE(LanguageDirectoryName("a/b"), LanguageDirectoryName("a%2Fb"));
}

}  // namespace
}  // namespace Taleweave::App
