#pragma once
// ResetGameProgressApi: starting an episode again from its first chapter.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The episode reset in save slot `save_slot`.
struct ResetGameProgressParams {
    static constexpr std::string_view kId = "050006";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
    String save_slot;
};

// The progress reset; it carries no user status entry.
struct ResetGameProgressRequest {
    Nullable<ResetGameProgressParams> params = ResetGameProgressParams{};

    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    void SetSaveSlot(int32_t saveSlot);
};

// An empty map; every entry read is skipped.
struct ResetGameProgressResponse {};

// Resets an episode's progress.
struct ResetGameProgressApi {
    static constexpr std::string_view kId = ResetGameProgressParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ResetGameProgressRequest;
    using Response = ResetGameProgressResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ResetGameProgressParams>& b);
void Describe(Common::ClassBuilder<ResetGameProgressRequest>& b);
void Describe(Common::ClassBuilder<ResetGameProgressResponse>& b);

using ResetGameProgressParamsFormatter = MapKeyedFormatter<ResetGameProgressParams>;
using ResetGameProgressRequestFormatter = ArrayKeyedFormatter<ResetGameProgressRequest>;
using ResetGameProgressResponseFormatter = MapKeyedFormatter<ResetGameProgressResponse>;

}  // namespace Taleweave::Records
