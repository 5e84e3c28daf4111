/*
 * Builds a live DragonBones character from a scene description and keeps it drawn, animated and
 * tappable. DragonbonesNode::Create parses the atlases and the skeleton under a temporary
 * registration, builds the armature and hands it with its materials to a DragonbonesNodeInstance.
 * From then on time changes go through AdvanceArmature, which moves the armature, rebuilds the
 * meshes in Redraw and lastly tells the event listeners. The geometry kept by Redraw also serves
 * HitTest, so what can be tapped matches what was last drawn. Slot changes wait in a pending map
 * until the next UpdateStep. After Destroy the node has no armature, and that is how the other
 * methods recognise a dead one.
 */
#include "player/scene/dragonbones/dragonbones_node.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "player/scene/dragonbones/dragonbones_interaction.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/render_binding.h"
#include "player/scene/scene2d.h"
#include "player/skeletal/dragonbones/factory.h"

namespace Taleweave::Player::Scene2DNodes {

namespace DB = DragonBones;

namespace {

// Later draw batches of one character lie this much nearer the viewer than earlier ones.
constexpr float kPartZStep = 0.0001f;

// Both kinds of character material come from here and differ in the destination factor alone: 10
// for an atlas page, 1 for the additive copy made in Redraw.
std::shared_ptr<Platform::Material> NewMaterial(const std::shared_ptr<Platform::Shader>& shader, int destination) {
    auto material = std::make_shared<Platform::Material>(shader);
    material->SetInt("_SrcBlend", 5);
    material->SetInt("_DstBlend", destination);
    material->SetInt("_BlendOp", 0);
    return material;
}

// Removes what was registered under a temporary name, on every way out of a scope.
class RegistrationGuard {
public:
    // Keeps a reference and a view, not copies, so both the factory and the text of the name must
    // outlive the guard. The callers pass constants for the name.
    RegistrationGuard(DB::Factory& factory, std::string_view name) : factory_(factory), name_(name) {}
    ~RegistrationGuard() {
        // Clearing both registries lets the next character or skin use the same temporary name
        // without meeting this one's pages or skeleton.
        factory_.RemoveTextureAtlasData(name_);
        factory_.RemoveSkeletonData(name_);
    }
    // A copy would remove the registrations when it dies, while the first guard's scope may still
    // need them.
    RegistrationGuard(const RegistrationGuard&) = delete;
    RegistrationGuard& operator=(const RegistrationGuard&) = delete;

private:
    DB::Factory& factory_;
    std::string_view name_;
};

// The story's registrations with the runtime: a new story starts with none.
}  // namespace

// However often a character is built, its lines are logged once for the type that builds it.
void DragonbonesNode::WarnUnsupported(const std::string& path, const DB::Armature& armature) {
    // Walks the armature and the child armatures in its slots, breadth first, with a list instead
    // of recursion. The list grows during the loop, so it is read by index: push_back may move its
    // storage.
    std::vector<const DB::Armature*> todo{&armature};
    for (std::size_t i = 0; i < todo.size(); ++i) {
        const DB::ArmatureData& data = todo[i]->Data();
        for (const DB::Slot& slot : todo[i]->Slots()) {
            for (const DB::DisplayEntry& e : slot.Displays()) {
                if (e.child) todo.push_back(e.child.get());
            }
        }
        // The test for an empty list comes first, so armatures with nothing to report add no key.
        // The line break between path and name keeps pairs such as "a" + "bc" and "ab" + "c"
        // apart.
        if (data.unsupported.empty() || !warned_.insert(path + "\n" + data.name).second) continue;
        std::string line = "DragonBones data " + path + ": armature \"" + data.name + "\" is drawn without ";
        // The separator goes before each entry but the first: two entries x and y give "x; y".
        for (std::size_t k = 0; k < data.unsupported.size(); ++k) line += (k > 0 ? "; " : "") + data.unsupported[k];
        Platform::ProcessLog().Warning(line);
    }
}

// The whole text is the key, so the same refusal is logged once per type object, while another
// path or another reason gives a new line.
void DragonbonesNode::WarnRefused(const std::string& line) {
    if (warned_.insert(line).second) Platform::ProcessLog().Warning(line);
}

// ---- the factory ----

DragonbonesNode::DragonbonesNode()
    : _shader(FindNodeShader(kImageShaderName)), factory_(std::make_shared<DB::Factory>()) {}

// The description type is the key of the registration, so enabling and disabling must name the
// same one.
void DragonbonesNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void DragonbonesNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

// Preload requests this list and Create looks the data up by it. Both must go through here, or
// Create would ask for a key that was not loaded.
std::vector<std::string> DragonbonesNode::Description::ResourcePaths() const {
    return CharacterPaths(path, atlasPaths);
}

std::optional<Scene2D::DescriptionList> DragonbonesNode::Expand(const Scene2D::DescriptionPtr&,
                                                                const Scene2D::Variables*) {
    return std::nullopt;
}

void DragonbonesNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    preloader.SetRetention<Loader>(kLoaderCacheLimit);
    const auto* desc = dynamic_cast<const Description*>(description.get());
    // A description of another type, or one without a path, asks for nothing.
    if (desc == nullptr || !desc->path || desc->path->empty()) return;
    preloader.Request<Loader>(desc->ResourcePaths());
}

// Parses each atlas, registers it under the given name and gives it a material of its own, in the
// order of the input. A missing or unreadable document throws and the materials made so far are
// dropped; the caller's guard removes the atlases already registered.
DragonbonesNode::MaterialList DragonbonesNode::BuildAtlasMaterials(DB::Factory& factory, std::string_view name,
                                                                   const std::shared_ptr<Platform::Shader>& shader,
                                                                   const std::vector<DragonBonesData::Atlas>& atlases) {
    MaterialList materials;
    for (const auto& [document, texture, path] : atlases) {
        const std::string what =
            "DragonBones atlas " + (path.empty() ? std::string() : path + " ") + "cannot be read: ";
        if (!document) throw std::runtime_error(what + "no document");
        DB::ParseResult<DB::TextureAtlasData> parsed = factory.ParseTextureAtlasData(*document, std::string(name));
        if (!parsed) throw std::runtime_error(what + parsed.error());
        const std::shared_ptr<DB::TextureAtlasData>& atlas = *parsed;
        auto material = NewMaterial(shader, 10);
        if (texture) {
            texture->SetWrapMode(Platform::TextureWrapMode::Clamp);
            material->SetMainTexture(texture);
            // A size below 2 counts as not given and is taken from the texture: width 0 with a
            // 1024 wide texture becomes 1024, while a stated 2048 stays even if the texture is
            // smaller. The max keeps a negative size from wrapping round in the unsigned field.
            if (atlas->width < 2) atlas->width = static_cast<std::uint32_t>(std::max(0, texture->Width()));
            if (atlas->height < 2) atlas->height = static_cast<std::uint32_t>(std::max(0, texture->Height()));
        }
        // The material is owned through the returned list and outlives the temporary registration,
        // so the atlas must not dispose of it when it is removed.
        atlas->autoDisposeMaterial = false;
        atlas->material = material;
        materials.push_back(std::move(material));
    }
    return materials;
}

// Drops this list's references; a material that something else still holds lives on.
void DragonbonesNode::ReleaseMaterials(MaterialList* materials) {
    if (materials == nullptr) return;
    materials->clear();
}

// Returns null whenever the character cannot be shown. A missing layer, path or resource is passed
// over silently, while data that is present but unusable is logged through WarnRefused.
std::shared_ptr<Scene2D::Node> DragonbonesNode::Create(IResourceSource* resources,
                                                       const Scene2D::DescriptionPtr& description,
                                                       const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    if (!desc->layer || desc->layer->empty()) return nullptr;
    SceneTransform* layerObject = parent->GetOrAdd(*desc->layer);
    if (layerObject == nullptr) return nullptr;
    if (resources == nullptr || !desc->path) return nullptr;
    std::shared_ptr<DragonBonesData> data = resources->Get<DragonBonesData>(desc->ResourcePaths());
    if (!data || !data->armature) return nullptr;

    DB::Factory& factory = RuntimeFactory();
    // Stands before the first parse, so each return below, early or not, clears the temporary
    // name.
    RegistrationGuard guard(factory, kTmpID);
    MaterialList materials;
    try {
        materials = BuildAtlasMaterials(factory, kTmpID, _shader, data->atlases);
    } catch (const std::runtime_error& e) {
        WarnRefused(e.what());
        return nullptr;
    }
    DB::ParseResult<DB::SkeletonData> parsed = factory.ParseSkeletonData(*data->armature, std::string(kTmpID));
    if (!parsed) {
        WarnRefused("DragonBones data cannot be read (" + *desc->path + "): " + parsed.error());
        return nullptr;
    }
    std::shared_ptr<DB::SkeletonData> skeleton = *parsed;
    std::string name;
    // A named armature wins over the first in the data. With armatures "body" and "hat" and no
    // name in the description, "body" is built; with the name "hat", the second.
    if (desc->armature) {
        name = *desc->armature;
    } else if (!skeleton->armatures.empty()) {
        name = skeleton->armatures.front()->name;
    } else {
        WarnRefused("DragonBones data " + *desc->path + " has no armature");
        return nullptr;
    }
    // Checked before building, so that a wrong name gets a message of its own. This matters for a
    // name from the description; one taken from the list above is there already.
    if (!skeleton->FindArmature(name)) {
        WarnRefused("DragonBones data " + *desc->path + " has no armature \"" + name + "\"");
        return nullptr;
    }
    std::unique_ptr<DB::Armature> armature;
    // Stands in the log when the factory returns null without throwing; an exception replaces it
    // with its own text.
    std::string reason = "nothing was built";
    try {
        armature = factory.BuildArmature(name, kTmpID);
    } catch (const std::exception& e) {
        armature.reset();
        reason = e.what();
    }
    if (!armature) {
        WarnRefused("DragonBones armature \"" + name + "\" of " + *desc->path + " cannot be built: " + reason);
        return nullptr;
    }
    WarnUnsupported(*desc->path, *armature);

    // Created after the last step that can be refused, so a character that fails to build leaves
    // no empty object under the layer.
    SceneTransform& object = SceneTransform::Create(layerObject->GetWorld(), desc->id, layerObject);
    // The data's frame has y downwards; the scene's has it upwards.
    object.SetLocalScale({1.0f, -1.0f, 1.0f});
    auto node = DragonbonesNodeInstance::Create(parent, object, std::move(armature), std::move(materials), desc);
    // The type and the factory are set after construction, so nothing the constructor calls may
    // count on them.
    node->type_ = Platform::Handle<DragonbonesNode>(this);
    node->factory_ = factory_;
    // The constructor has already drawn the first pose and made its part objects, so the layer has
    // to reach these children too.
    node->SetLayer(layerObject->RenderLayer());
    // The negative time asks Animate for endless play instead of a fixed position.
    if (desc->animation && !desc->animation->empty()) node->Animate(*desc->animation, -1.0f);
    return node;
}

// ---- the live node ----

DragonbonesNodeInstance::DragonbonesNodeInstance(SceneTransform& armatureObject, std::unique_ptr<DB::Armature> armature,
                                                 MaterialList materials,
                                                 std::shared_ptr<const DragonbonesNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()),
      materials_(std::move(materials)),
      armatureObject_(&armatureObject),
      armature_(std::move(armature)),
      desc_(std::move(desc)) {
    // Checked in the body because the base class reads the id from the parameter before it is
    // moved into desc_. The lines below use both pointers without further tests.
    if (!desc_ || !armature_) throw std::invalid_argument("a DragonBones node needs its description and armature");
    layerName_ = desc_->layer;
    if (desc_->interaction) interactionStates_ = DragonbonesInteraction::MakeStates(*armature_, *desc_->interaction);
    // Draws the pose before any animation. An additive slot can lead to AddMaterials already here,
    // which works because materials_ was filled in the initializer list.
    Redraw();
}

DragonbonesNodeInstance::~DragonbonesNodeInstance() = default;

std::shared_ptr<DragonbonesNodeInstance> DragonbonesNodeInstance::Create(
    const std::shared_ptr<TransformNodeInstance>& parent, SceneTransform& armatureObject,
    std::unique_ptr<DB::Armature> armature, MaterialList materials,
    std::shared_ptr<const DragonbonesNode::Description> desc) {
    // The node has to be owned by a shared_ptr: AdvanceArmature calls shared_from_this to keep it
    // alive while listeners run.
    return TransformNodeInstance::Attach(
        std::make_shared<DragonbonesNodeInstance>(armatureObject, std::move(armature), std::move(materials),
                                                  std::move(desc)),
        parent);
}

// Moves the whole character, while its parts keep their small offsets inside it. With 50 batches
// the last part lies 0.0049 in front of the first, so characters placed closer together than that
// can interleave.
void DragonbonesNodeInstance::SetZ(float z) {
    if (SceneTransform* o = armatureObject_.Get()) {
        Platform::Vector3 p = o->LocalPosition();
        p.z = z;
        o->SetLocalPosition(p);
    }
}

void DragonbonesNodeInstance::SetActive(bool active) {
    if (SceneTransform* o = armatureObject_.Get()) o->SetActive(active);
}

// Tints the page materials and the additive copies alike, since both are in materials_. The values
// are kept for materials that join later through AddMaterials.
void DragonbonesNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    if (!layerName_ || *layerName_ != layer || !materials_) return;
    // The keyword is switched on at the first saturation that differs from 1 by more than 0.001,
    // and stays on: a return to 1 is done through the _Saturation value alone.
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled_) {
        for (const auto& m : *materials_) m->EnableKeyword("SATURATION");
        saturationEnabled_ = true;
    }
    for (const auto& m : *materials_) {
        // The alpha stays the material's own; the alpha of the given colour is ignored.
        m->SetMainColor({color.r, color.g, color.b, m->MainColor().a});
        m->SetFloat("_Saturation", saturation);
    }
    tint_ = color;
    saturation_ = saturation;
}

// Brings new materials to the state SetLayerColor left, so a new skin or a first additive slot
// does not appear untinted. On a destroyed node they are simply dropped.
void DragonbonesNodeInstance::AddMaterials(MaterialList added) {
    if (!materials_) return;
    for (auto& m : added) {
        if (saturationEnabled_) m->EnableKeyword("SATURATION");
        if (tint_) {
            m->SetMainColor({tint_->r, tint_->g, tint_->b, m->MainColor().a});
            m->SetFloat("_Saturation", saturation_);
        }
        materials_->push_back(std::move(m));
    }
}

// A negative t loops the animation, and any other t is a fraction of its duration to stand at. An
// empty name stops everything; an unknown name changes nothing.
void DragonbonesNodeInstance::Animate(const std::string& animation, float t) {
    if (!armature_) return;
    if (animation.empty()) {
        armature_->StopAll();
        return;
    }
    if (!armature_->HasAnimation(animation)) return;
    if (t < 0.0f) {
        animationState_ = armature_->Play(animation, -1);
        AdvanceArmature(0.0f);  // shows its first frame at once
        return;
    }
    // A state from an earlier call with a fraction is reused, so its current time still counts. A
    // looping state, or one of another animation, is replaced by a single play that UpdateStep
    // does not move on.
    if (!animationState_ || animationState_->Name() != animation || animationState_->PlayTimes() <= 0) {
        animationState_ = armature_->Play(animation, 1);
    }
    // With a duration of 2 and t = 0.75 the target is 1.5. From 0.5 the armature advances by 1.0;
    // from 1.8 the time is set back to 1.5 and an advance by zero shows it.
    const float target = animationState_->Duration() * t;
    const float current = animationState_->CurrentTime();
    if (target < current) {
        animationState_->SetCurrentTime(target);
        AdvanceArmature(0.0f);
    } else {
        AdvanceArmature(target - current);
    }
}

// Gives the box around the visible parts in world space. On false the box is the default one, so a
// caller does not see values from an earlier call.
bool DragonbonesNodeInstance::GetBounds(Platform::Bounds& bounds) {
    bounds = Platform::Bounds{};
    SceneTransform* o = armatureObject_.Get();
    if (o == nullptr || !o->ActiveInHierarchy()) return false;
    bool any = false;
    for (const DrawPart& part : parts_) {
        SceneTransform* p = part.object.Get();
        // Parts left over from a frame with more batches are inactive, and their old meshes must
        // not widen the box.
        if (p == nullptr || !p->ActiveSelf() || !part.mesh) continue;
        const Platform::Bounds b = part.mesh->GetBounds().Transformed(p->LocalToWorld());
        // The first part replaces the default box instead of being added to it, which would count
        // that box as part of the character.
        if (!any) {
            bounds = b;
            any = true;
        } else {
            bounds.Encapsulate(b);
        }
    }
    return any;
}

// Tests the box first as a cheap refusal, then the drawn triangles and the texel under the point.
// The box's own z is used, so x and y alone decide.
bool DragonbonesNodeInstance::HitTest(Platform::Vector2 point) {
    Platform::Bounds box;
    if (!GetBounds(box) || !box.Contains({point.x, point.y, box.center.z})) return false;
    // A step of zero seconds applies waiting slot displays, so the exact test reads the geometry
    // they lead to.
    UpdateStep(0.0f, false);
    // Fetched after the step, since a listener called from it may have destroyed the node.
    SceneTransform* o = armatureObject_.Get();
    if (o == nullptr) return false;
    // Takes the point into the armature's frame, y flip included, because geometry_ is kept in
    // that frame.
    const Platform::Vector3 p = o->InverseTransformPoint({point.x, point.y, 0.0f});
    // The texel under the point: from the page's CPU copy, else from the alpha mask the page
    // keeps once uploaded, so the tap is as exact as the drawing without a read-back.
    return geometry_.HitTest(p.x, p.y, [](const DB::TextureAtlasData* atlas, float u, float v) {
        // An atlas without a readable page counts as transparent, so it cannot be hit.
        if (atlas == nullptr || !atlas->material) return 0.0f;
        const auto material = std::static_pointer_cast<Platform::Material>(atlas->material);
        const auto texture = std::dynamic_pointer_cast<Platform::Texture2D>(material->MainTexture());
        if (!texture) return 0.0f;
        const int w = texture->Width();
        const int h = texture->Height();
        if (w <= 0 || h <= 0) return 0.0f;
        // The clamp catches the far edge: with 256 texels, u = 0.5 gives 128, but u = 1.0 would
        // give 256 and is held at 255.
        const int x = std::clamp(static_cast<int>(std::floor(u * static_cast<float>(w))), 0, w - 1);
        const int y = std::clamp(static_cast<int>(std::floor(v * static_cast<float>(h))), 0, h - 1);
        return texture->IsCovered(x, y) ? 1.0f : 0.0f;
    });
}

std::optional<std::vector<std::string>> DragonbonesNodeInstance::GetLayers() {
    if (!layerName_) return std::nullopt;
    return std::vector<std::string>{*layerName_};
}

void DragonbonesNodeInstance::Update(float dt) { UpdateStep(dt, true); }

// Slot displays come first, so that the advance and the interaction work on the new ones.
void DragonbonesNodeInstance::UpdateStep(float dt, bool pointer) {
    if (!armature_) return;
    if (displaysDirty_) ApplyPendingDisplays();
    // Play counts below 1 mean looping. An animation placed by a fraction stands still here until
    // Animate is called again.
    if (animationState_ && animationState_->PlayTimes() < 1) AdvanceArmature(dt);
    // Tested after the advance, because a listener may have destroyed the node there and Destroy
    // resets these states.
    if (interactionStates_)
        DragonbonesInteraction::Step(*interactionStates_, armatureObject_.Get(), type_.Get(), dt, pointer);
}

// Turns each waiting display name into its position in the slot's list, then makes the armature
// refresh. With the list "open", "closed" the name "closed" gives 1; an unknown or absent name
// gives -1, which hides the slot.
void DragonbonesNodeInstance::ApplyPendingDisplays() {
    bool changed = false;
    const SlotDisplayMap* map = GetSlotDisplays();
    for (const auto& [slotName, display] : pendingDisplays_) {
        DB::Slot* slot = armature_->FindSlot(slotName);
        // A slot the armature lacks is skipped and does not count as a change, so it causes no
        // refresh.
        if (slot == nullptr) continue;
        int index = -1;
        // A slot without a list in the default skin (or no default skin) shows nothing.
        if (map != nullptr && display) {
            if (const auto it = map->find(slotName); it != map->end()) {
                const auto found = std::find(it->second.begin(), it->second.end(), *display);
                if (found != it->second.end()) index = static_cast<int>(found - it->second.begin());
            }
        }
        slot->SetDisplayIndex(index);
        changed = true;
    }
    pendingDisplays_.clear();
    displaysDirty_ = false;
    if (!changed) return;
    // The refresh moves the time to and fro: what it passes on the way is not played.
    ++eventsMuted_;
    if (!animationState_) {
        AdvanceArmature(1.0f);
        --eventsMuted_;
        return;
    }
    const float t = animationState_->CurrentTime();
    // The time has to really move for the refresh. At 1.2 it goes to 0 and back; close to 0 that
    // would be no move, so it goes half the duration ahead instead.
    if (t > 0.01f) {
        animationState_->SetCurrentTime(0.0f);
        AdvanceArmature(0.0f);
    } else {
        AdvanceArmature(animationState_->Duration() * 0.5f);
    }
    animationState_->SetCurrentTime(t);
    // A looping animation needs no draw here: UpdateStep, the caller, advances it right after. One
    // that stands still would otherwise keep showing the detour's pose.
    if (animationState_->PlayTimes() >= 1) AdvanceArmature(0.0f);
    --eventsMuted_;
}

// Can be called again without harm: the object handle is empty by then and the other resets do
// nothing twice. The shared_ptr to the node may live on, so resetting armature_ is what marks it
// as gone.
void DragonbonesNodeInstance::Destroy() {
    if (SceneTransform* o = armatureObject_.Get()) {
        o->SetActive(false);
        o->DestroyObject();
    }
    armatureObject_.Reset();
    parts_.clear();
    armature_.reset();
    interactionStates_.reset();
    additive_.clear();
    additiveAtlases_.clear();
    keepAlive_.clear();
    listeners_.clear();
    if (materials_) DragonbonesNode::ReleaseMaterials(&*materials_);
    materials_.reset();
}

// A missing bone or a destroyed node gives (0, 0), which a caller cannot tell from a real point
// there. With an unscaled layer and the object at (100, 200), a bone at (10, 30) gives (110, 170),
// because y is flipped.
Platform::Vector2 DragonbonesNodeInstance::GetBoneWorldPoint(std::string_view boneName) const {
    if (!armature_) return {0.0f, 0.0f};
    const DB::Bone* bone = armature_->FindBone(boneName);
    const SceneTransform* o = armatureObject_.Get();
    if (bone == nullptr || o == nullptr) return {0.0f, 0.0f};
    const Platform::Vector3 w = o->TransformPoint({bone->Global().x, bone->Global().y, 0.0f});
    return {w.x, w.y};
}

// Reaches the parts that exist now; those Redraw makes later copy the layer from the armature
// object.
void DragonbonesNodeInstance::SetLayer(int renderLayer) {
    if (SceneTransform* o = armatureObject_.Get()) o->SetRenderLayerRecursively(renderLayer);
}

// Built at the first request and then kept, also through ReplaceSkin. Without a default skin
// nothing is kept and the result is null.
const DragonbonesNodeInstance::SlotDisplayMap* DragonbonesNodeInstance::GetSlotDisplays() {
    if (slotDisplays_) return &*slotDisplays_;
    if (!armature_) return nullptr;
    const DB::SkinData* skin = armature_->Data().DefaultSkin();
    if (skin == nullptr) return nullptr;
    slotDisplays_.emplace();
    for (const DB::Slot& slot : armature_->Slots()) {
        const std::vector<DB::DisplayData>* displays = skin->Displays(slot.Name());
        if (displays == nullptr) continue;
        std::vector<std::string> names;
        names.reserve(displays->size());
        // The order must stay that of the skin, because ApplyPendingDisplays uses a name's
        // position as the display index.
        for (const DB::DisplayData& d : *displays) names.push_back(d.name);
        (*slotDisplays_)[slot.Name()] = std::move(names);
    }
    return &*slotDisplays_;
}

// Records the wish alone; the next UpdateStep carries it out. A later call for the same slot
// replaces an earlier one, and no value means that the slot shows nothing.
void DragonbonesNodeInstance::SetSlotDisplay(const std::string& slot, std::optional<std::string> display) {
    pendingDisplays_[slot] = std::move(display);
    displaysDirty_ = true;
}

// Swaps the displays for those of the first armature's default skin in the data, while the
// skeleton and the running animation stay. Whatever is refused before the swap leaves the displays
// as they were.
void DragonbonesNodeInstance::ReplaceSkin(const std::shared_ptr<DragonBonesData>& data) {
    if (!materials_ || materials_->empty() || !armature_) return;
    // New pages use the shader of the node's first material, so a node without materials cannot
    // take a skin.
    const std::shared_ptr<Platform::Shader> shader = materials_->front()->GetShader();
    if (!data || !shader) return;
    // Slot changes still waiting were asked of the present skin and are applied before the swap.
    UpdateStep(0.0f, false);

    // A node its type did not make registers its skins with a runtime of its own.
    if (!factory_) factory_ = std::make_shared<DB::Factory>();
    DB::Factory& factory = *factory_;
    RegistrationGuard guard(factory, DragonbonesNode::kTmpSkinID);
    // Said once for the type that made this node, however often the skin is shown.
    const auto refuse = [this](const std::string& line) {
        if (DragonbonesNode* type = type_.Get()) {
            type->WarnRefused(line);
        } else {
            Platform::ProcessLog().Warning(line);
        }
    };
    // Kept apart from the node's own materials until the swap is done, so a refused skin leaves
    // none behind.
    MaterialList added;
    try {
        added = DragonbonesNode::BuildAtlasMaterials(factory, DragonbonesNode::kTmpSkinID, shader, data->atlases);
    } catch (const std::exception& e) {
        refuse(e.what());
        return;
    }
    if (!data->armature) return;
    const std::string skinFile = "DragonBones skin data " + (data->path.empty() ? std::string() : data->path + " ");
    DB::ParseResult<DB::SkeletonData> parsed =
        factory.ParseSkeletonData(*data->armature, std::string(DragonbonesNode::kTmpSkinID));
    if (!parsed) {
        refuse(skinFile + "cannot be read: " + parsed.error());
        return;
    }
    const std::shared_ptr<DB::SkeletonData> skeleton = *parsed;
    if (skeleton->armatures.empty()) {
        refuse(skinFile + "has no armature");
        return;
    }
    const auto& first = skeleton->armatures.front();
    const DB::SkinData* skin = first->DefaultSkin();
    if (skin == nullptr) {
        refuse(skinFile + "has no skin in its armature \"" + first->name + "\"");
        return;
    }
    factory.ReplaceSkin(*armature_, skeleton, *first, *skin, DragonbonesNode::kTmpSkinID);
    // Raised before the advance below, so a delivery of events that is under way further up the
    // call stack stops after the listener that changed the skin.
    ++skinGeneration_;
    // The new displays draw with these materials: tinted and released with the node's own.
    AddMaterials(std::move(added));
    AdvanceArmature(0.0f);
}

// Redraws before it tells the listeners, so they find the geometry of the new time. Zero seconds
// is a valid step that just shows the present state.
void DragonbonesNodeInstance::AdvanceArmature(float seconds) {
    if (!armature_) return;
    armature_->Advance(seconds);
    Redraw();
    // Events that are muted or have no listener are dropped, not saved, so they cannot turn up at
    // a later advance.
    if (eventsMuted_ > 0 || listeners_.empty() || armature_->Events().empty()) {
        armature_->ClearEvents();
        return;
    }
    // A listener may animate, re-skin or destroy this node: the events and the listeners are
    // taken first, and the node is kept alive through the calls.
    const std::vector<DB::AnimationEvent> events = armature_->Events();
    armature_->ClearEvents();
    // A listener removed during the delivery is still called for the events left in this round,
    // and one added during it waits for the next. Each event goes to the listeners in the order
    // they were added.
    const auto listeners = listeners_;
    const std::shared_ptr<DragonbonesNodeInstance> keep =
        std::static_pointer_cast<DragonbonesNodeInstance>(shared_from_this());
    const unsigned generation = skinGeneration_;
    for (const DB::AnimationEvent& e : events) {
        for (const auto& [id, listener] : listeners) {
            // Gone with a new skin or the node: the events left may name what went with it.
            if (!armature_ || skinGeneration_ != generation) return;
            (*listener)(*this, e);
        }
    }
}

// Returns 0 for an empty listener. Numbers count upwards and a removed one is not given out again,
// so an old number cannot remove someone else's listener.
int DragonbonesNodeInstance::AddEventListener(EventListener listener) {
    if (!listener) return 0;
    // Held by shared_ptr, so that a listener which removes itself stays alive until its call
    // returns.
    listeners_.emplace_back(++lastListenerId_, std::make_shared<EventListener>(std::move(listener)));
    return lastListenerId_;
}

void DragonbonesNodeInstance::RemoveEventListener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

// Gives each draw batch a part object with its own mesh and renderer. Parts are reused from frame
// to frame and hidden when there are too many, so a changing number of batches does not create and
// destroy objects.
void DragonbonesNodeInstance::Redraw() {
    SceneTransform* o = armatureObject_.Get();
    if (!armature_ || o == nullptr) return;
    armature_->BuildGeometry(geometry_);
    const std::size_t batches = geometry_.batches.size();
    for (std::size_t i = 0; i < batches; ++i) {
        const DB::Geometry::Batch& batch = geometry_.batches[i];
        if (i >= parts_.size()) {
            DrawPart part;
            SceneTransform& t = SceneTransform::Create(o->GetWorld(), o->Name() + "_part", o);
            t.SetRenderLayer(o->RenderLayer());
            // Batches come in drawing order, so a higher index lies nearer the viewer: the third,
            // with i = 2, sits at z = -0.0002.
            t.SetLocalPosition({0.0f, 0.0f, -kPartZStep * static_cast<float>(i)});
            part.object = &t;
            part.mesh = std::make_shared<Platform::Mesh>();
            part.renderer = std::make_shared<Platform::MeshRenderer>();
            part.renderer->SetMesh(part.mesh);
            t.GetObject().AddComponent<RenderBinding>(part.renderer);
            parts_.push_back(std::move(part));
        }
        DrawPart& part = parts_[i];
        SceneTransform* t = part.object.Get();
        // The part's object may have been destroyed from outside. Its place in parts_ stays, which
        // keeps part i matched to batch i.
        if (t == nullptr) continue;
        const std::size_t first = static_cast<std::size_t>(batch.vertexStart);
        const std::size_t count = static_cast<std::size_t>(batch.vertexCount);
        std::vector<Platform::Vector3> positions(count);
        std::vector<Platform::Vector2> uvs(count);
        std::vector<Platform::Color> colors(count);
        for (std::size_t v = 0; v < count; ++v) {
            // The arrays are flat, with two numbers per position and uv and four per colour. With
            // vertexStart 10 and v = 3, at is 13: the position is read from 26 and 27, the colour
            // from 52 to 55.
            const std::size_t at = first + v;
            positions[v] = {geometry_.positions[at * 2], geometry_.positions[at * 2 + 1], 0.0f};
            uvs[v] = {geometry_.uvs[at * 2], geometry_.uvs[at * 2 + 1]};
            colors[v] = {geometry_.colors[at * 4], geometry_.colors[at * 4 + 1], geometry_.colors[at * 4 + 2],
                         geometry_.colors[at * 4 + 3]};
        }
        // Copied unchanged, although the vertices above are copied from the batch's start. The
        // indices must therefore count from the batch's own first vertex and fit in 16 bits.
        std::vector<std::uint16_t> indices(geometry_.indices.begin() + batch.indexStart,
                                           geometry_.indices.begin() + batch.indexStart + batch.indexCount);
        // The old triangles go first, so they are not left pointing past the end of a shorter
        // vertex list.
        part.mesh->Clear();
        part.mesh->SetVertices(std::move(positions));
        part.mesh->SetUVs(std::move(uvs));
        part.mesh->SetColors(std::move(colors));
        part.mesh->SetIndices(std::move(indices), 0, true);

        // The cast is unchecked: it relies on BuildAtlasMaterials having stored a
        // Platform::Material in the atlas.
        std::shared_ptr<Platform::Material> material =
            batch.atlas != nullptr ? std::static_pointer_cast<Platform::Material>(batch.atlas->material) : nullptr;
        if (material && batch.blend == DB::BlendMode::Add) {
            // Additive slots draw with a copy of the page's material that adds.
            const auto found = std::find(additiveAtlases_.begin(), additiveAtlases_.end(), batch.atlas);
            // additiveAtlases_ and additive_ run in parallel: the position of an atlas in one is
            // that of its copy in the other. Each page is thus copied once, however many additive
            // batches use it.
            if (found != additiveAtlases_.end()) {
                material = additive_[static_cast<std::size_t>(found - additiveAtlases_.begin())];
            } else {
                auto copy = NewMaterial(material->GetShader(), 1);
                copy->SetMainTexture(material->MainTexture());
                // Brings over the page's present colour, alpha included. AddMaterials below then
                // sets the saturation and enters the copy in materials_, so that later tints reach
                // it.
                copy->SetMainColor(material->MainColor());
                additiveAtlases_.push_back(batch.atlas);
                additive_.push_back(copy);
                AddMaterials({copy});
                material = copy;
            }
        }
        if (part.renderer->SharedMaterial() != material) part.renderer->SetSharedMaterial(material);
        if (!t->ActiveSelf()) t->SetActive(true);
    }
    // Batches that have gone since an earlier frame leave parts at the end; they are hidden and
    // kept for reuse.
    for (std::size_t i = batches; i < parts_.size(); ++i) {
        if (SceneTransform* t = parts_[i].object.Get(); t != nullptr && t->ActiveSelf()) t->SetActive(false);
    }
}

// Finds a node by id and remembers it weakly, so the cache does not keep it alive. A remembered
// node without an armature has been destroyed and is looked up afresh, since a new one may have
// taken its id.
std::shared_ptr<DragonbonesNodeInstance> DragonbonesNodeInstance::FindLive(
    std::weak_ptr<DragonbonesNodeInstance>& cache, const std::shared_ptr<TransformNodeInstance>& root,
    const std::optional<std::string>& id) {
    if (auto target = cache.lock(); target && target->GetArmature() != nullptr) return target;
    cache.reset();
    if (!root || !id) return nullptr;
    auto found = std::dynamic_pointer_cast<DragonbonesNodeInstance>(root->FindNode(*id));
    if (found && found->GetArmature() == nullptr) found.reset();
    // A failed search leaves the cache empty, so the next call searches again and can find a node
    // created in the meantime.
    cache = found;
    return found;
}

// ---- reflection ----

void Describe(Common::ClassBuilder<DragonbonesNode::Description::Area>& b) {
    using A = DragonbonesNode::Description::Area;
    // The registered name places Area inside Interaction, though in C++ it belongs to Description.
    // These strings do not follow the C++ names, so moving or renaming a type or member does not
    // change them.
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesNode+Description+Interaction+Area")
        .Field("x", &A::x)
        .Field("y", &A::y)
        .Field("w", &A::w)
        .Field("h", &A::h);
}

void Describe(Common::ClassBuilder<DragonbonesNode::Description::Interaction>& b) {
    using I = DragonbonesNode::Description::Interaction;
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesNode+Description+Interaction")
        .Field("bone", &I::bone)
        .Field("limitX", &I::limitX)
        .Field("limitY", &I::limitY)
        .Field("limitR", &I::limitR)
        .Field("wobbleFactor", &I::wobbleFactor)
        .Field("wobbleSpeed", &I::wobbleSpeed)
        .Field("weight", &I::weight)
        .Field("interactRadius", &I::interactRadius)
        .Field("interactArea", &I::interactArea)
        .Field("drawBorder", &I::drawBorder);
}

void Describe(Common::ClassBuilder<DragonbonesNode::Description>& b) {
    using D = DragonbonesNode::Description;
    // The type is registered under a second, shorter name as well, so data that uses either is
    // matched to this description.
    b.Name("Taleweave.Player.Scene2DNodes.DragonbonesNode+Description")
        .Alias("Taleweave.Player.DragonbonesNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("path", &D::path)
        .Field("atlasPaths", &D::atlasPaths)
        .Field("armature", &D::armature)
        .Field("layer", &D::layer)
        .Field("animation", &D::animation)
        .Field("interaction", &D::interaction);
}

}  // namespace Taleweave::Player::Scene2DNodes
