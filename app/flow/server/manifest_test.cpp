/*
 * Checks Manifest::Parse and GetAssets on one sample document and on broken texts, then the two
 * functions that work on the asset table. The sample mixes valid content with unknown names,
 * repeated paths and empty values, so that one parse covers most of the rules.
 */
#include "app/flow/server/manifest.h"

#include <gtest/gtest.h>

namespace Taleweave::App {
namespace {

constexpr char kHashA[] = "0123456789abcdef0123456789abcdef";
// In upper case on purpose: the answer below spells the same hash in lower case, and the two must
// still match.
constexpr char kHashB[] = "ABCDEF0123456789ABCDEF0123456789";

class ManifestTest : public ::testing::Test {
protected:
    Common::Result<Manifest> Parse(std::string_view text) { return Manifest::Parse(text); }
};

constexpr char kManifest[] = R"(<?xml version="1.0" encoding="utf-8"?>
<manifest data="drama.bin" unknown="x">
  <episodes>
    <episode>
      <assets><asset hash="h1" path="bg/a.png"/><asset hash="h2" path="ch1/canvas.dat"/><asset hash="" path=""/></assets>
      <chapters>
        <chapter path="ch1/script.dat" canvas="ch1/canvas.dat">
          <assets><asset hash="h3" path="bg/a.png"/><asset hash="h4" path="ch1/script.dat"/><other/></assets>
          <metrics><m k="route" v="a"/><m k="route" v="b"/><m k="x" v="1"/></metrics>
        </chapter>
        <chapter path="ch2/script.dat" canvas="ch2/canvas.dat"><assets><asset hash="h5" path="se/ö.ogg"/></assets></chapter>
      </chapters>
    </episode>
    <ignored><episode/></ignored>
  </episodes>
</manifest>)";

TEST_F(ManifestTest, ElementsAndAttributesByName) {
    auto manifest = Parse(kManifest);
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->data, "drama.bin");
    // The "episode" inside "ignored" is not a direct child of "episodes", so it does not count.
    ASSERT_EQ(manifest->episodes.size(), 1u);
    const auto& chapters = manifest->episodes[0].chapters;
    ASSERT_EQ(chapters.size(), 2u);
    EXPECT_EQ(chapters[0].canvas, "ch1/canvas.dat");
    ASSERT_TRUE(chapters[0].metrics);
    // The key "route" appears twice and both entries stay, so the metrics are a list and not a
    // map.
    EXPECT_EQ(chapters[0].metrics->size(), 3u);
    EXPECT_FALSE(chapters[1].metrics);

    // Script and canvas paths are never assets; the later of two same paths wins.
    std::vector<std::pair<std::string, std::string>> assets;
    // Of the sample's assets, h1 gives way to h3 for the same path, h2 is dropped as a canvas, h4
    // as a script, and the one with an empty path is skipped. That leaves h3 and h5.
    for (const auto& a : manifest->GetAssets()) assets.emplace_back(a.path, a.hash);
    EXPECT_EQ(assets, (std::vector<std::pair<std::string, std::string>>{{"bg/a.png", "h3"}, {"se/ö.ogg", "h5"}}));
}

// Text that gives no manifest is refused with the reason: the XML parser's message (its start
// here), or what the document lacks.
TEST_F(ManifestTest, MalformedTextIsRefusedWithTheReason) {
    // Kept in a named string because the cases below hold views into it.
    const std::string truncated = std::string(kManifest).substr(0, 200);
    const std::pair<std::string_view, std::string_view> cases[] = {
        {truncated, "Premature end of data in tag "},
        {"<manifest><episodes></manifest>", "Premature end of data in tag "},
        {"not xml", "Start tag expected, '<' not found"},
        {"<other data=\"x\"/>", "the root element is not \"manifest\""},
        {std::string_view("\0\0\0", 3), "Document is empty"},
        {"", "the text is empty"},
    };
    for (const auto& [text, reason] : cases) {
        const Common::Result<Manifest> manifest = Parse(text);
        EXPECT_FALSE(manifest);
        // Compares just the start, since the parser's message goes on with details such as the tag
        // name.
        EXPECT_EQ(manifest.error().substr(0, reason.size()), reason) << text;
    }
}

TEST_F(ManifestTest, ExternalEntitiesAreNeverLoaded) {
    auto manifest = Parse(R"(<?xml version="1.0"?>
<!DOCTYPE manifest [<!ENTITY leak SYSTEM "file:///etc/hostname">]>
<manifest data="&leak;"/>)");
    // Either outcome will do: the parser may refuse the document, or accept it with the entity
    // left empty. What must not appear is the content of the file.
    if (manifest) {
        EXPECT_TRUE(manifest->data.empty());
    }
}

TEST(ResourcesList, ByHashInTableOrderDroppingBadHashes) {
    AssetTable assets{{"b.png", kHashA},
                      {"a.png", kHashB},
                      {"c.png", kHashA},
                      {"evil.png", "../../x"},
                      {"unknown.png", "ffffffffffffffffffffffffffffffff"}};
    // Bad hashes are still listed here; they are dropped when the resources list is built.
    EXPECT_EQ(DistinctHashes(assets),
              (std::vector<std::string>{kHashA, kHashB, "../../x", "ffffffffffffffffffffffffffffffff"}));
    Records::ResourceListResponse answer;
    Records::ResourceEntry a{"https://cdn/a", std::nullopt, kHashA, "ka", 3};
    Records::ResourceEntry b{"https://cdn/b", std::nullopt, "abcdef0123456789abcdef0123456789", "kb", 4};
    // This entry's hash equals that of evil.png letter for letter, so the format check alone keeps
    // the two from being joined.
    Records::ResourceEntry bad{"https://cdn/x", std::nullopt, "../../x", "kx", 1};
    answer.resources = std::vector<Records::Nullable<Records::ResourceEntry>>{a, std::nullopt, b, bad};
    auto list = BuildResourcesList(assets, answer);
    // Two of the five rows fall out: evil.png for its malformed hash, and unknown.png because the
    // answer has no entry for it. b.png and c.png share one entry.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "b.png");
    EXPECT_EQ(list[0].url, "https://cdn/a");
    EXPECT_EQ(list[0].encryptionKey, "ka");
    EXPECT_EQ(list[0].sizeKb, 3);
    EXPECT_EQ(list[1].name, "a.png");
    EXPECT_EQ(list[1].url, "https://cdn/b");
    EXPECT_EQ(list[2].name, "c.png");
}

}  // namespace
}  // namespace Taleweave::App
