/*
 * Checks the scope stack through addresses and a marker field: nesting, restoring, the
 * process-wide fallback, and the error for a record that the current context is not.
 */
#include "platform/core/context.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Taleweave::Platform {
namespace {

// A layer's record over the platform's context.
struct LayerRecord : Context {
    int field = 0;
};

TEST(ContextTest, EachScopeHasItsOwnFieldsAndTheOuterOneComesBack) {
    Context::ScopeOf<LayerRecord> outer;
    Context::CurrentAs<LayerRecord>().field = 3;
    {
        Context::ScopeOf<LayerRecord> inner;
        EXPECT_EQ(&Context::Current(), &inner.Get());
        // The 0 shows that the inner scope made a new record rather than copying the outer one,
        // which holds 3.
        EXPECT_EQ(Context::CurrentAs<LayerRecord>().field, 0);
        Context::CurrentAs<LayerRecord>().field = 5;
    }
    EXPECT_EQ(&Context::Current(), &outer.Get());
    EXPECT_EQ(Context::CurrentAs<LayerRecord>().field, 3);
}

TEST(ContextTest, WithoutAScopeTheProcesssOwnIsCurrentAndAScopeRestoresIt) {
    // The address can be compared later because the process context is static and outlives the
    // scope.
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

TEST(ContextTest, ALayersRecordIsFoundOnlyWhereThatLayerWasWired) {
    Context::ScopeOf<LayerRecord> story;
    EXPECT_EQ(&Context::CurrentAs<LayerRecord>(), &story.Get());
    EXPECT_EQ(&Context::Current(), &story.Get());
    {
        Context::Scope plain;  // a story of the platform layer only
        try {
            // The current context is a plain Context, so the cast to LayerRecord gives null and
            // this throws; the next line runs only when it does not.
            Context::CurrentAs<LayerRecord>();
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& error) {
            // The qualified name appears only in demangled form, so this covers the demangling as
            // well.
            EXPECT_NE(std::string(error.what()).find("Taleweave::Platform::(anonymous namespace)::LayerRecord"),
                      std::string::npos)
                << error.what();
        }
    }
    // The plain scope has ended by now, so the same lookup succeeds again.
    EXPECT_EQ(&Context::CurrentAs<LayerRecord>(), &story.Get());
}

}  // namespace
}  // namespace Taleweave::Platform
