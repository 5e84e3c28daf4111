/*
 * Gives the DragonBones tests their world: documents read from the test folder, a picture painted
 * in code, and character data served from memory. SetUp adds the node types, builds the face data
 * and files it in data_ under "face_ske.json"; MakeFace then creates a node whose description
 * names that same path, so the node finds its data through DataSource. The key in Add and the path
 * in FaceDescription therefore have to stay equal.
 */
#include "player/scene/dragonbones/testing/dragonbones_test_support.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

JsonDocument LoadDocument(const std::string& file) {
    // The folder comes from the environment; without the variable it is "testdata", relative to
    // the directory the test is run from.
    const char* dir = std::getenv("TW_TEST_DATA");
    std::ifstream in(std::string(dir != nullptr ? dir : "testdata") + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    JsonDocument document = DragonbonesLoader::ParseJson(text.str());
    // ADD_FAILURE marks the test failed but does not stop it, so the null document still goes back
    // to the caller.
    if (!document) ADD_FAILURE() << "cannot read " << file;
    return document;
}

Platform::PixelImage SquaresImage() {
    // The row is tested first, so the colours exist only in rows 0 to 15: pixel (20, 5) is green,
    // while (20, 16) is transparent.
    return MakeImage(64, 64, [](int x, int y) -> Rgba {
        if (y >= 16) return {0, 0, 0, 0};
        if (x < 16) return {255, 0, 0, 255};
        if (x < 32) return {0, 255, 0, 255};
        if (x < 48) return {0, 0, 255, 255};
        return {0, 0, 0, 0};
    });
}

namespace {
// A loader whose asset is put in place beforehand, so Load has nothing to fetch and reports
// completion before it returns.
struct Holder final : TypedAssetLoader<DragonBonesData> {
    void Load(const std::vector<std::string>&, std::function<void()> onComplete) override {
        if (onComplete) onComplete();
    }
    void Release() override {}
};
}  // namespace

void DataSource::Add(const std::vector<std::string>& paths, std::shared_ptr<DragonBonesData> value) {
    auto holder = std::make_unique<Holder>();
    holder->asset = std::move(value);
    // Adding the same paths again replaces the holder and destroys the former one, so a pointer
    // got earlier from FetchLoader must not be kept across it.
    entries_[IResourcePreloader::JoinKey(paths)] = std::move(holder);
}

AssetLoader* DataSource::FetchLoader(const std::vector<std::string>& paths) {
    const auto found = entries_.find(IResourcePreloader::JoinKey(paths));
    return found != entries_.end() ? found->second.get() : nullptr;
}

void DragonbonesTest::SetUp() {
    NodeTest::SetUp();
    RegisterDragonbonesNodeTypes();
    // Needs world_, so it comes after the base SetUp.
    dbTypes_ = AddDragonbonesNodeTypes(world_->CreateObject("dragonbones node types"));
    dbTypes_.character->pointerSource = DragonbonesNode::PointerSource::Mouse;
    // Pointer positions in these tests are canvas units.
    dbTypes_.character->screenToWorld = [this](Platform::Vector2 p) { return World(p.x, p.y); };
    face_ = MakeData("face_ske.json", "face_tex.json");
    data_.Add({"face_ske.json"}, face_);
}

void DragonbonesTest::TearDown() {
    face_.reset();
    EXPECT_FALSE(dbTypes_.character->RuntimeFactory().HasRegistrations(DragonbonesNode::kTmpID));
    EXPECT_FALSE(dbTypes_.character->RuntimeFactory().HasRegistrations(DragonbonesNode::kTmpSkinID));
    NodeTest::TearDown();
}

std::shared_ptr<DragonBonesData> DragonbonesTest::MakeData(const std::string& skeleton, const std::string& atlas) {
    auto d = std::make_shared<DragonBonesData>();
    d->armature = LoadDocument(skeleton);
    // An empty atlas name gives data without an atlas. The texture is the coloured squares
    // whichever atlas document is named.
    if (!atlas.empty()) d->atlases.push_back({LoadDocument(atlas), MakeTexture(SquaresImage()), atlas});
    return d;
}

std::shared_ptr<DragonbonesNode::Description> DragonbonesTest::FaceDescription(const std::string& id) {
    auto desc = std::make_shared<DragonbonesNode::Description>();
    desc->id = id;
    desc->path = "face_ske.json";
    desc->layer = "fg";
    return desc;
}

std::shared_ptr<DragonbonesNodeInstance> DragonbonesTest::MakeFace(const std::string& id) {
    // A node of another class casts to null; the expectation records that and null is returned.
    auto node = std::dynamic_pointer_cast<DragonbonesNodeInstance>(
        dbTypes_.character->Create(&data_, FaceDescription(id), object_->root));
    EXPECT_TRUE(node);
    return node;
}

std::string DragonbonesTest::Shown(DragonbonesNodeInstance& node, const std::string& slot) {
    const DragonBones::Slot* s = node.GetArmature()->FindSlot(slot);
    // A slot that does not exist reads the same as one that shows nothing.
    if (s == nullptr || s->CurrentDisplay() == nullptr) return "";
    return s->CurrentDisplay()->data->name;
}

}  // namespace Taleweave::Player::Scene2DNodes::Testing
