/*
 * Describes the messages exchanged when a chapter is entered, and fills their requests. One
 * request bundles several params entries, and its setters spread a single number over the entries
 * that need it, as text. The full progress load also asks for products; the plain chapter opening
 * does not. In the responses, each part is picked out by a key, mostly the id of the params entry
 * that asked for it.
 */
#include "records/apis/progress_load_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

// The drama, episode, chapter and slot are text fields here; the request setters below convert
// them from integers.
void Describe(Common::ClassBuilder<ChapterOpenParams>& b) {
    b.Name("Taleweave.Records.ChapterOpenParams")
        .Field("id", &ChapterOpenParams::id)
        .ReadOnly()
        .Field("drama_id", &ChapterOpenParams::drama_id)
        .Field("episode_id", &ChapterOpenParams::episode_id)
        .Field("chapter_id", &ChapterOpenParams::chapter_id)
        .Field("save_slot", &ChapterOpenParams::save_slot);
}

void Describe(Common::ClassBuilder<SaveListParams>& b) {
    b.Name("Taleweave.Records.SaveListParams")
        .Field("id", &SaveListParams::id)
        .ReadOnly()
        .Field("drama_id", &SaveListParams::drama_id);
}

void Describe(Common::ClassBuilder<NicknameListParams>& b) {
    b.Name("Taleweave.Records.NicknameListParams")
        .Field("id", &NicknameListParams::id)
        .ReadOnly()
        .Field("drama_id", &NicknameListParams::drama_id);
}

// No keys are given, unlike in the response, because the request's formatter is array-keyed. Treat
// the order of these Field calls as part of the message format.
void Describe(Common::ClassBuilder<ProgressLoadRequest>& b) {
    b.Name("Taleweave.Records.ProgressLoadRequest")
        .Field("chapter_open_params", &ProgressLoadRequest::chapter_open_params)
        .Field("user_status", &ProgressLoadRequest::user_status)
        .Field("product_list_params", &ProgressLoadRequest::product_list_params)
        .Field("save_list_params", &ProgressLoadRequest::save_list_params)
        .Field("nickname_list_params", &ProgressLoadRequest::nickname_list_params);
}

// With no product list, the save list stands third here, against fourth in ProgressLoadRequest.
// The two layouts are therefore not interchangeable.
void Describe(Common::ClassBuilder<ChapterOpenRequest>& b) {
    b.Name("Taleweave.Records.ChapterOpenRequest")
        .Field("chapter_open_params", &ChapterOpenRequest::chapter_open_params)
        .Field("user_status", &ChapterOpenRequest::user_status)
        .Field("save_list_params", &ChapterOpenRequest::save_list_params)
        .Field("nickname_list_params", &ChapterOpenRequest::nickname_list_params);
}

void Describe(Common::ClassBuilder<NicknameEntry>& b) {
    b.Name("Taleweave.Records.NicknameEntry")
        .Field("drama_id", &NicknameEntry::drama_id)
        .Field("nickname", &NicknameEntry::nickname)
        .Field("version", &NicknameEntry::version);
}

void Describe(Common::ClassBuilder<RubyBonusStatus>& b) {
    b.Name("Taleweave.Records.RubyBonusStatus")
        .Field("available", &RubyBonusStatus::available)
        .Field("ruby", &RubyBonusStatus::ruby)
        .Field("day", &RubyBonusStatus::day)
        .Field("next_ts", &RubyBonusStatus::next_ts);
}

// Four parts reuse the id of the params that ask for them. The ruby bonus has no params entry in
// the request, so its key is a constant of the response itself. No field is keyed by the chapter
// entry's own id.
void Describe(Common::ClassBuilder<ProgressLoadResponse>& b) {
    b.Name("Taleweave.Records.ProgressLoadResponse")
        .Field("user_status", &ProgressLoadResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("save_slots", &ProgressLoadResponse::save_slots)
        .Key(SaveListParams::kId)
        .Field("nicknames", &ProgressLoadResponse::nicknames)
        .Key(NicknameListParams::kId)
        .Field("products", &ProgressLoadResponse::products)
        .Key(LocalProductListParams::kId)
        .Field("ruby_bonus", &ProgressLoadResponse::ruby_bonus)
        .Key(ProgressLoadResponse::kRubyBonusKey);
}

void Describe(Common::ClassBuilder<ChapterOpenResponse>& b) {
    b.Name("Taleweave.Records.ChapterOpenResponse")
        .Field("user_status", &ChapterOpenResponse::user_status)
        .Key(UserStatusParams::kId)
        .Field("save_slots", &ChapterOpenResponse::save_slots)
        .Key(SaveListParams::kId);
}

// The number is converted once and copied into four entries, so that they all name the same drama:
// 12 becomes "12" in each. An entry added to the request that carries a drama id needs a line here
// too.
void ProgressLoadRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(chapter_open_params).drama_id = text;
    EnsureEntry(product_list_params).drama_id = text;
    EnsureEntry(save_list_params).drama_id = text;
    EnsureEntry(nickname_list_params).drama_id = text;
}
// Calling this with 7 leaves "7" in the chapter entry and "0" in the product list. No other setter
// of this request writes the product list's episode, so the second line belongs here.
void ProgressLoadRequest::SetEpisodeId(int32_t episodeId) {
    EnsureEntry(chapter_open_params).episode_id = IntegerText(episodeId);
    EnsureEntry(product_list_params).episode_id = "0";
}
void ProgressLoadRequest::SetChapterId(int32_t chapterId) {
    EnsureEntry(chapter_open_params).chapter_id = IntegerText(chapterId);
}
void ProgressLoadRequest::SetSaveSlot(int32_t saveSlot) {
    EnsureEntry(chapter_open_params).save_slot = IntegerText(saveSlot);
}
// Same spreading as in ProgressLoadRequest, but over three entries, as this request has no product
// list.
void ChapterOpenRequest::SetDramaId(int32_t dramaId) {
    String text = IntegerText(dramaId);
    EnsureEntry(chapter_open_params).drama_id = text;
    EnsureEntry(save_list_params).drama_id = text;
    EnsureEntry(nickname_list_params).drama_id = text;
}
void ChapterOpenRequest::SetEpisodeId(int32_t episodeId) {
    EnsureEntry(chapter_open_params).episode_id = IntegerText(episodeId);
}
void ChapterOpenRequest::SetChapterId(int32_t chapterId) {
    EnsureEntry(chapter_open_params).chapter_id = IntegerText(chapterId);
}
void ChapterOpenRequest::SetSaveSlot(int32_t saveSlot) {
    EnsureEntry(chapter_open_params).save_slot = IntegerText(saveSlot);
}

// The chapter, save list and nickname list params are used by both requests, but of the two tables
// here only this one lists their formatters. Keep that in mind before removing or trimming it.
std::span<const FormatterRow> ChapterOpenApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ChapterOpenParamsFormatter, SaveListParamsFormatter, NicknameListParamsFormatter,
                        ChapterOpenRequestFormatter, ChapterOpenResponseFormatter>();
    return kRows;
}

// Covers the records that belong to the progress load alone. The status, save slot and product
// types come from other headers and have no rows here.
std::span<const FormatterRow> ProgressLoadApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<ProgressLoadRequestFormatter, NicknameEntryFormatter,
                                                  RubyBonusStatusFormatter, ProgressLoadResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
