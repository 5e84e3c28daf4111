#include "common/protected_value.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Taleweave::Common {
namespace {

TEST(ProtectedValueTest, WholeNumberKind) {
    ProtectedInt empty;
    EXPECT_EQ(empty.Get(), 0);
    ProtectedInt five(5);
    EXPECT_EQ(five.Get(), 5);
    EXPECT_EQ(five.Get(), 5);
    five.Set(-7);
    EXPECT_EQ(five.Get(), -7);

    ProtectedInt other(-7);
    EXPECT_TRUE(five.HasSameValue(&other));
    EXPECT_TRUE(five.HasSameValue(&five));
    other.Set(8);
    EXPECT_FALSE(five.HasSameValue(&other));
    EXPECT_FALSE(empty.HasSameValue(nullptr));
    EXPECT_FALSE(five.HasSameValue(nullptr));
}

TEST(ProtectedValueTest, TextKindKeepsNoTextApartFromEmptyText) {
    ProtectedString holder;
    EXPECT_EQ(holder.Get(), std::nullopt);
    holder.Set(std::string());
    EXPECT_EQ(holder.Get(), std::string());
    holder.Set(std::nullopt);
    EXPECT_EQ(holder.Get(), std::nullopt);
    EXPECT_TRUE(holder.HasSameValue(&holder));
    EXPECT_TRUE(holder.HasSameValue(nullptr));  // a missing holder has no text
    holder.Set("abc");
    EXPECT_EQ(holder.Get(), "abc");
    EXPECT_EQ(holder.Get(), holder.Get());
    EXPECT_FALSE(holder.HasSameValue(nullptr));
}

TEST(ProtectedValueTest, TextComparison) {
    const struct {
        ProtectedText a;
        ProtectedText b;
        bool same;
    } cases[] = {
        {"abc", "abc", true},
        {"abc", "abd", false},
        {"abc", "ab", false},
        {"", std::nullopt, false},
        {std::nullopt, std::nullopt, true},
        {"", "", true},
        {"\xC3\xA9", "\xC3\xA9", true},
    };
    for (const auto& c : cases) {
        const ProtectedString a(c.a);
        const ProtectedString b(c.b);
        EXPECT_EQ(a.HasSameValue(&b), c.same) << c.a.value_or("<none>") << " vs " << c.b.value_or("<none>");
        EXPECT_EQ(b.HasSameValue(&a), c.same);
    }
}

TEST(ProtectedValueTest, PlainValueIsNotKeptInTheObject) {
    const std::string secret = "product.premium.choice.0042";
    ProtectedString holder(secret);
    const auto* raw = reinterpret_cast<const char*>(&holder);
    // The object and its heap buffer must not contain the text as is.
    EXPECT_EQ(std::string_view(raw, sizeof holder).find("premium"), std::string_view::npos);
    EXPECT_EQ(holder.Get(), secret);
    auto shared = MakeProtected<ProtectedText>(secret);
    EXPECT_TRUE(shared->HasSameValue(&holder));
}

}  // namespace
}  // namespace Taleweave::Common
