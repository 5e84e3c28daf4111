#pragma once
// SpineData: one loaded Spine character, shared by every node built from the same skeleton
// and atlas files: the skeleton data, its atlas, the page textures and one material per page
// (a copy of the template material showing that page's texture). Slots that blend other
// than normally (additive, multiply, screen) are drawn with a copy of each page material set
// up for that blend, made only for the blends the skeleton's slots use; slots with two-colour
// tint with a copy of that on the two-colour shader (spine_shaders.h), made only when a slot
// has a dark colour. The materials are shared, so recolouring one node recolours every node
// of the same data.
//
// Lifetime: the loader and each node hold the data by reference count. When the last holder
// lets go, the page textures (placeholders included) are destroyed with the materials, so a
// node that outlives its loader's Release still draws from live textures, and nothing leaks
// once both are gone.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "player/skeletal/spine/atlas.h"
#include "player/skeletal/spine/skeleton_data.h"

namespace Taleweave::Player::Scene2DNodes {

class SpineData {
public:
    // Reads the atlas, pairs each page with the texture named like its file (without
    // ".png", ignoring case), makes the page materials and reads the skeleton against the
    // atlas, skeleton units taken 1:1. Fails with the reason when any step fails (a page
    // without a texture among them); the textures are destroyed then too.
    // `name` names the data in log lines (the skeleton file), and the skeleton's reasons;
    // `atlasName` (the atlas file) the atlas's reasons.
    static Common::Result<std::shared_ptr<SpineData>> Create(std::string_view atlasText,
                                                             std::vector<std::shared_ptr<Platform::Texture2D>> textures,
                                                             const Platform::Material& templateMaterial,
                                                             std::string_view skeletonText, std::string name = {},
                                                             std::string_view atlasName = {});
    ~SpineData();
    SpineData(const SpineData&) = delete;
    SpineData& operator=(const SpineData&) = delete;

    const std::string& Name() const { return name_; }
    const std::shared_ptr<const Spine::SkeletonData>& Skeleton() const { return skeleton_; }
    const Spine::Atlas& Atlas() const { return *atlas_; }
    // One per atlas page, in page order.
    const std::vector<std::shared_ptr<Platform::Material>>& Materials() const { return materials_; }
    // The page materials, then the blend copies (by page, then blend), then the two-colour
    // copies (likewise); what a tint must reach.
    const std::vector<std::shared_ptr<Platform::Material>>& AllMaterials() const { return allMaterials_; }
    // The material that draws `page` with `blend`, on the two-colour shader with `tintBlack`;
    // none for a page the atlas lacks.
    std::shared_ptr<Platform::Material> MaterialFor(int page, Spine::BlendMode blend, bool tintBlack = false) const;
    // Every texture given, in the order given.

private:
    SpineData() = default;

    std::shared_ptr<Spine::Atlas> atlas_;
    std::shared_ptr<const Spine::SkeletonData> skeleton_;
    std::vector<std::shared_ptr<Platform::Material>> materials_;
    std::string name_;
    // Per page, per blend mode (normal is the page material itself).
    std::vector<std::array<std::shared_ptr<Platform::Material>, 4>> blendMaterials_;
    // Per page, per blend mode, for two-colour tint (none where no tinted slot blends so).
    std::vector<std::array<std::shared_ptr<Platform::Material>, 4>> tintMaterials_;
    std::vector<std::shared_ptr<Platform::Material>> allMaterials_;
    std::vector<std::shared_ptr<Platform::Texture2D>> textures_;
};

}  // namespace Taleweave::Player::Scene2DNodes
