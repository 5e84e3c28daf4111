/*
 * Feeds one byte string to a series of record decoders and then to both JSON renderers and a plain
 * skip. Each step gets the same untouched input, so a rejection by one record type does not keep
 * the next from running.
 */
#include "records/fuzz/decoder_fuzz_body.h"

#include <cstdlib>
#include <vector>

#include "records/apis/server_apis.h"
#include "records/formatting/record_codec.h"
#include "records/msgpack/msgpack_json.h"

namespace Taleweave::Records::Fuzzing {

namespace {

template <class T>
void RoundTrip(std::span<const uint8_t> input) {
    Common::Result<T> decoded = DecodeRecord<T>(input);
    if (!decoded) return;
    std::vector<uint8_t> first = EncodeRecord(*decoded);
    // The first encoding, not the input, is the reference, because the input may spell a value in
    // a form the encoder does not choose. A second decode that fails aborts as well.
    Common::Result<T> again = DecodeRecord<T>(first);
    if (!again || EncodeRecord(*again) != first) std::abort();
}

void Render(std::span<const uint8_t> input) {
    (void)MessagePackToJson(input);
    (void)MessagePackToRedactedJson(input);
    // A MessagePackError is an accepted outcome for arbitrary bytes and merely ends the walk.
    try {
        MessagePackReader reader(input);
        while (!reader.AtEnd()) reader.Skip();
    } catch (const MessagePackError&) {
    }
}

}  // namespace

void DecodeOnce(std::span<const uint8_t> input) {
    RoundTrip<LoginResponse>(input);
    RoundTrip<ProgressLoadResponse>(input);
    RoundTrip<LoginRequest>(input);
    RoundTrip<SaveProgressRequest>(input);
    RoundTrip<EventReportRequest>(input);
    RoundTrip<ResourceListResponse>(input);
    RoundTrip<I18nResponse>(input);
    RoundTrip<ShopCatalogResponse>(input);
    RoundTrip<PurchaseReceiptResponse>(input);
    RoundTrip<SaveProgressResponse>(input);
    RoundTrip<DramaSearchResponse>(input);
    Render(input);
}

}  // namespace Taleweave::Records::Fuzzing
