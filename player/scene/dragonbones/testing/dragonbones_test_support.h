#pragma once
// Test support for the DragonBones nodes: the face fixture (a character whose slots carry
// tagged displays, with a second skin) drawn from an atlas of coloured squares made in code,
// a resource source holding loaded character data, and a node test with the DragonBones
// node kinds added.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/scene/dragonbones/dragonbones_anchor_node.h"
#include "player/scene/dragonbones/dragonbones_node.h"
#include "player/scene/dragonbones/dragonbones_nodes.h"
#include "player/scene/dragonbones/dragonbones_skin_node.h"
#include "player/scene/dragonbones/dragonbones_tags_node.h"
#include "player/scene/dragonbones/dragonbones_variants_node.h"
#include "player/scene/nodes/testing/node_test_support.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

// A document of the test data folder.
JsonDocument LoadDocument(const std::string& file);
// The face atlas picture: red, green and blue 16 x 16 squares side by side on top, then a
// transparent one, on a transparent 64 x 64 picture.
Platform::PixelImage SquaresImage();

// Character data by resource key, fetched as a batch's resources are.
class DataSource final : public IResourceSource {
public:
    void Add(const std::vector<std::string>& paths, std::shared_ptr<DragonBonesData> data);

protected:
    AssetLoader* FetchLoader(const std::vector<std::string>& paths) override;

private:
    std::map<std::string, std::unique_ptr<TypedAssetLoader<DragonBonesData>>> entries_;
};

class DragonbonesTest : public NodeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The data of a skeleton and an atlas document of the test folder, with the squares.
    std::shared_ptr<DragonBonesData> MakeData(const std::string& skeleton, const std::string& atlas);
    std::shared_ptr<DragonbonesNode::Description> FaceDescription(const std::string& id = "face");
    // The face character in layer "fg" of the scene object.
    std::shared_ptr<DragonbonesNodeInstance> MakeFace(const std::string& id = "face");
    // The shown display's name of a slot, or "" for none.
    std::string Shown(DragonbonesNodeInstance& node, const std::string& slot);

    DragonbonesNodeTypes dbTypes_;
    DataSource data_;
    std::shared_ptr<DragonBonesData> face_;
};

}  // namespace Taleweave::Player::Scene2DNodes::Testing
