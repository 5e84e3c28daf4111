// The shop on the wire: the shop lists exchange ("060001" and "060002") with its store products
// and exchange offers, the asset exchange ("060004") built through its setters, and the shop
// product request ("060003").

#include <gtest/gtest.h>

#include "records/apis/exchange_api.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/shop_product_api.h"
#include "records/wire/record_cases.h"

namespace Taleweave::Records {
namespace {

using namespace Testing;

// Expected bytes here are MessagePack written as hex. This one is a two-entry map: 82, then "id"
// with "050001", then "011002" with nil, 19 bytes in all. Both request tests below put it second
// in their two-element array, so a change to it moves every total that counts it.
constexpr const char* kStatusEntry = "82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0";
// A map of one entry, "id" with the code "060001": 1 + 3 + 7 = 11 bytes. It differs from the
// offers entry only in its last byte.
constexpr const char* kProductsEntry = "81 a2 69 64 a6 30 36 30 30 30 31";
constexpr const char* kOffersEntry = "81 a2 69 64 a6 30 36 30 30 30 32";
// A product travels as an array of nine, so position alone tells the fields apart: id, asset
// group, title, desc, store product id, price, amount, bonus, hot deal. Unset texts are nil (c0),
// unset numbers 00, and the flag is c2 for false.
constexpr const char* kFreshProduct = "99 00 00 c0 c0 c0 c0 00 00 c2";
// The same nine positions filled: id 01, group 02, four nil texts, amount 64 (100), bonus 0a (10)
// and c3 for true. It must stay in step with RubyProduct, which is expected to write exactly these
// bytes.
constexpr const char* kRubyProduct = "99 01 02 c0 c0 c0 c0 64 0a c3";
// The values are texts although they look like numbers: "12" is A2 31 32 and "100" is A3 31 30 30.
// An integer under one of these keys is refused, as the read cases show for asset_id.
constexpr const char* kExchange12 =
    "85 A2 69 64 A6 30 36 30 30 30 34 A8 61 73 73 65 74 5F 69 64 A2 31 32 A9 61 73 73 65 74 5F 6E 75 6D A1 31 B7 65 "
    "78 63 68 61 6E 67 65 5F 61 73 73 65 74 5F 67 72 6F 75 70 5F 69 64 A1 34 B2 65 78 63 68 61 6E 67 65 5F 61 73 73 "
    "65 74 5F 6E 75 6D A3 31 30 30";
// The values are point 120, ticket 5, ruby 300 (CD 01 2C), lang 2 and free ticket time 1700003600
// (CE 65 53 FF 10). The status map starts after the first 8 bytes, and two tests cut the string
// there by character position.
constexpr const char* kStatusAnswer =
    "81 A6 30 35 30 30 30 31 88 A5 70 6F 69 6E 74 78 A6 74 69 63 6B 65 74 05 A4 72 75 62 79 CD 01 2C A4 6C 61 6E 67 "
    "02 B6 66 72 65 65 5F 74 69 63 6B 65 74 5F 74 69 6D 65 5F 73 74 61 6D 70 CE 65 53 FF 10 B6 76 69 64 65 6F 5F 62 "
    "6F 6E 75 73 5F 74 69 6D 65 5F 73 74 61 6D 70 00 A5 65 6D 61 69 6C C0 AA 69 64 65 6E 74 69 66 69 65 72 C0";
constexpr const char* kShopProduct12 =
    "82 A2 69 64 A6 30 36 30 30 30 33 AF 73 68 6F 70 5F 70 72 6F 64 75 63 74 5F 69 64 A2 31 32";

// Every argument is a piece of hex, not a plain value: an asset id of 10 is passed as "0a" and a
// missing title as "c0". The seven keys and the header take 77 bytes, so seven one-byte values
// give 84.
std::string OfferHex(std::string_view assetId, std::string_view group, std::string_view num, std::string_view exGroup,
                     std::string_view exNum, std::string_view title, std::string_view desc) {
    return Join({"87", S("asset_id"), assetId, S("asset_group_id"), group, S("asset_num"), num, S("ex_asset_group_id"),
                 exGroup, S("ex_asset_num"), exNum, S("title"), title, S("desc"), desc});
}

// Takes the values as encoded hex, so a caller passes S("12") for a text and "c0" for null. The
// group comes third, after the number, and since all four parameters have the same type a swapped
// pair still compiles and builds wrong expected bytes.
std::string ExchangeHex(std::string_view assetId, std::string_view num, std::string_view group,
                        std::string_view exNum) {
    return Join({"85", S("id"), S("060004"), S("asset_id"), assetId, S("asset_num"), num, S("exchange_asset_group_id"),
                 group, S("exchange_asset_num"), exNum});
}

// The argument is encoded hex as well: "c0" gives 28 bytes and S("12") gives 30.
std::string ShopProductHex(std::string_view id) { return Join({"82", S("id"), S("060003"), S("shop_product_id"), id}); }

// The object behind kRubyProduct. Its four texts stay null, which is why c0 appears four times in
// those bytes. It is used both alone and as the first product of a list.
ShopProduct RubyProduct() {
    ShopProduct p;
    p.shop_product_id = 1;
    p.asset_group_id = AssetGroup::Ruby;
    p.amount = 100;
    p.bonus = 10;
    p.hot_deal = true;
    return p;
}

// Gives 0a, 03, 01, 04 and 32 (50) when written, with title and desc left null. The plain names
// hold what is received and the ex_ names what is paid.
ExchangeOffer TicketForPoints() {
    ExchangeOffer o;
    o.asset_id = 10;
    o.asset_group_id = AssetGroup::Ticket;
    o.asset_num = 1;
    o.ex_asset_group_id = AssetGroup::Point;
    o.ex_asset_num = 50;
    return o;
}

// Covers just the record types named in the list, so a new record has to be added here to be
// checked. In MessagePack a null is the single byte c0, whatever the record would hold otherwise.
TEST(ShopRecords, NullRecordsAreOneByte) {
    ExpectNullsOneByte<ShopProductListParams, ExchangeListParams, ShopCatalogRequest, ShopCatalogResponse, ShopProduct,
                       ExchangeOffer, ExchangeParams, ExchangeRequest, ExchangeResponse, ShopProductParams,
                       ShopProductRequest, ShopProductResponse>();
}

// The request is an array of two, products entry first. An absent entry is written as nil and not
// left out, because the reader knows the entries by position.
TEST(ShopRecords, ShopListsRequest) {
    // 1 byte for the array header and 11 for each entry make the 23 bytes named below.
    const std::string fresh = Join({"92", kProductsEntry, kOffersEntry});
    const BothWaysCase cases[] = {
        Fresh<ShopCatalogRequest>("as its constructor leaves it, 23 bytes", fresh),
        BothWays<ShopCatalogRequest>(
            "without the exchange entry, 13 bytes",
            [] {
                // The constructor fills both entries, so an absent one has to be reset by hand.
                // The bytes are then 1 + 11 + 1 = 13.
                ShopCatalogRequest r;
                r.exchange_list_params.reset();
                return r;
            },
            Join({"92", kProductsEntry, "c0"})),
        BothWays<ShopCatalogRequest>(
            "both entries absent",
            [] {
                ShopCatalogRequest r;
                r.shop_product_list_params.reset();
                r.exchange_list_params.reset();
                return r;
            },
            "92 c0 c0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ShopCatalogRequest>(fresh);
    ExpectTolerantReads<ShopProductListParams>(kProductsEntry);

    // Each reading case gives the input and then the bytes expected when the result is written
    // again. Where a last number is given, it equals the length of the record read: 1 for a bare
    // 80 or 90. The id is read and dropped, so a wrong code does no harm, yet an integer there
    // still fails. An array that ends early leaves its entries absent, even though the constructor
    // would have filled them.
    const ReadCase reads[] = {
        Reads<ShopProductListParams>("060002 under id keeps 060001", Join({"81", S("id"), S("060002")}),
                                     kProductsEntry),
        Reads<ExchangeListParams>("060001 under id keeps 060002", Join({"81", S("id"), S("060001")}), kOffersEntry),
        Reads<ExchangeListParams>("an empty map", "80", kOffersEntry, 1),
        Reads<ShopProductListParams>("a key differing from id in case is skipped", Join({"81", S("ID"), S("x")}),
                                     kProductsEntry),
        Reads<ShopCatalogRequest>("one element: no exchange entry", Join({"91", kProductsEntry}),
                                  Join({"92", kProductsEntry, "c0"})),
        Reads<ShopCatalogRequest>("an empty array: both absent", "90", "92 c0 c0", 1),
        Reads<ShopCatalogRequest>("three elements: the third skipped", Join({"93", kProductsEntry, kOffersEntry, "90"}),
                                  fresh),
        Fails<ShopProductListParams>("an integer under id", Join({"81", S("id"), "01"}), InvalidCode(0x01)),
    };
    ExpectReads(reads);
}

// The answer is a map keyed by the two codes, not an array like the request. Entries are therefore
// found by key, and others can stand between them.
TEST(ShopRecords, ShopListsResponse) {
    // The list header must match what follows it: 92 for the two products, 91 for the single
    // offer. The offers map is nested whole after its list header.
    const std::string withLists = Join({"82 a6 30 36 30 30 30 31 92", kRubyProduct, kFreshProduct,
                                        "a6 30 36 30 30 30 32 91", OfferHex("0a", "03", "01", "04", "32", "c0", "c0")});
    // 1 + (7 + 1) + (7 + 1) = 17 bytes: the map header, then each key with a nil. A null list
    // still writes its key.
    const std::string bothNull = "82 a6 30 36 30 30 30 31 c0 a6 30 36 30 30 30 32 c0";
    const BothWaysCase cases[] = {
        Fresh<ShopCatalogResponse>("both lists null, 17 bytes", bothNull),
        BothWays<ShopCatalogResponse>(
            "two empty lists, not null ones",
            [] {
                // emplace makes a list that exists and is empty, written as 90, where an unset one
                // is c0. The two must stay distinct in both directions.
                ShopCatalogResponse r;
                r.shop_products.emplace();
                r.exchange_offers.emplace();
                return r;
            },
            "82 a6 30 36 30 30 30 31 90 a6 30 36 30 30 30 32 90"),
        BothWays<ShopCatalogResponse>(
            "two products and an offer, in the server's order",
            [] {
                // The first emplace creates the list and hands it back for the push. The second
                // product goes through the arrow, since another emplace would throw the first
                // product away.
                ShopCatalogResponse r;
                r.shop_products.emplace().push_back(RubyProduct());
                r.shop_products->push_back(ShopProduct{});
                r.exchange_offers.emplace().push_back(TicketForPoints());
                return r;
            },
            withLists),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ShopCatalogResponse>(withLists);

    // A repeated key replaces the earlier value: 060001 comes first with an empty list, then with
    // one product, and one product remains. The skipped "050001" holds a map with a list inside,
    // so skipping has to pass over the nested value to reach the next key. A product must be an
    // array, so 80 inside the list is refused.
    const ReadCase reads[] = {
        Reads<ShopCatalogResponse>("an empty map: both null", "80", bothNull, 1),
        Reads<ShopCatalogResponse>("the status beside the lists is skipped",
                                   "83 a6 30 35 30 30 30 31 81 a1 61 90 a6 30 36 30 30 30 31 c0 a6 30 36 30 30 30 32 "
                                   "c0",
                                   bothNull),
        Reads<ShopCatalogResponse>(
            "060001 twice: the second list",
            Join({"83 a6 30 36 30 30 30 31 90 a6 30 36 30 30 30 32 c0 a6 30 36 30 30 30 31 91", kFreshProduct}),
            Join({"82 a6 30 36 30 30 30 31 91", kFreshProduct, "a6 30 36 30 30 30 32 c0"})),
        Fails<ShopCatalogResponse>("a product that is a map", "81 a6 30 36 30 30 30 31 91 80", InvalidCode(0x80)),
    };
    ExpectReads(reads);
}

// Sets the two layouts side by side: products are arrays read by position, offers are maps read by
// key. Both carry the asset group as a plain integer.
TEST(ShopRecords, ProductsOffersAndAssetGroups) {
    const std::string offer = OfferHex("0a", "03", "01", "04", "32", "c0", "c0");
    // Integers take the shortest form that holds them. 300 needs cd 01 2c, -1 fits in the single
    // byte ff, and -200 is below the int 8 limit of -128, so it becomes d1 ff 38.
    const BothWaysCase cases[] = {
        Fresh<ShopProduct>("a product as its constructor leaves it, 10 bytes", kFreshProduct),
        BothWays<ShopProduct>("product 1: 100 + 10 rubies, hot deal", RubyProduct, kRubyProduct),
        BothWays<ShopProduct>(
            "amount 300, bonus -1",
            [] {
                ShopProduct p;
                p.amount = 300;
                p.bonus = -1;
                return p;
            },
            "99 00 00 c0 c0 c0 c0 cd 01 2c ff c2"),
        BothWays<ShopProduct>(
            "texts",
            [] {
                // All four texts are set so that their positions can be told apart. The empty desc
                // is a0 and must not turn into c0, which stands for null.
                ShopProduct p;
                p.title = "t";
                p.desc = "";
                p.store_product_id = "com.x";
                p.price = "$1";
                return p;
            },
            Join({"99 00 00", S("t"), "a0", S("com.x"), S("$1"), "00 00 c2"})),
        BothWays<ExchangeOffer>("asset 10: 1 ticket for 50 points, 84 bytes", TicketForPoints, offer),
        Fresh<ExchangeOffer>("an offer as its constructor leaves it, 84 bytes",
                             OfferHex("00", "00", "00", "00", "00", "c0", "c0")),
        BothWays<AssetGroup>(
            "Other", [] { return AssetGroup::Unmapped; }, "01"),
        BothWays<AssetGroup>(
            "Ruby", [] { return AssetGroup::Ruby; }, "02"),
        BothWays<AssetGroup>(
            "Ticket", [] { return AssetGroup::Ticket; }, "03"),
        BothWays<AssetGroup>(
            "a value outside 1 to 4", [] { return static_cast<AssetGroup>(-200); }, "d1 ff 38"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ShopProduct>(kRubyProduct);
    ExpectTolerantReads<ExchangeOffer>(offer);
    EXPECT_EQ(Hex(offer).size(), 84u);

    // Numbers are accepted by their type code and not only by their value. Floats are cut towards
    // zero (4.9 gives 4), while 64-bit integer codes are refused even when they hold 1. A uint 32
    // is read if it fits a signed 32-bit field, so 2^31 overflows. Short arrays leave the
    // remaining fields at their defaults, and asset groups outside the named values pass through
    // unchanged. In an offer the amount paid is under ex_asset_num, so the request's
    // exchange_asset_num is skipped and the amount stays 0.
    const ReadCase reads[] = {
        Reads<ShopProduct>("four elements", "94 01 02 c0 c0", "99 01 02 c0 c0 c0 c0 00 00 c2"),
        Reads<ShopProduct>("an empty array", "90", kFreshProduct, 1),
        Reads<ShopProduct>("a tenth element, a text, is skipped", Join({"9a 01 02 c0 c0 c0 c0 64 0a c3", S("x")}),
                           kRubyProduct),
        Reads<ShopProduct>("asset group 5 is held as it is", "92 00 05", "99 00 05 c0 c0 c0 c0 00 00 c2"),
        Reads<ShopProduct>("a float 32 of 3.0 gives 3", "91 ca 40 40 00 00", "99 03 00 c0 c0 c0 c0 00 00 c2"),
        Reads<ShopProduct>("a float 64 of 4.9 gives 4", "91 cb 40 13 99 99 99 99 99 9a",
                           "99 04 00 c0 c0 c0 c0 00 00 c2"),
        Reads<ShopProduct>("a uint 8 of 3", "91 cc 03", "99 03 00 c0 c0 c0 c0 00 00 c2"),
        Fails<ShopProduct>("nil as the product id", "91 c0", InvalidCode(0xc0)),
        Fails<ShopProduct>("a uint 64 as the product id", "91 cf 00 00 00 00 00 00 00 01", InvalidCode(0xcf)),
        Fails<ShopProduct>("an int 64 as the amount", "97 00 00 c0 c0 c0 c0 d3 00 00 00 00 00 00 00 01",
                           InvalidCode(0xd3)),
        Fails<ShopProduct>("1 as the hot deal flag", "99 00 00 c0 c0 c0 c0 00 00 01", InvalidCode(0x01)),
        Fails<ShopProduct>("a uint 32 of 2^31", "91 ce 80 00 00 00", std::string(kOverflowMessage)),
        Fails<ShopProduct>("a map in place of the product", "80", InvalidCode(0x80)),
        Reads<ExchangeOffer>("an empty map", "80", OfferHex("00", "00", "00", "00", "00", "c0", "c0"), 1),
        Reads<ExchangeOffer>("the request's key for the amount paid is another key",
                             Join({"81", S("exchange_asset_num"), "32"}),
                             OfferHex("00", "00", "00", "00", "00", "c0", "c0")),
        Reads<ExchangeOffer>("asset_num twice: the second", Join({"82", S("asset_num"), "01", S("asset_num"), "07"}),
                             OfferHex("00", "00", "07", "00", "00", "c0", "c0")),
        Reads<ExchangeOffer>("group 9 is held as it is", Join({"81", S("ex_asset_group_id"), "09"}),
                             OfferHex("00", "00", "00", "09", "00", "c0", "c0")),
        Fails<ExchangeOffer>("a text as a group", Join({"81", S("asset_group_id"), S("2")}), InvalidCode(0xa1)),
    };
    ExpectReads(reads);
}

// The setters take numbers and store them as decimal texts. The first case fills the texts
// directly and the second goes through the setters, and both must give the bytes of kExchange12.
TEST(ShopRecords, ExchangeThroughItsSetters) {
    const std::string fresh = ExchangeHex("c0", "c0", "c0", "c0");
    const BothWaysCase cases[] = {
        BothWays<ExchangeParams>(
            "12 of asset, 1, group 4, 100 paid: 84 bytes",
            [] {
                // Filled without the setters, so this case checks the writing of the record alone.
                // The four texts add 2 + 1 + 1 + 3 = 7 bytes to the 77 of an unset one, as each
                // length fits in the byte that held nil.
                ExchangeParams p;
                p.asset_id = "12";
                p.asset_num = "1";
                p.exchange_asset_group_id = "4";
                p.exchange_asset_num = "100";
                return p;
            },
            kExchange12),
        Fresh<ExchangeParams>("as its constructor leaves it, 77 bytes", fresh),
        BothWays<ExchangeRequest>(
            "the four setters in order: 104 bytes",
            [] {
                // The command comes first and the status entry second: 1 + 84 + 19 = 104 bytes.
                // AssetGroup::Point reaches the wire as the text "4", the number of the group and
                // not its name.
                ExchangeRequest r;
                r.SetAssetId(12);
                r.SetAssetNum(1);
                r.SetExchangeAssetGroupId(AssetGroup::Point);
                r.SetExchangeAssetNum(100);
                return r;
            },
            Join({"92", kExchange12, kStatusEntry})),
        Fresh<ExchangeRequest>("as its constructor leaves it, 97 bytes", Join({"92", fresh, kStatusEntry})),
        BothWays<ExchangeRequest>(
            "-5 and 0 as decimal texts",
            [] {
                // Called out of order and only for two fields: the keys still come in their fixed
                // order, and the untouched ones stay nil. Zero becomes the text "0", so it differs
                // from a field never set.
                ExchangeRequest r;
                r.SetExchangeAssetNum(-5);
                r.SetAssetNum(0);
                return r;
            },
            Join({"92", ExchangeHex("c0", S("0"), "c0", S("-5")), kStatusEntry})),
        BothWays<ExchangeRequest>(
            "without the exchange entry",
            [] {
                ExchangeRequest r;
                // Resetting the command leaves c0 in the first position, which keeps the status
                // entry in the second.
                r.params.reset();
                return r;
            },
            Join({"92 c0", kStatusEntry})),
        BothWays<ExchangeRequest>(
            "without the status entry",
            [] {
                ExchangeRequest r;
                r.user_status.reset();
                return r;
            },
            Join({"92", fresh, "c0"})),
        Fresh<ExchangeResponse>("no status, 9 bytes", "81 A6 30 35 30 30 30 31 C0"),
        BothWays<ExchangeResponse>(
            "the status after the exchange, 109 bytes",
            [] {
                // The status does not exist until emplace creates it. Fields not set here go out
                // as 00 for the video bonus time and nil for email and identifier.
                ExchangeResponse r;
                UserStatus& s = r.user_status.emplace();
                s.point = 120;
                s.ticket = 5;
                s.ruby = 300;
                s.lang = 2;
                s.free_ticket_time_stamp = 1700003600;
                return r;
            },
            kStatusAnswer),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ExchangeParams>(kExchange12);
    ExpectTolerantReads<ExchangeRequest>(Join({"92", kExchange12, kStatusEntry}));
    ExpectTolerantReads<ExchangeResponse>(kStatusAnswer);
    EXPECT_EQ(Hex(fresh).size(), 77u);

    // 8 bytes at three characters each, two digits and a blank, make 24. The cut depends on that
    // exact spacing, so a change to the front of kStatusAnswer must be followed here.
    const std::string status = std::string(kStatusAnswer).substr(24);  // the status map after 81 and the key
    // The skipped "060004" value is an array that contains the text "050001" itself. It must be
    // passed over whole, or that inner text could be taken for the key of the status. A field
    // missing from the input takes its default: a status with only point 78 (120) comes back with
    // all eight keys and ruby 00.
    const ReadCase reads[] = {
        Reads<ExchangeParams>("070001 under id keeps 060004", Join({"81", S("id"), S("070001")}), fresh),
        Reads<ExchangeParams>("an empty map", "80", fresh, 1),
        Reads<ExchangeParams>("a missing asset_num stays null",
                              Join({"83", S("asset_id"), S("12"), S("exchange_asset_group_id"), S("4"),
                                    S("exchange_asset_num"), S("100")}),
                              ExchangeHex(S("12"), "c0", S("4"), S("100"))),
        Reads<ExchangeParams>("an unknown key with an array or a map is skipped",
                              Join({"82", S("asset_group_id"), "92 81 a1 61 90 03", S("asset_num"), S("1")}),
                              ExchangeHex("c0", S("1"), "c0", "c0")),
        Fails<ExchangeParams>("an integer under id", Join({"81", S("id"), "04"}), InvalidCode(0x04)),
        Fails<ExchangeParams>("an integer under asset_id", Join({"81", S("asset_id"), "0c"}), InvalidCode(0x0c)),
        Reads<ExchangeRequest>("an empty array: both absent", "90", "92 c0 c0", 1),
        Reads<ExchangeRequest>("one element: no status entry", Join({"91", kExchange12}),
                               Join({"92", kExchange12, "c0"})),
        Reads<ExchangeResponse>("an empty map: no status", "80", "81 A6 30 35 30 30 30 31 C0", 1),
        Reads<ExchangeResponse>("the command's own code is skipped, before or after",
                                Join({"82", S("060004"), "92 01 02 a6 30 35 30 30 30 31", status}), kStatusAnswer),
        Reads<ExchangeResponse>("050001 twice: the second status",
                                Join({"82 a6 30 35 30 30 30 31 80 a6 30 35 30 30 30 31", status}), kStatusAnswer),
        Reads<ExchangeResponse>("a status without ruby has ruby 0",
                                Join({"81 a6 30 35 30 30 30 31 81", S("point"), "78"}),
                                Join({"81 a6 30 35 30 30 30 31 88", S("point"), "78", S("ticket"), "00", S("ruby"),
                                      "00", S("lang"), "00", S("free_ticket_time_stamp"), "00",
                                      S("video_bonus_time_stamp"), "00", S("email"), "c0", S("identifier"), "c0"})),
    };
    ExpectReads(reads);
}

// Works like the exchange, with a single text in the command. A null id is one byte (48 in all)
// and "12" is three (50 in all).
TEST(ShopRecords, ShopProductRequestThroughItsSetter) {
    const BothWaysCase cases[] = {
        BothWays<ShopProductRequest>(
            "shop product 12: 50 bytes",
            [] {
                // The number 12 goes out as the text A2 31 32 and not as the integer 0c, which the
                // reader refuses under this key.
                ShopProductRequest r;
                r.SetShopProductId(12);
                return r;
            },
            Join({"92", kShopProduct12, kStatusEntry})),
        Fresh<ShopProductRequest>("before the setter, 48 bytes", Join({"92", ShopProductHex("c0"), kStatusEntry})),
        BothWays<ShopProductRequest>(
            "without the command",
            [] {
                ShopProductRequest r;
                r.params.reset();
                return r;
            },
            Join({"92 c0", kStatusEntry})),
        BothWays<ShopProductParams>(
            "0 as text",
            [] {
                // The setter belongs to the request, so the command is built through one and
                // copied out. This checks the text without the status entry around it.
                ShopProductRequest r;
                r.SetShopProductId(0);
                return *r.params;
            },
            ShopProductHex(S("0"))),
        BothWays<ShopProductParams>(
            "-5 as text",
            [] {
                // The minus sign is part of the text: "-5" is a2 2d 35.
                ShopProductRequest r;
                r.SetShopProductId(-5);
                return *r.params;
            },
            ShopProductHex(S("-5"))),
        Fresh<ShopProductResponse>("no status, 9 bytes", "81 A6 30 35 30 30 30 31 C0"),
    };
    ExpectBothWays(cases);
    ExpectTolerantReads<ShopProductRequest>(Join({"92", kShopProduct12, kStatusEntry}));
    ExpectTolerantReads<ShopProductParams>(kShopProduct12);
    EXPECT_EQ(Hex(kShopProduct12).size(), 30u);

    // The same cut as in the exchange test, past the map header and the key "050001".
    const std::string status = std::string(kStatusAnswer).substr(24);
    // Keys match byte for byte, so capitals or a trailing blank make another key, which is
    // skipped, and the id stays null. Nil is accepted under shop_product_id, an integer is not.
    // The skipped "060003" value nests a list and a map, and the status after it must still be
    // found.
    const ReadCase reads[] = {
        Reads<ShopProductRequest>("an empty array: both absent", "90", "92 c0 c0", 1),
        Reads<ShopProductRequest>("three elements: the third skipped",
                                  Join({"93", kShopProduct12, kStatusEntry, "81 a1 61 90"}),
                                  Join({"92", kShopProduct12, kStatusEntry})),
        Reads<ShopProductParams>("050018 under id keeps 060003", Join({"81", S("id"), S("050018")}),
                                 ShopProductHex("c0")),
        Reads<ShopProductParams>("an empty map", "80", ShopProductHex("c0"), 1),
        Reads<ShopProductParams>("nil under shop_product_id", Join({"81", S("shop_product_id"), "c0"}),
                                 ShopProductHex("c0")),
        Reads<ShopProductParams>("the key twice: the later value",
                                 Join({"82", S("shop_product_id"), S("1"), S("shop_product_id"), S("12")}),
                                 kShopProduct12),
        Reads<ShopProductParams>("the key in capitals, or with a trailing blank, is another key",
                                 Join({"82", S("SHOP_PRODUCT_ID"), S("1"), S("shop_product_id "), S("2")}),
                                 ShopProductHex("c0")),
        Fails<ShopProductParams>("an integer under shop_product_id", Join({"81", S("shop_product_id"), "0c"}),
                                 InvalidCode(0x0c)),
        Reads<ShopProductResponse>("an empty map", "80", "81 A6 30 35 30 30 30 31 C0", 1),
        Reads<ShopProductResponse>("the command's own code first is skipped whole",
                                   Join({"82", S("060003"), "82 a1 61 90 a1 62 80 a6 30 35 30 30 30 31", status}),
                                   kStatusAnswer),
        Reads<ShopProductResponse>("050001 twice: the second status",
                                   Join({"82 a6 30 35 30 30 30 31 c0 a6 30 35 30 30 30 31", status}), kStatusAnswer),
    };
    ExpectReads(reads);
}

}  // namespace
}  // namespace Taleweave::Records
