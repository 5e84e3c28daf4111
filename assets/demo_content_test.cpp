// The demo content's WebP picture and Ogg music load through the asset loaders, as the app
// loads them (a folder source that also tells where its files are).

#include <gtest/gtest.h>

#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/common_services.h"
#include "platform/render/render_device.h"
#include "platform/render/testing/render_test_support.h"

namespace Taleweave::App {
namespace {

TEST(DemoContent, TheWebPPictureAndTheOggMusicLoad) {
    Common::CommonServices::Scope context;  // what the test wires ends with it
    Platform::Testing::TestHost();
    auto created = Platform::RenderDevice::Create();
    ASSERT_TRUE(created.device) << created.error;
    Common::CommonServices::Current().resourceSource = std::make_shared<Common::FolderResourceSource>(TW_DEMO_CONTENT);

    TextureLoader picture;
    picture.Load({"sky.webp"}, [] {});
    ASSERT_TRUE(picture.asset);
    EXPECT_EQ(picture.asset->Name(), "sky.webp");

    StreamingAudioFileLoader music;
    music.Load({"theme.ogg"}, [] {});
    ASSERT_TRUE(music.asset);
    EXPECT_TRUE(music.asset->IsStreamed());
    EXPECT_TRUE(music.HasOpenFile());
    EXPECT_GT(music.asset->Length(), 1.0f);
    std::vector<float> samples(4096 * static_cast<std::size_t>(music.asset->Channels()));
    ASSERT_GT(music.asset->Stream()->Read(samples), 0u);
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.01f);  // sound, not silence
    music.Release();
    picture.Release();
}

}  // namespace
}  // namespace Taleweave::App
