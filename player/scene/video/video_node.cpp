/*
 * Brings a video from its resource name to a textured rectangle in a scene layer. A loader first
 * stores either the bytes or a location as a VideoResource; Create then hands that to a
 * NativeVideoPlayer and returns a live node at once, still without a picture. When the player
 * reports its first picture, a callback computes the layout, builds the mesh and attaches the
 * renderer. Until then the node can be moved in depth, paused or destroyed, so the callback
 * reaches the transform through a handle. Destroying the node removes the transform before it
 * releases the player.
 */
#include "player/scene/video/video_node.h"

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "common/resource_source.h"
#include "platform/core/log.h"
#include "platform/net/address_rule.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "player/scene/render_binding.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/quad_mesh_builder.h"
#include "player/scene/video/video_shaders.h"

namespace Taleweave::Player::Scene2DNodes {

namespace {

// The one line a video the node cannot show leaves, saying why.
void NotShown(const std::string& path, const std::string& why) {
    Platform::ProcessLog().Warning("VideoNode: the video \"" + path + "\" is not shown: " + why);
}

}  // namespace

// ---- loaders ----

void VideoDataLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    // A load that fails must not leave the asset of an earlier one behind.
    asset.reset();
    const std::shared_ptr<Common::IResourceSource> source = Common::IResourceSource::Current();
    const std::string name = names.empty() ? std::string() : names.front();
    // The answer may come after this loader is gone. `self_` is destroyed with the loader, so a
    // failed lock tells the callback not to touch it.
    std::weak_ptr<VideoDataLoader*> self = self_;
    // Shared, because std::function may copy the callback: all copies see the same flag, and only
    // the first answer counts.
    auto called = std::make_shared<bool>(false);
    Common::IResourceSource::LoadData(source.get(), name,
                                      [self, called, onComplete = std::move(onComplete)](
                                          const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
                                          if (*called) return;
                                          *called = true;
                                          std::shared_ptr<VideoResource> resource;
                                          // Null data or a negative size leaves `resource` null,
                                          // and the load still completes. Non-null data of size 0
                                          // gives a resource with an empty byte vector.
                                          if (data != nullptr && size >= 0) {
                                              resource = std::make_shared<VideoResource>();
                                              resource->data.emplace(data, data + size);
                                          }
                                          // The bytes are copied by now, so the source's buffer
                                          // can go. This comes before the check for the loader, so
                                          // the buffer is given back even when the loader no
                                          // longer exists.
                                          if (release) release();
                                          const auto alive = self.lock();
                                          if (!alive) return;
                                          (*alive)->asset = std::move(resource);
                                          // Runs after the asset is set, so the receiver can read
                                          // the result at once; it is skipped when the loader is
                                          // gone.
                                          if (onComplete) onComplete();
                                      });
}

void VideoFileLoader::Load(const std::vector<std::string>& names, std::function<void()> onComplete) {
    asset.reset();
    const std::shared_ptr<Common::IResourceSource> source = Common::IResourceSource::Current();
    std::string location;
    // Without a source, a name or a location, control falls through to the byte loader, which also
    // handles the empty name.
    if (source && !names.empty() && !names.front().empty() && source->GetUrl(names.front(), location)) {
        if (IsDevicePath(location) || IsPlayerAddress(location)) {
            asset = std::make_shared<VideoResource>();
            asset->filePath = std::move(location);
            // Nothing is read here, so completion is reported before Load returns; callers must be
            // ready for that.
            if (onComplete) onComplete();
            return;
        }
        // Allowed web addresses have already returned above, so one that gets here was turned down
        // by the rule. The load completes with a null asset, which Create later reports as nothing
        // loaded.
        if (location.starts_with("http://") || location.starts_with("https://")) {
            // Against the address rule: not fetched at all, by the player or the source.
            Platform::ProcessLog().Error("VideoFileLoader: " + Platform::RefusedAddress("the video address", location));
            if (onComplete) onComplete();
            return;
        }
    }
    VideoDataLoader::Load(names, std::move(onComplete));
}

bool VideoFileLoader::IsPlayerAddress(std::string_view location) {
    return (location.starts_with("http://") || location.starts_with("https://")) &&
           Platform::IsAllowedAddress(location);
}

bool VideoFileLoader::IsDevicePath(std::string_view location) {
    if (location.empty()) return false;
    const size_t colon = location.find(':');
    return colon == std::string_view::npos || location.find('/') < colon;
}

// ---- the factory ----

VideoNode::VideoNode(std::shared_ptr<VideoPlayback> playback) : _shader(VideoShader()), playback_(std::move(playback)) {
    if (!playback_) throw std::invalid_argument("VideoNode: made without its video playback");
}

void VideoNode::OnEnable() {
    // One registration serves scene descriptions, the other the Video command; OnDisable must undo
    // both, since each was given this object's address.
    Scene2D::RegisterNodeType<Description>(this);
    Scene2D::InstallVideoSupport(this);
}

void VideoNode::OnDisable() {
    Scene2D::UnregisterNodeType<Description>(this);
    Scene2D::RemoveVideoSupport(this);
}

std::optional<Scene2D::DescriptionList> VideoNode::Expand(const Scene2D::DescriptionPtr&, const Scene2D::Variables*) {
    // A video description is not expanded into others, so neither argument is read.
    return std::nullopt;
}

void VideoNode::Preload(IResourcePreloader& preloader, const Scene2D::DescriptionPtr& description) {
    // Descriptions of another type, and null, are passed over without a message.
    const auto* video = dynamic_cast<const Description*>(description.get());
    if (video == nullptr || video->path.empty()) return;
    if (video->loop) {
        preloader.Request<VideoDataLoader>({video->path});
    } else {
        preloader.Request<VideoFileLoader>({video->path});
    }
}

void VideoNode::Request(IResourcePreloader& preloader, const std::string& path) {
    if (!path.empty()) preloader.Request<VideoFileLoader>({path});
}

// Both video sides must be above 0, since each may become a divisor; the picture callback in
// Create checks this first.
VideoNode::Quad VideoNode::Layout(const Description& d, int videoWidth, int videoHeight) {
    Quad q{d.x, d.y, d.w, d.h};
    const auto width = static_cast<float>(videoWidth);
    const auto height = static_cast<float>(videoHeight);
    // A given width leaves x as the left edge, but a derived one makes x the centre. With x 100, w
    // 0, h 360 and a 1280 x 720 video, w becomes 640 and x becomes 100 - 320 = -220. The height
    // below follows the same pattern with y. Both formulas read the description's sides, not the
    // derived ones, so two zero sides stay zero.
    if (std::fabs(q.w) < 0.01f) {
        q.w = d.h / height * width;
        q.x = q.x - q.w * 0.5f;
    }
    if (std::fabs(q.h) < 0.01f) {
        q.h = d.w / width * height;
        q.y = q.y - q.h * 0.5f;
    }
    // The inset trims the right edge in u and the lower edge in v. A 72 x 40 video ends at u = 1 -
    // 1.5 / 72, about 0.979, and starts at v = 1.5 / 40 = 0.0375.
    if (videoWidth % 16 > 0) q.uvMax.x = 1.0f - 1.5f / width;
    if (videoHeight % 16 > 0) q.uvMin.y = 1.5f / height;
    return q;
}

std::shared_ptr<Scene2D::Node> VideoNode::Create(IResourceSource* resources, const Scene2D::DescriptionPtr& description,
                                                 const std::shared_ptr<TransformNodeInstance>& parent) {
    auto desc = std::dynamic_pointer_cast<const Description>(description);
    // Wrong arguments return silently; the failures after this line each leave a warning.
    if (!desc || !parent || resources == nullptr) return nullptr;
    SceneTransform* layer = parent->GetOrAdd(desc->layer);
    if (layer == nullptr) {
        NotShown(desc->path, "there is no layer \"" + desc->layer + "\"");
        return nullptr;
    }
    // Null when the loader completed without an asset, for example after a refused address.
    const std::shared_ptr<VideoResource> resource = resources->Get<VideoResource>({desc->path});
    if (!resource) {
        NotShown(desc->path, "nothing was loaded for it");
        return nullptr;
    }
    if (!_shader) {
        NotShown(desc->path, "there is no video shader");
        return nullptr;
    }

    SceneTransform& go = SceneTransform::Create(layer->GetWorld(), desc->id, layer);
    go.SetRenderLayer(layer->RenderLayer());

    auto material = std::make_shared<Platform::Material>(_shader);
    material->SetInt("_SrcBlend", 5);
    material->SetInt("_DstBlend", 10);
    material->SetInt("_BlendOp", 0);
    if (desc->separateAlpha == SeparateAlpha::AlphaOnBottom) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {1.0f, 0.5f, 0.0f, 0.5f});
    } else if (desc->separateAlpha == SeparateAlpha::AlphaOnRight) {
        material->EnableKeyword("SEPARATE_ALPHA");
        material->SetVector("_AlphaOffset", {0.5f, 1.0f, 0.5f, 0.0f});
    }

    auto video = std::make_unique<NativeVideoPlayer>(go.GetWorld(), playback_);
    // The callback is stored in the player itself, so it keeps a plain pointer; it runs only from
    // the player's own calls, while the player exists.
    NativeVideoPlayer* player = video.get();
    Platform::Handle<SceneTransform> drawing(&go);
    // Set once the player took the video: a refusal within Load is told by the lines below.
    auto accepted = std::make_shared<bool>(false);
    // Runs at most once, from the player's frame step or its Release; it finds the texture
    // or nothing (also when the node went first, which is no failure).
    auto onLoaded = [desc, player, material, drawing, accepted]() {
        const std::shared_ptr<Platform::Texture> texture = player->CurrentTexture();
        SceneTransform* target = drawing.Get();
        // Destroy removes the transform before releasing the player, so a callback run by that
        // release ends here without a warning.
        if (target == nullptr || !*accepted) return;
        // A zero side would make Layout divide by zero.
        if (!texture || player->Width() == 0 || player->Height() == 0) {
            NotShown(desc->path, "the player gave no picture");
            return;
        }
        const Quad q = Layout(*desc, player->Width(), player->Height());
        material->SetTexture("_MainTex", texture);
        material->SetMainColor({desc->r, desc->g, desc->b, desc->a});
        auto renderer = std::make_shared<Platform::MeshRenderer>();
        // Pivot (0, 0) puts the mesh's lower-left corner at the local origin, which matches q.x
        // and q.y as the lower-left position set below.
        renderer->SetMesh(QuadMeshBuilder::CreateQuad(q.w, q.h, {0.0f, 0.0f}, q.uvMin, q.uvMax));
        renderer->SetSharedMaterial(material);
        target->GetObject().AddComponent<RenderBinding>(std::move(renderer));
        // The depth the scene gave the node meanwhile holds: the scene may have ordered it
        // for the last time before the picture came (a chapter resumed at a saved place).
        target->SetLocalPosition({q.x, q.y, target->LocalPosition().z});
    };
    // Relies on a resource holding exactly one of the two: without a file path, `data` is
    // dereferenced unchecked.
    const bool loaded = resource->HasFilePath() ? player->Load(resource->filePath, desc->loop, onLoaded)
                                                : player->Load(*resource->data, desc->loop, onLoaded);
    if (!loaded) {
        std::error_code ec;
        const std::string& path = resource->filePath;
        // The error_code overload keeps a failing file check from throwing. A web address is never
        // looked up on disk and gets the general reason.
        if (resource->HasFilePath() && VideoFileLoader::IsDevicePath(path) && !std::filesystem::exists(path, ec)) {
            NotShown(desc->path, "there is no file at " + path);
        } else {
            NotShown(desc->path, "the player cannot play it");
        }
        // Nothing is left behind for a refused video.
        go.DestroyObject();
        return nullptr;
    }
    *accepted = true;
    player->Play();
    // Moving the unique_ptr hands over ownership but leaves the player at its address, so the
    // pointer held by the callback stays valid.
    return TransformNodeInstance::Attach(std::make_shared<VideoNodeInstance>(desc->id, go, std::move(video), material),
                                         parent);
}

// ---- the live node ----

VideoNodeInstance::VideoNodeInstance(std::string_view id, SceneTransform& go, std::unique_ptr<NativeVideoPlayer> video,
                                     std::shared_ptr<Platform::Material> material)
    : Scene2D::Node(id), video_(std::move(video)), go_(&go), material_(std::move(material)) {}

// Destroy may already have been called by the scene; the second run finds an empty handle and a
// null player and does nothing.
VideoNodeInstance::~VideoNodeInstance() { Destroy(); }

// Changes only the depth, leaving x and y to the picture callback, which in turn keeps z; the two
// can therefore run in either order.
void VideoNodeInstance::SetZ(float z) {
    if (SceneTransform* go = go_.Get()) {
        Platform::Vector3 p = go->LocalPosition();
        p.z = z;
        go->SetLocalPosition(p);
    }
}

void VideoNodeInstance::SetActive(bool active) {
    if (SceneTransform* go = go_.Get()) go->SetActive(active);
    // The player is gone after Destroy, while the transform can vanish on its own, so each is
    // checked separately.
    if (!video_) return;
    if (active) {
        video_->Play();
    } else {
        video_->Pause();
    }
}

// False until the first picture arrives, because the callback in Create adds the binding; `bounds`
// is then the default value.
bool VideoNodeInstance::GetBounds(Platform::Bounds& bounds) {
    bounds = Platform::Bounds{};
    SceneTransform* go = go_.Get();
    if (go == nullptr) return false;
    const auto* binding = go->GetComponent<RenderBinding>();
    if (binding == nullptr || !binding->Renderer()) return false;
    bounds = binding->Renderer()->LocalBounds().Transformed(go->LocalToWorld());
    // For an inactive node the bounds are filled in although the result is false.
    return go->ActiveInHierarchy();
}

// Compares x and y with the bounds, edges included, and ignores depth. A node that is inactive or
// has no picture yet is never hit.
bool VideoNodeInstance::HitTest(Platform::Vector2 point) {
    Platform::Bounds bounds;
    if (!GetBounds(bounds)) return false;
    const Platform::Vector3 min = bounds.Min();
    const Platform::Vector3 max = bounds.Max();
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y;
}

// The transform goes first so that a picture callback run by Release finds no target and attaches
// nothing. Resetting each member makes a repeated call harmless.
void VideoNodeInstance::Destroy() {
    if (SceneTransform* go = go_.Get()) go->DestroyObject();
    go_.Reset();
    if (video_) video_->Release();
    video_.reset();
    material_.reset();
}

void RegisterVideoNodeTypes() { Common::Register<VideoNodeDescription>(); }

}  // namespace Taleweave::Player::Scene2DNodes
