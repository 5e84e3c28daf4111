// What the decode budget lets through: the largest answers the server may honestly send
// decode, while hostile inputs (counts beyond the bytes left, deep nesting, inputs that would
// charge past the absolute cap) fail with a clear error.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "records/apis/server_apis.h"
#include "records/formatting/record_test_support.h"
#include "records/msgpack/msgpack_reader.h"

namespace Taleweave::Records::Testing {
namespace {

constexpr size_t kMany = 65536;

template <class T, class Fill>
std::function<Outcome()> Honest(Fill fill) {
    return [fill] {
        T record;
        fill(record);
        return ReadAs<T>(EncodeRecord(record));
    };
}

template <class E>
List<Nullable<E>> Nils(size_t n = kMany) {
    return std::vector<Nullable<E>>(n);
}

TEST(DecodeBudget, LargeHonestAnswersDecode) {
    struct Case {
        const char* what;
        std::function<Outcome()> read;
    };
    const Case cases[] = {
        {"65,536 nil save slots", Honest<ProgressLoadResponse>([](auto& r) { r.save_slots = Nils<SaveSlot>(); })},
        {"65,536 default save slots", Honest<ChapterOpenResponse>([](auto& r) {
             r.save_slots = std::vector<Nullable<SaveSlot>>(kMany, SaveSlot{});
         })},
        {"65,536 nil nicknames", Honest<ProgressLoadResponse>([](auto& r) { r.nicknames = Nils<NicknameEntry>(); })},
        {"65,536 nil dramas", Honest<DramaGroupList>([](auto& r) { r.dmd_list = Nils<DramaInfo>(); })},
        {"65,536 nil shop products",
         Honest<ShopCatalogResponse>([](auto& r) { r.shop_products = Nils<ShopProduct>(); })},
        {"65,536 nil resources", Honest<ResourceListResponse>([](auto& r) { r.resources = Nils<ResourceEntry>(); })},
        {"1,000,000 nil resources",
         Honest<ResourceListResponse>([](auto& r) { r.resources = Nils<ResourceEntry>(1000000); })},
    };
    for (const Case& c : cases) {
        const Outcome outcome = c.read();
        EXPECT_EQ(outcome.error, "") << c.what;
        EXPECT_GT(outcome.readSize, 0) << c.what;
    }
}

TEST(DecodeBudget, HostileInputsStayBounded) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string error;
    };
    std::vector<uint8_t> claimsAll = Hex("81 a6 30 35 30 30 30 35 dd 7f ff ff ff c0 c0");
    std::vector<uint8_t> claimsAllMaps = Hex("81 a6 30 35 30 30 30 35 91 df 7f ff ff ff c0 c0");
    // Nesting under a key the record does not know, which the reader skips.
    std::vector<uint8_t> deep = Hex("81 a2 7a 7a");
    deep.insert(deep.end(), 70, 0x91);
    deep.push_back(0xc0);
    const Case cases[] = {
        {"a list claiming 2 billion slots in two bytes", claimsAll, "MessagePack data ends inside a value"},
        {"a slot claiming 2 billion members in two bytes", claimsAllMaps, "MessagePack data ends inside a value"},
        {"lists nested 70 deep", deep, "MessagePack data nests deeper than 64 levels"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = ReadAs<ProgressLoadResponse>(c.bytes);
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << c.what << ": " << outcome.error;
    }
}

TEST(DecodeBudget, TheBudgetGrowsWithTheInputUpToAnAbsoluteCap) {
    {
        std::vector<uint8_t> small(1000, 0xc0);
        MessagePackReader reader(small);
        reader.Charge(1000 * 296);  // a thousand nil records of the largest kind
        EXPECT_THROW(reader.Charge(size_t{64} << 20), MessagePackError);
    }
    {
        // Long enough that the per-byte allowance alone would pass the cap.
        std::vector<uint8_t> large(size_t{1} << 20, 0xc0);
        MessagePackReader reader(large);
        reader.Charge(size_t{200} << 20);
        EXPECT_THROW(reader.Charge(size_t{100} << 20), MessagePackError);
    }
}

}  // namespace
}  // namespace Taleweave::Records::Testing
