/*
 * Loads Spine characters and runs the live nodes that show them. Preload asks for a pair of
 * skeleton and atlas; the loader carries one shared LoadJob through chained callbacks (skeleton
 * text, atlas text, pictures) and ends in SpineData::Create. Create then fetches the finished data
 * under the same pair, builds a drawing object below the layer's transform and wraps it in a
 * SpineNodeInstance. The instance reaches that object through handles, which it tests on use
 * because the object can go before the node does, and it holds the data so that the shared
 * materials and textures stay alive.
 */
#include "player/scene/spine/spine_node.h"

#include <cmath>
#include <exception>
#include <stdexcept>

#include "assets/default_source.h"
#include "assets/texture_loader.h"
#include "common/resource_source.h"
#include "common/safe_path.h"
#include "common/utf8.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"
#include "player/engine/resource_cache.h"
#include "player/scene/nodes/image_shaders.h"
#include "player/scene/nodes/texture_loader.h"
#include "player/scene/render_binding.h"
#include "player/scene/spine/skeleton_animation.h"
#include "player/skeletal/spine/spine_error.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

// Reads a text resource; none for a missing path or file.
void LoadText(const std::string& path, std::function<void(std::optional<std::string>)> onLoaded) {
    if (path.empty()) {
        onLoaded(std::nullopt);
        return;
    }
    const std::shared_ptr<Common::IResourceSource> source = App::DefaultResourceSource();
    Common::IResourceSource::LoadData(
        source.get(), path,
        [onLoaded = std::move(onLoaded)](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            std::optional<std::string> text;
            // Decoded into a string of its own before release gives the bytes back; null data or a
            // negative size counts as a missing file.
            if (data != nullptr && size >= 0) text = Common::DecodeResourceText(data, static_cast<size_t>(size));
            if (release) release();
            onLoaded(std::move(text));
        });
}

std::string FileStem(std::string_view path) {
    if (const size_t slash = path.find_last_of('/'); slash != std::string_view::npos) path.remove_prefix(slash + 1);
    // The folder is cut off first, so a dot in a folder name does no harm: "v1.2/hero.png" gives
    // "hero", and "hero.v2.png" gives "hero.v2" because only the last dot counts.
    if (const size_t dot = path.find_last_of('.'); dot != std::string_view::npos) path = path.substr(0, dot);
    return std::string(path);
}

std::shared_ptr<Platform::Texture2D> Placeholder() {
    return Platform::Texture2D::Create(2, 2, Platform::PixelFormat::Argb32, false).texture;
}

// One character's loading: the texts, then every picture; completes once.
struct LoadJob {
    std::string skeletonPath;
    std::string atlasPath;
    std::string skeletonText;
    std::string atlasText;
    std::vector<std::string> texturePaths;
    std::vector<std::unique_ptr<TextureLoader>> loaders;
    std::vector<std::shared_ptr<Platform::Texture2D>> textures;
    size_t arrived = 0;
    std::shared_ptr<Platform::Shader> shader;  // of the materials (none: the image shader)
    SpineNode::Loader::Callback onLoaded;

    // Called once per page, with null for a picture that failed or was refused. Textures are
    // stored in order of arrival, not by index; that is enough because SpineData::Create pairs
    // them with pages by name.
    void TextureArrived(size_t index, std::shared_ptr<Platform::Texture2D> texture) {
        if (!texture) texture = Placeholder();
        // This name is what the page is matched by, so it must be set before Finish hands the
        // textures over.
        if (texture) texture->SetName(FileStem(texturePaths[index]));
        textures.push_back(std::move(texture));
        // Failures count as arrivals too: with three pages, the third arrival finishes the job
        // whatever the first two brought.
        if (++arrived == texturePaths.size()) Finish();
    }

    // Builds the data from what has arrived and reports through Done; a failed build or an
    // exception is logged and reported as null, so the caller still hears back.
    void Finish() {
        std::shared_ptr<SpineData> result;
        try {
            if (!shader) shader = FindNodeShader(kImageShaderName);
            const Platform::Material templateMaterial(shader);
            // The textures are given away here, even when the build fails, so the job has none
            // left to clean up.
            Common::Result<std::shared_ptr<SpineData>> created = SpineData::Create(
                atlasText, std::move(textures), templateMaterial, skeletonText, skeletonPath, atlasPath);
            if (!created) {
                Platform::ProcessLog().Warning("Unable to load spine data: " + created.error());
                return Done(nullptr);
            }
            result = *created;
            const std::vector<std::string>& unsupported = result->Skeleton()->unsupported;
            if (!unsupported.empty()) {
                std::string what;
                for (const std::string& entry : unsupported) what += (what.empty() ? "" : "; ") + entry;
                Platform::ProcessLog().Info("Spine skeleton " + skeletonPath +
                                            " holds what this player does not play or draw: " + what);
            }
        } catch (const std::exception& e) {
            Platform::ProcessLog().Warning("Unable to load spine data: " + skeletonPath + ": " + e.what());
            // The data may already be built when an exception comes while the list of unsupported
            // features is put together; it is dropped so that a logged failure delivers nothing.
            result.reset();
        }
        Done(std::move(result));
    }

    void Done(std::shared_ptr<SpineData> result) {
        // The loaders stay with the job until the last completion has returned.
        Callback done = std::move(onLoaded);
        if (done) done(std::move(result));
    }

    using Callback = SpineNode::Loader::Callback;
};

}  // namespace

// ---- the factory ----

std::shared_ptr<Platform::Shader> SpineNode::Loader::MaterialShader() {
    // Asked anew for each load, so a changed `_shader` reaches only data loaded afterwards;
    // materials already made keep theirs.
    const SpineNode* type = Scene2D::RegisteredNodeType<SpineNode>();
    return type != nullptr ? type->_shader : nullptr;
}

SpineNode::SpineNode() : _shader(FindNodeShader(kImageShaderName)) {}

// The type can be found only between OnEnable and OnDisable; outside that time MaterialShader
// returns none and Finish falls back to the image shader.
void SpineNode::OnEnable() { Scene2D::RegisterNodeType<Description>(this); }
void SpineNode::OnDisable() { Scene2D::UnregisterNodeType<Description>(this); }

std::optional<Scene2D::DescriptionList> SpineNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    return std::nullopt;
}

void SpineNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    preloader.SetRetention<Loader>(kCacheLimit);
    const auto* spine = dynamic_cast<const Description*>(description.get());
    if (spine == nullptr || !spine->path) return;
    // A missing atlas path is asked for as an empty string, exactly as in Create. Both must form
    // the same key, or Create would not find what was loaded here.
    preloader.Request<Loader>(*spine->path, {spine->atlasPath.value_or("")});
}

std::shared_ptr<Scene2D::Node> SpineNode::Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    if (!desc || !parent) return nullptr;
    // A description without a layer uses the layer with the empty name.
    SceneTransform* layer = parent->GetOrAdd(desc->layer.value_or(""));
    if (layer == nullptr) return nullptr;
    if (resources == nullptr || !desc->path) return nullptr;
    std::shared_ptr<SpineData> data = resources->Get<SpineData>(*desc->path, {desc->atlasPath.value_or("")});
    if (!data) return nullptr;

    // Declared outside the try so that the handler can destroy an object whose components were
    // only partly added.
    SceneTransform* go = nullptr;
    SkeletonAnimation* armature = nullptr;
    try {
        go = &SceneTransform::Create(layer->GetWorld(), desc->id, layer);
        go->SetRenderLayer(layer->RenderLayer());
        armature = &go->GetObject().AddComponent<SkeletonAnimation>(data);
        // The binding needs the armature's renderer, so the armature has to be added first.
        go->GetObject().AddComponent<RenderBinding>(armature->Renderer());
    } catch (const std::exception&) {
        if (go != nullptr) go->DestroyObject();
        return nullptr;
    }
    std::shared_ptr<SpineNodeInstance> node = SpineNodeInstance::Create(parent, *go, *armature, std::move(data), desc);
    // The skin goes on before the animation: SetSkin returns the slots to their setup pose and
    // advances the state by 0.001, which would disturb an animation already started.
    if (desc->skin && !desc->skin->empty()) node->SetSkin(desc->skin);
    // Any negative time selects looping playback.
    if (desc->animation && !desc->animation->empty()) node->Animate(*desc->animation, -1.0f);
    return node;
}

// ---- the loader ----

std::vector<std::string> SpineNode::Loader::TexturePaths(std::string_view atlasText, std::string_view atlasPath) {
    std::string text;
    text.reserve(atlasText.size());
    for (char c : atlasText) {
        // Carriage returns are dropped so that a line ending in "hero.png\r" still passes the
        // ".png" test below.
        if (c != '\r') text.push_back(c);
    }
    const size_t slash = atlasPath.find_last_of('/');
    const std::string directory =
        slash == std::string_view::npos ? std::string() : std::string(atlasPath.substr(0, slash));
    std::vector<std::string> paths;
    size_t pos = 0;
    // The bound includes the end of the text so that a last line without a newline is read as
    // well. For "a.png" (5 characters) no newline is found, pos becomes 6 and the loop stops.
    while (pos <= text.size()) {
        const size_t end = text.find('\n', pos);
        const std::string_view line =
            std::string_view(text).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() + 1 : end + 1;
        // The length is tested first because size() - 4 would wrap around on a shorter line. The
        // comparison is case-sensitive.
        if (line.size() < 4 || line.substr(line.size() - 4) != ".png") continue;
        const size_t first = line.find_first_not_of(" \t\v\f");
        std::string_view trimmed = line.substr(first == std::string_view::npos ? line.size() : first);
        // With the atlas "chars/hero.atlas", the line "  hero.png" gives "chars/hero.png"; an
        // atlas without a folder leaves the trimmed line as it is. A page named twice is listed
        // twice.
        paths.push_back(directory.empty() ? std::string(trimmed) : directory + "/" + std::string(trimmed));
    }
    return paths;
}

void SpineNode::Loader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    // The callback holds only a weak reference to the token, which dies with the loader. If the
    // loader is gone when the data arrives, the callback returns without touching it and lets the
    // data go.
    std::weak_ptr<Loader*> self = self_;
    Load(names, MaterialShader(), [self, onComplete = std::move(onComplete)](std::shared_ptr<SpineData> data) {
        const std::shared_ptr<Loader*> alive = self.lock();
        if (!alive) return;
        (*alive)->asset = std::move(data);
        if (onComplete) onComplete();
    });
}

void SpineNode::Loader::Release() { asset.reset(); }

// Runs the stages one after another. Each early exit reports null and returns, so no later stage
// can report a second time.
void SpineNode::Loader::Load(const std::vector<std::string>& paths, std::shared_ptr<Platform::Shader> shader,
                             Callback onLoaded) {
    const std::string skeletonPath = paths.size() > 0 ? paths[0] : std::string();
    const std::string atlasPath = paths.size() > 1 ? paths[1] : std::string();
    if (skeletonPath.empty()) {
        onLoaded(nullptr);
        return;
    }
    // The job is owned by the callbacks that capture it, so it lives on after this function has
    // returned.
    auto job = std::make_shared<LoadJob>();
    job->skeletonPath = skeletonPath;
    job->atlasPath = atlasPath;
    job->shader = std::move(shader);
    job->onLoaded = std::move(onLoaded);
    LoadText(skeletonPath, [job, atlasPath](std::optional<std::string> skeletonText) {
        if (!skeletonText || skeletonText->empty()) {
            job->onLoaded(nullptr);
            return;
        }
        job->skeletonText = std::move(*skeletonText);
        // The atlas is read only once the skeleton text is there. An empty atlas path comes back
        // from LoadText as none and ends the load.
        LoadText(atlasPath, [job, atlasPath](std::optional<std::string> atlasText) {
            if (!atlasText || atlasText->empty()) {
                job->onLoaded(nullptr);
                return;
            }
            job->atlasText = std::move(*atlasText);
            job->texturePaths = TexturePaths(job->atlasText, atlasPath);
            // With no page lines no picture would ever arrive to trigger Finish, so it is called
            // directly and SpineData::Create decides whether the atlas will do.
            if (job->texturePaths.empty()) {
                job->Finish();
                return;
            }
            // Start every load before any may complete at once, so that the count holds.
            const size_t count = job->texturePaths.size();
            for (size_t i = 0; i < count; ++i) job->loaders.push_back(std::make_unique<TextureLoader>());
            for (size_t i = 0; i < count; ++i) {
                const std::string& path = job->texturePaths[i];
                if (!Common::IsSafeRelativePath(path)) {
                    Platform::ProcessLog().Info("Refused atlas page path: " + path);
                    // A refused page must still be counted, or the job would wait for it forever.
                    job->TextureArrived(i, nullptr);
                    continue;
                }
                TextureLoader* loader = job->loaders[i].get();
                // The plain loader pointer stays valid because the job captured beside it owns the
                // loader.
                loader->Load({path}, [job, i, loader]() { job->TextureArrived(i, loader->asset); });
            }
        });
    });
}

// ---- the live node ----

SpineNodeInstance::SpineNodeInstance(SceneTransform& go, SkeletonAnimation& armature, std::shared_ptr<SpineData> data,
                                     std::shared_ptr<const SpineNode::Description> desc)
    : Scene2D::Node(desc ? std::string_view(desc->id) : std::string_view()),
      go_(&go),
      armature_(&armature),
      data_(std::move(data)),
      desc_(std::move(desc)) {
    // The base class is constructed before this check, which is why its id is chosen with a null
    // test of its own.
    if (!desc_ || !data_) throw std::invalid_argument("a Spine node needs its description and data");
    materials_ = data_->AllMaterials();
}

std::shared_ptr<SpineNodeInstance> SpineNodeInstance::Create(const std::shared_ptr<TransformNodeInstance>& parent,
                                                             SceneTransform& go, SkeletonAnimation& armature,
                                                             std::shared_ptr<SpineData> data,
                                                             std::shared_ptr<const SpineNode::Description> desc) {
    return TransformNodeInstance::Attach(
        std::make_shared<SpineNodeInstance>(go, armature, std::move(data), std::move(desc)), parent);
}

void SpineNodeInstance::SetZ(float z) {
    if (SceneTransform* go = go_.Get()) {
        // Only z is replaced, so the x and y of the drawing stay as they are.
        Platform::Vector3 p = go->LocalPosition();
        p.z = z;
        go->SetLocalPosition(p);
    }
}

void SpineNodeInstance::SetActive(bool active) {
    if (SceneTransform* go = go_.Get()) go->SetActive(active);
}

void SpineNodeInstance::SetLayerColor(const std::string& layer, Platform::Color color, float saturation) {
    // A node described without a layer ignores every layer colour.
    if (!desc_->layer || *desc_->layer != layer) return;
    // The tolerance keeps rounding noise from switching the keyword on: 1.0005 does not, 0.9 does.
    // Once on, it stays on, and a later return to 1 is made through the `_Saturation` value alone.
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled_) {
        for (const auto& material : materials_) material->EnableKeyword("SATURATION");
        saturationEnabled_ = true;
    }
    for (const auto& material : materials_) {
        material->SetMainColor({color.r, color.g, color.b, material->MainColor().a});
        material->SetFloat("_Saturation", saturation);
    }
}

// Covers three requests: an empty name stops everything, a negative time starts a loop, and any
// other time freezes the animation at a fraction of its length. An unknown name leaves the current
// animation running.
void SpineNodeInstance::Animate(const std::string& animation, float t) {
    SkeletonAnimation* armature = armature_.Get();
    if (armature == nullptr) return;
    Spine::AnimationState& state = armature->State();
    if (animation.empty()) {
        state.ClearTracks();
        trackEntry_.reset();
        return;
    }
    const Spine::Animation* found = armature->Skeleton().Data().FindAnimation(animation);
    if (found == nullptr) return;
    if (t < 0.0f) {
        try {
            // Nothing checks whether the same animation is already playing, so repeating the
            // request starts it again.
            trackEntry_ = state.SetAnimation(0, found, true);
        } catch (const std::exception& e) {
            Platform::ProcessLog().Info(std::string("Unable to set spine animation: ") + e.what());
        }
        return;
    }
    // Stepping through one animation with changing times keeps its entry. An entry left looping by
    // a negative time does not qualify and is replaced by a non-looping one.
    const bool reuse = trackEntry_ && trackEntry_->GetAnimation().Name() == animation && !trackEntry_->loop;
    if (!reuse) {
        try {
            std::shared_ptr<Spine::TrackEntry> entry = state.SetAnimation(0, found, false);
            // With the time scale at zero, frame updates do not move the pose; only the track time
            // set below does.
            entry->timeScale = 0.0f;
            trackEntry_ = std::move(entry);
        } catch (const std::exception& e) {
            Platform::ProcessLog().Info(std::string("Unable to set spine animation: ") + e.what());
        }
    }
    if (trackEntry_) {
        // For an animation 2 seconds long, a time of 0.25 sets the track to 0.5 seconds.
        trackEntry_->trackTime = trackEntry_->GetAnimation().Duration() * t;
        // Advancing by zero brings the new pose in without letting time pass.
        armature->Advance(0.0f);
    }
}

// The entry started here is not kept in `trackEntry_`, which follows the other form of Animate
// only.
void SpineNodeInstance::Animate(const std::optional<std::string>& animation, std::int32_t track, float /*weight*/,
                                float speed, float mix, bool loop) {
    SkeletonAnimation* armature = armature_.Get();
    if (armature == nullptr || !animation || animation->empty()) return;
    const Spine::Animation* found = armature->Skeleton().Data().FindAnimation(*animation);
    if (found == nullptr) return;
    Spine::AnimationState& state = armature->State();
    if (loop) {
        // Changing the current entry in place keeps its position, so asking again for a running
        // loop does not make it jump back to the start.
        if (const std::shared_ptr<Spine::TrackEntry> current = state.GetCurrent(track);
            current && current->GetAnimation().Name() == *animation) {
            current->mixDuration = mix;
            current->timeScale = speed;
            current->loop = true;
            armature->Advance(0.0f);
            return;
        }
    }
    try {
        std::shared_ptr<Spine::TrackEntry> entry = state.SetAnimation(track, found, loop);
        entry->mixDuration = mix;
        entry->timeScale = speed;
        armature->Advance(0.0f);
    } catch (const std::exception& e) {
        Platform::ProcessLog().Info(std::string("Unable to set spine animation: ") + e.what());
    }
}

void SpineNodeInstance::SetSkin(const std::optional<std::string>& skin) {
    SkeletonAnimation* armature = armature_.Get();
    if (armature == nullptr) return;
    try {
        if (!skin) throw Spine::SpineArgumentError("no skin name given");
        // Comes first because it throws for an unknown skin, which skips the steps below and
        // leaves the pose alone.
        armature->Skeleton().SetSkin(*skin);
        // Slots may still show attachments of the previous skin. They go back to the setup pose,
        // and the running animations are then applied over it so the current pose is not lost.
        armature->Skeleton().SetSlotsToSetupPose();
        armature->State().Apply(armature->Skeleton());
        armature->Advance(0.001f);
        // Rebuilt here so that the new skin shows without waiting for the next frame.
        armature->RebuildMesh();
    } catch (const std::invalid_argument& e) {
        Platform::ProcessLog().Info("Unable to set spine skin " + skin.value_or("") + " " + e.what());
    }
}

bool SpineNodeInstance::GetBounds(Platform::Bounds& bounds) {
    bounds = Platform::Bounds{};
    SceneTransform* go = go_.Get();
    SkeletonAnimation* armature = armature_.Get();
    if (go == nullptr || armature == nullptr || !go->ActiveInHierarchy()) return false;
    bounds = armature->Renderer()->LocalBounds().Transformed(go->LocalToWorld());
    return true;
}

bool SpineNodeInstance::HitTest(Platform::Vector2 point) {
    Platform::Bounds bounds;
    if (!GetBounds(bounds)) return false;
    // The point takes the box's own middle depth, so only x and y decide the result.
    return bounds.Contains({point.x, point.y, bounds.center.z});
}

std::optional<std::vector<std::string>> SpineNodeInstance::GetLayers() {
    if (!desc_->layer) return std::nullopt;
    return std::vector<std::string>{*desc_->layer};
}

// The drawing is hidden and destroyed before the data is let go, because the last release takes
// the textures with it. Afterwards the handles are empty and the material list has no entries, so
// later calls such as SetZ, Animate or SetLayerColor do nothing.
void SpineNodeInstance::Destroy() {
    if (SceneTransform* go = go_.Get()) {
        go->SetActive(false);
        go->DestroyObject();
    }
    go_.Reset();
    armature_.Reset();
    trackEntry_.reset();
    materials_.clear();
    data_.reset();
}

void Describe(Common::ClassBuilder<SpineNode::Description>& b) {
    using D = SpineNode::Description;
    b.Name("Taleweave.Player.Scene2DNodes.SpineNode+Description")
        .Alias("Taleweave.Player.SpineNode+Description")
        .Base<Scene2D::NodeDescription>()
        .Field("path", &D::path)
        .Field("atlasPath", &D::atlasPath)
        .Field("layer", &D::layer)
        .Field("skin", &D::skin)
        .Field("animation", &D::animation);
}

}  // namespace Taleweave::Player::Scene2DNodes
