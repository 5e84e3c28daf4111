// The provider base and the app-wide entry points: text decoding, the callback adapters, the
// default provider, listings with prefix; the folder provider; the safe-name checks.

#include "assets/delivery/resource_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "assets/delivery/disk_space.h"
#include "assets/delivery/testing/temp_folder.h"
#include "common/common_services.h"
#include "common/safe_path.h"

namespace Taleweave::App {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Lends one long buffer per load, as the web provider's shared read buffer does, and records
// when it is given back.
class LendingProvider final : public ResourceProvider {
public:
    // Contents by resource name; a name without an entry is answered as no data.
    std::map<std::string, std::string> files;
    // One shared log: the provider adds "release" and the tests add their own labels, so the order
    // of release and callback can be compared.
    std::vector<std::string> events;
    // One relative and one rooted name, to reach both outcomes of JoinPath.
    std::vector<std::string> listing{"b.png", "/rooted.png"};

    void LoadDataImplementation(std::string_view name, OwnedBytesCallback onLoaded) override {
        const auto found = files.find(std::string(name));
        if (found == files.end()) return onLoaded(std::nullopt);
        onLoaded(ByteVector(found->second.begin(), found->second.end()));
    }
    void LoadDataImplementation(std::string_view name, BytesCallback onLoaded) override {
        const auto found = files.find(std::string(name));
        if (found == files.end()) return onLoaded(nullptr, 0, {});
        // The buffer is 1 MiB whatever the file's length, and its tail is 0xEE. A reader that went
        // past the reported size would pick up those bytes and fail the comparison.
        lent_.assign(1 << 20, 0xEE);
        std::copy(found->second.begin(), found->second.end(), lent_.begin());
        onLoaded(lent_.data(), static_cast<std::int32_t>(found->second.size()), [this] {
            events.push_back("release");
            std::fill(lent_.begin(), lent_.end(), 0xDD);  // what a later read would do
        });
    }
    // Ignores the sub-path, so a prefix seen in a result can only have come from Resources::List.
    bool ListImplementation(std::string_view, ListCallback onReady) override {
        onReady(listing);
        return true;
    }

private:
    // A member, so the lent pointer stays valid after the load call returns. Each load overwrites
    // it, which means one loan at a time.
    ByteVector lent_;
};

// Implements only the owned form.
class OwnedOnlyProvider final : public ResourceProvider {
public:
    using ResourceProvider::LoadDataImplementation;
    // The using declaration above keeps the inherited view form visible, which this override would
    // otherwise hide. A view load on this class therefore runs through the base's adapter and ends
    // here.
    void LoadDataImplementation(std::string_view, OwnedBytesCallback onLoaded) override {
        onLoaded(ByteVector{1, 2, 3});
    }
};

// A negative `size` stands for the whole list; an explicit one tests where decoding stops.
std::optional<std::string> Decode(std::initializer_list<int> bytes, std::int32_t size = -1) {
    ByteVector data;
    for (int b : bytes) data.push_back(static_cast<std::uint8_t>(b));
    return Resources::DecodeText(data.data(), size < 0 ? static_cast<std::int32_t>(data.size()) : size);
}

TEST(DecodeText, ByteOrderMarksTrailingZerosAndSizes) {
    // The mark is dropped from the front and the two zeros from the end, leaving the single byte
    // 0x41.
    EXPECT_EQ(Decode({0xEF, 0xBB, 0xBF, 0x41, 0, 0}, 6), "A");
    EXPECT_EQ(Decode({0xFE, 0xFF, 0x00, 0x41}), "A");
    EXPECT_EQ(Decode({0xFF, 0xFE, 0x41, 0x00}), "A");           // UTF-16 LE, its high zero trimmed and read back
    // The first two bytes match the UTF-16 LE mark of the case above; the two zeros after them
    // make it UTF-32.
    EXPECT_EQ(Decode({0xFF, 0xFE, 0, 0, 0x41, 0, 0, 0}), "A");  // UTF-32 LE
    // A surrogate pair: D83D gives 0x3D << 10 = 0xF400 and DE01 gives 0x201, which with 0x10000
    // make U+1F601, four bytes in UTF-8.
    EXPECT_EQ(Decode({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x01}), "\xF0\x9F\x98\x81");
    // Data made of zeros alone is still data: the answer is an empty string, while the null
    // pointer in the last check gives none.
    EXPECT_EQ(Decode({0, 0, 0}), "");
    EXPECT_EQ(Decode({'a', 'b', 'c'}, 2), "ab");
    EXPECT_EQ(Decode({'a', 0xC3}), "a\xEF\xBF\xBD");  // a cut sequence becomes U+FFFD
    EXPECT_FALSE(Resources::DecodeText(nullptr, 0));
}

TEST(Resources, WithoutProviderOrNameAnswersNothingAtOnce) {
    Common::CommonServices::Scope context;  // what the test wires ends with it
    int calls = 0;
    // No source has been wired yet, so this covers the null source: null data, size 0 and no
    // release action to call.
    Resources::LoadData("a", Common::IResourceSource::BytesCallback(
                                 [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
                                     EXPECT_EQ(data, nullptr);
                                     EXPECT_EQ(size, 0);
                                     EXPECT_FALSE(release);
                                     ++calls;
                                 }));
    auto provider = std::make_shared<LendingProvider>();
    provider->files["a"] = "x";
    Common::CommonServices::Current().resourceSource = provider;
    // Now a source exists and holds "a", so the empty name alone is what leads to no data.
    Resources::LoadData("", OwnedBytesCallback([&](std::optional<ByteVector> data) {
                            EXPECT_FALSE(data);
                            ++calls;
                        }));
    // Starts non-empty to show that a failed lookup clears the string and doesn't leave it
    // untouched.
    std::string url = "stale";
    EXPECT_FALSE(Resources::GetUrl("", url));
    EXPECT_TRUE(url.empty());
    EXPECT_EQ(calls, 2);
    Common::CommonServices::Current().resourceSource = nullptr;
    bool listed = false;
    // Without a source the caller learns of it twice: the callback gets none, and the return value
    // is false.
    EXPECT_FALSE(Resources::List(
        "a", [&](auto names) { listed = !names; }, true));
    EXPECT_TRUE(listed);
}

TEST(Resources, OwnedCopiesAndTextReleaseTheLentBufferFirst) {
    Common::CommonServices::Scope context;  // what the test wires ends with it
    auto provider = std::make_shared<LendingProvider>();
    // 300 bytes in a 1 MiB buffer, so a copy of the whole buffer would differ in length from the
    // file.
    provider->files["three.txt"] = std::string(300, 'q');
    Common::CommonServices::Current().resourceSource = provider;
    std::optional<ByteVector> kept;
    Resources::LoadData("three.txt", OwnedBytesCallback([&](std::optional<ByteVector> data) {
                            provider->events.push_back("owned");
                            kept = std::move(data);
                        }));
    // This second load refills the same lent buffer, and its release overwrites it with 0xDD.
    // `kept` survives only if it is a separate copy.
    Resources::LoadText("three.txt", [&](std::optional<std::string> text) {
        provider->events.push_back("text");
        EXPECT_EQ(text, std::string(300, 'q'));
    });
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept, ByteVector(300, 'q'));  // exactly the file, intact after a later load
    // In both loads the buffer goes back before the caller's callback runs, so a callback may
    // start another load without finding the buffer still lent.
    EXPECT_EQ(provider->events, (std::vector<std::string>{"release", "owned", "release", "text"}));

    OwnedOnlyProvider owned;
    // Goes from the final LoadData to the base's view form, then to the owned override, and back
    // through the adapter.
    owned.LoadData("x", [](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
        EXPECT_EQ(ByteVector(data, data + size), (ByteVector{1, 2, 3}));
        // The adapter's array lives until this callback returns, so there is nothing to give back.
        EXPECT_FALSE(release);
    });
}

TEST(Resources, ListJoinsTheSubPathWhenAsked) {
    Common::CommonServices::Scope context;  // what the test wires ends with it
    auto provider = std::make_shared<LendingProvider>();
    Common::CommonServices::Current().resourceSource = provider;
    std::vector<std::string> names;
    // "b.png" is joined to "a/b.png", while "/rooted.png" keeps its leading slash and takes no
    // prefix.
    EXPECT_TRUE(Resources::List(
        "a", [&](auto result) { names = *result; }, true));
    EXPECT_EQ(names, (std::vector<std::string>{"a/b.png", "/rooted.png"}));
    EXPECT_TRUE(Resources::List(
        "a", [&](auto result) { names = *result; }, false));
    EXPECT_EQ(names, (std::vector<std::string>{"b.png", "/rooted.png"}));
}

TEST(FolderResourceSource, ListsFilesBeforeSubFoldersAndGivesLocalPaths) {
    Testing::TempFolder dir;
    // Two nested levels, each with one file, so the order between a folder's files and its
    // sub-folders shows in the listing.
    std::filesystem::create_directories(dir.Path() / "sub" / "deeper");
    std::ofstream(dir.Path() / "a.png") << "a";
    std::ofstream(dir.Path() / "sub" / "b.png") << "b";
    std::ofstream(dir.Path() / "sub" / "deeper" / "c.png") << "c";
    Common::FolderResourceSource folder(dir.Path());
    std::vector<std::string> names;
    EXPECT_TRUE(folder.List("", [&](auto result) { names = *result; }));
    EXPECT_EQ(names, (std::vector<std::string>{"/a.png", "/sub/b.png", "/sub/deeper/c.png"}));
    // Names are relative to the listed folder, not to the root: "/sub/b.png" above becomes
    // "/b.png" here.
    EXPECT_TRUE(folder.List("sub", [&](auto result) { names = *result; }));
    EXPECT_EQ(names, (std::vector<std::string>{"/b.png", "/deeper/c.png"}));
    // A path leading out of the folder gives an empty list and still returns true, as does a
    // missing folder below.
    EXPECT_TRUE(folder.List("../..", [&](auto result) { names = *result; }));
    EXPECT_TRUE(names.empty());
    EXPECT_TRUE(folder.List("missing", [&](auto result) { names = *result; }));
    EXPECT_TRUE(names.empty());

    std::string url;
    EXPECT_TRUE(folder.GetUrl("sub/b.png", url));
    EXPECT_EQ(url, (dir.Path() / "sub" / "b.png").string());
    // A missing file, a path leaving the folder, an absolute path and a folder each return true
    // with an empty address. Callers have to test the address, not just the result.
    for (const char* name : {"missing.png", "../a.png", "/etc/passwd", "sub"}) {
        EXPECT_TRUE(folder.GetUrl(name, url)) << name;
        EXPECT_TRUE(url.empty()) << name;
    }
    bool none = false;
    folder.LoadData("missing.png",
                    [&](const std::uint8_t* data, std::int32_t, std::function<void()>) { none = !data; });
    EXPECT_TRUE(none);
}

TEST(SafePath, HashesPackagesAndFileNames) {
    // Upper-case digits are accepted and come back in lower case, so both spellings of a hash give
    // the same string.
    EXPECT_EQ(Common::NormalizeContentHash("0123456789ABCDEF0123456789abcdef"), "0123456789abcdef0123456789abcdef");
    // Besides paths and the empty string, these are 33 digits, 31 digits, and 32 characters ending
    // in "g", which isn't a hex digit.
    for (const char* bad : {"../x", "/etc/x", "a/b", "0123456789abcdef0123456789abcdef0",
                            "0123456789abcdef0123456789abcde", "0123456789abcdef0123456789abcdeg", ""}) {
        EXPECT_FALSE(Common::NormalizeContentHash(bad)) << bad;
    }
    // Underscores, digits and capitals are allowed, and a name needs no dot.
    for (const char* good : {"com.example.drama", "jp_co.Story2", "single"}) {
        EXPECT_TRUE(Common::IsReverseDomainName(good)) << good;
    }
    // Covers path separators of both kinds, empty parts (a leading, trailing or doubled dot) and a
    // hyphen.
    for (const char* bad : {"../x", "/etc/x", "a/b", "", ".", "com..x", "com.x.", ".com", "com.ex-ample", "a\\b"}) {
        EXPECT_FALSE(Common::IsReverseDomainName(bad)) << bad;
    }
    // Only an immediate child counts, with or without a slash after the folder. The refused cases
    // are a step up, a grandchild, the folder itself and an unrelated path.
    EXPECT_TRUE(Common::IsDirectlyInside("/cache", "/cache/abc"));
    EXPECT_TRUE(Common::IsDirectlyInside("/cache/", "/cache/abc.tmp"));
    EXPECT_FALSE(Common::IsDirectlyInside("/cache", "/cache/../x"));
    EXPECT_FALSE(Common::IsDirectlyInside("/cache", "/cache/a/b"));
    EXPECT_FALSE(Common::IsDirectlyInside("/cache", "/cache"));
    EXPECT_FALSE(Common::IsDirectlyInside("/cache", "/etc/x"));
}

TEST(DiskSpace, TheSystemsFigureOrNoneForAMissingFolder) {
    Testing::TempFolder dir;
    // The figure depends on the machine, so only its sign is checked; 0 is a valid answer, and -1
    // is kept for a folder that can't be measured.
    EXPECT_GE(DiskSpace::AvailableSpaceMb(dir.Path()), 0);
    EXPECT_EQ(DiskSpace::AvailableSpaceMb(dir.Path() / "missing"), -1);
}

}  // namespace
}  // namespace Taleweave::App
