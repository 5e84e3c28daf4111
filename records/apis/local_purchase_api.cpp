/*
 * Describes the wire form of a local product purchase and fills its request. One request holds
 * three entries: the purchase, the product list and the user status. The setters turn numbers into
 * decimal text and give the purchase and the list the same drama and episode, so the products that
 * come back belong to the episode bought from. The reply is a map whose entries are matched by API
 * id, not by position.
 */
#include "records/apis/local_purchase_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<LocalPurchaseParams>& b) {
    b.Name("Taleweave.Records.LocalPurchaseParams")
        .Field("id", &LocalPurchaseParams::id)
        .ReadOnly()
        .Field("product_key", &LocalPurchaseParams::product_key)
        .Field("drama_id", &LocalPurchaseParams::drama_id)
        .Field("episode_id", &LocalPurchaseParams::episode_id)
        .Field("chapter_id", &LocalPurchaseParams::chapter_id)
        .Field("product_num", &LocalPurchaseParams::product_num);
}

void Describe(Common::ClassBuilder<LocalProductListParams>& b) {
    b.Name("Taleweave.Records.LocalProductListParams")
        .Field("id", &LocalProductListParams::id)
        .ReadOnly()
        .Field("drama_id", &LocalProductListParams::drama_id)
        .Field("episode_id", &LocalProductListParams::episode_id);
}

// The request is array-keyed, so the order of these Field calls is the order of the elements. The
// purchase must stay ahead of the product list for the list to show its result.
void Describe(Common::ClassBuilder<LocalPurchaseRequest>& b) {
    b.Name("Taleweave.Records.LocalPurchaseRequest")
        .Field("purchase", &LocalPurchaseRequest::purchase)
        .Field("product_list", &LocalPurchaseRequest::product_list)
        .Field("user_status", &LocalPurchaseRequest::user_status);
}

// This record is array-keyed too: id is the first element and purchased_num the ninth. A field
// inserted in the middle would shift the position of those after it.
void Describe(Common::ClassBuilder<LocalProduct>& b) {
    b.Name("Taleweave.Records.LocalProduct")
        .Field("id", &LocalProduct::id)
        .Field("key", &LocalProduct::key)
        .Field("extra_value", &LocalProduct::extra_value)
        .Field("drama_id", &LocalProduct::drama_id)
        .Field("episode_id", &LocalProduct::episode_id)
        .Field("chapter_id", &LocalProduct::chapter_id)
        .Field("price", &LocalProduct::price)
        .Field("ticket", &LocalProduct::ticket)
        .Field("purchased_num", &LocalProduct::purchased_num);
}

// A Key call applies to the Field just before it, so each pair must stay together. The products
// arrive under "080001", the id of the list entry; the purchase's own id "080002" has no field
// here.
void Describe(Common::ClassBuilder<LocalPurchaseResponse>& b) {
    b.Name("Taleweave.Records.LocalPurchaseResponse")
        .Field("user_status", &LocalPurchaseResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("products", &LocalPurchaseResponse::products)
        .Key(LocalProductListParams::kId);
}

void LocalPurchaseRequest::SetProductKey(String key) { EnsureEntry(purchase).product_key = std::move(key); }
void LocalPurchaseRequest::SetProductNum(int32_t units) { EnsureEntry(purchase).product_num = IntegerText(units); }
// The number is converted once, so 12 becomes "12" in both entries and the two cannot disagree.
void LocalPurchaseRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(purchase).drama_id = text;
    EnsureEntry(product_list).drama_id = text;
}
void LocalPurchaseRequest::SetEpisodeId(int32_t episodeId) {
    String text = IntegerText(episodeId);
    EnsureEntry(purchase).episode_id = text;
    EnsureEntry(product_list).episode_id = text;
}
// LocalProductListParams has no chapter_id, because the list covers the whole episode.
void LocalPurchaseRequest::SetChapterId(int32_t chapterId) {
    EnsureEntry(purchase).chapter_id = IntegerText(chapterId);
}

// The table is static because the returned span only points at it; a local array would be gone
// after the return.
std::span<const FormatterRow> LocalPurchaseApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<LocalPurchaseParamsFormatter, LocalProductListParamsFormatter, UserStatusParamsFormatter,
                        LocalPurchaseRequestFormatter, UserStatusFormatter, LocalProductFormatter,
                        LocalPurchaseResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
