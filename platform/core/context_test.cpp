#include "platform/core/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Taleweave::Platform {
namespace {

struct Counter {
    int value = 0;
};

// Notes its end in a list that outlives the context.
struct Noted {
    std::vector<std::string>* ends = nullptr;
    std::string name;
    ~Noted() {
        if (ends != nullptr) ends->push_back(name);
    }
};
struct First : Noted {};
struct Second : Noted {};

// A part handed the context it belongs to.
struct Owned {
    explicit Owned(Context& owner) : owner(&owner) {}
    Context* owner;
};

TEST(ContextTest, PartsAreValueInitialisedOnFirstUseAndKeptPerContext) {
    Context::Scope outer;
    Context::Current().Part<Counter>().value = 3;
    EXPECT_EQ(Context::Current().Part<Counter>().value, 3);
    EXPECT_EQ(Context::Current().Find<std::string>(), nullptr);
    {
        Context::Scope inner;
        EXPECT_EQ(&Context::Current(), &inner.Get());
        EXPECT_EQ(Context::Current().Part<Counter>().value, 0);
        Context::Current().Part<Counter>().value = 5;
    }
    EXPECT_EQ(&Context::Current(), &outer.Get());
    EXPECT_EQ(Context::Current().Part<Counter>().value, 3);
}

TEST(ContextTest, WithoutAScopeTheProcesssOwnIsCurrentAndAScopeRestoresIt) {
    Context* before = &Context::Current();
    const std::shared_ptr<Context> given = std::make_shared<Context>();
    {
        Context::Scope scope(given);
        EXPECT_EQ(&Context::Current(), given.get());
        EXPECT_EQ(Context::CurrentShared(), given);
    }
    EXPECT_EQ(&Context::Current(), before);
    EXPECT_NE(before, given.get());
}

TEST(ContextTest, PartsEndTheLastMadeFirstAndAPartIsHandedItsContext) {
    std::vector<std::string> ends;
    {
        Context context;
        First& first = context.Part<First>();
        first.ends = &ends, first.name = "first";
        Second& second = context.Part<Second>();
        second.ends = &ends, second.name = "second";
        EXPECT_EQ(context.Part<Owned>().owner, &context);
        Counter lent;
        lent.value = 9;
        Context borrower;
        borrower.Lend(lent);
        EXPECT_EQ(&borrower.Part<Counter>(), &lent);
    }
    EXPECT_EQ(ends, (std::vector<std::string>{"second", "first"}));
}

// A layer's record over the platform's fields.
struct LayerRecord : Context {
    int field = 0;
};

TEST(ContextTest, ALayersRecordIsFoundOnlyWhereThatLayerWasWired) {
    Context::ScopeOf<LayerRecord> story;
    EXPECT_EQ(&Context::CurrentAs<LayerRecord>(), &story.Get());
    EXPECT_EQ(&Context::Current(), &story.Get());
    {
        Context::Scope plain;  // a story of the platform layer only
        EXPECT_THROW(Context::CurrentAs<LayerRecord>(), std::logic_error);
    }
    EXPECT_EQ(&Context::CurrentAs<LayerRecord>(), &story.Get());
}

}  // namespace
}  // namespace Taleweave::Platform
