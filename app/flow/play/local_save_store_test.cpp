#include "app/flow/play/local_save_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/binary_serializer.h"
#include "common/user_data_archive.h"
#include "platform/core/clock.h"

namespace Taleweave::App {
namespace {

namespace fs = std::filesystem;
using Data::LocalSaveData;
using Data::SaveData;

SaveData Save(std::string chapter, std::optional<std::string> command = std::nullopt) {
    SaveData s;
    s.nickName = "Ann";
    s.episodeId = "e1";
    s.chapterId = std::move(chapter);
    s.commandId = std::move(command);
    return s;
}

class LocalSaveStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("tw_localsave_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        archive_ = Common::UserDataArchive(root_);
        log_.SetSink(sink_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Frames of `step` seconds on the manual clock for `seconds` of its time.
    void RunFrames(LocalSaveStore& store, double seconds, double step = 1.0 / 30) {
        const double end = clock_.MonotonicSeconds() + seconds;
        while (clock_.MonotonicSeconds() + 1e-9 < end) {
            const double before = clock_.MonotonicSeconds();
            clock_.Advance(step);
            store.Tick(static_cast<float>(clock_.MonotonicSeconds() - before));
        }
    }

    std::optional<LocalSaveData> Stored(std::string_view name) {
        auto bytes = archive_.Read(name, false);
        if (!bytes) return std::nullopt;
        auto record = Common::BinarySerializer::Deserialize<LocalSaveData>(*bytes);
        if (!record) return std::nullopt;
        return **record;
    }

    // The file as it stands once `store`'s writer has written everything handed to it.
    std::optional<LocalSaveData> Stored(LocalSaveStore& store, std::string_view name) {
        store.WaitForWrites();
        return Stored(name);
    }

    void StoreRaw(std::string_view name, const LocalSaveData& record) {
        auto bytes = Common::BinarySerializer::Serialize(record);
        ASSERT_TRUE(bytes);
        ASSERT_TRUE(archive_.Write(name, *bytes, true));
    }

    LocalSaveStore MakeStore() {
        return LocalSaveStore(
            [this] {
                ++variableReads_;
                return engineVariables_;
            },
            archive_, log_);
    }

    fs::path root_;
    Common::UserDataArchive archive_;
    Platform::ManualClock clock_;
    std::shared_ptr<Platform::CaptureSink> sink_ = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log_;
    VariableMap engineVariables_{{"player", "Ann"}, {"love", "3"}};
    int variableReads_ = 0;  // one per write of a position change
};

TEST_F(LocalSaveStoreTest, TapsAreWrittenTwoSecondsAfterTheLatestOrAtTheSixth) {
    auto store = MakeStore();
    store.Load("u1", "日本語");
    store.SetSave(Save("c1"));
    EXPECT_EQ(Stored(store, "日本語/save.data")->data->chapterId, "c1");

    int called = 0;
    for (int tap = 1; tap <= 5; ++tap) {
        store.SetCommand("cmd" + std::to_string(tap), true, [&] { ++called; });
        RunFrames(store, 0.3);
    }
    EXPECT_EQ(variableReads_, 0);
    RunFrames(store, 1.6);  // 1.9 s after the fifth tap
    EXPECT_EQ(variableReads_, 0);
    RunFrames(store, 0.2);
    EXPECT_EQ(variableReads_, 1);
    EXPECT_EQ(called, 1);  // only the latest request's callback
    EXPECT_FALSE(store.WritePending());
    EXPECT_EQ(Stored(store, "日本語/save.data")->data->commandId, "cmd5");

    called = 0;
    for (int tap = 1; tap <= 6; ++tap) store.SetCommand("t" + std::to_string(tap), true, [&] { ++called; });
    EXPECT_EQ(variableReads_, 2);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(store.WritePending());
    EXPECT_EQ(store.PendingWrites(), 0);
    EXPECT_EQ(Stored(store, "日本語/save.data")->data->commandId, "t6");

    // Repeating the saved command schedules nothing.
    store.SetCommand("t6", true, [&] { ++called; });
    EXPECT_FALSE(store.WritePending());
    EXPECT_EQ(store.PendingWrites(), 0);
}

TEST_F(LocalSaveStoreTest, LongFramesCountAsAFifthOfASecond) {
    auto store = MakeStore();
    store.Load("u1", "English");
    store.SetSave(Save("c1"));
    store.SetCommand("a", true, nullptr);
    for (int frame = 0; frame < 9; ++frame) store.Tick(5.0f);
    EXPECT_TRUE(store.WritePending());
    store.Tick(5.0f);
    EXPECT_FALSE(store.WritePending());
    store.SetCommand("b", true, nullptr);
    store.Tick(-3.0f);  // a clock going back counts as nothing
    EXPECT_TRUE(store.WritePending());
}

TEST_F(LocalSaveStoreTest, PauseAndLoadWriteTheWaitingTap) {
    auto store = MakeStore();
    store.Load("u1", "English");
    store.SetSave(Save("c1"));
    bool called = false;
    store.SetCommand("paused", true, [&] { called = true; });
    store.FlushPending();
    EXPECT_TRUE(called);
    EXPECT_EQ(Stored(store, "English/save.data")->data->commandId, "paused");

    store.SetCommand("beforeLoad", true, nullptr);
    store.Load("u1", "Français");  // the waiting write goes to the old file
    EXPECT_EQ(Stored(store, "English/save.data")->data->commandId, "beforeLoad");
    EXPECT_EQ(store.FilePath(), "Français/save.data");
    EXPECT_EQ(store.GetSave(), nullptr);
    EXPECT_FALSE(store.HasSave());
}

TEST_F(LocalSaveStoreTest, PlayerKeyIsNeverStoredAndOwnVariablesAreKept) {
    auto store = MakeStore();
    store.Load("u1", "English");
    SaveData restart = Save("c2");
    restart.variables = VariableMap{{"player", "Ann"}, {"start", "1"}};
    restart.variablesInit = restart.variables;
    store.SetSave(restart);
    auto stored = Stored(store, "English/save.data");
    // A save brought in whole keeps its own variables, never the engine's stale map.
    EXPECT_EQ(stored->data->variables, (VariableMap{{"start", "1"}}));
    EXPECT_EQ(stored->data->variablesInit, (VariableMap{{"start", "1"}}));
    EXPECT_EQ(variableReads_, 0);

    store.SetCommand("x", false, [] {});
    stored = Stored(store, "English/save.data");
    EXPECT_EQ(stored->data->variables, (VariableMap{{"love", "3"}}));
    EXPECT_EQ(stored->data->variablesInit, (VariableMap{{"start", "1"}}));
}

TEST_F(LocalSaveStoreTest, OtherChapterRuleIsExactCase) {
    auto store = MakeStore();
    store.Load("u1", "English");
    store.SetSave(Save("c1", "local"));
    store.SetSaveIfOtherChapter(Save("c1", "server"));
    EXPECT_EQ(store.GetSave()->commandId, "local");
    store.SetSaveIfOtherChapter(Save("C1", "server"));
    EXPECT_EQ(store.GetSave()->commandId, "server");
    EXPECT_EQ(Stored(store, "English/save.data")->data->chapterId, "C1");
}

TEST_F(LocalSaveStoreTest, OldSharedFileIsReadAndTheLanguageFileWritten) {
    StoreRaw("save.data", LocalSaveData{"u1", Save("c3", "old")});
    auto store = MakeStore();
    store.Load("u1", "English");
    ASSERT_TRUE(store.HasSave());
    EXPECT_EQ(store.GetSave()->commandId, "old");
    EXPECT_FALSE(Stored(store, "English/save.data"));
    store.SetCommand("new", false, [] {});
    EXPECT_EQ(Stored(store, "English/save.data")->data->commandId, "new");
    EXPECT_EQ(Stored(store, "save.data")->data->commandId, "old");
}

TEST_F(LocalSaveStoreTest, OwnerOfTheFile) {
    struct Case {
        std::string storedUser;
        bool kept;
    };
    for (const Case& c : {Case{"u1", true}, Case{"", true}, Case{"u2", false}}) {
        StoreRaw("English/save.data", LocalSaveData{c.storedUser, Save("c1", "cmd")});
        auto store = MakeStore();
        store.Load("u1", "English");
        EXPECT_EQ(store.GetSave() != nullptr, c.kept) << c.storedUser;
        store.SetSave(Save("c9"));
        EXPECT_EQ(Stored(store, "English/save.data")->userId, "u1");
        // The file it replaced stays as the backup.
        auto backup = Stored(store, "English/save.data.backup");
        ASSERT_TRUE(backup);
        EXPECT_EQ(backup->userId, c.storedUser);
    }
}

TEST_F(LocalSaveStoreTest, WritesLeaveTheFrameKeepTheirOrderAndEndBeforeTheStoreDoes) {
    {
        auto store = MakeStore();
        store.Load("u1", "English");
        store.SetSave(Save("c1"));
        store.WaitForWrites();
        // Choices in a row: each hands the writer the whole save; the latest state wins.
        for (int choice = 1; choice <= 40; ++choice)
            store.SetCommand("choice" + std::to_string(choice), false, nullptr);
        EXPECT_EQ(store.GetSave()->commandId, "choice40");
        EXPECT_EQ(Stored(store, "English/save.data")->data->commandId, "choice40");
        auto backup = Stored("English/save.data.backup");
        ASSERT_TRUE(backup);
        EXPECT_TRUE(backup->data->commandId != "choice40");  // an earlier state, whole

        // A tap flushed for the background is on the device when FlushToDisk returns.
        store.SetCommand("paused", true, nullptr);
        store.FlushToDisk();
        EXPECT_EQ(Stored("English/save.data")->data->commandId, "paused");

        // The last choice before the app stops is written before the store is gone.
        store.SetCommand("last", false, nullptr);
    }
    EXPECT_EQ(Stored("English/save.data")->data->commandId, "last");

    // A write that fails is logged on the caller's thread, and the next one tries again.
    auto store = MakeStore();
    store.Load("u1", "Blocked");
    std::ofstream(root_ / "usrdata" / "Blocked") << "a file where the folder goes";
    store.SetSave(Save("c1"));
    store.WaitForWrites();
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Warning, "Unable to write the local save"), 1u);
    fs::remove(root_ / "usrdata" / "Blocked");
    store.SetCommand("again", false, nullptr);
    EXPECT_EQ(Stored(store, "Blocked/save.data")->data->commandId, "again");
}

TEST_F(LocalSaveStoreTest, DamagedFilesGiveAnEmptySaveOrTheBackup) {
    auto store = MakeStore();
    store.Load("u1", "English");
    store.SetSave(Save("c1", "first"));
    store.WaitForWrites();  // written, so that it becomes the backup
    store.SetSave(Save("c1", "second"));
    store.WaitForWrites();
    // A write cut off before its rename leaves a temporary file and a damaged main file at worst.
    const fs::path file = root_ / "usrdata" / "English" / "save.data";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << "torn";
        std::ofstream tmp(file.string() + ".tmp", std::ios::binary);
        tmp << "partial";
    }
    auto reread = MakeStore();
    reread.Load("u1", "English");
    ASSERT_TRUE(reread.GetSave());
    EXPECT_EQ(reread.GetSave()->commandId, "first");

    // An intact envelope around a record cut short: an error line and no save.
    Common::WriteOptions plain;
    plain.compression = Common::Compression::NoCompression;
    auto bytes = Common::BinarySerializer::Serialize(LocalSaveData{"u1", Save("c1", "cmd")}, plain);
    bytes->resize(bytes->size() - 6);
    ASSERT_TRUE(archive_.Write("Other/save.data", *bytes, false));
    auto damaged = MakeStore();
    damaged.Load("u1", "Other");
    EXPECT_EQ(damaged.GetSave(), nullptr);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Unable to load save data "), 1u);

    // The file and its backup both damaged: no save, said in the log; the next write makes a
    // good file again.
    for (const char* name : {"save.data", "save.data.backup"}) {
        std::ofstream(file.parent_path() / name, std::ios::binary | std::ios::trunc) << "torn";
    }
    auto lost = MakeStore();
    lost.Load("u1", "English");
    EXPECT_EQ(lost.GetSave(), nullptr);
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error,
                           "Unable to load save data English/save.data: the file and its backup are damaged"),
              1u);
    lost.SetSave(Save("c2", "again"));
    lost.WaitForWrites();
    auto again = MakeStore();
    again.Load("u1", "English");
    ASSERT_TRUE(again.GetSave());
    EXPECT_EQ(again.GetSave()->commandId, "again");
    // A reader with no save at all is no damage.
    auto fresh = MakeStore();
    fresh.Load("u1", "Nobody");
    EXPECT_EQ(sink_->Count(Platform::LogLevel::Error, "Unable to load save data "), 2u);
}

}  // namespace
}  // namespace Taleweave::App
