// The drama data exchange and the premium-choice purchase on the wire: the request of one
// command with its drama id as text, the answer keyed by the command code, the drama and episode
// records, the purchase batch built through its setters, its answer and the local product.

#include <gtest/gtest.h>

#include "records/apis/drama_data_api.h"
#include "records/apis/local_purchase_api.h"
#include "records/apis/progress_load_api.h"
#include "records/wire/record_hex.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

const std::string kFreshCommand = "82 A2 69 64 A6 30 32 30 30 30 31 A8 64 72 61 6D 61 5F 69 64 C0";
const std::string kCommand12 = "82 A2 69 64 A6 30 32 30 30 30 31 A8 64 72 61 6D 61 5F 69 64 A2 31 32";
const std::string kNullAnswer = "81 A6 30 32 30 30 30 31 C0";
const std::string kStatusEntry = "82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0";

// A drama with these values (hex) under their keys and 0 or nil under the others.
std::string DramaHex(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    static constexpr std::pair<const char*, const char*> kKeys[] = {
        {"drama_id", "00"},     {"version", "c0"},      {"serial", "00"},       {"title", "c0"},
        {"package_name", "c0"}, {"comment", "c0"},      {"desc", "c0"},         {"drama_type_id", "00"},
        {"sex", "00"},          {"episode_list", "c0"}, {"manifest_list", "c0"}};
    std::string out = "8b";
    for (const auto& [key, zero] : kKeys) {
        std::string_view value = zero;
        for (const auto& [k, v] : values) {
            if (k == key) value = v;
        }
        out = Join({out, S(key), value});
    }
    return out;
}

std::string EpisodeHex(std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
    static constexpr std::pair<const char*, const char*> kKeys[] = {
        {"episode_id", "00"}, {"key", "c0"},          {"title", "c0"},       {"desc", "c0"},
        {"story_id", "00"},   {"episode_type", "00"}, {"chapter_num", "00"}, {"drama_id", "00"}};
    std::string out = "88";
    for (const auto& [key, zero] : kKeys) {
        std::string_view value = zero;
        for (const auto& [k, v] : values) {
            if (k == key) value = v;
        }
        out = Join({out, S(key), value});
    }
    return out;
}

// A local product with `first` at position 0 and `key` at position 1, zeros elsewhere.
std::string ProductHex(std::string_view first, std::string_view key) {
    return Join({"99", first, key, "00 00 00 00 00 00 00"});
}

TEST(DramaAndPurchaseRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<DramaDataRequest, DramaDataParams, DramaDataResponse, DramaInfo, EpisodeInfo,
                       LocalPurchaseRequest, LocalPurchaseParams, LocalProductListParams, LocalPurchaseResponse,
                       LocalProduct>();
}

TEST(DramaAndPurchaseRecords, DramaDataRequestAndCommand) {
    const BothWaysCase cases[] = {
        Fresh<DramaDataParams>("the command as constructed, 21 bytes", kFreshCommand),
        Fresh<DramaDataRequest>("the request as constructed, 22 bytes", Join({"91", kFreshCommand})),
        BothWays<DramaDataRequest>(
            "drama 12 travels as the text 12: 24 bytes",
            [] {
                DramaDataRequest r;
                r.SetDramaId(12);
                return r;
            },
            Join({"91", kCommand12})),
        BothWays<DramaDataRequest>(
            "a null command", [] { return DramaDataRequest{std::nullopt}; }, "91 c0"),
        BothWays<DramaDataRequest>(
            "a negative drama",
            [] {
                DramaDataRequest r;
                r.SetDramaId(-3);
                return r;
            },
            Join({"91 82", S("id"), S("020001"), S("drama_id"), S("-3")})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaDataRequest>(Join({"91", kCommand12}));
    ExpectTolerantReads<DramaDataParams>(kCommand12);
    const ReadCase reads[] = {
        Reads<DramaDataRequest>("an empty array: a null command, not the constructor's", "90", "91 c0", 1),
        Reads<DramaDataRequest>("three elements: a map and an integer skipped",
                                Join({"93", kCommand12, "81 a1 78 90", "05"}), Join({"91", kCommand12})),
        Reads<DramaDataParams>("the empty map", "80", kFreshCommand, 1),
        Reads<DramaDataParams>("another code, nil or no id keep 020001",
                               Join({"83", S("id"), S("080001"), S("id"), kNil, S("drama_id"), S("12")}), kCommand12),
        Reads<DramaDataParams>("drama_id first", Join({"82", S("drama_id"), S("12"), S("id"), S("020001")}),
                               kCommand12),
        Reads<DramaDataParams>("drama_id twice: the later", MapHex({{"drama_id", S("1")}, {"drama_id", S("12")}}),
                               kCommand12),
        Reads<DramaDataParams>(
            "unknown keys skipped, one differing in case too",
            Join({"83", S("episode_id"), "05", S("Drama_id"), "81 a1 78 91 80", S("drama_id"), S("12")}), kCommand12),
        Fails<DramaDataParams>("the integer 12 under drama_id", MapHex({{"drama_id", "0c"}}), InvalidCode(0x0c)),
        Fails<DramaDataParams>("an integer under id", MapHex({{"id", "01"}}), InvalidCode(0x01)),
        Fails<DramaDataRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, DramaDataAnswer) {
    DramaInfo drama;
    drama.drama_id = 7;
    drama.title = "T";
    drama.sex = DramaSex::Male;
    const std::string withDrama = Join({"81", S("020001"), EncodedHex(drama)});
    const BothWaysCase cases[] = {
        Fresh<DramaDataResponse>("no drama, 9 bytes", kNullAnswer),
        BothWays<DramaDataResponse>(
            "a drama: the ninth byte becomes its map", [drama] { return DramaDataResponse{drama}; }, withDrama),
    };
    ExpectBothWays(cases);
    ASSERT_EQ(Hex(withDrama).at(8), 0x8b);
    ExpectTolerantReads<DramaDataResponse>(withDrama);
    const ReadCase reads[] = {
        Reads<DramaDataResponse>("the empty map", "80", kNullAnswer, 1),
        Reads<DramaDataResponse>(
            "another code before and after is skipped",
            Join({"83", S("010001"), "81 a1 78 90", S("020001"), EncodedHex(drama), S("020002"), "91 80"}), withDrama),
        Reads<DramaDataResponse>("the drama twice: the later", Join({"82", S("020001"), "80", S("020001"), kNil}),
                                 kNullAnswer),
        Reads<DramaDataResponse>("nil under the code", Join({"81", S("020001"), kNil}), kNullAnswer),
        Fails<DramaDataResponse>("an integer under the code", Join({"81", S("020001"), "05"}), InvalidCode(0x05)),
        Fails<DramaDataResponse>("a text under the code", Join({"81", S("020001"), S("x")}), InvalidCode(0xa1)),
        Fails<DramaDataResponse>("an array where the answer belongs", "91 c0", InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, DramaInfo) {
    const std::string fresh = DramaHex({});
    ASSERT_EQ(ByteCount(fresh), 113u);
    DramaInfo full;
    full.drama_id = -1;
    full.version = "3";
    full.serial = 300;
    full.title = "Title";
    full.package_name = "com.x";
    full.comment = "";
    full.desc = "d";
    full.drama_type_id = 2;
    full.sex = DramaSex::Male;
    full.episode_list =
        std::vector<Nullable<EpisodeInfo>>{EpisodeInfo{12, "k", "E", std::nullopt, 1, -1, 3, 7}, std::nullopt};
    full.manifest_list = std::vector<Nullable<ManifestInfo>>{ManifestInfo{7, "u", "h", std::nullopt, "1", 2}};
    const BothWaysCase cases[] = {
        Fresh<DramaInfo>("every field 0 or null, 113 bytes", fresh),
        BothWays<DramaInfo>(
            "male, drama -1, serial 300",
            [] {
                DramaInfo d;
                d.sex = DramaSex::Male;
                d.drama_id = -1;
                d.serial = 300;
                return d;
            },
            DramaHex({{"drama_id", "ff"}, {"serial", "cd 01 2c"}, {"sex", "02"}})),
        BothWays<DramaInfo>(
            "every field with its lists", [full] { return full; }, EncodedHex(full)),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaInfo>(EncodedHex(full));
    const ReadCase reads[] = {
        Reads<DramaInfo>("only episode_list and drama_id, in that order",
                         Join({"82", S("episode_list"), "90", S("drama_id"), "07"}),
                         DramaHex({{"drama_id", "07"}, {"episode_list", "90"}})),
        Reads<DramaInfo>("an unknown key with a nested value",
                         Join({"82", S("tags"), "92 81 a1 78 90 80", S("sex"), "03"}), DramaHex({{"sex", "03"}})),
        Reads<DramaInfo>("a sex of 7 stays 7, 0 stays 0", MapHex({{"sex", "07"}}), DramaHex({{"sex", "07"}})),
        Reads<DramaInfo>("DRAMA_ID is no key", MapHex({{"DRAMA_ID", "05"}}), fresh),
        Reads<DramaInfo>("title twice: the second", MapHex({{"title", S("a")}, {"title", S("b")}}),
                         DramaHex({{"title", S("b")}})),
        Reads<DramaInfo>("the empty map", "80", fresh, 1),
        Fails<DramaInfo>("a text under serial", MapHex({{"serial", S("1")}}), InvalidCode(0xa1)),
        Fails<DramaInfo>("nil as the sex", MapHex({{"sex", kNil}}), InvalidCode(0xc0)),
        Fails<DramaInfo>("a map as the episode list", MapHex({{"episode_list", "80"}}), InvalidCode(0x80)),
        Fails<DramaInfo>("cut off inside the map", "8b a8 64 72 61 6d 61 5f 69 64 00", std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, EpisodeInfo) {
    const std::string fresh = EpisodeHex({});
    ASSERT_EQ(ByteCount(fresh), 78u);
    const EpisodeInfo full{12, "k", "Title", "d", 1, 2, 3, 7};
    std::vector<BothWaysCase> cases = {
        Fresh<EpisodeInfo>("every integer 0, every text null: 78 bytes", fresh),
        BothWays<EpisodeInfo>(
            "every field set", [full] { return full; }, EncodedHex(full)),
        BothWays<EpisodeInfo>(
            "an empty title is a0, not nil",
            [] {
                EpisodeInfo e;
                e.title = "";
                return e;
            },
            EpisodeHex({{"title", "a0"}})),
    };
    const std::pair<int32_t, const char*> types[] = {{-1, "ff"}, {300, "cd 01 2c"}, {-200, "d1 ff 38"}};
    for (const auto& [type, form] : types) {
        cases.push_back(BothWays<EpisodeInfo>(
            "episode_type " + std::to_string(type),
            [type = type] {
                EpisodeInfo e;
                e.episode_type = type;
                return e;
            },
            EpisodeHex({{"episode_type", form}})));
    }
    ExpectBothWays(cases);
    ExpectTolerantReads<EpisodeInfo>(EncodedHex(full));
    const ReadCase reads[] = {
        Reads<EpisodeInfo>("drama_id first, episode_id last", Join({"82", S("drama_id"), "07", S("episode_id"), "0c"}),
                           EpisodeHex({{"episode_id", "0c"}, {"drama_id", "07"}})),
        Reads<EpisodeInfo>("the empty map", "80", fresh, 1),
        Reads<EpisodeInfo>("an unknown key with a list",
                           Join({"82", S("chapters"), "92 81 a1 78 01 90", S("key"), S("k")}),
                           EpisodeHex({{"key", S("k")}})),
        Reads<EpisodeInfo>("Title is no key", MapHex({{"Title", S("x")}}), fresh),
        Reads<EpisodeInfo>("a later nil wins", MapHex({{"title", S("x")}, {"title", kNil}}), fresh),
        Fails<EpisodeInfo>("a text under episode_id", MapHex({{"episode_id", S("1")}}), InvalidCode(0xa1)),
        Fails<EpisodeInfo>("an integer under title", MapHex({{"title", "01"}}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, PurchaseCommands) {
    auto purchase = [](std::string_view key, std::string_view drama, std::string_view episode, std::string_view chapter,
                       std::string_view num) {
        return MapHex({{"id", S("080002")},
                       {"product_key", key},
                       {"drama_id", drama},
                       {"episode_id", episode},
                       {"chapter_id", chapter},
                       {"product_num", num}});
    };
    auto products = [](std::string_view drama, std::string_view episode) {
        return MapHex({{"id", S("080001")}, {"drama_id", drama}, {"episode_id", episode}});
    };
    const std::string freshPurchase = purchase(kNil, kNil, kNil, kNil, kNil);
    const std::string filled = purchase(S("k"), S("12"), S("3"), S("4"), S("1"));
    const std::string freshProducts = products(kNil, kNil);
    const std::string products12 = products(S("12"), S("0"));
    ASSERT_EQ(ByteCount(freshPurchase), 71u);
    ASSERT_EQ(ByteCount(filled), 77u);
    ASSERT_EQ(ByteCount(freshProducts), 33u);
    ASSERT_EQ(ByteCount(products12), 36u);
    const BothWaysCase cases[] = {
        Fresh<LocalPurchaseParams>("the purchase command as constructed, 71 bytes", freshPurchase),
        BothWays<LocalPurchaseParams>(
            "key k, drama 12, episode 3, chapter 4, one unit: 77 bytes",
            [] { return LocalPurchaseParams{"080002", "k", "12", "3", "4", "1"}; }, filled),
        Fresh<LocalProductListParams>("the products command as constructed, 33 bytes", freshProducts),
        BothWays<LocalProductListParams>(
            "drama 12 and episode 0, as the progress load fills it: 36 bytes",
            [] {
                ProgressLoadRequest r;
                r.SetDramaId(12);
                r.SetEpisodeId(5);
                return *r.product_list_params;
            },
            products12),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LocalPurchaseParams>(filled);
    ExpectTolerantReads<LocalProductListParams>(products12);
    const ReadCase reads[] = {
        Reads<LocalPurchaseParams>("the empty map", "80", freshPurchase, 1),
        Reads<LocalPurchaseParams>("080001, nil or no id keep 080002",
                                   Join({"82", S("id"), S("080001"), S("id"), kNil}), freshPurchase),
        Reads<LocalPurchaseParams>("product_num first",
                                   MapHex({{"product_num", S("1")},
                                           {"chapter_id", S("4")},
                                           {"episode_id", S("3")},
                                           {"drama_id", S("12")},
                                           {"product_key", S("k")}}),
                                   filled),
        Reads<LocalPurchaseParams>("drama_id twice: the later", MapHex({{"drama_id", S("1")}, {"drama_id", S("12")}}),
                                   purchase(kNil, S("12"), kNil, kNil, kNil)),
        Reads<LocalPurchaseParams>("price with an array and Drama_id are skipped",
                                   MapHex({{"price", "92 01 80"}, {"Drama_id", S("1")}}), freshPurchase),
        Reads<LocalProductListParams>("the empty map", "80", freshProducts, 1),
        Reads<LocalProductListParams>("080002 under id keeps 080001",
                                      MapHex({{"id", S("080002")}, {"drama_id", S("12")}, {"episode_id", S("0")}}),
                                      products12),
        Reads<LocalProductListParams>("episode_id first, a chapter_id skipped",
                                      MapHex({{"episode_id", S("0")}, {"chapter_id", S("4")}, {"drama_id", S("12")}}),
                                      products12),
        Fails<LocalPurchaseParams>("the integer 12 under drama_id", MapHex({{"drama_id", "0c"}}), InvalidCode(0x0c)),
        Fails<LocalPurchaseParams>("an integer under id", MapHex({{"id", "02"}}), InvalidCode(0x02)),
        Fails<LocalProductListParams>("the integer 12 under drama_id", MapHex({{"drama_id", "0c"}}), InvalidCode(0x0c)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, PurchaseBatchThroughItsSetters) {
    const std::string freshPurchase = MapHex({{"id", S("080002")},
                                              {"product_key", kNil},
                                              {"drama_id", kNil},
                                              {"episode_id", kNil},
                                              {"chapter_id", kNil},
                                              {"product_num", kNil}});
    const std::string freshProducts = MapHex({{"id", S("080001")}, {"drama_id", kNil}, {"episode_id", kNil}});
    const std::string fresh = Join({"93", freshPurchase, freshProducts, kStatusEntry});
    ASSERT_EQ(ByteCount(fresh), 124u);
    const std::string purchase = MapHex({{"id", S("080002")},
                                         {"product_key", S("k")},
                                         {"drama_id", S("12")},
                                         {"episode_id", S("3")},
                                         {"chapter_id", S("4")},
                                         {"product_num", S("1")}});
    const std::string products = MapHex({{"id", S("080001")}, {"drama_id", S("12")}, {"episode_id", S("3")}});
    const std::string sent = Join({"93", purchase, products, kStatusEntry});
    ASSERT_EQ(ByteCount(sent), 133u);
    const BothWaysCase cases[] = {
        Fresh<LocalPurchaseRequest>("as its constructor leaves it, 124 bytes", fresh),
        BothWays<LocalPurchaseRequest>(
            "the five setters, 133 bytes; the chapter goes to the purchase only",
            [] {
                LocalPurchaseRequest r;
                r.SetProductKey("k");
                r.SetProductNum(1);
                r.SetDramaId(12);
                r.SetEpisodeId(3);
                r.SetChapterId(4);
                return r;
            },
            sent),
        BothWays<LocalPurchaseRequest>(
            "three null commands, 4 bytes",
            [] {
                return LocalPurchaseRequest{std::nullopt, std::nullopt, std::nullopt};
            },
            "93 c0 c0 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LocalPurchaseRequest>(sent);
    const ReadCase reads[] = {
        Reads<LocalPurchaseRequest>("an empty array: three null commands", "90", "93 c0 c0 c0", 1),
        Reads<LocalPurchaseRequest>("one position", Join({"91", purchase}), Join({"93", purchase, "c0 c0"})),
        Reads<LocalPurchaseRequest>("five positions: a map and an integer skipped",
                                    Join({"95", purchase, products, kStatusEntry, "81 a1 78 90", "07"}), sent),
        Reads<LocalPurchaseRequest>(
            "the position, not the code, decides",
            Join({"91", MapHex({{"id", S("080001")}, {"drama_id", S("12")}, {"episode_id", S("3")}})}),
            Join({"93",
                  MapHex({{"id", S("080002")},
                          {"product_key", kNil},
                          {"drama_id", S("12")},
                          {"episode_id", S("3")},
                          {"chapter_id", kNil},
                          {"product_num", kNil}}),
                  "c0 c0"})),
        Fails<LocalPurchaseRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, PurchaseAnswer) {
    const std::string bothNull = "82 A6 30 35 30 30 30 31 C0 A6 30 38 30 30 30 31 C0";
    auto withProducts = [](std::string_view list) { return Join({"82", S("050001"), kNil, S("080001"), list}); };
    LocalPurchaseResponse full;
    full.user_status.emplace().ruby = 40;
    full.products = std::vector<Nullable<LocalProduct>>{LocalProduct{7, "abc", 0, 12, 300, -1, 50, 0, 1}, std::nullopt};
    const BothWaysCase cases[] = {
        Fresh<LocalPurchaseResponse>("both fields null, 17 bytes", bothNull),
        BothWays<LocalPurchaseResponse>(
            "an empty product list ends in 90",
            [] {
                LocalPurchaseResponse r;
                r.products.emplace();
                return r;
            },
            withProducts("90")),
        BothWays<LocalPurchaseResponse>(
            "a status and two products", [full] { return full; }, EncodedHex(full)),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LocalPurchaseResponse>(EncodedHex(full));
    const ReadCase reads[] = {
        Reads<LocalPurchaseResponse>("the empty map", "80", bothNull, 1),
        Reads<LocalPurchaseResponse>("only the products", Join({"81", S("080001"), "90"}), withProducts("90")),
        Reads<LocalPurchaseResponse>("the purchase code is skipped",
                                     Join({"82", S("080002"), "81 a1 78 91 80", S("080001"), "90"}),
                                     withProducts("90")),
        Reads<LocalPurchaseResponse>("the products twice: the later list",
                                     Join({"82", S("080001"), "91 c0", S("080001"), "90"}), withProducts("90")),
        Fails<LocalPurchaseResponse>("an array where the answer belongs", "91 c0", InvalidCode(0x91)),
        Fails<LocalPurchaseResponse>("a map as the product list", Join({"81", S("080001"), "80"}), InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

TEST(DramaAndPurchaseRecords, LocalProduct) {
    const std::string example = "99 07 A3 61 62 63 00 0C CD 01 2C FF 32 00 01";
    std::vector<BothWaysCase> cases = {
        Fresh<LocalProduct>("every integer 0 and no key: 10 bytes", "99 00 C0 00 00 00 00 00 00 00"),
        BothWays<LocalProduct>(
            "id 7, key abc, drama 12, episode 300, chapter -1, 50 rubies, owned: 15 bytes",
            [] { return LocalProduct{7, "abc", 0, 12, 300, -1, 50, 0, 1}; }, example),
    };
    // The integer forms at every border, at position 0.
    const std::pair<int32_t, const char*> forms[] = {
        {127, "7f"},
        {128, "cc 80"},
        {200, "cc c8"},
        {256, "cd 01 00"},
        {65535, "cd ff ff"},
        {65536, "ce 00 01 00 00"},
        {2147483647, "ce 7f ff ff ff"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-128, "d0 80"},
        {-129, "d1 ff 7f"},
        {-32768, "d1 80 00"},
        {-32769, "d2 ff ff 7f ff"},
        {-2147483647 - 1, "d2 80 00 00 00"},
    };
    for (const auto& [value, form] : forms) {
        cases.push_back(BothWays<LocalProduct>(
            "id " + std::to_string(value),
            [value = value] {
                LocalProduct p;
                p.id = value;
                return p;
            },
            ProductHex(form, kNil)));
    }
    // Key texts take the shortest header for their bytes.
    std::string threeByteChars;
    for (int i = 0; i < 11; ++i) threeByteChars += "\xE3\x81\x82";
    const std::pair<std::string, const char*> texts[] = {
        {"", "a0"},
        {std::string(31, 'k'), "bf"},
        {std::string(32, 'k'), "d9 20"},
        {std::string(256, 'k'), "da 01 00"},
        {threeByteChars, "d9 21"},
    };
    for (const auto& [text, header] : texts) {
        cases.push_back(BothWays<LocalProduct>(
            std::string("a key behind ") + header,
            [text = text] {
                LocalProduct p;
                p.key = text;
                return p;
            },
            ProductHex("00", Join({header, ToHex(Utf8(text))}))));
    }
    ExpectBothWays(cases);
    ExpectTolerantReads<LocalProduct>(example);
    const ReadCase reads[] = {
        Reads<LocalProduct>("the empty array", "90", "99 00 C0 00 00 00 00 00 00 00", 1),
        Reads<LocalProduct>("seven positions: ticket and owned 0", "97 07 A3 61 62 63 00 0C CD 01 2C FF 32",
                            "99 07 A3 61 62 63 00 0C CD 01 2C FF 32 00 00"),
        Reads<LocalProduct>("eleven positions: a map and an array skipped",
                            Join({"9b", Canonical(example).substr(3), "81 a1 78 90", "92 01 80"}), example),
        Reads<LocalProduct>("nil at position 1 is no key", "92 05 c0", ProductHex("05", kNil)),
        Reads<LocalProduct>("a float 64 of 1.9 is 1", "91 cb 3f fe 66 66 66 66 66 66", ProductHex("01", kNil)),
        Reads<LocalProduct>("a float 32 of -1.5 is -1", "91 ca bf c0 00 00", ProductHex("ff", kNil)),
        Fails<LocalProduct>("nil at another position", "93 00 c0 c0", InvalidCode(0xc0)),
        Fails<LocalProduct>("the text 12 as the drama", Join({"94 00 c0 00", S("12")}), InvalidCode(0xa2)),
        Fails<LocalProduct>("a map, even one with drama_id", MapHex({{"drama_id", "0c"}}), InvalidCode(0x81)),
        Fails<LocalProduct>("a uint 32 above the int range", "91 ce 80 00 00 00", std::string(kOverflowMessage)),
        Fails<LocalProduct>("an int 64 even when small", "91 d3 00 00 00 00 00 00 00 01", InvalidCode(0xd3)),
        Fails<LocalProduct>("cut off inside the array", "99 07 a3 61", std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
