#pragma once
// The shape of a request body as it arrived: the operation codes of its sub-requests, and the
// first place where it differs from the canonical encoding of the record it decodes to.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/result.h"

namespace Taleweave::Tools {

// One element of a request array: nil, or a map whose first key is "id" with a text value
// (`code`), or anything else (`code` empty, `nil` false).
struct SubRequestSlot {
    bool nil = false;
    std::string code;
};

// The elements of the request array that `body` starts with; fails with the reason when the
// body is no MessagePack array.
Common::Result<std::vector<SubRequestSlot>> ReadSubRequestSlots(std::span<const uint8_t> body);

// Where `received` differs from `canonical` (the same record written by our encoder), in
// words with the place ("$[0].drama_id: an integer where a string belongs"); "" when the
// two are the same bytes.
std::string FirstDifference(std::span<const uint8_t> received, std::span<const uint8_t> canonical);

}  // namespace Taleweave::Tools
