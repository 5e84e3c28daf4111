#pragma once
// What the server client tells the analytics about the chapter the reader is on, so that the
// records made from then on carry its position and its choice metrics.

#include <cstdint>
#include <optional>
#include <string>

#include "common/reflect/ordered_map.h"

namespace Taleweave::App {

// A chapter's choice metrics: choice id to the text recorded in its place.
using ChoiceMetrics = Common::OrderedMap<std::string, std::string>;

class IAnalyticsContext {
public:
    virtual ~IAnalyticsContext() = default;
    // 1-based positions of the chapter's episode in the drama and of the chapter in it (both 0
    // when the chapter is not in the drama), and the chapter's choice metrics, or none.
    virtual void SetContext(int32_t episode, int32_t chapter, std::optional<ChoiceMetrics> choiceMetrics) = 0;
};

}  // namespace Taleweave::App
