// The login exchange on the wire: the batch request of twelve params entries built through its
// setters, the response of thirteen results, the promotion message and the drama group, with
// the tolerances every record form shares.

#include <gtest/gtest.h>

#include "records/apis/login_api.h"
#include "records/wire/record_hex.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// The params entries of the login request as the constructor makes them, in array order.
std::string FreshLoginElements() {
    // Gives eleven entries and no array header. The caller adds the header and the twelfth
    // element, so the same text serves for "9c" with nil at the end and for "9d" with a thirteenth
    // element.
    return Join({
        MapHex({{"id", S("010001")}, {"account_id", kNil}}),
        MapHex({{"id", S("020001")}, {"package_name", kNil}}),
        MapHex({{"id", S("010004")}}),
        MapHex({{"id", S("010006")}, {"version", kNil}}),
        MapHex({{"id", S("050001")}, {"011002", kNil}}),
        MapHex({{"id", S("013003")}}),
        MapHex({{"id", S("070001")}, {"app_type_id", kNil}}),
        MapHex({{"id", S("060001")}}),
        MapHex({{"id", S("060002")}}),
        MapHex({{"id", S("010005")}, {"package_name", kNil}}),
        MapHex({{"id", S("010007")}}),
    });
}

// Four setters fill five entries, because the package name goes into both 020001 and 010005. The
// analytics element stays null.
LoginRequest LoginOfTheFlow() {
    LoginRequest r;
    r.SetAccountId("g07");
    r.SetPackageName("com.x");
    r.SetConstantsVersion("0");
    r.SetAppType(AppType::Line1);
    return r;
}

// The argument is the encoded twelfth element, nil or a report map. Constants version and app type
// are expected as the texts "0" and "1", and com.x is expected twice.
std::string LoginOfTheFlowHex(std::string_view analytics) {
    return Join({
        "9c",
        MapHex({{"id", S("010001")}, {"account_id", S("g07")}}),
        MapHex({{"id", S("020001")}, {"package_name", S("com.x")}}),
        MapHex({{"id", S("010004")}}),
        MapHex({{"id", S("010006")}, {"version", S("0")}}),
        MapHex({{"id", S("050001")}, {"011002", kNil}}),
        MapHex({{"id", S("013003")}}),
        MapHex({{"id", S("070001")}, {"app_type_id", S("1")}}),
        MapHex({{"id", S("060001")}}),
        MapHex({{"id", S("060002")}}),
        MapHex({{"id", S("010005")}, {"package_name", S("com.x")}}),
        MapHex({{"id", S("010007")}}),
        analytics,
    });
}

TEST(LoginBatchRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<LoginRequest, LoginResponse, PromotionMessage, DramaGroup, AccountParams, PackageDramaParams,
                       AdBannerListParams, ConstantsParams, UserStatusParams, MinigameInfoParams, LanguageListParams,
                       ShopProductListParams, ExchangeListParams, PromotionParams, AdBonusParams, AnalyticsUploadParams,
                       AnalyticsAckBase>();
}

TEST(LoginBatchRecords, RequestOfTwelveEntries) {
    const std::string fresh = Join({"9c", FreshLoginElements(), kNil});
    // Checks the hand-built text before it is used: 191 bytes of entries, the header and the
    // closing nil. ASSERT ends the test here, so a slip in the helper does not show up as many
    // failures below.
    ASSERT_EQ(ByteCount(fresh), 193u);
    // JSON that travels as one text under the key json, so its quotes and braces are plain
    // characters and not MessagePack structure.
    const std::string report = R"({"list":[{"id":"a1"}]})";
    const BothWaysCase cases[] = {
        Fresh<LoginRequest>("as its constructor leaves it, 193 bytes", fresh),
        BothWays<LoginRequest>("filled by the four setters in the flow's order", LoginOfTheFlow,
                               LoginOfTheFlowHex(kNil)),
        BothWays<LoginRequest>(
            "with an analytics report attached last",
            [&] {
                LoginRequest r = LoginOfTheFlow();
                // This first report must leave no trace in the bytes; there is one place for
                // analytics, not a list.
                r.AttachAnalytics(R"({"list":[]})");
                r.AttachAnalytics(report);  // replaces the earlier one
                return r;
            },
            LoginOfTheFlowHex(MapHex({{"id", S("011002")}, {"json", StrHex(report)}}))),
        BothWays<LoginRequest>(
            "no account id is nil, not an empty text",
            [] {
                LoginRequest r;
                // The field stays nil, so the bytes equal those of a request whose setters were
                // not called.
                r.SetAccountId(std::nullopt);
                return r;
            },
            fresh),
        BothWays<LoginRequest>(
            "every element null keeps its place",
            [] {
                LoginRequest r;
                // The eleven resets cover the entries a fresh request holds. The twelfth,
                // analytics, is null from the start, so twelve nils are expected.
                r.account_params.reset();
                r.package_drama_params.reset();
                r.ad_banner_list_params.reset();
                r.constants_params.reset();
                r.user_status_params.reset();
                r.minigame_info_params.reset();
                r.language_list_params.reset();
                r.shop_product_list_params.reset();
                r.exchange_list_params.reset();
                r.promotion_params.reset();
                r.ad_bonus_params.reset();
                return r;
            },
            Join({"9c", Repeat(kNil, 12)})),
    };
    ExpectBothWays(cases);
    // Element 2, for instance, is these eleven bytes.
    EXPECT_EQ(Canonical(MapHex({{"id", S("010004")}})), "81 a2 69 64 a6 30 31 30 30 30 34");
    // Uses the filled request, so that reading has texts to keep and not just nils.
    ExpectTolerantReads<LoginRequest>(LoginOfTheFlowHex(kNil));

    // What an empty array comes to: a header for twelve and twelve nils, 13 bytes.
    const std::string allNull = Join({"9c", Repeat(kNil, 12)});
    // The first five elements without a header; the same text is the input behind "95" and the
    // start of the expected output behind "9c".
    const std::string firstFive =
        Join({MapHex({{"id", S("010001")}, {"account_id", kNil}}),
              MapHex({{"id", S("020001")}, {"package_name", kNil}}), MapHex({{"id", S("010004")}}),
              MapHex({{"id", S("010006")}, {"version", kNil}}), MapHex({{"id", S("050001")}, {"011002", kNil}})});
    // Elements go by position and a short array leaves the rest null, even where a fresh request
    // would hold params. The id in an element neither selects nor changes its type: 999999 in
    // first place is still 010001, and a second element with no id gets 020001. An integer under
    // id fails all the same. "92 c0" announces two elements and ends after one, which is a
    // failure, unlike a header that states fewer than twelve.
    const ReadCase reads[] = {
        Reads<LoginRequest>("an empty array: twelve null elements, not the constructor's", "90", allNull, 1),
        Reads<LoginRequest>("five elements: the other seven null", Join({"95", firstFive}),
                            Join({"9c", firstFive, Repeat(kNil, 7)})),
        Reads<LoginRequest>("thirteen elements: the last skipped whole",
                            Join({"9d", FreshLoginElements(), kNil, "81 a1 78 92 01 80"}), fresh),
        Reads<LoginRequest>(
            "each element keeps the code of its type, whatever its id holds",
            Join({"92", MapHex({{"id", S("999999")}, {"account_id", S("u")}}), MapHex({{"package_name", S("p")}})}),
            Join({"9c", MapHex({{"id", S("010001")}, {"account_id", S("u")}}),
                  MapHex({{"id", S("020001")}, {"package_name", S("p")}}), Repeat(kNil, 10)})),
        Fails<LoginRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
        Fails<LoginRequest>("an integer under an element's id", Join({"91", MapHex({{"id", "05"}})}),
                            InvalidCode(0x05)),
        Fails<LoginRequest>("input that ends inside the array", "92 c0", std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);
}

// The thirteen keys of the login response in write order.
constexpr const char* kLoginKeys[] = {"010001", "010004", "020004", "020001", "010005", "010006", "013003",
                                      "010007", "070001", "060001", "060002", "050001", "011002"};

// The response with `value` under key index `at` and nil under every other key.
std::string ResponseWith(size_t at, std::string_view value) {
    // 8d is the header of a map with thirteen entries and must agree with the length of
    // kLoginKeys.
    std::string out = "8d";
    // The argument at is a place in write order, not an API code: 5 is the constants under 010006
    // and 12 the acknowledged ids under 011002. The value must already be encoded.
    for (size_t i = 0; i < std::size(kLoginKeys); ++i) out = Join({out, S(kLoginKeys[i]), i == at ? value : kNil});
    return out;
}

// Puts something into each of the thirteen results, so that its encoding leads a reader through
// the nested records too. No expected bytes are written out for it; the test encodes it and uses
// the result as input.
LoginResponse FilledResponse() {
    LoginResponse r;
    // Two levels are created in one line: first the block, then the bonus inside it.
    r.login_bonus.emplace().bonus.emplace(LoginBonus{3, 200});
    AdBanner banner;
    banner.url = "u";
    banner.weight = 2;
    banner.at = std::vector<String>{String("menu")};
    // A banner followed by a null entry, so the list has both kinds of element.
    r.ad_banners.emplace().dramas = std::vector<Nullable<AdBanner>>{banner, std::nullopt};
    // An empty list inside a block that exists, which differs from a null list and from a null
    // block.
    r.drama_groups.emplace().drama_group = std::vector<Nullable<DramaGroup>>{};
    r.drama.emplace().drama_id = 7;
    r.promotion.emplace().title = "t";
    r.constants.emplace().insert_or_assign("constants_version", String("12"));
    r.minigame.emplace().game = "slot";
    r.ad_bonus.emplace().bonus = 10;
    r.languages.emplace().push_back(LanguageInfo{2, "English", "1", "en"});
    // The block exists but nothing is put into it.
    r.shop_products.emplace();
    r.exchange_offers.emplace().push_back(std::nullopt);
    r.user_status.emplace().identifier = "id";
    r.acknowledged_ids = std::vector<String>{String("a"), String("b")};
    return r;
}

TEST(LoginBatchRecords, ResponseOfThirteenResults) {
    std::string fresh = "8d";
    // Thirteen keys of 7 bytes with 1 byte of nil each are 104, and the map header makes 105.
    for (const char* key : kLoginKeys) fresh = Join({fresh, S(key), kNil});
    ASSERT_EQ(ByteCount(fresh), 105u);
    // The one place where the inherited field shows: it comes last in the map, after the twelve
    // blocks.
    const std::string acked = ResponseWith(12, Join({"92", S("a"), S("b")}));
    // The constants are present but hold no pairs, 80 under 010006, as opposed to the nil of a
    // fresh response.
    const std::string emptyConstants = ResponseWith(5, "80");
    const BothWaysCase cases[] = {
        Fresh<LoginResponse>("every block null, 105 bytes, the inherited list last", fresh),
        BothWays<LoginResponse>(
            "the acknowledged ids",
            [] {
                LoginResponse r;
                r.acknowledged_ids = std::vector<String>{String("a"), String("b")};
                return r;
            },
            acked),
        BothWays<LoginResponse>(
            "an empty constants dictionary, not a null one",
            [] {
                LoginResponse r;
                // Creates the dictionary without pairs; leaving this out would write nil.
                r.constants.emplace();
                return r;
            },
            emptyConstants),
    };
    ExpectBothWays(cases);
    EXPECT_EQ(Canonical(Join({S("010001"), kNil})), "a6 30 31 30 30 30 31 c0");
    // The input is the encoder's own output for a response with each block filled, so the nested
    // records are read as well as the outer map.
    ExpectTolerantReads<LoginResponse>(EncodedHex(FilledResponse()));

    // The state after the later of two constants entries has been read: a single pair, a to "1".
    const std::string constantsA = ResponseWith(5, MapHex({{"a", S("1")}}));
    // Unlike the request, the response goes by key, so missing blocks are null and unknown codes
    // are skipped with their value. A key must match as a whole: 10001 and 010001 with a trailing
    // space are both unknown. How the key's length is stated does not matter, so d9 06 before the
    // six digits works like a6. Nil is accepted under a block, but a value of the wrong kind fails
    // at its first byte: a1 under the user status, 81 under the language list.
    const ReadCase reads[] = {
        Reads<LoginResponse>("an empty map: every block null", "80", fresh, 1),
        Reads<LoginResponse>("only the acknowledged ids", Join({"81", S("011002"), "92", S("a"), S("b")}), acked),
        Reads<LoginResponse>("another API id is skipped with its map",
                             Join({"82", S("020002"), "81 a1 78 92 80 90", S("011002"), "92", S("a"), S("b")}), acked),
        Reads<LoginResponse>("the constants twice: the second dictionary",
                             Join({"82", S("010006"), "80", S("010006"), MapHex({{"a", S("1")}})}), constantsA),
        Reads<LoginResponse>("the constants as an empty map", Join({"81", S("010006"), "80"}), emptyConstants),
        Reads<LoginResponse>("a key without its leading zero, or with a trailing space, is skipped",
                             Join({"82", S("10001"), "81 a1 78 01", S("010001 "), "80"}), fresh),
        Reads<LoginResponse>("a key in the str 8 form is the key",
                             Join({"81 d9 06", "30 31 31 30 30 32", "92", S("a"), S("b")}), acked),
        Reads<LoginResponse>("nil under a block leaves it null", Join({"81", S("050001"), kNil}), fresh),
        Fails<LoginResponse>("a text under the user status", Join({"81", S("050001"), S("x")}), InvalidCode(0xa1)),
        Fails<LoginResponse>("a map under the language list", Join({"81", S("070001"), "81 a1 78 01"}),
                             InvalidCode(0x81)),
        Fails<LoginResponse>("an array other than the empty one where the response belongs", "91 c0",
                             InvalidCode(0x91)),
        Fails<LoginResponse>("input that ends inside a block", Join({"81", S("010001"), "81", S("bonus")}),
                             std::string(kTruncatedMessage)),
    };
    ExpectReads(reads);

    // The base record on its own is a map of the one entry "011002".
    const BothWaysCase base[] = {
        Fresh<AnalyticsAckBase>("no acknowledged ids", Join({"81", S("011002"), kNil})),
        BothWays<AnalyticsAckBase>(
            "two ids",
            [] {
                AnalyticsAckBase a;
                // The same field the login response writes last; on its own the record has a map
                // header of one, 81.
                a.acknowledged_ids = std::vector<String>{String("a"), String("b")};
                return a;
            },
            Join({"81", S("011002"), "92", S("a"), S("b")})),
    };
    ExpectBothWays(base);

    // The acknowledgement reaches the request layer through the record's interface.
    auto decoded = DecodeRecord<LoginResponse>(Hex(acked));
    // Stops the test when decoding failed, since the next line dereferences the result.
    ASSERT_TRUE(decoded);
    // Refers to the decoded record itself without a copy, so decoded must stay in scope while ack
    // is used.
    const IAnalyticsAck& ack = *decoded;
    EXPECT_EQ(ack.AcknowledgedAnalytics(), (std::vector<String>{String("a"), String("b")}));
}

TEST(LoginBatchRecords, PromotionMessage) {
    // The header takes 1 byte, the five keys 6, 8, 12, 9 and 9, and the five nils 5, together 50.
    const std::string fresh = Join(
        {"85", S("title"), kNil, S("message"), kNil, S("action_text"), kNil, S("deeplink"), kNil, S("referrer"), kNil});
    ASSERT_EQ(ByteCount(fresh), 50u);
    // The arguments are encoded values in write order; the referrer is a whole map or nil.
    auto with = [](std::string_view title, std::string_view message, std::string_view action, std::string_view deeplink,
                   std::string_view referrer) {
        return Join({"85", S("title"), title, S("message"), message, S("action_text"), action, S("deeplink"), deeplink,
                     S("referrer"), referrer});
    };
    const std::string full = with(S("T"), S("m"), S("Go"), S("app://x"), MapHex({{"src", S("ad")}, {"n", kNil}}));
    const BothWaysCase cases[] = {
        Fresh<PromotionMessage>("every field null, 50 bytes", fresh),
        BothWays<PromotionMessage>(
            "an empty referrer is 80, not nil",
            [] {
                PromotionMessage m;
                // A referrer without pairs is still a map, 80, while the four texts beside it
                // remain nil.
                m.referrer.emplace();
                return m;
            },
            with(kNil, kNil, kNil, kNil, "80")),
        BothWays<PromotionMessage>(
            "the four texts and two referrer pairs",
            [] {
                PromotionMessage m;
                m.title = "T";
                m.message = "m";
                m.action_text = "Go";
                m.deeplink = "app://x";
                // Creates the dictionary and adds the first pair; pairs are written in the order
                // they were added, src before n.
                m.referrer.emplace().insert_or_assign("src", String("ad"));
                // The value is null but the pair remains, as the key n followed by c0. The arrow
                // keeps the dictionary created above, where another emplace would drop src.
                m.referrer->insert_or_assign("n", std::nullopt);
                return m;
            },
            full),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<PromotionMessage>(full);

    // Keys are compared in full length and with their case: Action_text differs in one letter, and
    // action_t agrees in the first eight characters only, so both are skipped. The value under
    // image is an array of a map and an empty array, and title after it must still be found. In
    // the referrer a value may be a text or nil, but not a number.
    const ReadCase reads[] = {
        Reads<PromotionMessage>("only message and referrer", MapHex({{"message", S("m")}, {"referrer", "80"}}),
                                with(kNil, S("m"), kNil, kNil, "80")),
        Reads<PromotionMessage>("a sixth key is skipped",
                                Join({"82", S("image"), "92 81 a1 78 01 90", S("title"), S("T")}),
                                with(S("T"), kNil, kNil, kNil, kNil)),
        Reads<PromotionMessage>("deeplink twice: the second text", MapHex({{"deeplink", S("a")}, {"deeplink", S("b")}}),
                                with(kNil, kNil, kNil, S("b"), kNil)),
        Reads<PromotionMessage>("a capital letter, or the first eight characters, are no key",
                                MapHex({{"Action_text", S("a")}, {"action_t", S("b")}}), fresh),
        Fails<PromotionMessage>("an integer title", MapHex({{"title", "01"}}), InvalidCode(0x01)),
        Fails<PromotionMessage>("a referrer value that is a number", MapHex({{"referrer", MapHex({{"a", "01"}})}}),
                                InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(LoginBatchRecords, DramaGroup) {
    // Takes encoded values, which lets the type cases below pass each integer form as plain hex.
    auto group = [](std::string_view name, std::string_view type, std::string_view banners) {
        return Join({"83", S("name"), name, S("type"), type, S("banner_list"), banners});
    };
    // The type is a plain integer and has no null state, so a fresh group writes 00 for it and nil
    // for the other two.
    const std::string fresh = group(kNil, "00", kNil);
    ASSERT_EQ(ByteCount(fresh), 26u);
    // The parts are 1 byte of header, 5 + 2 for the name, 5 + 1 for the type and 12 + 5 for the
    // banner list, 31 bytes. The read at an offset at the end of this test counts on that size.
    const std::string example =
        "83 A4 6E 61 6D 65 A1 41 A4 74 79 70 65 01 AB 62 61 6E 6E 65 72 5F 6C 69 73 74 91 81 A1 78 05";
    // A vector and not an array as in the other tests, because the case of 16 pairs and the
    // integer cases are added further down.
    std::vector<BothWaysCase> cases = {
        Fresh<DramaGroup>("name and banners null, type 0: 26 bytes", fresh),
        BothWays<DramaGroup>(
            "name A, type 1, one banner entry x to 5: 31 bytes",
            [] {
                DramaGroup g;
                g.name = "A";
                g.type = 1;
                Common::OrderedMap<std::string, int32_t> entry;
                // The banner entry is a dictionary from text to integer, so this pair becomes A1
                // 78 05 behind the map header 81.
                entry.insert_or_assign("x", 5);
                g.banner_list = std::vector<Dictionary<std::string, int32_t>>{entry};
                return g;
            },
            example),
        BothWays<DramaGroup>(
            "an empty banner list and an empty entry",
            [] {
                DramaGroup g;
                g.banner_list =
                    std::vector<Dictionary<std::string, int32_t>>{Common::OrderedMap<std::string, int32_t>{}};
                return g;
            },
            group(kNil, "00", "91 80")),
        BothWays<DramaGroup>(
            "a null banner entry keeps its place",
            [] {
                DramaGroup g;
                // One element without a dictionary, c0 in the list; the case before has a
                // dictionary without pairs, 80.
                g.banner_list = std::vector<Dictionary<std::string, int32_t>>{std::nullopt};
                return g;
            },
            group(kNil, "00", "91 c0")),
        BothWays<DramaGroup>(
            "16 banner entries: array 16",
            [] {
                DramaGroup g;
                // Sixteen null entries, one more than the one-byte array header can state, so the
                // list begins with dc 00 10.
                g.banner_list = std::vector<Dictionary<std::string, int32_t>>(16, std::nullopt);
                return g;
            },
            group(kNil, "00", Join({"dc 00 10", Repeat(kNil, 16)}))),
    };
    // An entry of 16 pairs takes the map 16 header; pairs keep their order.
    std::string sixteenPairs = "de 00 10";
    Common::OrderedMap<std::string, int32_t> pairs;
    for (int i = 0; i < 16; ++i) {
        // The keys run from p down to a, so a dictionary that sorted its keys would write the
        // pairs the other way round and fail.
        std::string key(1, static_cast<char>('p' - i));  // not in sorted order
        pairs.insert_or_assign(key, i);
        // The numbers 0 to 15 are each their own one-byte encoding, so a vector of the single byte
        // i gives the expected value directly.
        sixteenPairs = Join({sixteenPairs, S(key), ToHex(std::vector<uint8_t>{static_cast<uint8_t>(i)})});
    }
    // The header de 00 10 sits in sixteenPairs, so the list needs just 91 before it.
    cases.push_back(BothWays<DramaGroup>(
        "a banner entry of 16 pairs: map 16",
        [pairs] {
            DramaGroup g;
            g.banner_list = std::vector<Dictionary<std::string, int32_t>>{pairs};
            return g;
        },
        group(kNil, "00", Join({"91", sixteenPairs}))));
    // The type at the borders of the integer forms.
    const std::pair<int32_t, const char*> types[] = {
        {0, "00"},
        {127, "7f"},
        {128, "cc 80"},
        {255, "cc ff"},
        {256, "cd 01 00"},
        {65536, "ce 00 01 00 00"},
        {-1, "ff"},
        {-32, "e0"},
        {-33, "d0 df"},
        {-129, "d1 ff 7f"},
        {-32769, "d2 ff ff 7f ff"},
    };
    // The table holds the shortest form on either side of each border. From 128 on, positive
    // numbers take the unsigned headers cc, cd and ce; negative ones fit one byte down to -32
    // (e0), and -33 is the first to need d0.
    for (const auto& [type, form] : types) {
        cases.push_back(BothWays<DramaGroup>(
            "type " + std::to_string(type),
            [type = type] {
                // The builder has its own copy of the number through the capture, so the case does
                // not depend on the loop variable after this round.
                DramaGroup g;
                g.type = type;
                return g;
            },
            group(kNil, form, kNil)));
    }
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaGroup>(example);

    // Fractions are cut toward zero: 2.9 becomes 2, and -2.5 becomes -2, written fe. A uint 32 is
    // taken up to 7f ff ff ff, the largest signed 32-bit number, and ce 80 00 00 00 is one too
    // many and overflows. The int 64 form is refused by its header d3, even for 5. A repeated key
    // behaves differently by level: name given twice keeps the second, while a key given twice
    // inside a banner dictionary is a failure.
    const ReadCase reads[] = {
        Reads<DramaGroup>("only the type", MapHex({{"type", "07"}}), group(kNil, "07", kNil)),
        Reads<DramaGroup>("the empty map", "80", fresh, 1),
        Reads<DramaGroup>("type as uint 8", MapHex({{"type", "cc c8"}}), group(kNil, "cc c8", kNil)),
        Reads<DramaGroup>("type as the largest uint 32", MapHex({{"type", "ce 7f ff ff ff"}}),
                          group(kNil, "ce 7f ff ff ff", kNil)),
        Reads<DramaGroup>("type as int 16", MapHex({{"type", "d1 ff 7f"}}), group(kNil, "d1 ff 7f", kNil)),
        Reads<DramaGroup>("type as float 64 2.9 is 2", MapHex({{"type", "cb 40 07 33 33 33 33 33 33"}}),
                          group(kNil, "02", kNil)),
        Reads<DramaGroup>("type as float 32 -2.5 is -2", MapHex({{"type", "ca c0 20 00 00"}}), group(kNil, "fe", kNil)),
        Reads<DramaGroup>("a fourth key is skipped", Join({"82", S("id"), "81 a1 78 90", S("type"), "01"}),
                          group(kNil, "01", kNil)),
        Reads<DramaGroup>("name twice: the second", MapHex({{"name", S("a")}, {"name", S("b")}}),
                          group(S("b"), "00", kNil)),
        Fails<DramaGroup>("type as a uint 32 with its top bit set", MapHex({{"type", "ce 80 00 00 00"}}),
                          std::string(kOverflowMessage)),
        Fails<DramaGroup>("type nil", MapHex({{"type", kNil}}), InvalidCode(0xc0)),
        Fails<DramaGroup>("type as an int 64 holding 5", MapHex({{"type", "d3 00 00 00 00 00 00 00 05"}}),
                          InvalidCode(0xd3)),
        Fails<DramaGroup>("a banner entry that gives a key twice",
                          MapHex({{"banner_list", Join({"91", MapHex({{"x", "01"}, {"x", "02"}})})}}),
                          "a MessagePack dictionary holds one key twice"),
        Fails<DramaGroup>("a banner entry with a nil key", MapHex({{"banner_list", "91 81 c0 01"}}), InvalidCode(0xc0)),
        Fails<DramaGroup>("a banner value that is a text", MapHex({{"banner_list", Join({"91 81", S("x"), S("1")})}}),
                          InvalidCode(0xa1)),
        Fails<DramaGroup>("a banner list that is a map", MapHex({{"banner_list", "80"}}), InvalidCode(0x80)),
        Fails<DramaGroup>("a banner entry that is an integer", MapHex({{"banner_list", "91 01"}}), InvalidCode(0x01)),
    };
    ExpectReads(reads);

    // Read at an offset inside a larger buffer: the read size is the group's own bytes.
    std::vector<uint8_t> buffer = Cat({Hex("ff ff ff"), Hex(example), Hex("c1")});
    const RecordResolver& resolver = RecordResolver::Instance();
    int32_t readSize = 0;
    // Calls the formatter directly because an offset is needed; 3 is the index of the group's
    // header 83. The resolver is passed along for the nested types, and readSize is filled by the
    // call.
    auto read = RequireRecordFormatter<DramaGroup>(resolver).Deserialize(buffer, 3, resolver, readSize);
    ASSERT_TRUE(read);
    // The 31 counts from the offset, so it is neither the end position 34 nor the buffer's 35
    // bytes. A caller adds it to the offset to find the next value.
    EXPECT_EQ(readSize, 31);
    EXPECT_EQ(read->name, "A");
}

}  // namespace
}  // namespace Taleweave::Records
