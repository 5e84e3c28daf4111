#pragma once
// Test support for the Spine node kinds: the scene test set-up of the drawing nodes with the
// Spine components added, a content folder made at test time holding the arm fixture of
// the skeletal runtime (both syntaxes) and its page pictures drawn in code, read through a
// source that counts what is read, and a batch's resources loaded through the real cache.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "common/resource_source.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/testing/node_test_support.h"
#include "player/scene/spine/spine_node.h"
#include "player/scene/spine/spine_nodes.h"

namespace Taleweave::Player::Scene2DNodes::Testing {

// Page pictures of the fixture: "arm.png" (128 x 64): the upper arm red, the red badge
// magenta, the blue badge blue; "arm2.png" (64 x 64): the lower arm, stored a quarter turn
// round, green at the elbow half and dark green at the far half; the blue skin's lower arm
// cyan; the flag yellow. Everything else transparent.
inline constexpr Rgba kUpper{255, 0, 0, 255};
inline constexpr Rgba kElbow{0, 255, 0, 255};
inline constexpr Rgba kForearm{0, 128, 0, 255};
inline constexpr Rgba kBlueLower{0, 255, 255, 255};
inline constexpr Rgba kBlueBadge{0, 0, 255, 255};
inline constexpr Rgba kRedBadge{255, 0, 255, 255};

// A file of the skeletal runtime's Spine fixtures, whole.
std::string ReadSpineFixture(const std::string& name);

class CountingSource final : public Common::IResourceSource {
public:
    explicit CountingSource(std::filesystem::path root) : folder_(std::move(root)) {}
    void LoadData(std::string_view name, BytesCallback onLoaded) override;
    std::map<std::string, int> reads;

private:
    Common::FolderResourceSource folder_;
};

class SpineTest : public NodeTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file of the content folder.
    void WriteFile(const std::string& name, const std::string& text);
    // A description of the arm in `syntax` ("arm-4" or "arm-3"), in layer "fg".
    static std::shared_ptr<SpineNode::Description> Arm(std::string id, const std::string& syntax = "arm-4");
    // Asks for the description's resources in a new batch and loads them.
    void LoadBatch(const std::vector<Scene2D::DescriptionPtr>& descriptions);
    std::shared_ptr<SpineNodeInstance> Build(const std::shared_ptr<SpineNode::Description>& d);
    // Log lines containing `text`.
    int LogCount(const std::string& text) const;

    std::filesystem::path folder_;
    std::shared_ptr<CountingSource> source_;
    std::unique_ptr<ResourceCache> cache_;
    SpineNodeTypes spineTypes_;
};

}  // namespace Taleweave::Player::Scene2DNodes::Testing
