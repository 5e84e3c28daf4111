/*
 * Checks the id and number conversions and ConvertServerSave on a small two-episode drama, with
 * slots built by hand and remap loaders that answer at once. Because those loaders call back
 * before they return, Convert can gather the result in a local value and each test can check it
 * straight away. The cases go from position lookups through JSON saves and older saves to the
 * remapping of command numbers and its failures.
 */
#include "app/flow/server/game_progress.h"

#include <gtest/gtest.h>

#include "app/flow/server/testing/drama_fixture.h"
#include "common/binary_serializer.h"
#include "platform/core/log.h"

namespace Taleweave::App {
namespace {

using Data::SaveData;

// The expectations below rely on this layout: c2 and c3 are the second and third chapters of e1,
// and c4 is the first chapter of e2.
DramaData TwoEpisodes() { return Testing::TwoEpisodeDrama(); }

std::vector<Records::EpisodeInfo> ServerEpisodes() {
    // Ids far from 1 and 2, so that mixing up a server id with an episode number would show.
    Records::EpisodeInfo a, b;
    a.episode_id = 101;
    b.episode_id = 202;
    return {a, b};
}

Records::SaveSlot Slot(int32_t story, int32_t chapter, int32_t command, std::string data) {
    Records::SaveSlot slot;
    slot.story_id = story;
    slot.chapter_id = chapter;
    slot.command_id = command;
    slot.data = std::move(data);
    return slot;
}

// `called` tells a result of none from no result at all; `save` is empty in both cases.
struct Converted {
    bool called = false;
    std::optional<SaveData> save;
};

// The callback writes to a local by reference, so a loader passed here must answer before
// ConvertServerSave returns. The default loader is empty, which makes the conversion skip the
// remap step.
Converted Convert(const DramaPositions& positions, const Records::SaveSlot& slot, const RemapLoader& loader = {}) {
    Converted out;
    ConvertServerSave(positions, &slot, std::string("Ann"), loader, [&](std::optional<SaveData> save) {
        out.called = true;
        out.save = std::move(save);
    });
    return out;
}

TEST(DramaPositions, IndicesNumbersAndServerIds) {
    const DramaData drama = TwoEpisodes();
    const auto list = ServerEpisodes();
    const DramaPositions positions(&drama, &list);
    EXPECT_EQ(positions.FindChapterIndex("c3").episode, 0);
    EXPECT_EQ(positions.FindChapterIndex("c3").chapter, 2);
    // c4 is at 0-based (1, 0), hence numbers 2 and 1.
    EXPECT_EQ(positions.GetChapterNumbers("c4").episode, 2);
    EXPECT_EQ(positions.GetChapterNumbers("c4").chapter, 1);
    EXPECT_EQ(positions.GetChapterNumbers("nope").episode, 0);
    EXPECT_EQ(positions.GetEpisodeServerId("c4"), 202);
    EXPECT_EQ(positions.GetEpisodeServerId("nope"), 0);
    // c4's episode has index 1 and this list has size 1, so the index is out of range and the id
    // is 0.
    const std::vector<Records::EpisodeInfo> shortList{list[0]};
    EXPECT_EQ(DramaPositions(&drama, &shortList).GetEpisodeServerId("c4"), 0);
    EXPECT_EQ(DramaPositions(&drama, nullptr).GetEpisodeServerId("c1"), 0);
    EXPECT_FALSE(DramaPositions(nullptr, &list).FindChapterIndex("c1").Found());
}

TEST(ConvertServerSave, JsonSaveCases) {
    const DramaData drama = TwoEpisodes();
    const DramaPositions positions(&drama, nullptr);
    SaveData json;
    json.nickName = "Ann";
    json.episodeId = "e1";
    json.chapterId = "c3";
    json.commandId = "k42";
    json.variables = VariableMap{{"a", "1"}};
    const std::string text = SaveDataToJson(json);

    struct Case {
        int32_t story, chapter;
        std::string episodeId, chapterId;
        std::optional<std::string> commandId;
    };
    const Case cases[] = {
        {1, 3, "e1", "c3", "k42"},         // the slot's numbers are the save's chapter
        {2, 1, "e2", "c4", std::nullopt},  // they name another chapter: moved there
        {9, 9, "e1", "c3", "k42"},         // they name no chapter: kept as it is
    };
    for (const auto& c : cases) {
        // The slot's command number 5 plays no part for a JSON save: where a command is expected,
        // it is the k42 from the text.
        auto out = Convert(positions, Slot(c.story, c.chapter, 5, text));
        ASSERT_TRUE(out.save) << c.story;
        EXPECT_EQ(out.save->episodeId, c.episodeId);
        EXPECT_EQ(out.save->chapterId, c.chapterId);
        EXPECT_EQ(out.save->commandId, c.commandId);
        EXPECT_EQ(out.save->variables, json.variables);
    }
    // Without a drama the JSON save stands as it is; an older save stands for nothing.
    EXPECT_EQ(Convert(DramaPositions(nullptr, nullptr), Slot(2, 1, 5, text)).save, json);
    auto none = Convert(DramaPositions(nullptr, nullptr), Slot(1, 1, 0, ""));
    // Even a slot that stands for nothing must get its answer, or a caller would wait for it in
    // vain.
    EXPECT_TRUE(none.called);
    EXPECT_FALSE(none.save);
}

TEST(ConvertServerSave, OlderSavesWithTheirVariables) {
    const DramaData drama = TwoEpisodes();
    const DramaPositions positions(&drama, nullptr);
    // Command 1 needs no remap, so no loader is given. The number 1.5 is expected to come out as
    // the text "1.5", in the same map as the string variables.
    auto out = Convert(positions, Slot(1, 2, 1, R"({"svar": {"a": "x"}, "fvar": {"b": 1.5}})"));
    ASSERT_TRUE(out.save);
    EXPECT_EQ(out.save->nickName, "Ann");
    EXPECT_EQ(out.save->chapterId, "c2");
    EXPECT_FALSE(out.save->commandId);
    const VariableMap expected{{"a", "x"}, {"b", "1.5"}};
    EXPECT_EQ(out.save->variables, expected);
    EXPECT_EQ(out.save->variablesInit, expected);

    // A JSON save without both ids is read as an older one.
    out = Convert(positions, Slot(2, 1, 0, R"({"episodeId":"e1"})"));
    ASSERT_TRUE(out.save);
    EXPECT_EQ(out.save->chapterId, "c4");
    EXPECT_EQ(out.save->variables, VariableMap{});
    // The drama has no episode 3, so there is no chapter to start from and no save.
    EXPECT_FALSE(Convert(positions, Slot(3, 1, 0, "")).save);
}

TEST(ConvertServerSave, CommandNumbersOfOlderSavesGoThroughTheRemap) {
    const DramaData drama = TwoEpisodes();
    const DramaPositions positions(&drama, nullptr);
    // Builds the file's bytes with the project's serializer, so the decoder gets real input.
    auto remapOf = [](Common::OrderedMap<int32_t, std::string> map) {
        return *Common::BinarySerializer::Serialize(map);
    };
    std::string asked;
    // The loader it returns copies the bytes but refers to `asked`, so it must not outlive this
    // test.
    auto loader = [&](std::optional<std::vector<uint8_t>> bytes) -> RemapLoader {
        return [&asked, bytes](const std::string& path, auto onBytes, auto) {
            asked = path;
            onBytes(bytes);
        };
    };
    // 7 is not a key of the map; the expected command is that of the next higher key, 9, and not
    // that of 3.
    auto out = Convert(positions, Slot(1, 3, 7, ""), loader(remapOf({{3, "a"}, {9, "b"}, {12, "c"}})));
    EXPECT_EQ(asked, "chapters/c3.remap");
    ASSERT_TRUE(out.save);
    EXPECT_EQ(out.save->commandId, "b");
    // No key is 7 or higher here, so the save is expected to come without a command.
    out = Convert(positions, Slot(1, 3, 7, ""), loader(remapOf({{3, "a"}, {5, "b"}})));
    ASSERT_TRUE(out.save);
    EXPECT_FALSE(out.save->commandId);
    // A map that cannot be read resumes at the chapter start, and says why.
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    {
        // The conversion logs through ProcessLog(), not through a logger it is given, so the
        // capture has to be bound around the call.
        Platform::ProcessLogBinding binding(log);
        out = Convert(positions, Slot(1, 3, 7, ""), loader(std::vector<uint8_t>{9, 9, 9}));
    }
    ASSERT_TRUE(out.save);
    EXPECT_FALSE(out.save->commandId);
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, "Cannot read the command map \"chapters/c3.remap\": "), 1u);

    // Unlike an unreadable map, a failed resources list gives no save at all, though the callback
    // still runs.
    RemapLoader failing = [](const std::string&, auto, auto onListFailed) { onListFailed(); };
    out = Convert(positions, Slot(1, 3, 7, ""), failing);
    EXPECT_TRUE(out.called);
    EXPECT_FALSE(out.save);
}

}  // namespace
}  // namespace Taleweave::App
