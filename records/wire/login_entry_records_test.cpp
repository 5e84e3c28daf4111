// The entries of the login batch one by one on the wire (account and login bonus, banners, the
// drama groups, the package name, the constants version, the mini-game offer and the ad
// bonus), the drama's readership, the episode reference without elements, and the event report.

#include <gtest/gtest.h>

#include "records/apis/event_report_api.h"
#include "records/apis/login_api.h"
#include "records/wire/record_hex.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// A null record and a present record with null fields are different on the wire. A present
// LoginBonusResult without a bonus, checked further down, is still a map of one entry whose value
// is nil.
TEST(LoginEntryRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<EpisodeRef, AdBannerList, AdBanner, LoginBonusResult, LoginBonus, DramaGroupParams,
                       DramaGroupList, MinigameInfo, AdBonusInfo, EventReportRequest, EventReportResponse>();
}

// EpisodeRef has three fields in memory, yet none of them travels: a value holding 5, 7 and 9
// encodes as the same empty array as a fresh one, so a round trip loses them. An empty map is
// refused even though it carries just as little, because the reader insists on an array.
TEST(LoginEntryRecords, EpisodeRefCarriesNoElements) {
    const BothWaysCase cases[] = {
        Fresh<EpisodeRef>("as constructed", "90"),
        BothWays<EpisodeRef>(
            "whatever its fields hold",
            [] {
                return EpisodeRef{5, 7, 9};
            },
            "90"),
    };
    ExpectBothWays(cases);
    // The last number is the length of input the read has to take. In the second case that is one
    // byte of array header, two for the text and four for the map with its key and nil, 7 in all.
    // Skipping has to step through nested values to their end, or whatever follows the record
    // would be read from the wrong byte. The 16-bit array header shows that the element count may
    // come in a wider form than needed.
    const ReadCase reads[] = {
        Reads<EpisodeRef>("three integers are skipped", "93 01 02 03", "90", 4),
        Reads<EpisodeRef>("a text and a map are skipped", "92 A1 78 81 A1 79 C0", "90", 7),
        Reads<EpisodeRef>("array 16", "dc 00 01 05", "90", 4),
        Fails<EpisodeRef>("an empty map", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
    // The cases above compare re-encoded bytes, and those are 90 whatever the fields hold, so they
    // cannot tell whether the skipped integers ended up in the record. That takes a look at the
    // fields themselves.
    auto read = DecodeRecord<EpisodeRef>(Hex("93 01 02 03"));
    // The assertion stops the test here on a failed read, since the lines below dereference the
    // result.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->drama_id, 0);
    EXPECT_EQ(read->episode_id, 0);
    EXPECT_EQ(read->number, 0);
}

// The enum travels as a plain integer in its shortest form, with no check against the named
// values: 7 and -1 have no name here and still survive both ways. Code that switches on a DramaSex
// it has read must therefore expect numbers outside the enumerators.
TEST(LoginEntryRecords, DramaSexIsItsNumber) {
    const BothWaysCase cases[] = {
        BothWays<DramaSex>(
            "male", [] { return DramaSex::Male; }, "02"),
        BothWays<DramaSex>(
            "one", [] { return DramaSex::Sex1; }, "01"),
        BothWays<DramaSex>(
            "three", [] { return DramaSex::Sex3; }, "03"),
        BothWays<DramaSex>(
            "an unnamed value", [] { return static_cast<DramaSex>(7); }, "07"),
        BothWays<DramaSex>(
            "minus one", [] { return static_cast<DramaSex>(-1); }, "ff"),
    };
    ExpectBothWays(cases);
    // Two kinds of refusal are kept apart. The 64-bit form is rejected by its leading code,
    // although the value 2 would fit. The unsigned 32-bit form is an accepted code whose value is
    // then checked: 80 00 00 00 is 2147483648, one more than the largest int32, so the overflow
    // message comes instead. The wider form cc 02 is read, but written back as the single byte 02.
    const ReadCase reads[] = {
        Reads<DramaSex>("male as uint 8", "cc 02", "02", 2),
        Fails<DramaSex>("nil", "c0", InvalidCode(0xc0)),
        Fails<DramaSex>("a text", "a1 32", InvalidCode(0xa1)),
        Fails<DramaSex>("an int 64", "d3 00 00 00 00 00 00 00 02", InvalidCode(0xd3)),
        Fails<DramaSex>("a uint 32 above the int range", "ce 80 00 00 00", std::string(kOverflowMessage)),
    };
    ExpectReads(reads);
}

TEST(LoginEntryRecords, AdBanners) {
    // Written out as bytes, this literal holds the key order and the constructor's values without
    // leaning on the helpers used for the other banners. The text fields start as nil, weight as 0
    // and at as an empty list (90), not a null one.
    const std::string freshBanner =
        "85 A3 75 72 6C C0 A5 69 6D 61 67 65 C0 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 C0 "
        "A6 77 65 69 67 68 74 00 A2 61 74 90";
    // The arguments are finished hex, not plain values: a text has to go through S first, a null
    // is kNil and the number 3 is "03". The order of the keys is part of the expectation, so
    // moving a field in the writer breaks the comparison even if the same entries are present.
    auto banner = [](std::string_view url, std::string_view image, std::string_view package, std::string_view weight,
                     std::string_view at) {
        return Join(
            {"85", S("url"), url, S("image"), image, S("package_name"), package, S("weight"), weight, S("at"), at});
    };
    const std::string full =
        banner(S("https://a"), S("https://a/i.png"), S("com.other"), "03", Join({"92", S("menu"), S("back")}));
    // These fields have to agree with the bytes in full, value by value. The lambdas below capture
    // a copy, so a change made to this object after the cases are built does not reach them.
    AdBanner filled;
    filled.url = "https://a";
    filled.image = "https://a/i.png";
    filled.package_name = "com.other";
    filled.weight = 3;
    filled.at = std::vector<String>{String("menu"), String("back")};
    const BothWaysCase cases[] = {
        Fresh<AdBannerListParams>("the request entry, 11 bytes", "81 A2 69 64 A6 30 31 30 30 30 34"),
        Fresh<AdBannerList>("the answer without banners, 9 bytes", "81 A6 64 72 61 6D 61 73 C0"),
        Fresh<AdBanner>("a banner as constructed, 39 bytes: at an empty list", freshBanner),
        BothWays<AdBanner>(
            "a banner of two placements", [filled] { return filled; }, full),
        BothWays<AdBannerList>(
            "a banner and a null one",
            [filled] {
                AdBannerList l;
                // A null banner keeps its place in the list: the array header counts two elements
                // and the second is a nil byte, so positions are not shifted by leaving it out.
                l.dramas = std::vector<Nullable<AdBanner>>{filled, std::nullopt};
                return l;
            },
            Join({"81", S("dramas"), "92", full, kNil})),
        BothWays<AdBannerList>(
            "no banners at all",
            [] {
                AdBannerList l;
                // Calling emplace makes the list present but empty, which is written as 90.
                // Without it the list stays null and is written as C0, as in the fresh answer
                // above.
                l.dramas.emplace();
                return l;
            },
            Join({"81", S("dramas"), "90"})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<AdBanner>(full);
    ExpectTolerantReads<AdBannerListParams>("81 A2 69 64 A6 30 31 30 30 30 34");

    // A key that is absent does not fall back on what the constructor sets: at comes out null
    // here, while a constructed banner has an empty list. The id of a request entry is fixed by
    // its type, so an incoming 020004 is dropped and 010004 is written back. Names inside at are
    // not changed to lower case or checked against a known set.
    const ReadCase reads[] = {
        Reads<AdBannerListParams>("another code under id keeps 010004", MapHex({{"id", S("020004")}}),
                                  "81 A2 69 64 A6 30 31 30 30 30 34"),
        Reads<AdBanner>("no weight and no at: 0 and a null list, not the constructor's", MapHex({{"url", S("u")}}),
                        banner(S("u"), kNil, kNil, "00", kNil)),
        Reads<AdBanner>("a name in at is kept as it came", MapHex({{"at", Join({"91", S("Menu")})}}),
                        banner(kNil, kNil, kNil, "00", Join({"91", S("Menu")}))),
        Reads<AdBannerList>("no dramas key", MapHex({{"x", "01"}}), "81 A6 64 72 61 6D 61 73 C0"),
        Reads<AdBannerList>("the empty map", "80", "81 A6 64 72 61 6D 61 73 C0", 1),
        Fails<AdBanner>("a text weight", MapHex({{"weight", S("1")}}), InvalidCode(0xa1)),
        Fails<AdBanner>("an integer in at", MapHex({{"at", "91 01"}}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

TEST(LoginEntryRecords, AccountAndLoginBonus) {
    const std::string freshAccount = "82 A2 69 64 A6 30 31 30 30 30 31 AA 61 63 63 6F 75 6E 74 5F 69 64 C0";
    // Used both as a whole record and as the value inside LoginBonusResult. A nested record is
    // written as the very same bytes with no length in front, so the result takes 7 bytes for its
    // header and key plus these 15, 22 in all.
    const std::string bonus05 = "82 A6 74 69 63 6B 65 74 00 A4 72 75 62 79 05";
    const BothWaysCase cases[] = {
        Fresh<AccountParams>("without an account id, 23 bytes", freshAccount),
        BothWays<AccountParams>(
            "with an account id",
            [] {
                AccountParams p;
                p.account_id = "g07";
                return p;
            },
            MapHex({{"id", S("010001")}, {"account_id", S("g07")}})),
        BothWays<LoginBonus>(
            "no tickets and 5 rubies, 15 bytes",
            [] {
                return LoginBonus{0, 5};
            },
            bonus05),
        BothWays<LoginBonus>(
            "200 rubies",
            [] {
                // 127 is the largest number that fits in one byte on its own. 200 needs the CC
                // prefix before C8, which makes this record one byte longer than the one with 5
                // rubies.
                return LoginBonus{0, 200};
            },
            "82 A6 74 69 63 6B 65 74 00 A4 72 75 62 79 CC C8"),
        BothWays<LoginBonusResult>(
            "the result holding it, 22 bytes",
            [] {
                LoginBonusResult r;
                r.bonus = LoginBonus{0, 5};
                return r;
            },
            Join({"81 A5 62 6F 6E 75 73", bonus05})),
        Fresh<LoginBonusResult>("the result without a bonus", "81 A5 62 6F 6E 75 73 C0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<LoginBonus>(bonus05);
    ExpectTolerantReads<AccountParams>(MapHex({{"id", S("010001")}, {"account_id", S("g07")}}));

    // Nil is accepted where the field can be null, as for the bonus, and refused where it is a
    // plain integer, as for the rubies; leaving the ruby key out is fine and gives 0. Keys are
    // compared with their case, so "Ruby" counts as unknown, its 5 is skipped and ruby stays 0.
    const ReadCase reads[] = {
        Reads<AccountParams>("another code under id keeps 010001",
                             MapHex({{"id", S("020001")}, {"account_id", S("g07")}}),
                             MapHex({{"id", S("010001")}, {"account_id", S("g07")}})),
        Reads<AccountParams>("no account id", MapHex({{"id", S("010001")}}), freshAccount),
        Reads<LoginBonus>("only ruby", MapHex({{"ruby", "05"}}), bonus05),
        Reads<LoginBonus>("Ruby is not ruby", MapHex({{"Ruby", "05"}}), "82 A6 74 69 63 6B 65 74 00 A4 72 75 62 79 00"),
        Reads<LoginBonusResult>("a nil bonus", "81 A5 62 6F 6E 75 73 C0", "81 A5 62 6F 6E 75 73 C0"),
        Reads<LoginBonusResult>("the empty map", "80", "81 A5 62 6F 6E 75 73 C0", 1),
        Fails<LoginBonus>("nil rubies", MapHex({{"ruby", kNil}}), InvalidCode(0xc0)),
        Fails<LoginBonusResult>("a bonus that is a list", MapHex({{"bonus", "91 01"}}), InvalidCode(0x91)),
    };
    ExpectReads(reads);
}

TEST(LoginEntryRecords, DramaGroupsEntry) {
    const std::string freshParams = "81 A2 69 64 A6 30 32 30 30 30 34";
    const std::string nullLists = "82 AB 64 72 61 6D 61 5F 67 72 6F 75 70 C0 A8 64 6D 64 5F 6C 69 73 74 C0";
    const std::string emptyLists = "82 AB 64 72 61 6D 61 5F 67 72 6F 75 70 90 A8 64 6D 64 5F 6C 69 73 74 90";
    // The expected bytes for this element come from EncodedHex, so the test checks that a drama
    // can sit in dmd_list but does not fix the layout of DramaInfo itself. A change to that layout
    // moves both sides together.
    DramaInfo drama;
    drama.drama_id = 9;
    const std::string withBoth =
        Join({"82", S("drama_group"), Join({"91", MapHex({{"name", S("g")}, {"type", "02"}, {"banner_list", kNil}})}),
              S("dmd_list"), Join({"91", EncodedHex(drama)})});
    const BothWaysCase cases[] = {
        Fresh<DramaGroupParams>("the request entry, 11 bytes", freshParams),
        Fresh<DramaGroupList>("both lists null, 24 bytes", nullLists),
        BothWays<DramaGroupList>(
            "both lists empty",
            [] {
                DramaGroupList l;
                // Both lists are made present on purpose: null and empty are separate states for
                // each of them and differ in one byte, C0 against 90.
                l.drama_group.emplace();
                l.dmd_list.emplace();
                return l;
            },
            emptyLists),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<DramaGroupList>(withBoth);
    // Keys are found by name, so their order in the input is free, while the output keeps
    // drama_group first. The unknown key in the last case holds a map with a list with a map
    // inside; the skip has to pass all three levels, or the reader would take an inner byte for
    // the next key and miss drama_group.
    const ReadCase reads[] = {
        Reads<DramaGroupParams>("another code under id", MapHex({{"id", S("010004")}}), freshParams),
        Reads<DramaGroupParams>("no id", "80", freshParams, 1),
        Reads<DramaGroupList>("the empty map", "80", nullLists, 1),
        Reads<DramaGroupList>("dmd_list first, an unknown key between",
                              Join({"83", S("dmd_list"), "90", S("extra"), "81 a1 78 91 80", S("drama_group"), "90"}),
                              emptyLists),
    };
    ExpectReads(reads);
}

// The two entries have the same shape and the same keys, and their fixed id alone tells them
// apart: 010005 for the promotion, 020001 for the drama. Bytes carrying the id of one and read as
// the other come back with the id of the type they were read as.
TEST(LoginEntryRecords, PackageNameEntries) {
    const std::string promotion = "82 A2 69 64 A6 30 31 30 30 30 35 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 A3 61 2E 62";
    const std::string dramaNull = "82 A2 69 64 A6 30 32 30 30 30 31 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 C0";
    const std::string dramaAb = Join({"82", S("id"), S("020001"), S("package_name"), S("a.b")});
    const BothWaysCase cases[] = {
        BothWays<PromotionParams>(
            "promotion entry of package a.b, 28 bytes",
            [] {
                PromotionParams p;
                p.package_name = "a.b";
                return p;
            },
            promotion),
        Fresh<PackageDramaParams>("drama entry without a package, 25 bytes", dramaNull),
        BothWays<PackageDramaParams>(
            "drama entry of package a.b: only the code differs",
            [] {
                PackageDramaParams p;
                p.package_name = "a.b";
                return p;
            },
            dramaAb),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<PromotionParams>(promotion);
    ExpectTolerantReads<PackageDramaParams>(dramaAb);
    // A repeated key is no error; the later value replaces the earlier, so x gives way to a.b. The
    // integer package name fails by its code, as numbers are not turned into text.
    const ReadCase reads[] = {
        Reads<PackageDramaParams>("another code under id", MapHex({{"id", S("010005")}, {"package_name", S("a.b")}}),
                                  dramaAb),
        Reads<PromotionParams>("the empty map", "80", MapHex({{"id", S("010005")}, {"package_name", kNil}}), 1),
        Reads<PromotionParams>("package_name twice: the second",
                               MapHex({{"package_name", S("x")}, {"package_name", S("a.b")}}), promotion),
        Reads<PromotionParams>("a key that differs in case is skipped with its nested value",
                               Join({"82", S("Package_name"), "81 a1 78 92 01 80", S("package_name"), S("a.b")}),
                               promotion),
        Fails<PromotionParams>("an integer package name", MapHex({{"package_name", "01"}}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
    // The login fills both from one setter.
    LoginRequest request;
    request.SetPackageName("a.b");
    // The dereferences here and below rely on SetPackageName having filled both entries; a setter
    // that left one of them null would make its line invalid rather than just unequal.
    EXPECT_EQ(EncodedHex(*request.promotion_params), Canonical(promotion));
    EXPECT_EQ(EncodedHex(*request.package_drama_params), Canonical(dramaAb));
}

// The version is a text, not a number: "0" is written as a one-character string (A1 30), two bytes
// where the integer 0 would take one.
TEST(LoginEntryRecords, ConstantsVersion) {
    const std::string version0 = "82 A2 69 64 A6 30 31 30 30 30 36 A7 76 65 72 73 69 6F 6E A1 30";
    const std::string noVersion = "82 A2 69 64 A6 30 31 30 30 30 36 A7 76 65 72 73 69 6F 6E C0";
    const BothWaysCase cases[] = {
        BothWays<ConstantsParams>(
            "version 0, 21 bytes",
            [] {
                LoginRequest r;
                r.SetConstantsVersion("0");
                // Dereferencing copies the entry out before the local request is destroyed, so the
                // case holds a record of its own.
                return *r.constants_params;
            },
            version0),
        Fresh<ConstantsParams>("no version, 20 bytes", noVersion),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ConstantsParams>(version0);
    // The first case has the two keys swapped and a foreign id. All 21 bytes are taken, and what
    // is written back has id first again, with 010006. A version that is missing and one that is
    // nil end in the same state, so the reader of the record cannot tell them apart afterwards.
    const ReadCase reads[] = {
        Reads<ConstantsParams>("keys reversed, id holding 020004",
                               "82 A7 76 65 72 73 69 6F 6E A1 30 A2 69 64 A6 30 32 30 30 30 34", version0, 21),
        Reads<ConstantsParams>("no version key", MapHex({{"id", S("010006")}}), noVersion),
        Reads<ConstantsParams>("the empty map", "80", noVersion, 1),
        Reads<ConstantsParams>("a nil version", MapHex({{"version", kNil}}), noVersion),
        Reads<ConstantsParams>("a further key with nested values",
                               Join({"82", S("other"), "92 81 a1 78 90 80", S("version"), S("0")}), version0),
    };
    ExpectReads(reads);
}

TEST(LoginEntryRecords, MinigameOffer) {
    const std::string params = "81 A2 69 64 A6 30 31 33 30 30 33";
    // The time 300 does not fit in one byte, so it is written as CD and two bytes, high byte
    // first: 01 2C is 1 * 256 + 44. Together with the text slot in place of nil this accounts for
    // the six bytes between this literal and the fresh one below.
    const std::string slot =
        "84 A4 67 61 6D 65 A4 73 6C 6F 74 A5 62 61 64 67 65 C3 AC 69 73 5F 61 76 61 69 6C 61 62 "
        "6C 65 C2 AC 61 76 61 69 6C 61 62 6C 65 5F 61 74 CD 01 2C";
    const std::string fresh =
        "84 A4 67 61 6D 65 C0 A5 62 61 64 67 65 C2 AC 69 73 5F 61 76 61 69 6C 61 62 6C 65 C2 AC "
        "61 76 61 69 6C 61 62 6C 65 5F 61 74 00";
    auto info = [](std::string_view game, std::string_view badge, std::string_view available, std::string_view at) {
        return Join({"84", S("game"), game, S("badge"), badge, S("is_available"), available, S("available_at"), at});
    };
    const BothWaysCase cases[] = {
        Fresh<MinigameInfoParams>("the request entry, 11 bytes", params),
        BothWays<MinigameInfo>(
            "slot with a badge, unavailable until 300: 48 bytes",
            [] {
                // The values are given by position: game, badge, is_available, available_at. The
                // two flags are neighbours of the same type, so swapping them still compiles; this
                // case has them unequal, so the comparison would catch it.
                return MinigameInfo{"slot", true, false, 300};
            },
            slot),
        Fresh<MinigameInfo>("as constructed, 42 bytes", fresh),
        BothWays<MinigameInfo>(
            "a negative time",
            [] {
                return MinigameInfo{std::nullopt, false, true, -1};
            },
            info(kNil, "c2", "c3", "ff")),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<MinigameInfo>(slot);
    // Absent and nil are treated differently for the flags and the time: a missing key gives false
    // or 0, while a nil under the key is an error. The game can be null and takes either. Flags
    // accept no numbers, so 01 is refused instead of being read as true.
    const ReadCase reads[] = {
        Reads<MinigameInfoParams>("another code under id", MapHex({{"id", S("010001")}}), params),
        Reads<MinigameInfo>("without available_at and game", MapHex({{"badge", "c3"}, {"is_available", "c3"}}),
                            info(kNil, "c3", "c3", "00")),
        Reads<MinigameInfo>("the empty map", "80", fresh, 1),
        Reads<MinigameInfo>("a nil game", MapHex({{"game", kNil}}), fresh),
        Reads<MinigameInfo>("a further key", Join({"82", S("extra"), "91 81 a1 78 90", S("available_at"), "01"}),
                            info(kNil, "c2", "c2", "01")),
        Fails<MinigameInfo>("nil badge", MapHex({{"badge", kNil}}), InvalidCode(0xc0)),
        Fails<MinigameInfo>("a 1 as is_available", MapHex({{"is_available", "01"}}), InvalidCode(0x01)),
        Fails<MinigameInfo>("nil available_at", MapHex({{"available_at", kNil}}), InvalidCode(0xc0)),
    };
    ExpectReads(reads);
}

TEST(LoginEntryRecords, AdBonus) {
    const std::string params = "81 A2 69 64 A6 30 31 30 30 30 37";
    const std::string ten = "82 A5 62 6F 6E 75 73 0A A8 64 65 65 70 6C 69 6E 6B A1 78";
    const std::string minusOne = "82 A5 62 6F 6E 75 73 FF A8 64 65 65 70 6C 69 6E 6B C0";
    const std::string zeroNull = "82 A5 62 6F 6E 75 73 00 A8 64 65 65 70 6C 69 6E 6B C0";
    // The last case is the one place in this test where a deeplink appears that nobody set: the
    // constructor fills in the default network. Passing std::nullopt explicitly, as the case
    // before it does, gives nil instead.
    const BothWaysCase cases[] = {
        Fresh<AdBonusParams>("the request entry, 11 bytes", params),
        BothWays<AdBonusInfo>(
            "10 points and the deeplink x, 19 bytes",
            [] {
                return AdBonusInfo{10, "x"};
            },
            ten),
        BothWays<AdBonusInfo>(
            "-1 points and no deeplink, 18 bytes",
            [] {
                return AdBonusInfo{-1, std::nullopt};
            },
            minusOne),
        Fresh<AdBonusInfo>("as constructed: 0 points and the default network",
                           Join({"82", S("bonus"), "00", S("deeplink"), StrHex(kDefaultAdNetwork)})),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<AdBonusInfo>(ten);
    // Reading does not restore the default network. A missing deeplink, a nil one and the empty
    // map all leave it null, so a caller that wants the default after a read has to put it in
    // itself.
    const ReadCase reads[] = {
        Reads<AdBonusParams>("another code under id", MapHex({{"id", S("010001")}}), params),
        Reads<AdBonusParams>("a further key", Join({"82", S("x"), "81 a1 78 91 80", S("id"), S("010007")}), params),
        Reads<AdBonusInfo>("no deeplink: null, not the default network", MapHex({{"bonus", "0a"}}),
                           "82 A5 62 6F 6E 75 73 0A A8 64 65 65 70 6C 69 6E 6B C0"),
        Reads<AdBonusInfo>("no bonus", MapHex({{"deeplink", S("x")}}),
                           "82 A5 62 6F 6E 75 73 00 A8 64 65 65 70 6C 69 6E 6B A1 78"),
        Reads<AdBonusInfo>("the empty map", "80", zeroNull, 1),
        Reads<AdBonusInfo>("a nil deeplink", MapHex({{"deeplink", kNil}}), zeroNull),
    };
    ExpectReads(reads);
    // The expected bytes for the fresh record are built from this same constant, so they would
    // follow any change to it. Comparing with the literal is what holds the text itself.
    EXPECT_EQ(kDefaultAdNetwork, "rewardedvideo");  // one lower-case word
}

// The request is an array of one element, a map from text to text. Numbers are turned into decimal
// text before they are stored, so a drama id of 7 is written as the string "7".
TEST(LoginEntryRecords, EventReport) {
    const BothWaysCase cases[] = {
        Fresh<EventReportRequest>("as constructed, 12 bytes", "91 81 A2 69 64 A6 30 31 31 30 30 33"),
        BothWays<EventReportRequest>(
            "the five setters in the sending order",
            [] {
                EventReportRequest r;
                r.SetDramaId(7);
                r.SetEpisodeId(2);
                r.SetChapterId(15);
                r.SetDesc("end");
                // The dictionary can be null, and std::in_place makes it present and empty, so
                // that the insertions below have something to work on.
                Dictionary<std::string, int32_t> values(std::in_place);
                // This key meets the one the request already holds. The counter loses: the
                // expected bytes keep 011003 under id, and just "other" is added, which gives six
                // entries, not seven.
                values->insert_or_assign("id", 1);
                values->insert_or_assign("other", 3);
                r.AddCounters(values);
                return r;
            },
            Join({"91 86", S("id"), S("011003"), S("drama_id"), S("7"), S("episode_id"), S("2"), S("chapter_id"),
                  S("15"), S("desc"), S("end"), S("other"), S("3")})),
        BothWays<EventReportRequest>(
            "a drama id set twice keeps its place after id",
            [] {
                EventReportRequest r;
                r.SetDramaId(-1);
                r.SetEpisodeId(2);
                // The second call replaces the value where it stands. The 4 takes the place of the
                // -1 ahead of episode_id, and the map stays at three entries instead of gaining a
                // fourth.
                r.SetDramaId(4);
                // A null dictionary of counters adds nothing and is not an error.
                r.AddCounters(std::nullopt);
                return r;
            },
            Join({"91 83", S("id"), S("011003"), S("drama_id"), S("4"), S("episode_id"), S("2")})),
        Fresh<EventReportResponse>("the answer is the empty map", "80"),
    };
    ExpectBothWays(cases);
    EventReportRequest minus;
    // A negative id is neither left out nor clamped; it is stored as the two-character text "-1".
    minus.SetDramaId(-1);
    EXPECT_EQ(EncodedHex(minus), Canonical(Join({"91 82", S("id"), S("011003"), S("drama_id"), S("-1")})));

    // An empty array leaves the request with a null map, so not even the id is there, unlike after
    // construction; it is written back as one nil element. Of several elements the first is used
    // and the rest are skipped. The response accepts an empty array as well as a map and drops the
    // entries whatever their values, but the keys still have to be texts: 81 01 c0 fails at the
    // 01. The request is stricter about its outer form and refuses a map there.
    const ReadCase reads[] = {
        Reads<EventReportRequest>("an empty array: no dictionary, not the constructor's", "90", "91 c0", 1),
        Reads<EventReportRequest>("three elements: the map first, the others skipped",
                                  Join({"93", MapHex({{"id", S("011003")}, {"x", S("1")}}), "81 a1 78 90", "05"}),
                                  Join({"91", MapHex({{"id", S("011003")}, {"x", S("1")}})})),
        Reads<EventReportResponse>("entries of any value are skipped",
                                   Join({"83", S("011003"), "c3", S("a"), "92 81 a1 78 90 80", S("b"), "c0"}), "80"),
        Reads<EventReportResponse>("the empty array reads as the empty map", "90", "80", 1),
        Fails<EventReportResponse>("an integer key", "81 01 c0", InvalidCode(0x01)),
        Fails<EventReportRequest>("a map where the request belongs", "80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
