// The resource list exchange ("020002") on the wire: the download entry, the answer, the
// params entry with its integer drama id, and the request built through its setters.

#include <gtest/gtest.h>

#include "records/apis/resource_list_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

constexpr const char* kEntry = "95 a1 61 c0 a0 c0 cd 01 2c";  // url "a", hash "", size 300
constexpr const char* kEmptyEntry = "95 c0 c0 c0 c0 00";
constexpr const char* kResourcesKey = "a6 30 32 30 30 30 32";
constexpr const char* kFreshParams =
    "84 a2 69 64 a6 30 32 30 30 30 32 a8 64 72 61 6d 61 5f 69 64 00 ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 c0 "
    "a9 68 61 73 68 5f 6c 69 73 74 c0";
constexpr const char* kParams300 =
    "84 a2 69 64 a6 30 32 30 30 30 32 a8 64 72 61 6d 61 5f 69 64 cd 01 2c ac 70 61 63 6b 61 67 65 5f 6e 61 6d 65 "
    "a3 61 2e 62 a9 68 61 73 68 5f 6c 69 73 74 92 a2 61 62 a2 63 64";

ResourceEntry ExampleEntry() {
    ResourceEntry e;
    e.url = "a";
    e.hash = "";
    e.size_kb = 300;
    return e;
}

// The params entry with these values after "id"; the header is always 84.
std::string ParamsHex(std::string_view dramaId, std::string_view packageName, std::string_view hashList) {
    return Join(
        {"84", S("id"), S("020002"), S("drama_id"), dramaId, S("package_name"), packageName, S("hash_list"), hashList});
}

ResourceListParams ParamsWithHashes(size_t count, std::string_view hash) {
    ResourceListParams p;
    p.hash_list.emplace(count, String(std::string(hash)));
    return p;
}

TEST(ResourceListRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<ResourceEntry, ResourceListResponse, ResourceListParams, ResourceListRequest>();
}

TEST(ResourceListRecords, DownloadEntry) {
    std::vector<BothWaysCase> cases = {
        BothWays<ResourceEntry>("url a, path null, hash empty, key null, 300 KB", ExampleEntry, kEntry),
    };
    // size_kb at the borders of the integer forms.
    const std::pair<int32_t, const char*> sizes[] = {
        {127, "7f"},
        {128, "cc 80"},
        {255, "cc ff"},
        {256, "cd 01 00"},
        {65535, "cd ff ff"},
        {65536, "ce 00 01 00 00"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-128, "d0 80"},
        {-129, "d1 ff 7f"},
        {-32768, "d1 80 00"},
        {-32769, "d2 ff ff 7f ff"},
    };
    for (const auto& [size, form] : sizes) {
        cases.push_back(BothWays<ResourceEntry>(
            "size_kb " + std::to_string(size),
            [size = size] {
                ResourceEntry e;
                e.size_kb = size;
                return e;
            },
            Join({"95 c0 c0 c0 c0", form})));
    }
    ExpectBothWays(cases);
    ExpectTolerantReads<ResourceEntry>(kEntry);

    const ReadCase reads[] = {
        Reads<ResourceEntry>("size_kb as an int 32", "95 a1 61 c0 a0 c0 d2 00 00 01 2c", kEntry),
        Reads<ResourceEntry>("an empty array is a record, all zero", "90", kEmptyEntry, 1),
        Reads<ResourceEntry>("three texts leave key null and size 0", "93 a1 61 a1 62 a1 63",
                             "95 a1 61 a1 62 a1 63 c0 00"),
        Reads<ResourceEntry>("seven elements, a map and an array beyond the five",
                             "97 a1 61 c0 a0 c0 cd 01 2c 81 a1 61 01 92 01 02", kEntry),
        Reads<ResourceEntry>("array 16 header", "dc 00 05 a1 61 c0 a0 c0 cd 01 2c", kEntry),
        Fails<ResourceEntry>("an integer where the url belongs", "95 01 c0 c0 c0 00", InvalidCode(0x01)),
        Fails<ResourceEntry>("nil where the size belongs", "95 c0 c0 c0 c0 c0", InvalidCode(0xc0)),
        Fails<ResourceEntry>("a uint 64 size", "95 c0 c0 c0 c0 cf 00 00 00 00 00 00 00 01", InvalidCode(0xcf)),
        Fails<ResourceEntry>("a map where the entry belongs", "81 a1 61 01", InvalidCode(0x81)),
        Fails<ResourceEntry>("input cut inside the entry", "95 a1 61 c0", std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(ResourceListRecords, Answer) {
    const std::string withEntry = Join({"81", kResourcesKey, "91", kEntry});
    const BothWaysCase cases[] = {
        Fresh<ResourceListResponse>("resources null", Join({"81", kResourcesKey, "c0"})),
        BothWays<ResourceListResponse>(
            "an empty list, not a null one",
            [] {
                ResourceListResponse r;
                r.resources.emplace();
                return r;
            },
            Join({"81", kResourcesKey, "90"})),
        BothWays<ResourceListResponse>(
            "one entry, 18 bytes",
            [] {
                ResourceListResponse r;
                r.resources.emplace().push_back(ExampleEntry());
                return r;
            },
            withEntry),
        BothWays<ResourceListResponse>(
            "a null entry stays in its place",
            [] {
                ResourceListResponse r;
                r.resources.emplace();
                r.resources->push_back(std::nullopt);
                r.resources->push_back(ExampleEntry());
                return r;
            },
            Join({"81", kResourcesKey, "92 c0", kEntry})),
        BothWays<ResourceListResponse>(
            "15 entries take the header 9f",
            [] {
                ResourceListResponse r;
                r.resources.emplace(15, ResourceEntry{});
                return r;
            },
            Join({"81", kResourcesKey, "9f", Repeat(kEmptyEntry, 15)})),
        BothWays<ResourceListResponse>(
            "16 entries take dc 00 10",
            [] {
                ResourceListResponse r;
                r.resources.emplace(16, ResourceEntry{});
                return r;
            },
            Join({"81", kResourcesKey, "dc 00 10", Repeat(kEmptyEntry, 16)})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ResourceListResponse>(withEntry);

    const std::string nullList = Join({"81", kResourcesKey, "c0"});
    const ReadCase reads[] = {
        Reads<ResourceListResponse>("an empty map: present, resources null", "80", nullList, 1),
        Reads<ResourceListResponse>("only other keys, nested values skipped",
                                    Join({"82", S("050001"), "81 a1 61 92 01 02", S("x"), "90"}), nullList),
        Reads<ResourceListResponse>("the key as a str 8", Join({"81 d9 06 30 32 30 30 30 32 91", kEntry}), withEntry),
        Reads<ResourceListResponse>("the key twice: the second list",
                                    Join({"82", kResourcesKey, "90", kResourcesKey, "91", kEntry}), withEntry),
        Fails<ResourceListResponse>("a map under the key", Join({"81", kResourcesKey, "80"}), InvalidCode(0x80)),
        Fails<ResourceListResponse>("a list element that is no entry", Join({"81", kResourcesKey, "91 01"}),
                                    InvalidCode(0x01)),
        Fails<ResourceListResponse>("an integer key", "81 01 c0", InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(ResourceListRecords, ParamsEntry) {
    const std::string hash32(32, 'f');
    const std::string text31(31, 'g');
    std::vector<BothWaysCase> cases = {
        Fresh<ResourceListParams>("as its constructor leaves it, 46 bytes", kFreshParams),
        BothWays<ResourceListParams>(
            "drama 300, package a.b, hashes ab and cd, 57 bytes",
            [] {
                ResourceListParams p;
                p.drama_id = 300;
                p.package_name = "a.b";
                p.hash_list = std::vector<String>{String("ab"), String("cd")};
                return p;
            },
            kParams300),
        BothWays<ResourceListParams>(
            "an empty hash list", [] { return ParamsWithHashes(0, ""); }, ParamsHex("00", "c0", "90")),
        BothWays<ResourceListParams>(
            "15 hashes", [] { return ParamsWithHashes(15, "h"); },
            ParamsHex("00", "c0", Join({"9f", Repeat(S("h"), 15)}))),
        BothWays<ResourceListParams>(
            "16 hashes", [] { return ParamsWithHashes(16, "h"); },
            ParamsHex("00", "c0", Join({"dc 00 10", Repeat(S("h"), 16)}))),
        BothWays<ResourceListParams>(
            "an absent hash is nil in its place",
            [] {
                ResourceListParams p;
                p.hash_list = std::vector<String>{String("ab"), std::nullopt};
                return p;
            },
            ParamsHex("00", "c0", Join({"92", S("ab"), "c0"}))),
        BothWays<ResourceListParams>(
            "a hash of 32 hex digits is a str 8", [hash32] { return ParamsWithHashes(1, hash32); },
            ParamsHex("00", "c0", Join({"91 d9 20", Repeat("66", 32)}))),
        BothWays<ResourceListParams>(
            "a text of 31 bytes is still a fixstr",
            [text31] {
                ResourceListParams p;
                p.package_name = text31;
                return p;
            },
            ParamsHex("00", Join({"bf", Repeat("67", 31)}), "c0")),
    };
    // drama_id is an integer in its shortest form; positive values take the unsigned forms.
    const std::pair<int32_t, const char*> ids[] = {
        {7, "07"}, {200, "cc c8"}, {70000, "ce 00 01 11 70"}, {-1, "ff"}, {-100, "d0 9c"}, {-200, "d1 ff 38"},
    };
    for (const auto& [id, form] : ids) {
        cases.push_back(BothWays<ResourceListParams>(
            "drama_id " + std::to_string(id),
            [id = id] {
                ResourceListParams p;
                p.drama_id = id;
                return p;
            },
            ParamsHex(form, "c0", "c0")));
    }
    ExpectBothWays(cases);
    ExpectTolerantReads<ResourceListParams>(kParams300);

    const ReadCase reads[] = {
        Reads<ResourceListParams>(
            "another code under id keeps 020002",
            Join({"84", S("id"), S("050017"), S("drama_id"), "00", S("package_name"), "c0", S("hash_list"), "c0"}),
            kFreshParams),
        Reads<ResourceListParams>("no id entry", Join({"81", S("drama_id"), "00"}), kFreshParams),
        Reads<ResourceListParams>("an empty map", "80", kFreshParams, 1),
        Reads<ResourceListParams>("a key that differs in case is skipped", Join({"81", S("DRAMA_ID"), "05"}),
                                  kFreshParams),
        Reads<ResourceListParams>("a nil key is skipped", "81 c0 05", kFreshParams),
        Reads<ResourceListParams>("a repeated key keeps the later value",
                                  Join({"82", S("drama_id"), "01", S("drama_id"), "cd 01 2c"}),
                                  ParamsHex("cd 01 2c", "c0", "c0")),
        Reads<ResourceListParams>("an empty hash list reads as empty, not null", Join({"81", S("hash_list"), "90"}),
                                  ParamsHex("00", "c0", "90")),
        Fails<ResourceListParams>("an integer under id", Join({"81", S("id"), "05"}), InvalidCode(0x05)),
        Fails<ResourceListParams>("a text under drama_id", Join({"81", S("drama_id"), S("1")}), InvalidCode(0xa1)),
        Fails<ResourceListParams>("an integer in the hash list", Join({"81", S("hash_list"), "91 01"}),
                                  InvalidCode(0x01)),
        Fails<ResourceListParams>("a map under hash_list", Join({"81", S("hash_list"), "80"}), InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(ResourceListRecords, RequestThroughItsSetters) {
    const BothWaysCase cases[] = {
        Fresh<ResourceListRequest>("as its constructor leaves it", Join({"91", kFreshParams})),
        BothWays<ResourceListRequest>(
            "drama id, package name and hash list, in this order",
            [] {
                ResourceListRequest r;
                r.SetDramaId(300);
                r.SetPackageName("a.b");
                r.SetHashList(std::vector<String>{String("ab"), String("cd")});
                return r;
            },
            Join({"91", kParams300})),
        BothWays<ResourceListRequest>(
            "without its entry",
            [] {
                ResourceListRequest r;
                r.params.reset();
                return r;
            },
            "91 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ResourceListRequest>(Join({"91", kParams300}));

    const ReadCase reads[] = {
        Reads<ResourceListRequest>("an empty array has no entry, not the constructor's", "90", "91 c0", 1),
        Reads<ResourceListRequest>("three elements: the entry from the first",
                                   Join({"93", kFreshParams, "01 81 a1 61 90"}), Join({"91", kFreshParams})),
        Reads<ResourceListRequest>("array 16 header", Join({"dc 00 01", kParams300}), Join({"91", kParams300})),
        Fails<ResourceListRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
