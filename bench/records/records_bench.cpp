// Encoding and decoding of server records against msgpack-cxx on the same data in the same run:
// a login answer, and a progress load answer carrying 1,000 save slots. msgpack-cxx packs
// equivalent structs and unpacks into them (unpack + convert). Throughput is in bytes of
// MessagePack per second.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <msgpack.hpp>

#include "records/apis/login_api.h"
#include "records/apis/progress_load_api.h"
#include "records/formatting/record_codec.h"

namespace Taleweave::Records {
namespace {

// ---- the data, in our records

UserStatus Status() {
    // Both Login and Slots embed this record, so a change here alters the size of both payloads
    // and the throughput figures of all eight benchmarks.
    UserStatus s;
    s.point = 1200;
    s.ticket = 3;
    s.ruby = 70000;
    s.lang = 2;
    s.free_ticket_time_stamp = 1709294400;
    s.video_bonus_time_stamp = 1709298000;
    s.email = "reader@example.invalid";
    s.identifier = "U-0001-2345";
    return s;
}

LoginResponse Login() {
    LoginResponse login;
    // emplace returns a reference to the value it creates, so the outer result has to be made
    // present before its inner bonus can be filled.
    login.login_bonus.emplace().bonus.emplace(LoginBonus{1, 5});
    std::vector<Nullable<AdBanner>> banners;
    for (int i = 0; i < 8; ++i) {
        AdBanner b;
        b.url = "https://example.invalid/banner/" + std::to_string(i);
        b.image = "banner_" + std::to_string(i) + ".png";
        b.package_name = "com.example.drama" + std::to_string(i);
        b.weight = 10 * i;
        b.at = std::vector<String>{String("menu"), String("launch")};
        banners.push_back(b);
    }
    login.ad_banners.emplace().dramas = banners;
    // d refers to the value held inside login.drama. Calling emplace or reset on login.drama again
    // while d is in use would leave it dangling.
    DramaInfo& d = login.drama.emplace();
    d.drama_id = 7;
    d.version = "1.4.2";
    d.serial = 3;
    d.title = "A Long Drama Title for the Benchmark";
    d.package_name = "com.example.reader";
    d.comment = "comment";
    // 300 characters are more than a one-byte length can hold (255), so MessagePack needs a
    // two-byte length for this string. The 80-character episode texts below fit the one-byte form.
    d.desc = std::string(300, 'd');
    d.drama_type_id = 1;
    d.sex = DramaSex::Male;
    d.episode_list.emplace();
    for (int i = 0; i < 30; ++i) {
        d.episode_list->push_back(EpisodeInfo{1000 + i, "ep" + std::to_string(i), "Episode " + std::to_string(i),
                                              std::string(80, 'e'), i + 1, 0, 12, 7});
    }
    d.manifest_list = std::vector<Nullable<ManifestInfo>>{
        ManifestInfo{7, "https://example.invalid/m", "0123456789abcdef0123456789abcdef", "key", "1", 3}};
    login.constants.emplace();
    // Each key is distinct, so the map ends with 40 entries. Values are numbers written as text: i
    // = 39 stores "273" under "constant_39".
    for (int i = 0; i < 40; ++i)
        login.constants->insert_or_assign("constant_" + std::to_string(i), String(std::to_string(i * 7)));
    login.minigame.emplace(MinigameInfo{"jackpot", true, false, 1709294400});
    login.ad_bonus.emplace().bonus = 30;
    login.languages.emplace();
    for (int i = 1; i <= 6; ++i)
        login.languages->push_back(LanguageInfo{i, "Language " + std::to_string(i), "3", "xx"});
    login.shop_products.emplace();
    for (int i = 0; i < 12; ++i) {
        // The values are matched to fields by position, so reordering ShopProduct's fields changes
        // what is stored here. The amount runs from 0 to 1100, and i == 3 sets the last flag on a
        // single product.
        login.shop_products->push_back(ShopProduct{i, AssetGroup::Ruby, "Product", "Description",
                                                   "sku." + std::to_string(i), "9.99", 100 * i, 10, i == 3});
    }
    login.exchange_offers.emplace();
    for (int i = 0; i < 6; ++i) {
        login.exchange_offers->push_back(
            ExchangeOffer{i, AssetGroup::Ticket, 5, AssetGroup::Point, 100, "Offer", "Desc"});
    }
    login.user_status = Status();
    login.acknowledged_ids = std::vector<String>{String("a1"), String("a2"), String("a3")};
    return login;
}

ProgressLoadResponse Slots(int count) {
    ProgressLoadResponse progress;
    progress.user_status = Status();
    // The list is made present before the loop, so a count of 0 gives an empty list rather than an
    // absent one.
    progress.save_slots.emplace();
    for (int i = 0; i < count; ++i) {
        SaveSlot s;
        s.drama_id = 7;
        // Episode and story advance together and wrap after 30, which keeps the ids within the
        // 1000 to 1029 that Login lists. For i = 45 the slot gets episode 1015, story 16, chapter
        // 10, command 4045 and point 9.
        s.episode_id = 1000 + i % 30;
        s.story_id = 1 + i % 30;
        s.language_id = 1;
        s.chapter_id = 1 + i % 12;
        s.command_id = 4000 + i;
        s.save_slot = 1;
        s.point = i % 12;
        s.last_played_at = "2024-03-01 12:00:00";
        s.serial = 3;
        s.version = "1";
        // JSON text kept as one string. The two raw literals are joined by the compiler with
        // nothing between them, so the comma ending the first is the one that separates the JSON
        // members.
        s.data = R"({"nickName":"Ann","episodeId":"e1","chapterId":"c2","commandId":"41","variables":{"v1":"1",)"
                 R"("v2":"yes"},"variablesInit":{"v1":"0"}})";
        progress.save_slots->push_back(s);
    }
    return progress;
}

// ---- the same data in structs for msgpack-cxx

using OptString = std::optional<std::string>;

// MSGPACK_DEFINE_MAP uses the member names as map keys, so they must equal the keys our encoder
// writes. Conversion skips a key it doesn't find and leaves that member as it was, and the ints
// here have no initialiser. The timestamps fit a 32-bit int (1709298000 is below 2147483647); a
// larger one would make the conversion throw.
struct MUserStatus {
    int point, ticket, ruby, lang, free_ticket_time_stamp, video_bonus_time_stamp;
    OptString email, identifier;
    MSGPACK_DEFINE_MAP(point, ticket, ruby, lang, free_ticket_time_stamp, video_bonus_time_stamp, email, identifier)
};
struct MLoginBonus {
    int ticket, ruby;
    MSGPACK_DEFINE_MAP(ticket, ruby)
};
struct MLoginBonusResult {
    std::optional<MLoginBonus> bonus;
    MSGPACK_DEFINE_MAP(bonus)
};
struct MAdBanner {
    OptString url, image, package_name;
    int weight;
    // Two levels of optional: the outer one tells a nil list from an empty one, and OptString lets
    // a single element be nil. The other lists of records and strings here follow the same
    // pattern.
    std::optional<std::vector<OptString>> at;
    MSGPACK_DEFINE_MAP(url, image, package_name, weight, at)
};
struct MAdBannerList {
    std::optional<std::vector<std::optional<MAdBanner>>> dramas;
    MSGPACK_DEFINE_MAP(dramas)
};
struct MEpisodeInfo {
    int episode_id;
    OptString key, title, desc;
    int story_id, episode_type, chapter_num, drama_id;
    MSGPACK_DEFINE_MAP(episode_id, key, title, desc, story_id, episode_type, chapter_num, drama_id)
};
struct MManifestInfo {
    int drama_id;
    OptString url, hash, key, version;
    int serial;
    MSGPACK_DEFINE_MAP(drama_id, url, hash, key, version, serial)
};
struct MDramaInfo {
    int drama_id;
    OptString version;
    int serial;
    OptString title, package_name, comment, desc;
    // sex is a plain int where our record holds the DramaSex enum, so the mirror relies on the
    // enum being encoded as its number. asset_group_id in the shop and offer structs relies on the
    // same for AssetGroup.
    int drama_type_id, sex;
    std::optional<std::vector<std::optional<MEpisodeInfo>>> episode_list;
    std::optional<std::vector<std::optional<MManifestInfo>>> manifest_list;
    MSGPACK_DEFINE_MAP(drama_id, version, serial, title, package_name, comment, desc, drama_type_id, sex, episode_list,
                       manifest_list)
};
struct MMinigameInfo {
    OptString game;
    bool badge, is_available;
    int available_at;
    MSGPACK_DEFINE_MAP(game, badge, is_available, available_at)
};
struct MAdBonusInfo {
    int bonus;
    OptString deeplink;
    MSGPACK_DEFINE_MAP(bonus, deeplink)
};
struct MLanguageInfo {
    int id;
    OptString title, version, iso;
    MSGPACK_DEFINE_MAP(id, title, version, iso)
};
struct MShopProduct {
    int shop_product_id, asset_group_id;
    OptString title, desc, store_product_id, price;
    int amount, bonus;
    bool hot_deal;
    // Unlike the other structs here, this one is packed as an array without keys. Position alone
    // identifies a field, so the order must match what our encoder writes: title, for instance,
    // has to stay the third element.
    MSGPACK_DEFINE(shop_product_id, asset_group_id, title, desc, store_product_id, price, amount, bonus, hot_deal)
};
struct MExchangeOffer {
    int asset_id, asset_group_id, asset_num, ex_asset_group_id, ex_asset_num;
    OptString title, desc;
    MSGPACK_DEFINE_MAP(asset_id, asset_group_id, asset_num, ex_asset_group_id, ex_asset_num, title, desc)
};
struct MLoginResponse {
    std::optional<MLoginBonusResult> login_bonus;
    std::optional<MAdBannerList> ad_banners;
    std::optional<std::map<std::string, OptString>> drama_groups;  // absent in the data
    std::optional<MDramaInfo> drama;
    std::optional<std::map<std::string, OptString>> promotion;  // absent in the data
    std::optional<std::map<std::string, OptString>> constants;
    std::optional<MMinigameInfo> minigame;
    std::optional<MAdBonusInfo> ad_bonus;
    std::optional<std::vector<std::optional<MLanguageInfo>>> languages;
    std::optional<std::vector<std::optional<MShopProduct>>> shop_products;
    std::optional<std::vector<std::optional<MExchangeOffer>>> exchange_offers;
    std::optional<MUserStatus> user_status;
    std::optional<std::vector<OptString>> acknowledged_ids;
    // MSGPACK_NVP replaces the member name with the given string as the key. Reading finds entries
    // by key, so the order listed here matters just for the bytes written. Packing writes all
    // thirteen keys, with nil for an empty optional.
    MSGPACK_DEFINE_MAP(MSGPACK_NVP("010001", login_bonus), MSGPACK_NVP("010004", ad_banners),
                       MSGPACK_NVP("020004", drama_groups), MSGPACK_NVP("020001", drama),
                       MSGPACK_NVP("010005", promotion), MSGPACK_NVP("010006", constants),
                       MSGPACK_NVP("013003", minigame), MSGPACK_NVP("010007", ad_bonus),
                       MSGPACK_NVP("070001", languages), MSGPACK_NVP("060001", shop_products),
                       MSGPACK_NVP("060002", exchange_offers), MSGPACK_NVP("050001", user_status),
                       MSGPACK_NVP("011002", acknowledged_ids))
};
struct MSaveSlot {
    int drama_id, episode_id, story_id, language_id, chapter_id, command_id, save_slot, point;
    OptString last_played_at;
    int serial;
    OptString version, data;
    MSGPACK_DEFINE_MAP(drama_id, episode_id, story_id, language_id, chapter_id, command_id, save_slot, point,
                       last_played_at, serial, version, data)
};
struct MProgressLoadResponse {
    std::optional<MUserStatus> user_status;
    std::optional<std::vector<std::optional<MSaveSlot>>> save_slots;
    // With no data behind these three, their element types are never converted. Before Slots fills
    // one of them, check that the type declared here can take the values.
    std::optional<std::vector<int>> nicknames;             // absent in the data
    std::optional<std::vector<int>> products;              // absent in the data
    std::optional<std::map<std::string, int>> ruby_bonus;  // absent in the data
    MSGPACK_DEFINE_MAP(MSGPACK_NVP("050001", user_status), MSGPACK_NVP("050005", save_slots),
                       MSGPACK_NVP("050014", nicknames), MSGPACK_NVP("080001", products),
                       MSGPACK_NVP("040002", ruby_bonus))
};

// msgpack-cxx's structs, made from our bytes so that both sides hold the same data.
template <class M>
M Mirror(const std::vector<uint8_t>& bytes) {
    // The handle owns the memory behind the unpacked object, so it must live until as<M>() has
    // finished. The result holds its own std::string and container copies and therefore outlives
    // both handle and bytes. Malformed input or a type mismatch throws, and nothing here catches
    // it.
    msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return handle.get().as<M>();
}

// ---- the benchmarks

template <class T>
void EncodeOurs(benchmark::State& state, const T& value) {
    // Overwritten on each pass, not summed: the value never changes, so the last size stands for
    // all. Ten iterations of 2,000 bytes are reported as 20,000.
    size_t bytes = 0;
    for (auto _ : state) {
        // The vector is created and destroyed inside the loop, so its allocation is part of the
        // measured time.
        std::vector<uint8_t> encoded = EncodeRecord(value);
        bytes = encoded.size();
        benchmark::DoNotOptimize(encoded.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

template <class M>
void EncodeMsgpackCxx(benchmark::State& state, const M& value) {
    size_t bytes = 0;
    for (auto _ : state) {
        // A fresh buffer per iteration, matching EncodeOurs. Moving it out of the loop would let
        // msgpack-cxx reuse memory and spare it an allocation cost that our side still pays.
        msgpack::sbuffer out;
        msgpack::pack(out, value);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // This uses the size msgpack-cxx itself produced, which need not equal the size of our
    // encoding, so compare times as well as bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

template <class T>
void DecodeOurs(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        Common::Result<T> decoded = DecodeRecord<T>(bytes);
        // Failure comes back in the Result instead of as an exception. Without this check, a
        // decoder that gives up early would be reported as a very fast one.
        if (!decoded) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

template <class M>
void DecodeMsgpackCxx(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    for (auto _ : state) {
        msgpack::object_handle handle = msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Both steps are timed, the parse into an object tree and the copy into M, because
        // DecodeRecord likewise goes from bytes to a finished record. Releasing the tree at the
        // end of the pass counts too.
        M decoded = handle.get().as<M>();
        benchmark::DoNotOptimize(decoded);
    }
    // Both decoders read the same buffer, so their throughput figures differ by time alone.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

const LoginResponse& LoginData() {
    // Built on the first call and kept for the whole run. LoginBytes gets its input through this
    // function, so the data exists before it is encoded, whichever benchmark runs first.
    static const LoginResponse kLogin = Login();
    return kLogin;
}
const std::vector<uint8_t>& LoginBytes() {
    static const std::vector<uint8_t> kBytes = EncodeRecord(LoginData());
    return kBytes;
}
const ProgressLoadResponse& SlotData() {
    // 1,000 slots give command ids 4000 to 4999. That is the one field that differs in every slot;
    // the rest repeat or stay constant.
    static const ProgressLoadResponse kSlots = Slots(1000);
    return kSlots;
}
const std::vector<uint8_t>& SlotBytes() {
    static const std::vector<uint8_t> kBytes = EncodeRecord(SlotData());
    return kBytes;
}

void BM_LoginEncode_Ours(benchmark::State& state) { EncodeOurs(state, LoginData()); }
void BM_LoginEncode_MsgpackCxx(benchmark::State& state) {
    // The mirror is built while the argument is evaluated, before the timed loop starts, and the
    // temporary lives until the call returns. Encoding on our side must therefore work before this
    // benchmark can run.
    EncodeMsgpackCxx(state, Mirror<MLoginResponse>(LoginBytes()));
}
void BM_LoginDecode_Ours(benchmark::State& state) { DecodeOurs<LoginResponse>(state, LoginBytes()); }
void BM_LoginDecode_MsgpackCxx(benchmark::State& state) { DecodeMsgpackCxx<MLoginResponse>(state, LoginBytes()); }
void BM_SaveSlotsEncode_Ours(benchmark::State& state) { EncodeOurs(state, SlotData()); }
void BM_SaveSlotsEncode_MsgpackCxx(benchmark::State& state) {
    EncodeMsgpackCxx(state, Mirror<MProgressLoadResponse>(SlotBytes()));
}
void BM_SaveSlotsDecode_Ours(benchmark::State& state) { DecodeOurs<ProgressLoadResponse>(state, SlotBytes()); }
void BM_SaveSlotsDecode_MsgpackCxx(benchmark::State& state) {
    DecodeMsgpackCxx<MProgressLoadResponse>(state, SlotBytes());
}

// Benchmarks run in registration order by default, so keeping each pair adjacent puts the two
// results to compare on neighbouring lines.
BENCHMARK(BM_LoginEncode_Ours);
BENCHMARK(BM_LoginEncode_MsgpackCxx);
BENCHMARK(BM_LoginDecode_Ours);
BENCHMARK(BM_LoginDecode_MsgpackCxx);
BENCHMARK(BM_SaveSlotsEncode_Ours);
BENCHMARK(BM_SaveSlotsEncode_MsgpackCxx);
BENCHMARK(BM_SaveSlotsDecode_Ours);
BENCHMARK(BM_SaveSlotsDecode_MsgpackCxx);

}  // namespace
}  // namespace Taleweave::Records
