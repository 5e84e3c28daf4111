/*
 * Pins down how records look as MessagePack bytes: which deviations in the input are accepted,
 * which are refused with what message, and what is written. Two tables drive most of it; each case
 * names a record type through its read function, and the outcome carries the value as text, an
 * error text and the number of bytes read. Further tests cover nil records, writing at an offset
 * and key order. The last one has msgpack-cxx read the bytes, so that the format is not judged by
 * this reader and writer alone.
 */
#include "records/formatting/record_forms.h"

#include <gtest/gtest.h>

#include <functional>

#include "records/apis/drama_data_api.h"
#include "records/apis/drama_search_api.h"
#include "records/apis/event_report_api.h"
#include "records/apis/login_api.h"
#include "records/apis/package_url_api.h"
#include "records/apis/purchase_complete_api.h"
#include "records/apis/resource_list_api.h"
#include "records/apis/save_progress_api.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/string_list_api.h"
#include "records/formatting/record_test_support.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// UserStatus with point 5 and the other fields zero or null, written in key order.
std::string Status(const std::string& point = "05") {
    // 0x88 is the header of a map with eight entries, 0x80 + 8, and must match the number of keys
    // that follow. The argument is pasted in as hex, so it has to be one complete MessagePack
    // value.
    return "88 " + S("point") + " " + point + " " + S("ticket") + " 00 " + S("ruby") + " 00 " + S("lang") + " 00 " +
           S("free_ticket_time_stamp") + " 00 " + S("video_bonus_time_stamp") + " 00 " + S("email") + " c0 " +
           S("identifier") + " c0";
}

// The expected record is given as bytes too and read by the same function. A case can then state
// what the input amounts to without building the record in C++.
struct ToleranceCase {
    const char* what;
    std::function<Outcome(const std::string&)> read;
    std::string input;  // the bytes read
    std::string same;   // bytes that read to the same record
    int32_t readSize;   // of `input`; -1: all of it
};

// Covers input that differs from what the writer produces and still has to be read. The common
// rule is that fields without data become zero, false or null, even where a constructor set
// something else; a read-only id is the exception and keeps its preset.
TEST(RecordForms, ToleranceTable) {
    auto status = [](const std::string& hex) { return ReadHex<UserStatus>(hex); };
    const std::string sameStatus = Status();
    // Some cases worked out: the float ca 40 b9 99 9a is 5.8 and reads as 5. ShopProduct is an
    // array of nine fields, so in the ten-element input 9a the final map 81 01 02 is skipped, and
    // with the eight elements of 98 the last field, a boolean, becomes false (c2). Skipped values
    // have to be stepped over whole, nested parts included, or the next key would be read from the
    // wrong place.
    const ToleranceCase cases[] = {
        {"keys in another order", status,
         "88 " + S("identifier") + " c0 " + S("email") + " c0 " + S("video_bonus_time_stamp") + " 00 " +
             S("free_ticket_time_stamp") + " 00 " + S("lang") + " 00 " + S("ruby") + " 00 " + S("ticket") + " 00 " +
             S("point") + " 05",
         sameStatus, -1},
        {"absent keys give zero and null", status, "81 " + S("point") + " 05", sameStatus,
         static_cast<int32_t>(Hex("81 " + S("point") + " 05").size())},
        {"an unknown key's nested value is skipped whole", status,
         "82 " + S("x") + " 81 a1 61 92 81 01 90 c0 " + S("point") + " 05", sameStatus, -1},
        {"a repeated key keeps its later value", status, "82 " + S("point") + " 01 " + S("point") + " 05", sameStatus,
         -1},
        {"a nil key is skipped with its value", status, "82 c0 92 01 02 " + S("point") + " 05", sameStatus, -1},
        {"keys match byte for byte: other case, a prefix, the empty key", status,
         "84 " + S("Point") + " 07 " + S("poin") + " 07 a0 07 " + S("point") + " 05", sameStatus, -1},
        {"a key in str 8 form matches", status, "81 d9 05 70 6f 69 6e 74 05", sameStatus, -1},
        {"a map 16 header reads like a fixmap", status, "de 00 01 " + S("point") + " 05", sameStatus, -1},
        {"a float reads truncated", status, "81 " + S("point") + " ca 40 b9 99 9a", sameStatus, -1},
        {"0x90 reads as an empty map", status, "90", Status("00"), -1},
        {"bytes after the value are not read", status, "80 ff ff", Status("00"), 1},
        {"a read-only id keeps its preset", [](const std::string& h) { return ReadHex<PackageUrlParams>(h); },
         "82 " + S("id") + " " + S("050001") + " " + S("package_name") + " " + S("a.b"),
         "82 " + S("id") + " " + S("010003") + " " + S("package_name") + " " + S("a.b"), -1},
        {"a read-only id absent keeps its preset", [](const std::string& h) { return ReadHex<PackageUrlParams>(h); },
         "80", "82 " + S("id") + " " + S("010003") + " " + S("package_name") + " c0", -1},
        {"a writable id takes the data", [](const std::string& h) { return ReadHex<NicknameParams>(h); },
         "81 " + S("id") + " " + S("050017"),
         "83 " + S("id") + " " + S("050017") + " " + S("drama_id") + " c0 " + S("nickname") + " c0", -1},
        {"a writable id absent is null", [](const std::string& h) { return ReadHex<NicknameParams>(h); }, "80",
         "83 " + S("id") + " c0 " + S("drama_id") + " c0 " + S("nickname") + " c0", -1},
        {"an absent key replaces a constructor preset", [](const std::string& h) { return ReadHex<AdBonusInfo>(h); },
         "80", "82 " + S("bonus") + " 00 " + S("deeplink") + " c0", -1},
        {"an array reads fields by position, extra elements skipped",
         [](const std::string& h) { return ReadHex<ShopProduct>(h); }, "9a 01 04 c0 c0 a1 70 c0 02 03 c3 81 01 02",
         "99 01 04 c0 c0 a1 70 c0 02 03 c3", -1},
        {"a short array leaves the missing fields zero", [](const std::string& h) { return ReadHex<ShopProduct>(h); },
         "98 01 04 c0 c0 a1 70 c0 02 03", "99 01 04 c0 c0 a1 70 c0 02 03 c2", -1},
        {"a short request array gives null entries where the constructor made them",
         [](const std::string& h) { return ReadHex<PackageUrlRequest>(h); }, "90", "91 c0", -1},
        {"a record without keys skips every entry",
         [](const std::string& h) { return ReadHex<SaveProgressResponse>(h); },
         "82 " + S("a") + " 92 01 02 " + S("b") + " 81 01 c0", "80", -1},
        {"a record without elements skips every element",
         [](const std::string& h) { return ReadHex<PurchaseCompleteResponse>(h); }, "92 81 01 02 90", "90", -1},
        {"a dictionary keeps its pairs in wire order, nil values included",
         [](const std::string& h) { return ReadHex<EventReportRequest>(h); },
         "91 82 " + S("b") + " c0 " + S("a") + " " + S("2"), "91 82 " + S("b") + " c0 " + S("a") + " " + S("2"), -1},
        {"nil and the empty text stay apart in a list",
         [](const std::string& h) { return ReadHex<StringListResponse>(h); }, "81 " + S("012004") + " 93 c0 a0 a1 61",
         "81 " + S("012004") + " 93 c0 a0 a1 61", -1},
    };
    for (const auto& c : cases) {
        Outcome read = c.read(c.input);
        Outcome same = c.read(c.same);
        // Both error checks end the test. Two failed reads would otherwise compare as equal, since
        // a failure leaves the value empty.
        ASSERT_EQ(read.error, "") << c.what;
        ASSERT_EQ(same.error, "") << c.what;
        EXPECT_EQ(read.value, same.value) << c.what;
        // Without an explicit size the whole input must be consumed. The case 80 ff ff names 1,
        // since the empty map ends after its first byte and the rest is left alone.
        int32_t size = c.readSize >= 0 ? c.readSize : static_cast<int32_t>(Hex(c.input).size());
        EXPECT_EQ(read.readSize, size) << c.what;
    }
}

// Tries both layouts, UserStatus as a map and LoginRequest as an array: nil in place of the record
// is accepted for either, and a byte after it is not touched.
TEST(RecordForms, NilRecordsAreOneByteBothWays) {
    EXPECT_EQ(ReadHex<UserStatus>("c0").value, "null");
    EXPECT_EQ(ReadHex<UserStatus>("c0").readSize, 1);
    EXPECT_EQ(ReadHex<LoginRequest>("c0 ff").value, "null");
    ByteBuffer buffer;
    const RecordResolver& resolver = RecordResolver::Instance();
    // The null pointer stands for the absent record. The buffer starts empty, so Serialize has to
    // make room itself.
    EXPECT_EQ(RequireRecordFormatter<LoginResponse>(resolver).Serialize(buffer, 0, nullptr, resolver), 1);
    EXPECT_EQ(buffer[0], 0xc0);
    const auto nil = DecodeRecord<UserStatusResponse>(Hex("c0"));
    EXPECT_FALSE(nil);
    // An empty message is what tells nil from a failure here, as the optional result is false in
    // both situations.
    EXPECT_EQ(nil.error(), "");  // a nil body: no record and no message
}

// The offset equals the size of the buffer, so the record begins right behind the four marker
// bytes and the buffer has to grow.
TEST(RecordForms, RecordsWrittenAtAnOffsetLeaveTheBytesBefore) {
    ByteBuffer buffer(4, 0xee);
    PackageUrlParams params;
    params.package_name = "a.b";
    const RecordResolver& resolver = RecordResolver::Instance();
    int32_t written = RequireRecordFormatter<PackageUrlParams>(resolver).Serialize(buffer, 4, &params, resolver);
    // The result is the length of the record, not the position of its end: 1 byte for the map
    // header, 3 for the key id, 7 for its preset, 13 for package_name and 4 for a.b make 28,
    // although writing began at 4.
    EXPECT_EQ(written, 28);
    // The markers must be unchanged, and 0x82, a map with two entries, must follow them directly.
    EXPECT_EQ(ToHex(std::span<const uint8_t>(buffer.data(), 5)), "ee ee ee ee 82");
    int32_t readSize = 0;
    auto read = RequireRecordFormatter<PackageUrlParams>(resolver).Deserialize(buffer, 4, resolver, readSize);
    // The size read is also counted from the offset, so a caller finds the next value at offset
    // plus size, here 4 + 28 = 32.
    EXPECT_EQ(readSize, 28);
    EXPECT_EQ(read->package_name, "a.b");
}

// Takes raw bytes instead of hex text because two of the inputs are generated, one of them more
// than a million bytes long.
struct FailureCase {
    const char* what;
    std::function<Outcome(const std::vector<uint8_t>&)> read;
    std::vector<uint8_t> input;
    std::string error;
};

// Covers input that must be refused, with the exact message. Shape errors name the byte that was
// found, while truncation, overflow, nesting and memory use have texts of their own.
TEST(RecordForms, FailureTable) {
    auto status = [](const std::vector<uint8_t>& b) { return ReadAs<UserStatus>(b); };
    // The number after this prefix is the offending byte in decimal: 0x91 gives 145 and 0xc0 gives
    // 192.
    const std::string invalid = "code is invalid. code:";
    std::vector<uint8_t> deep = Hex("81 " + S("x"));
    // As many one-element arrays as the limit allows, each inside the one before, and all inside
    // the outer map, which makes one container too many. They sit under an unknown key, so the
    // limit is shown to hold for skipped values as well.
    deep.insert(deep.end(), kMaxNestingDepth, 0x91);
    deep.push_back(0xc0);
    // 1.1 million nil dramas: each costs a whole record in memory, past the absolute cap.
    std::vector<uint8_t> pastTheCap = Hex("81 " + S("dmd_list") + " dd 00 10 c8 e0");
    // 0x10c8e0 is 1,100,000, and that many nil bytes really follow. The announced count is thus
    // honest and the input does not run out, so the memory limit is what ends the read.
    pastTheCap.insert(pastTheCap.end(), 0x10c8e0, 0xc0);
    // Small differences decide here. A uint 64 is refused by its form although it holds 5, while
    // ce 80 00 00 00 has an accepted form but is 2147483648, one more than int32_t can hold. A
    // missing integer field gives zero, but an explicit nil in it is an error. The huge counts
    // announce far more entries than there are bytes, and are reported as data that ends too soon.
    const FailureCase cases[] = {
        {"a map where an array is expected", [](const auto& b) { return ReadAs<LoginRequest>(b); }, Hex("80"),
         invalid + "128 format:fixmap"},
        {"an array other than 0x90 where a map is expected", status, Hex("91 c0"), invalid + "145 format:fixarray"},
        {"nil in an integer field", status, Hex("81 " + S("point") + " c0"), invalid + "192 format:nil"},
        {"a text in an integer field", status, Hex("81 " + S("point") + " a2 31 32"), invalid + "162 format:fixstr"},
        {"uint 64 in an integer field", status, Hex("81 " + S("point") + " cf 00 00 00 00 00 00 00 05"),
         invalid + "207 format:uint 64"},
        {"uint 32 beyond int32 in an integer field", status, Hex("81 " + S("point") + " ce 80 00 00 00"),
         "Arithmetic operation resulted in an overflow."},
        {"a 1 in a boolean field", [](const auto& b) { return ReadAs<MinigameInfo>(b); },
         Hex("81 " + S("badge") + " 01"), invalid + "1 format:positive fixint"},
        {"an integer key", status, Hex("81 01 05"), invalid + "1 format:positive fixint"},
        {"a read-only id of the wrong type", [](const auto& b) { return ReadAs<PackageUrlParams>(b); },
         Hex("81 " + S("id") + " 05"), invalid + "5 format:positive fixint"},
        {"nil as an enumeration", [](const auto& b) { return ReadAs<DramaInfo>(b); }, Hex("81 " + S("sex") + " c0"),
         invalid + "192 format:nil"},
        {"a record element that is a text", [](const auto& b) { return ReadAs<ShopCatalogResponse>(b); },
         Hex("81 " + S("060001") + " 91 a0"), invalid + "160 format:fixstr"},
        {"a dictionary key that is nil", [](const auto& b) { return ReadAs<EventReportRequest>(b); },
         Hex("91 82 " + S("a") + " " + S("1") + " c0 " + S("2")), invalid + "192 format:nil"},
        {"a dictionary that gives one key twice", [](const auto& b) { return ReadAs<EventReportRequest>(b); },
         Hex("91 82 " + S("a") + " " + S("1") + " " + S("a") + " " + S("2")),
         "a MessagePack dictionary holds one key twice"},
        {"0xc1 inside a skipped value", status, Hex("81 " + S("x") + " 91 c1"), invalid + "193 format:(never used)"},
        {"input that ends inside a value", status, Hex("88 " + S("point")), "MessagePack data ends inside a value"},
        {"a cut-off text", status, Hex("81 " + S("email") + " a5 61"), "MessagePack data ends inside a value"},
        {"a huge map count", status, Hex("df 7f ff ff ff c0 c0"), "MessagePack data ends inside a value"},
        {"a huge list count", [](const auto& b) { return ReadAs<StringListResponse>(b); },
         Hex("81 " + S("012004") + " dd 00 10 00 00 c0"), "MessagePack data ends inside a value"},
        {"nesting deeper than the limit", status, deep, "MessagePack data nests deeper than 64 levels"},
        {"a long run of nil records", [](const auto& b) { return ReadAs<DramaGroupList>(b); }, pastTheCap,
         "MessagePack data expands beyond the decode memory limit"},
    };
    for (const auto& c : cases) {
        // Nothing stops the loop, so one run reports all failing cases.
        Outcome outcome = c.read(c.input);
        EXPECT_EQ(outcome.error, c.error) << c.what;
        // A failed read yields no value, not even the fields that were read before the error.
        EXPECT_EQ(outcome.value, "") << c.what;
    }
}

// The output depends on the record alone: null or zero fields are not left out, and the order of
// the input leaves no trace.
TEST(RecordForms, EveryKeyIsWrittenAndKeysComeOutInTableOrder) {
    // A record whose texts are all null still writes every key, each followed by nil.
    EXPECT_EQ(EncodedHex(DramaSummary{}), "85 " + S("drama_id") + " 00 " + S("title") + " c0 " + S("comment") + " c0 " +
                                              S("new_flg") + " 00 " + S("package_name") + " c0");
    // The record read from keys in any order is written back in table order.
    Outcome read = ReadHex<DramaSummary>("82 " + S("new_flg") + " 01 " + S("drama_id") + " 05");
    // The two given fields have different values, 5 and 1, so a value written under the wrong key
    // would show.
    EXPECT_EQ(read.value, "85 " + S("drama_id") + " 05 " + S("title") + " c0 " + S("comment") + " c0 " + S("new_flg") +
                              " 01 " + S("package_name") + " c0");
}

// The values are spread over the size classes of MessagePack: 3 and -1 fit in one byte, 200 needs
// uint 8, -200 int 16 and 70000 uint 32. The title of 40 characters is past the 31 that a fixstr
// can hold. A null list element and a null text are included as well.
TEST(RecordForms, MsgpackCxxReadsWhatWeWrite) {
    LoginResponse response;
    response.login_bonus.emplace().bonus.emplace(LoginBonus{3, 200});
    DramaInfo& drama = response.drama.emplace();
    drama.drama_id = 70000;
    drama.title = std::string(40, 't');
    drama.sex = DramaSex::Male;
    // The members are filled by position, so a change in their order in EpisodeInfo changes what
    // this line means.
    drama.episode_list.emplace().push_back(EpisodeInfo{12, "k", "Episode", std::nullopt, 1, -1, -200, 70000});
    drama.manifest_list.emplace().push_back(std::nullopt);
    response.constants.emplace().insert_or_assign("constants_version", String("7"));
    response.shop_products.emplace().push_back(ShopProduct{1, AssetGroup::Ruby, "t", "", "sku", "1.99", 100, 10, true});
    response.acknowledged_ids = std::vector<String>{String("a"), std::nullopt};
    std::vector<uint8_t> bytes = EncodeRecord(response);
    // Equal bytes mean that repacking found the same values and the same choice of encodings,
    // since one number can be written in several valid forms.
    EXPECT_EQ(OracleRepacked(bytes), ToHex(bytes));

    // Field by field, through msgpack-cxx's own conversion.
    msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The objects in this map still point into memory owned by the handle, which therefore has to
    // live until the last check on them.
    auto top = handle.get().as<std::map<std::string, msgpack::object>>();
    // Five fields were filled above, yet thirteen keys are expected: the others are written with
    // nil or zero. The test ends here on a mismatch.
    ASSERT_EQ(top.size(), 13u);
    auto dramaMap = top.at("020001").as<std::map<std::string, msgpack::object>>();
    EXPECT_EQ(dramaMap.at("drama_id").as<int>(), 70000);
    // Enumerations travel as plain integers, DramaSex::Male as 2 and, further down,
    // AssetGroup::Ruby as 2.
    EXPECT_EQ(dramaMap.at("sex").as<int>(), 2);
    EXPECT_EQ(dramaMap.at("title").as<std::string>(), std::string(40, 't'));
    // Element 0 is read straight from the object's array, without a conversion, because the entry
    // is nil and the test is about just that.
    EXPECT_TRUE(dramaMap.at("manifest_list").via.array.ptr[0].is_nil());
    auto product = top.at("060001").via.array.ptr[0].as<std::vector<msgpack::object>>();
    // ShopProduct arrives as an array without keys, so its fields are found by position: 1 is the
    // asset group and 8 the closing boolean.
    EXPECT_EQ(product.size(), 9u);
    EXPECT_EQ(product[1].as<int>(), 2);
    EXPECT_EQ(product[8].as<bool>(), true);

    // And what msgpack-cxx writes, we read.
    EXPECT_EQ(ToHex(EncodeRecord(*DecodeRecord<LoginResponse>(bytes))), ToHex(bytes));
}

}  // namespace
}  // namespace Taleweave::Records
