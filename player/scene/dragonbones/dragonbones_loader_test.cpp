// Loading characters: the atlas-path rules, the two document caches (limits, order, emptied
// when the resource source changes), sources that answer at once or later, bad documents and
// refused paths; without a character node type registered nothing is kept between loads.

#include "player/scene/dragonbones/dragonbones_loader.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/common_services.h"
#include "platform/host/png_file.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes {
namespace {

// Resources held in memory, delivered at once or when Flush is called; counts reads.
class MemorySource final : public Common::IResourceSource {
public:
    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        reads.emplace_back(name);
        auto deliver = [this, key = std::string(name), onLoaded = std::move(onLoaded)]() {
            const auto it = files.find(key);
            if (it == files.end()) {
                onLoaded(nullptr, 0, nullptr);
            } else {
                onLoaded(reinterpret_cast<const std::uint8_t*>(it->second.data()),
                         static_cast<std::int32_t>(it->second.size()), nullptr);
            }
        };
        if (later) {
            pending.push_back(std::move(deliver));
        } else {
            deliver();
        }
    }
    // Delivers the waiting answers, last asked first.
    void Flush() {
        while (!pending.empty()) {
            auto next = std::move(pending.back());
            pending.pop_back();
            next();
        }
    }
    int ReadsOf(const std::string& name) const {
        return static_cast<int>(std::count(reads.begin(), reads.end(), name));
    }
    std::map<std::string, std::string> files;
    std::vector<std::string> reads;
    std::deque<std::function<void()>> pending;
    bool later = false;
};

std::string PngBytes(int w, int h) {
    const auto path = std::filesystem::temp_directory_path() / "tw_dragonbones_loader_test.png";
    EXPECT_EQ(Platform::WritePng(path.string(), Testing::MakeImage(w, h,
                                                                   [](int, int) {
                                                                       return Testing::Rgba{255, 0, 0, 255};
                                                                   })),
              "");
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::filesystem::remove(path);
    return bytes.str();
}

class LoaderTest : public Testing::NodeTest {
protected:
    void SetUp() override {
        NodeTest::SetUp();
        source_ = std::make_shared<MemorySource>();
        Common::CommonServices::Current().resourceSource = source_;
        png_ = PngBytes(4, 2);
    }
    void TearDown() override {
        Common::CommonServices::Current().resourceSource = nullptr;
        NodeTest::TearDown();
    }
    // Loads and returns what arrived (and how often the callback ran).
    std::shared_ptr<DragonBonesData> Load(const std::vector<std::string>& paths, int* calls = nullptr) {
        std::shared_ptr<DragonBonesData> out;
        int count = 0;
        DragonbonesLoader::Load(paths, documents_, [&](std::shared_ptr<DragonBonesData> data) {
            out = std::move(data);
            ++count;
        });
        source_->Flush();
        if (calls != nullptr) *calls = count;
        EXPECT_EQ(count, 1);
        return out;
    }
    std::shared_ptr<MemorySource> source_;
    std::string png_;
    // What the loads keep, as a character node type keeps them.
    std::shared_ptr<DragonBonesDocuments> documents_ = std::make_shared<DragonBonesDocuments>();
};

TEST(DragonbonesImagePathTest, AtlasPathRules) {
    struct Case {
        const char* atlas;
        const char* image;
        const char* expected;
    };
    const Case cases[] = {
        {"chars/hero/hero_tex.json", "hero_tex.png", "chars/hero/hero_tex"},
        {"hero_tex.json", "hero_tex.png", "hero_tex"},
        {"/hero_tex.json", "a.png", "a"},                      // a "/" at 0 keeps no folder
        {"x/Resources/chars/h_tex.json", "h.png", "chars/h"},  // up to the word and one more go
        {"x/Resources", "h.png", "h"},                         // the cut stops at the end
        {"x/Resourcesy", "h.png", "h"},
        {"Resources/a/h_tex.json", "h.png", "Resources/a/h"},  // at position 0 it stays
        {"a.b/h_tex.json", "h", "a"},                          // the last "." wins, wherever it is
        {"a/h_tex.json", "", "a/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragonbonesLoader::ImagePath(c.atlas, c.image), c.expected) << c.atlas << " + " << c.image;
    }
}

TEST(DragonbonesLruCacheTest, LimitsOrderAndReplacement) {
    LruCache<int> cache(8);
    for (int i = 0; i < 9; ++i) cache.Add("k" + std::to_string(i), i);
    EXPECT_EQ(cache.Count(), 8);
    EXPECT_FALSE(cache.Get("k0"));
    EXPECT_EQ(cache.Get("k1"), 1);  // now the most recent
    cache.Add("k9", 9);
    EXPECT_EQ(cache.Get("k1"), 1);
    EXPECT_FALSE(cache.Get("k2"));
    cache.Add("k1", 11);
    EXPECT_EQ(cache.Count(), 8);
    EXPECT_EQ(cache.Get("k1"), 11);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);

    LruCache<int> unlimited(0);
    for (int i = 0; i < 50; ++i) unlimited.Add(std::to_string(i), i);
    EXPECT_EQ(unlimited.Count(), 50);
    const DragonBonesDocuments documents;
    EXPECT_EQ(documents.armatures.Limit(), 8);
    EXPECT_EQ(documents.atlases.Limit(), 32);
}

TEST_F(LoaderTest, DerivedAndListedAtlasPaths) {
    source_->files["x/hero_ske.json"] = R"({"version": "5.5"})";
    source_->files["x/hero_tex.json"] = R"({"imagePath": "hero_tex.png"})";
    source_->files["x/hero_tex.png"] = png_;
    source_->files["a_tex.json"] = R"({"imagePath": "pics/a.png"})";
    source_->files["pics/a.png"] = png_;
    source_->files["b_tex.json"] = R"({"imagePath": "b.png"})";

    auto derived = Load({"x/hero_ske.json"});
    ASSERT_TRUE(derived);
    ASSERT_EQ(derived->atlases.size(), 1u);
    ASSERT_TRUE(derived->atlases[0].texture);
    EXPECT_EQ(derived->atlases[0].texture->Width(), 4);

    // An empty first atlas path: the derived one alone.
    auto emptyFirst = Load({"x/hero_ske.json", "", "b_tex.json"});
    ASSERT_TRUE(emptyFirst);
    EXPECT_EQ(emptyFirst->atlases.size(), 1u);
    EXPECT_EQ(source_->ReadsOf("b_tex.json"), 0);

    // Listed atlases: "imagePath" taken as it stands; a missing picture gets a 2 x 2 stand-in.
    auto listed = Load({"x/hero_ske.json", "a_tex.json", "b_tex.json"});
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->atlases.size(), 2u);
    EXPECT_EQ(source_->ReadsOf("pics/a.png"), 1);
    EXPECT_EQ(source_->ReadsOf("b.png"), 1);
    int sizes[2] = {listed->atlases[0].texture->Width(), listed->atlases[1].texture->Width()};
    std::sort(sizes, sizes + 2);
    EXPECT_EQ(sizes[0], 2);
    EXPECT_EQ(sizes[1], 4);

    // The skeleton document was read and parsed once for all three loads.
    EXPECT_EQ(source_->ReadsOf("x/hero_ske.json"), 1);
    EXPECT_EQ(listed->armature, derived->armature);

    // No "_ske.json" and no atlas path: nothing.
    EXPECT_FALSE(Load({"x/hero.json"}));
    EXPECT_FALSE(Load({""}));
}

TEST_F(LoaderTest, LaterAnswersInAnyOrder) {
    source_->later = true;
    source_->files["c_ske.json"] = R"({"version": "5.5"})";
    source_->files["1_tex.json"] = R"({"imagePath": "1.png"})";
    source_->files["2_tex.json"] = R"({"imagePath": "2.png"})";
    source_->files["1.png"] = png_;
    source_->files["2.png"] = PngBytes(8, 8);
    int calls = 0;
    auto data = Load({"c_ske.json", "1_tex.json", "2_tex.json"}, &calls);
    ASSERT_TRUE(data);
    ASSERT_EQ(data->atlases.size(), 2u);
    // Answers came last-asked first: the second picture arrived first.
    EXPECT_EQ(data->atlases[0].texture->Width(), 8);
    EXPECT_EQ(data->atlases[1].texture->Width(), 4);
}

TEST_F(LoaderTest, BadDocumentsAndRefusedPaths) {
    source_->files["bad_ske.json"] = "{ not json";
    source_->files["list_ske.json"] = "[1, 2]";
    source_->files["blank_ske.json"] = "   ";
    EXPECT_FALSE(Load({"bad_ske.json"}));
    EXPECT_FALSE(Load({"list_ske.json"}));
    EXPECT_FALSE(Load({"blank_ske.json"}));
    EXPECT_FALSE(Load({"missing_ske.json"}));
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning, "JSON parse exception "), 2u);
    // Each line names the file and what is wrong with it.
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "JSON parse exception in bad_ske.json: the text is no readable JSON: "),
              1u);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Warning,
                          "JSON parse exception in list_ske.json: the document is not a JSON object"),
              1u);

    // Every atlas fails in its own way: the data still comes, without atlases.
    source_->files["ok_ske.json"] = R"({"version": "5.5"})";
    source_->files["noimage_tex.json"] = R"({"width": 4})";
    source_->files["escape_tex.json"] = R"({"imagePath": "../../etc/passwd"})";
    auto data = Load({"ok_ske.json", "noimage_tex.json", "absent_tex.json", "/abs_tex.json", "escape_tex.json"});
    ASSERT_TRUE(data);
    ASSERT_EQ(data->atlases.size(), 1u);  // the escaping picture path gets the stand-in
    EXPECT_EQ(data->atlases[0].texture->Width(), 2);
    EXPECT_EQ(source_->ReadsOf("/abs_tex.json"), 0);
    EXPECT_EQ(source_->ReadsOf("../../etc/passwd"), 0);
    EXPECT_EQ(log_->Count(Platform::LogLevel::Error, "Refused resource path: "), 2u);
}

TEST_F(LoaderTest, CachesBelongToOneSourceAndFillOnlyWhileRetaining) {
    source_->files["p_ske.json"] = R"({"version": "5.5"})";
    source_->files["p_tex.json"] = R"({"imagePath": "p.png"})";
    source_->files["p.png"] = png_;
    ASSERT_TRUE(Load({"p_ske.json"}));
    ASSERT_TRUE(Load({"p_ske.json"}));
    EXPECT_EQ(source_->ReadsOf("p_ske.json"), 1);
    EXPECT_EQ(source_->ReadsOf("p_tex.json"), 1);
    EXPECT_EQ(source_->ReadsOf("p.png"), 2);  // pictures are read on every load

    auto other = std::make_shared<MemorySource>(*source_);
    other->reads.clear();
    Common::CommonServices::Current().resourceSource = other;
    ASSERT_TRUE([&] {
        std::shared_ptr<DragonBonesData> out;
        DragonbonesLoader::Load({"p_ske.json"}, documents_,
                                [&](std::shared_ptr<DragonBonesData> d) { out = std::move(d); });
        return out;
    }());
    EXPECT_EQ(other->ReadsOf("p_ske.json"), 1);  // a new source reads every document anew
    EXPECT_EQ(documents_->armatures.Count(), 1);

    documents_->armatures.Clear();
    ResourceCache::retentionEnabled = false;
    std::shared_ptr<DragonBonesData> out;
    DragonbonesLoader::Load({"p_ske.json"}, documents_,
                            [&](std::shared_ptr<DragonBonesData> d) { out = std::move(d); });
    ResourceCache::retentionEnabled = true;
    EXPECT_TRUE(out);
    EXPECT_EQ(documents_->armatures.Count(), 0);
}

TEST_F(LoaderTest, TheResourceCacheLoadsAndReleases) {
    source_->files["r_ske.json"] = R"({"version": "5.5"})";
    source_->files["r_tex.json"] = R"({"imagePath": "r.png"})";
    source_->files["r.png"] = png_;
    std::weak_ptr<Platform::Texture2D> texture;
    {
        ResourceCache cache;
        cache.Request<DragonbonesLoader>({"r_ske.json"});
        bool done = false;
        cache.Load([&] { done = true; });
        ASSERT_TRUE(done);
        auto data = cache.Get<DragonBonesData>({"r_ske.json"});
        ASSERT_TRUE(data);
        texture = data->atlases.at(0).texture;
        cache.Release();
        EXPECT_FALSE(texture.expired());  // still held by `data` here
    }
    EXPECT_TRUE(texture.expired());
    // No character node type is registered here to keep the documents: read again.
    ResourceCache again;
    again.Request<DragonbonesLoader>({"r_ske.json"});
    bool done = false;
    again.Load([&] { done = true; });
    ASSERT_TRUE(done);
    EXPECT_TRUE(again.Get<DragonBonesData>({"r_ske.json"}));
    EXPECT_EQ(source_->ReadsOf("r_ske.json"), 2);
    again.Release();
}

}  // namespace
}  // namespace Taleweave::Player::Scene2DNodes
