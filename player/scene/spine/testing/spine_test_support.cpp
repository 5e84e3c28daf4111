/*
 * Gives each Spine test its own temporary content folder, a source that counts reads, and a
 * resource cache, and takes them down again afterwards. SetUp copies the skeletons and atlases
 * into the folder and paints the two page pictures the atlases refer to. A test then takes a
 * description from Arm, brings its resources in with LoadBatch and turns it into a node with
 * Build, which reads from the same cache.
 */
#include "player/scene/spine/testing/spine_test_support.h"

#include <fstream>
#include <sstream>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/common_services.h"
#include "platform/host/png_file.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

// A fixture that cannot be opened gives an empty string and no error here.
std::string ReadSpineFixture(const std::string& name) {
    std::ifstream in(std::string(TW_SPINE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The count goes up before the read, so a request for a missing file is counted too.
void CountingSource::LoadData(std::string_view name, BytesCallback onLoaded) {
    ++reads[std::string(name)];
    folder_.LoadData(name, std::move(onLoaded));
}

void SpineTest::SetUp() {
    NodeTest::SetUp();
    RegisterSpineNodeTypes();
    spineTypes_ = AddSpineNodeTypes(world_->CreateObject("spine node types"));
    folder_ = std::filesystem::temp_directory_path() /
              ("tw_spine_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by a run that ended before TearDown would otherwise mix with the new ones.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_ / "chars");
    for (const char* name : {"arm-4.json", "arm-3.json", "arm-4.atlas", "arm-3.atlas"}) {
        WriteFile(std::string("chars/") + name, ReadSpineFixture(name));
    }
    // The first matching test wins: at y 5, x 105 is past the upper arm and falls in the red
    // badge, while at y 15 the same x is transparent.
    const Platform::PixelImage page1 = MakeImage(128, 64, [](int x, int y) -> Rgba {
        if (y < 20 && x < 100) return kUpper;
        if (y < 10 && x < 110) return kRedBadge;
        if (y < 10 && x < 120) return kBlueBadge;
        return {0, 0, 0, 0};
    });
    const Platform::PixelImage page2 = MakeImage(64, 64, [](int x, int y) -> Rgba {
        // The lower arm's picture runs from the elbow (its left) to the far end (its right);
        // turned a quarter counter-clockwise, its left lies at the footprint's bottom.
        if (y < 50 && x < 10) return y >= 25 ? kElbow : kForearm;
        if (y < 50 && x < 20) return kBlueLower;
        if (y < 20 && x >= 20 && x < 40) return {255, 255, 0, 255};
        return {0, 0, 0, 0};
    });
    // A failed ASSERT leaves SetUp at once, before the cache exists, which is why TearDown tests
    // its pointers.
    ASSERT_EQ(Platform::WritePng((folder_ / "chars/arm.png").string(), page1), "");
    ASSERT_EQ(Platform::WritePng((folder_ / "chars/arm2.png").string(), page2), "");
    source_ = std::make_shared<CountingSource>(folder_);
    Common::CommonServices::Current().resourceSource = source_;
    cache_ = std::make_unique<ResourceCache>();
}

void SpineTest::TearDown() {
    // The node tree goes first, while the cache it was built from is still alive.
    if (object_) object_->root->Destroy();
    EndFrame();
    if (cache_) cache_->Release();
    cache_.reset();
    Common::CommonServices::Current().resourceSource = nullptr;
    NodeTest::TearDown();
    std::filesystem::remove_all(folder_);
}

// The stream makes no directories, so a subfolder in `name` must exist already, as "chars" does
// after SetUp.
void SpineTest::WriteFile(const std::string& name, const std::string& text) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out << text;
}

std::shared_ptr<SpineNode::Description> SpineTest::Arm(std::string id, const std::string& syntax) {
    auto d = std::make_shared<SpineNode::Description>();
    d->id = std::move(id);
    d->path = "chars/" + syntax + ".json";
    d->atlasPath = "chars/" + syntax + ".atlas";
    d->layer = "fg";
    return d;
}

void SpineTest::LoadBatch(const std::vector<Scene2D::DescriptionPtr>& descriptions) {
    for (const auto& d : descriptions) spineTypes_.spine->Preload(*cache_, d);
    bool done = false;
    // Nothing waits here: the check below passes only when the load completes inside this call. A
    // failure leaves LoadBatch, but the calling test runs on.
    cache_->Load([&done] { done = true; });
    ASSERT_TRUE(done);
}

// Needs `object_` made beforehand, as the node goes under its root. The result is null when the
// type makes no node or one of another kind.
std::shared_ptr<SpineNodeInstance> SpineTest::Build(const std::shared_ptr<SpineNode::Description>& d) {
    return std::dynamic_pointer_cast<SpineNodeInstance>(spineTypes_.spine->Create(cache_.get(), d, object_->root));
}

int SpineTest::LogCount(const std::string& text) const { return static_cast<int>(log_->Count(text)); }

}  // namespace Taleweave::Player::Scene2DNodes::Testing
