/*
 * Builds what Spine nodes of one character can share: the atlas, the skeleton data, the textures
 * and a set of materials. Create works in a fixed order, since each stage uses the one before:
 * atlas, page materials, skeleton, blend copies, then two-colour copies. MaterialFor later picks
 * from these tables by page, blend and tint. The textures are owned here and destroyed with the
 * object, so it must outlive whatever draws with them.
 */
#include "player/scene/spine/spine_data.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/spine/spine_shaders.h"
#include "player/skeletal/spine/skeleton_json.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

// Compares byte by byte. The casts are needed because tolower is undefined for negative char
// values other than EOF.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace

// Fails when the atlas or skeleton cannot be read or a page has no texture. The textures are taken
// over in every case, so the caller must not destroy them after a failure.
Common::Result<std::shared_ptr<SpineData>> SpineData::Create(std::string_view atlasText,
                                                             std::vector<std::shared_ptr<Platform::Texture2D>> textures,
                                                             const Platform::Material& templateMaterial,
                                                             std::string_view skeletonText, std::string name,
                                                             std::string_view atlasName) {
    std::shared_ptr<SpineData> data(new SpineData());
    data->name_ = std::move(name);
    // From here the data owns the textures: a failure below destroys them with it.
    data->textures_ = std::move(textures);
    Common::Result<Spine::Atlas> parsedAtlas = Spine::Atlas::Parse(atlasText, atlasName);
    if (!parsedAtlas) return Common::Fail(parsedAtlas.error());
    data->atlas_ = std::make_shared<Spine::Atlas>(std::move(*parsedAtlas));
    Spine::Atlas& atlas = *data->atlas_;
    for (size_t page = 0; page < atlas.pages.size(); ++page) {
        const Spine::AtlasPage& entry = atlas.pages[page];
        const std::string textureName = entry.TextureName();
        std::shared_ptr<Platform::Texture2D> texture;
        // The first texture with a matching name wins, and missing entries are passed over.
        // Textures that match no page are still owned and destroyed with the rest.
        for (const auto& candidate : data->textures_) {
            if (candidate && EqualsIgnoreCase(candidate->Name(), textureName)) {
                texture = candidate;
                break;
            }
        }
        if (!texture) {
            return Common::Fail((atlasName.empty() ? std::string() : std::string(atlasName) + ": ") +
                                "no texture for atlas page " + entry.name);
        }
        // The page takes the real size of its texture, and this happens before the skeleton is
        // read against the atlas.
        atlas.SetPageSize(static_cast<int>(page), texture->Width(), texture->Height());
        texture->SetFilterMode(entry.linearFilter ? Platform::FilterMode::Bilinear : Platform::FilterMode::Point);
        texture->SetWrapMode(entry.repeat ? Platform::TextureWrapMode::Repeat : Platform::TextureWrapMode::Clamp);
        // Each page gets its own copy, so the texture and blend settings made here leave the
        // template as it was. Materials are added in page order, which makes the page number their
        // index.
        auto material = std::make_shared<Platform::Material>(templateMaterial);
        material->SetMainTexture(texture);
        // Premultiplied pages add their colour as it is (see SkeletonMesh).
        if (atlas.pages[page].pma) material->SetInt("_SrcBlend", 1);
        data->materials_.push_back(std::move(material));
    }
    Common::Result<std::shared_ptr<Spine::SkeletonData>> skeleton =
        Spine::SkeletonJson::Read(skeletonText, data->atlas_, 1.0f);
    // Puts the name in front when there is one, so an error for "hero" starts with "hero: ".
    if (!skeleton) return Common::Fail(data->name_.empty() ? skeleton.error() : data->name_ + ": " + skeleton.error());
    data->skeleton_ = std::move(*skeleton);

    // The blend copies, for the blends the slots use, with the image shader's passes of the
    // nearest image blend modes: additive as linear dodge, multiply, screen.
    std::array<bool, 4> used{};
    // The blend value serves directly as the index here and in the material tables, so it must
    // stay below 4.
    for (const Spine::SlotData& slot : data->skeleton_->slots) used[static_cast<size_t>(slot.blend)] = true;
    // This flat list starts with the page materials and also takes in each copy made below, while
    // the tables are indexed by page and blend.
    data->allMaterials_ = data->materials_;
    data->blendMaterials_.resize(data->materials_.size());
    for (size_t page = 0; page < data->materials_.size(); ++page) {
        data->blendMaterials_[page][static_cast<size_t>(Spine::BlendMode::Normal)] = data->materials_[page];
        const bool pma = atlas.pages[page].pma;
        for (const auto& [blend, mode] : {std::pair{Spine::BlendMode::Additive, ImageNode::BlendMode::LinearDodge},
                                          std::pair{Spine::BlendMode::Multiply, ImageNode::BlendMode::Multiply},
                                          std::pair{Spine::BlendMode::Screen, ImageNode::BlendMode::Screen}}) {
            // Blends that no slot uses get no copy; their entry stays null and MaterialFor falls
            // back to the page's normal material.
            if (!used[static_cast<size_t>(blend)]) continue;
            // The result is used without a check, so all three modes must have an entry in the
            // image node's setups.
            const ImageNode::BlendSetup* setup = ImageNode::FindBlendSetup(static_cast<std::int32_t>(mode));
            // Copying the page's material brings its texture along; the blend settings are then
            // overwritten.
            auto material = std::make_shared<Platform::Material>(*data->materials_[page]);
            if (!setup->first.keyword.empty()) material->EnableKeyword(setup->first.keyword);
            // A premultiplied page adds its colour as it is.
            material->SetInt("_SrcBlend", pma && blend == Spine::BlendMode::Additive ? 1 : setup->first.source);
            material->SetInt("_DstBlend", setup->first.destination);
            material->SetInt("_BlendOp", setup->first.operation);
            // The table takes its pointer before the next line moves it into the list.
            data->blendMaterials_[page][static_cast<size_t>(blend)] = material;
            data->allMaterials_.push_back(std::move(material));
        }
    }

    // The two-colour copies, for the blends that slots with a dark colour use.
    std::array<bool, 4> tinted{};
    for (const Spine::SlotData& slot : data->skeleton_->slots) {
        if (slot.dark) tinted[static_cast<size_t>(slot.blend)] = true;
    }
    // The shader is requested only when some slot has a dark colour; otherwise it stays null and
    // the loop below does not run.
    const std::shared_ptr<Platform::Shader> twoColor =
        std::find(tinted.begin(), tinted.end(), true) != tinted.end() ? SpineTwoColorShader() : nullptr;
    // Sized even when nothing is tinted, because MaterialFor indexes this table for any valid
    // page.
    data->tintMaterials_.resize(data->materials_.size());
    for (size_t page = 0; page < data->materials_.size() && twoColor; ++page) {
        for (size_t blend = 0; blend < tinted.size(); ++blend) {
            if (!tinted[blend]) continue;
            // Starts from the blend material made above, so the two-colour copy keeps its texture
            // and blend factors and only the shader changes. The blend table must therefore be
            // filled first.
            auto material = std::make_shared<Platform::Material>(
                *data->MaterialFor(static_cast<int>(page), static_cast<Spine::BlendMode>(blend)));
            material->SetShader(twoColor);
            data->tintMaterials_[page][blend] = material;
            data->allMaterials_.push_back(std::move(material));
        }
    }
    return data;
}

// Looks for the two-colour copy first if asked, then the blend's own material, then the page's
// normal one. If only Normal and Additive are in use, asking for Screen on page 0 gives page 0's
// normal material. With two pages, page 2 or -1 gives null.
std::shared_ptr<Platform::Material> SpineData::MaterialFor(int page, Spine::BlendMode blend, bool tintBlack) const {
    if (page < 0 || static_cast<size_t>(page) >= blendMaterials_.size()) return nullptr;
    if (tintBlack) {
        if (const auto& tinted = tintMaterials_[static_cast<size_t>(page)][static_cast<size_t>(blend)]) return tinted;
    }
    const auto& byBlend = blendMaterials_[static_cast<size_t>(page)];
    const std::shared_ptr<Platform::Material>& material = byBlend[static_cast<size_t>(blend)];
    return material ? material : byBlend[static_cast<size_t>(Spine::BlendMode::Normal)];
}

// The object lets go of its materials, which refer to the textures, before it destroys the
// textures themselves.
SpineData::~SpineData() {
    allMaterials_.clear();
    tintMaterials_.clear();
    blendMaterials_.clear();
    materials_.clear();
    for (const auto& texture : textures_) App::TextureLoader::DestroyTexture(texture);
}

}  // namespace Taleweave::Player::Scene2DNodes
