/*
 * Runs the cache against fake loaders that write their loads and releases to a shared journal, or
 * park their completions in a shared list until a test calls them. Tests request entries, load
 * them and then fetch, because a fetch yields nothing before or during a load. The journal shows
 * whether an entry was loaded again, carried over or released, which the cache's own accessors do
 * not tell. Both lists are function statics that outlive a test, so the fixture empties them
 * first; its context keeps the retention switch apart from other tests.
 */
#include "player/engine/resource_cache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/context.h"

namespace Taleweave::Player {
namespace {

// Has the same shape as Clip but is a type of its own, so asking a texture loader for a Clip fails
// the cast in Get and yields null.
struct Texture {
    std::string name;
};
struct Clip {
    std::string name;
};

// What the fake loaders did, in order: "load:<key>", "release:<key>".
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}
// Completions of deferred loaders, waiting to be delivered.
std::vector<std::function<void()>>& Deferred() {
    static std::vector<std::function<void()>> pending;
    return pending;
}

// Finishes inside Load, so a batch made only of these has completed by the time the cache's Load
// returns.
template <class T>
class SyncLoader : public TypedAssetLoader<T> {
public:
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override {
        key_ = IResourcePreloader::JoinKey(names);
        Journal().push_back("load:" + key_);
        // The asset is named after the first path part, not the joined key: {"bundle", "p1"} gives
        // the asset "bundle" and the journal line "load:bundle@p1". It is set before the
        // completion runs, so a callback that fetches can already find it.
        this->asset = std::make_shared<T>(T{names.empty() ? std::string() : names.front()});
        onComplete();
    }
    void Release() override {
        Journal().push_back("release:" + key_);
        this->asset.reset();
    }

private:
    // Empty until Load runs; Release needs it because it is not handed the names again.
    std::string key_;
};
using TextureLoader = SyncLoader<Texture>;
using ClipLoader = SyncLoader<Clip>;
// Produces the same asset type as its base, but its typeid differs, and retention lists are kept
// by the loader's typeid.
class OtherTextureLoader : public SyncLoader<Texture> {};

// Its completion writes through the loader's own pointer, so a test must deliver it while the
// cache still holds the loader. Tests that complete after a release use DetachedLoader instead.
class DeferredTextureLoader : public TypedAssetLoader<Texture> {
public:
    void Load(const std::vector<std::string>& names, std::function<void()> onComplete) override {
        Journal().push_back("load:" + IResourcePreloader::JoinKey(names));
        // Copied because the closure runs after Load has returned, when the reference to the names
        // may no longer be valid.
        std::string name = names.front();
        Deferred().push_back([this, name, onComplete] {
            asset = std::make_shared<Texture>(Texture{name});
            onComplete();
        });
    }
    void Release() override { asset.reset(); }
};

// Its completion does not refer to the loader, as a provider's callback may outlive it.
class DetachedLoader : public TypedAssetLoader<Texture> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        Deferred().push_back([onComplete] { onComplete(); });
    }
    void Release() override {}
};

// Reports completion twice within one Load and sets no asset, so it serves for counting
// completions, not for fetching.
class TwiceLoader : public TypedAssetLoader<Texture> {
public:
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        onComplete();
        onComplete();
    }
    void Release() override {}
};

class ResourceCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        Journal().clear();
        Deferred().clear();
    }

    // A fresh context: the retention switch is this test's.
    Platform::Context::Scope context_;

    static int Loads(const std::string& key) {
        int n = 0;
        // Adds each comparison as 0 or 1. The whole line must match, so counting "a" does not
        // count "a@b".
        for (const auto& line : Journal()) n += line == "load:" + key;
        return n;
    }
    static int Releases(const std::string& key) {
        int n = 0;
        for (const auto& line : Journal()) n += line == "release:" + key;
        return n;
    }
};

TEST_F(ResourceCacheTest, Keys) {
    EXPECT_EQ(IResourcePreloader::JoinKey({"a", "b", "c"}), "a@b@c");
    EXPECT_EQ(IResourcePreloader::JoinKey({}), "");
    EXPECT_EQ(IResourcePreloader::JoinKey(IResourcePreloader::BundlePaths("bundle", {})), "bundle");
    EXPECT_EQ(IResourcePreloader::JoinKey(IResourcePreloader::BundlePaths("bundle", {"p1", "p2"})), "bundle@p1@p2");
    ResourceCache cache;
    cache.Request<TextureLoader>("bundle", {});
    cache.Request<ClipLoader>({"bundle"});  // the same key: the first request decides
    cache.Request<TextureLoader>({});       // empty key: nothing
    cache.Request<TextureLoader>({""});
    // Four requests leave one entry: two share the key "bundle", and the other two join to the
    // empty key.
    EXPECT_EQ(cache.Count(), 1u);
    cache.Load(nullptr);
    EXPECT_EQ(cache.Get<Texture>({"bundle"})->name, "bundle");
    EXPECT_EQ(cache.Get<Clip>({"bundle"}), nullptr);  // another asset type: none
    EXPECT_EQ(cache.Get<Texture>("bundle", {}), cache.Get<Texture>({"bundle"}));
    EXPECT_EQ(cache.Get<Texture>({"never"}), nullptr);
}

TEST_F(ResourceCacheTest, EmptyLoadCompletesAtOnce) {
    ResourceCache cache;
    int done = 0;
    cache.Load([&] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cache.Loading());
}

TEST_F(ResourceCacheTest, DeferredLoadersCompleteLater) {
    ResourceCache cache;
    cache.Request<DeferredTextureLoader>({"a"});
    cache.Request<TextureLoader>({"b"});
    int done = 0;
    cache.Load([&] { ++done; });
    // "b" has completed inside Load, but the callback waits for the whole batch and "a" is still
    // pending.
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(cache.Loading());
    // While loading, requests and fetches are ignored.
    cache.Request<TextureLoader>({"c"});
    EXPECT_FALSE(cache.Contains("c"));
    // "b" already has its asset here; it is the cache's loading state that withholds it.
    EXPECT_EQ(cache.Get<Texture>({"b"}), nullptr);
    ASSERT_EQ(Deferred().size(), 1u);
    Deferred()[0]();
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cache.Loading());
    EXPECT_EQ(cache.Get<Texture>({"a"})->name, "a");
    // A request after loading adds an entry that is never loaded unless loaded again.
    cache.Request<TextureLoader>({"late"});
    EXPECT_EQ(cache.Get<Texture>({"late"}), nullptr);
    cache.Load([&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_EQ(cache.Get<Texture>({"late"})->name, "late");
    // The second Load started "late" alone; "a" was already started and is not loaded again.
    EXPECT_EQ(Loads("a"), 1);
}

TEST_F(ResourceCacheTest, CompletionAfterTheCacheIsGoneIsIgnored) {
    int done = 0;
    std::function<void()> late;
    {
        ResourceCache cache;
        cache.Request<DetachedLoader>({"a"});
        cache.Load([&] { ++done; });
        ASSERT_EQ(Deferred().size(), 1u);
        // Copied out so that it can be called after the cache is destroyed. It holds the cache's
        // completion callback and nothing of the loader.
        late = Deferred()[0];
    }
    late();  // the cache and its loader are gone
    EXPECT_EQ(done, 0);
}

TEST_F(ResourceCacheTest, ReleasedWhileLoadingIsUsableAgain) {
    ResourceCache cache;
    cache.Request<DetachedLoader>({"a"});
    int oldDone = 0;
    cache.Load([&] { ++oldDone; });
    ASSERT_TRUE(cache.Loading());
    auto late = Deferred()[0];
    cache.Release();
    EXPECT_FALSE(cache.Loading());
    // Requests, a new load and fetches work at once.
    cache.Request<TextureLoader>({"b"});
    EXPECT_TRUE(cache.Contains("b"));
    int newDone = 0;
    cache.Load([&] { ++newDone; });
    EXPECT_EQ(newDone, 1);
    EXPECT_EQ(cache.Get<Texture>({"b"})->name, "b");
    // The released run's completion reaches nobody, and leaves the new state alone.
    late();
    EXPECT_EQ(oldDone, 0);
    EXPECT_FALSE(cache.Loading());
    // Released during a second pending load, then completed: still nobody called.
    cache.Request<DetachedLoader>({"c"});
    cache.Load([&] { ++newDone; });
    // Index 1, because the completion of the released run stays in the list at index 0 after being
    // called.
    auto late2 = Deferred()[1];
    cache.Release();
    late2();
    // Still 1 from the load of "b"; the load of "c" added nothing.
    EXPECT_EQ(newDone, 1);
}

TEST_F(ResourceCacheTest, LoaderCallingBackTwiceCountsOnce) {
    ResourceCache cache;
    cache.Request<TwiceLoader>({"a"});
    cache.Request<DeferredTextureLoader>({"b"});
    int done = 0;
    cache.Load([&] { ++done; });
    // Two entries and two calls so far, both from "a". Counting calls instead of loaders would
    // reach the total with "b" pending, and done would be 1 here.
    EXPECT_EQ(done, 0);
    Deferred()[0]();
    EXPECT_EQ(done, 1);
}

TEST_F(ResourceCacheTest, TakeOverAcrossBatchesWithRetention) {
    // Batch 1: textures A, B, C with a limit of 2, a clip D without a limit.
    auto first = std::make_unique<ResourceCache>();
    first->SetRetention<TextureLoader>(2);
    for (const char* key : {"A", "B", "C"}) first->Request<TextureLoader>({key});
    first->Request<ClipLoader>({"D"});
    first->Load(nullptr);
    // The order of the fetches decides what is retained: each puts its key in front, so the list
    // goes A, then B A, then C B, with A dropped at the limit of 2.
    for (const char* key : {"A", "B", "C"}) ASSERT_TRUE(first->Get<Texture>({key})) << key;
    ASSERT_TRUE(first->Get<Clip>({"D"}));
    EXPECT_FALSE(first->Find("A")->retained);  // pushed out by B and C
    EXPECT_TRUE(first->Find("B")->retained);
    EXPECT_TRUE(first->Find("C")->retained);
    EXPECT_FALSE(first->Find("D")->retained);  // no list for its kind

    // Batch 2 requests only D again and nothing of the texture kind.
    auto second = std::make_unique<ResourceCache>();
    second->Request<ClipLoader>({"D"});
    // Comes after the requests, which decide what is taken besides the retained entries, and
    // before Load, which would otherwise start a new loader for D.
    second->TakeOver(first.get(), true);
    EXPECT_TRUE(second->Contains("B"));
    EXPECT_TRUE(second->Contains("C"));
    EXPECT_TRUE(second->Contains("D"));
    EXPECT_FALSE(second->Contains("A"));
    EXPECT_TRUE(second->HasRetention());
    // The retention lists moved to the second cache; they are not shared or copied.
    EXPECT_FALSE(first->HasRetention());
    int done = 0;
    second->Load([&] { ++done; });
    EXPECT_EQ(done, 1);
    // Only A is left in the first cache, so A alone is released. Entries taken over keep their
    // loaders and are not touched.
    first->Release();
    EXPECT_EQ(Releases("A"), 1);
    EXPECT_EQ(Releases("B"), 0);
    EXPECT_EQ(Releases("D"), 0);
    for (const char* key : {"B", "C", "D"}) EXPECT_EQ(Loads(key), 1) << key;  // not loaded twice
    EXPECT_EQ(second->Get<Texture>({"B"})->name, "B");

    // Batch 3 without keeping retained entries: only what it requests survives.
    auto third = std::make_unique<ResourceCache>();
    third->Request<TextureLoader>({"C"});
    // B is still marked as retained in the second cache, but with keepRetained false only the
    // requested C moves; B is released with the second cache below.
    third->TakeOver(second.get(), false);
    third->Load(nullptr);
    second->Release();
    EXPECT_EQ(Loads("C"), 1);
    EXPECT_EQ(Releases("B"), 1);
    EXPECT_EQ(Releases("C"), 0);
    third->Release();
    EXPECT_EQ(Releases("C"), 1);
}

TEST_F(ResourceCacheTest, RetentionOrderAndLimits) {
    struct Case {
        std::int32_t limit;
        std::vector<const char*> fetches;
        std::vector<const char*> retained;
    };
    // In the second case the list goes A, B A, A B, C A: fetching A again moves it back to the
    // front, so C pushes out B. Limits of 0 and -3 drop nothing.
    const std::vector<Case> cases = {
        {2, {"A", "B", "C"}, {"B", "C"}},      {2, {"A", "B", "A", "C"}, {"A", "C"}},  {1, {"A", "B", "C"}, {"C"}},
        {0, {"A", "B", "C"}, {"A", "B", "C"}}, {-3, {"A", "B", "C"}, {"A", "B", "C"}},
    };
    for (const Case& c : cases) {
        ResourceCache cache;
        cache.SetRetention<TextureLoader>(c.limit);
        for (const char* key : {"A", "B", "C"}) cache.Request<TextureLoader>({key});
        cache.Request<OtherTextureLoader>({"X"});  // a subclass is another kind
        cache.Load(nullptr);
        for (const char* key : c.fetches) cache.Get<Texture>({key});
        // If X shared the texture list, this last fetch would push out one more key: the first
        // case would keep only C of the three.
        cache.Get<Texture>({"X"});
        std::vector<const char*> retained;
        // Collects in the order of the requests, not of the fetches, so the expected lists are
        // written in the order A, B, C.
        for (const char* key : {"A", "B", "C"}) {
            if (cache.Find(key)->retained) retained.push_back(key);
        }
        // Converted to strings because comparing the const char* elements would compare addresses,
        // not text.
        EXPECT_EQ(std::vector<std::string>(retained.begin(), retained.end()),
                  std::vector<std::string>(c.retained.begin(), c.retained.end()))
            << "limit " << c.limit;
        EXPECT_FALSE(cache.Find("X")->retained);
    }
}

TEST_F(ResourceCacheTest, RetentionCanBeSwitchedOff) {
    // Writes the flag of the fixture's context, so the other tests still start with retention on.
    ResourceCache::retentionEnabled = false;
    ResourceCache cache;
    cache.SetRetention<TextureLoader>(2);
    EXPECT_FALSE(cache.HasRetention());
}

TEST_F(ResourceCacheTest, ReleaseEmptiesAndTheCacheIsUsableAgain) {
    ResourceCache cache;
    cache.SetRetention<TextureLoader>(1);
    cache.Request<TextureLoader>({"A"});
    cache.Load(nullptr);
    cache.Release();
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_FALSE(cache.HasRetention());
    EXPECT_EQ(Releases("A"), 1);
    cache.Request<TextureLoader>({"A"});
    cache.Load(nullptr);
    EXPECT_EQ(cache.Get<Texture>({"A"})->name, "A");
    // Release forgot the entry, so the same key was requested as new and loaded a second time.
    EXPECT_EQ(Loads("A"), 2);
}

}  // namespace
}  // namespace Taleweave::Player
