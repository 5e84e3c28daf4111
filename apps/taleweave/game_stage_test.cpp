// The stage's story engine and the story's resource source: batches take over what the batch
// before them loaded while the source stays the same object, and load anew from another one
// once the flow installs it (another drama's provider).

#include "apps/taleweave/game_stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/common_services.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/render_test_support.h"
#include "player/engine/commands/audio.h"
#include "player/engine/engine.h"
#include "player/engine/testing/chapter_builders.h"

namespace Taleweave::App {
namespace {

using Player::Testing::Cmd;
using Player::Testing::MakeChapter;
using Player::Testing::State;

// A 16-bit mono WAV of `frames` silent frames.
std::vector<std::uint8_t> SilentWave(std::uint32_t frames) {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const std::uint32_t data = frames * 2;
    text("RIFF");
    number(36 + data, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(22050, 4);
    number(22050 * 2, 4);
    number(2, 2);
    number(16, 2);
    text("data");
    number(data, 4);
    out.resize(out.size() + data, 0);
    return out;
}

// Resources from memory, counting the reads of each.
class MemorySource final : public Common::IResourceSource {
public:
    explicit MemorySource(std::map<std::string, std::vector<std::uint8_t>> files) : files_(std::move(files)) {}
    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        ++reads[std::string(name)];
        const auto found = files_.find(std::string(name));
        if (found == files_.end()) return onLoaded(nullptr, 0, nullptr);
        onLoaded(found->second.data(), static_cast<std::int32_t>(found->second.size()), nullptr);
    }
    std::map<std::string, int> reads;

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

std::shared_ptr<Player::Commands::Audio::PlaySFX> Sound(std::string id, std::string name) {
    auto c = Cmd<Player::Commands::Audio::PlaySFX>(std::move(id), 0.0f);
    c->name = std::move(name);
    return c;
}

TEST(GameStageResources, ABatchAfterTheSourceChangesLoadsFromTheNewSource) {
    Platform::Testing::TestHost();
    auto created = Platform::RenderDevice::Create();
    ASSERT_TRUE(created.device) << created.error;
    Platform::World world(std::make_shared<Platform::CaptureSink>());
    auto first =
        std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{{"tone.wav", SilentWave(100)}});
    auto second =
        std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{{"tone.wav", SilentWave(200)}});
    GameStage::Options options;
    options.width = 64;
    options.height = 64;
    options.resources = first;
    auto stage = GameStage::Create(world, *created.device, options);

    Player::Engine::SetChapter(
        MakeChapter("c", {State("s1", {Sound("p1", "tone.wav")}), State("s2", {Sound("p2", "tone.wav")}),
                          State("s3", {Sound("p3", "tone.wav")})}),
        nullptr);
    const auto frames = [] {
        const auto& cache = Player::Engine::Instance()->Resources();
        const auto clip = cache ? cache->Get<Platform::AudioClip>({"tone.wav"}) : nullptr;
        return clip ? clip->Samples() : std::uint64_t{0};
    };
    Player::Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 100u);
    Player::Engine::Jump("s2", true, nullptr);  // the same source: taken over, not read again
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 100u);

    Common::CommonServices::Current().resourceSource = second;  // as the flow opens another drama
    Player::Engine::Jump("s3", true, nullptr);
    EXPECT_EQ(second->reads["tone.wav"], 1);
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 200u);
    stage.reset();
}

}  // namespace
}  // namespace Taleweave::App
