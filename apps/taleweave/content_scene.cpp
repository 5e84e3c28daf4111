#include "apps/taleweave/content_scene.h"

#include <cstdint>
#include <new>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "apps/taleweave/composition.h"
#include "assets/audio_clip_loader.h"
#include "assets/default_source.h"
#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/file_io.h"
#include "common/resource_source.h"
#include "platform/audio/audio_device.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/video/video_player.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/engine.h"
#include "player/engine/general.h"
#include "player/engine/modules/audio/audio.h"
#include "player/scene/nodes/image_node.h"
#include "player/scene/anchor_node.h"
#include "player/scene/dragonbones/dragonbones_nodes.h"
#include "player/scene/nodes/scene_nodes.h"
#include "player/scene/particles/particles_node.h"
#include "player/scene/renderer_scene_camera.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/scene_node.h"
#include "player/scene/scene_transform.h"
#include "player/scene/sequence_node.h"
#include "player/scene/spine/spine_nodes.h"
#include "player/scene/transform_node.h"
#include "player/scene/variants_node.h"
#include "player/scene/video/native_video_player.h"
#include "player/scene/video/video_node.h"

namespace Taleweave::App {

namespace {

// Scene units per canvas pixel: the camera's half height is half the canvas height in units.
constexpr float kPixelsPerUnit = 100.0f;

// The bytes of folder/name, or an error naming the file.
std::optional<std::vector<std::uint8_t>> ReadContentFile(const std::filesystem::path& folder, const char* name,
                                                         std::string& error) {
    const std::filesystem::path path = folder / name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "the content folder " + folder.string() + " has no " + name;
        return std::nullopt;
    }
    auto bytes = Common::ReadWholeFile(path, ContentScene::kMaxFileBytes);
    if (!bytes) error = "cannot read " + path.string();
    return bytes;
}

template <class T, class LoadFn>
std::shared_ptr<T> Decode(const std::filesystem::path& folder, const char* name, const char* what, LoadFn load,
                          std::string& error) {
    const auto bytes = ReadContentFile(folder, name, error);
    if (!bytes) return nullptr;
    std::shared_ptr<T> value;
    std::string reason;
    try {
        value = load(&*bytes);
    } catch (const Common::DeserializationError& e) {
        reason = e.what();
    } catch (const std::bad_alloc&) {
        reason = Common::ContentLoader::kOutOfMemory;
    }
    if (reason == Common::ContentLoader::kOutOfMemory) {
        error = "cannot read " + (folder / name).string() + ": not enough memory";
    } else if (!value) {
        error = (folder / name).string() + " is damaged or not a stored " + what + (reason.empty() ? "" : " (" + reason + ")");
    }
    return value;
}

// The sound output of the process: it outlives the world's sources, which play through it.
// Shared with the video players, which play their sound tracks through it.
std::shared_ptr<Platform::AudioDevice>& AudioOutput() {
    static std::shared_ptr<Platform::AudioDevice> device;
    return device;
}

// The content folder as the resources' source, saying in the log which resource it cannot give
// (missing or outside the folder), so that a figure is never silently absent. Pictures that are
// there but do not decode are named by the texture loader.
class ContentFolderSource final : public Common::IResourceSource {
public:
    ContentFolderSource(const std::filesystem::path& folder, Platform::Logger& log)
        : folder_(folder), files_(folder), log_(log) {}

    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        const std::string resource(name);
        files_.LoadData(name, [this, resource, onLoaded = std::move(onLoaded)](
                                  const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            if (data == nullptr) log_.Warning("resource " + resource + " cannot be loaded: no such file in " + folder_.string());
            onLoaded(data, size, std::move(release));
        });
    }
    bool List(std::string_view subPath, ListCallback onReady) override { return files_.List(subPath, std::move(onReady)); }
    bool GetUrl(std::string_view name, std::string& url) override { return files_.GetUrl(name, url); }

private:
    std::filesystem::path folder_;
    Common::FolderResourceSource files_;
    Platform::Logger& log_;
};

// Whether an image in the descriptions (at any depth) blends by burning or dodging, whose
// shaders need a target that does not clamp what they hand the blend stage.
bool UsesUnclampedBlend(const Player::Scene2D::DescriptionList& descriptions) {
    using Mode = Player::Scene2DNodes::ImageNode::BlendMode;
    for (const auto& description : descriptions) {
        if (const auto* image = dynamic_cast<const Player::Scene2DNodes::ImageNode::Description*>(description.get())) {
            if (image->blendMode == Mode::ColorBurn || image->blendMode == Mode::LinearBurn ||
                image->blendMode == Mode::ColorDodge) {
                return true;
            }
        }
        if (const auto* group = dynamic_cast<const Player::Scene2DNodes::TransformNode::Description*>(description.get())) {
            if (group->children && UsesUnclampedBlend(*group->children)) return true;
        }
    }
    return false;
}

}  // namespace

ContentScene::ContentScene(Platform::RenderDevice& device, std::shared_ptr<Platform::Camera> camera)
    : device_(device), camera_(std::move(camera)) {}

ContentScene::~ContentScene() { App::Compose(App::CompositionParts{}); }

ContentScene::Content ContentScene::Read(const std::filesystem::path& folder) {
    Content content;
    content.folder = folder;
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        content.error = "the content folder " + folder.string() + " is missing or not a folder";
        return content;
    }
    Player::RegisterCommandTypes();
    Player::Scene2DNodes::RegisterSceneNodeTypes();
    Player::Scene2DNodes::RegisterDragonbonesNodeTypes();
    Player::Scene2DNodes::RegisterSpineNodeTypes();
    Player::Scene2DNodes::RegisterParticlesNodeTypes();
    Player::Scene2DNodes::RegisterVideoNodeTypes();
    const Common::ContentLoader sceneLoader(Common::ContentLoader::Types{&Common::ClassOf<Player::Scene2DData>()});
    content.scene = Decode<Player::Scene2DData>(
        folder, kSceneFile, "scene",
        [&](const std::vector<std::uint8_t>* bytes) { return sceneLoader.LoadScene2DData<Player::Scene2DData>(bytes); },
        content.error);
    if (!content.scene) return content;
    if (content.scene->width <= 0 || content.scene->height <= 0) {
        content.error = (folder / kSceneFile).string() + " has no canvas size";
        content.scene.reset();
        return content;
    }
    const Common::ContentLoader chapterLoader(Player::ChapterContentTypes());
    content.chapter = Decode<Player::Chapter>(
        folder, kChapterFile, "chapter",
        [&](const std::vector<std::uint8_t>* bytes) { return chapterLoader.LoadChapter<Player::Chapter>(bytes); },
        content.error);
    if (!content.chapter) content.scene.reset();
    return content;
}

ContentScene::Created ContentScene::Start(const Content& content, Platform::World& world,
                                          Platform::RenderDevice& device, int width, int height) {
    Created created;
    const std::shared_ptr<Player::Scene2DData>& data = content.scene;
    const std::filesystem::path& folder = content.folder;
    if (!data || !content.chapter) {
        created.error = content.error.empty() ? "no content was read" : content.error;
        return created;
    }

    Player::Scene2D::Node::ClearRidTable();
    world.CreateObject("engine").AddComponent<Player::Engine>();
    world.CreateObject("general").AddComponent<Player::General>();

    auto camera = std::make_shared<Platform::Camera>();
    camera->SetOrthographicSize(static_cast<float>(data->height) / (2.0f * kPixelsPerUnit));
    camera->SetClearFlags(Platform::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(Platform::Color::Black());
    camera->SetEnabled(false);  // drawn by Draw, once a frame
    Platform::Object& holder = world.CreateObject("scene");
    Player::Scene2D& scene = holder.AddComponent<Player::Scene2D>();
    scene._root = &Player::SceneTransform::Create(world, "root", nullptr);
    scene._mainCamera = std::make_shared<Player::RendererSceneCamera>(camera);
    Platform::Object& types = world.CreateObject("node types");
    types.AddComponent<Player::Scene2DNodes::TransformNode>();
    types.AddComponent<Player::Scene2DNodes::VariantsNode>();
    types.AddComponent<Player::Scene2DNodes::AnchorNode>();
    types.AddComponent<Player::Scene2DNodes::SequenceNode>();
    Player::Scene2DNodes::AddSceneNodeTypes(types);
    Player::Scene2DNodes::AddDragonbonesNodeTypes(types);
    Player::Scene2DNodes::AddSpineNodeTypes(types);
    Player::Scene2DNodes::AddParticlesNode(types);
    types.AddComponent<Player::Scene2DNodes::VideoNode>();

    // The story's sound: music and ambient sound streamed from their files, effects and voices
    // decoded whole.
    if (!AudioOutput()) {
        std::string audioError;
        AudioOutput() = Platform::OpenAudioDeviceOrSilent({}, audioError);
        if (!audioError.empty()) world.Log().Info("audio: " + audioError + "; playing silently");
    }
    Platform::AudioDevice& audio = *AudioOutput();
    // Every hook of the engine and the platform, in the one place that sets them: the screen,
    // the content folder as the resources' source, and the videos' sound through the same
    // output at the reader's video volume.
    App::CompositionParts parts;
    parts.screenSize = [width, height] { return std::pair<std::int32_t, std::int32_t>(width, height); };
    parts.resources = std::make_shared<ContentFolderSource>(folder, world.Log());
    parts.videoVolume = [](float v) { Player::Scene2DNodes::NativeVideoPlayer::SetGlobalVolume(v); };
    parts.videoSound = AudioOutput();
    App::Compose(parts);
    world.CreateObject("audio").AddComponent<Player::Audio>(Player::Audio::Setup{
        audio.CreateSource(), audio.CreateSource(), audio.CreateSource(), audio.CreateSource(), &audio.Mixer(), {}});

    Player::Scene2D::SetCanvasSize(data->width, data->height);
    Player::Scene2D::SetSceneLayers(data->layers);
    Player::Scene2D::SetDescriptions(data->descriptions);
    bool ready = false;
    Player::Engine::SetChapter(content.chapter, [] {});
    Player::Engine::Load(std::nullopt, [&ready] { ready = true; });
    created.scene.reset(new ContentScene(device, std::move(camera)));
    created.scene->halfFloat_ = data->descriptions && UsesUnclampedBlend(*data->descriptions);
    if (!ready) {
        created.scene.reset();
        created.error = "the chapter in " + (folder / kChapterFile).string() + " could not start";
    }
    return created;
}

void ContentScene::Draw(int width, int height) {
    if (Platform::World* world = Platform::World::Current(); world != nullptr && AudioOutput()) {
        AudioOutput()->Update(world->UnscaledDeltaTime());
    }
    device_.SetScreenSize(width, height);
    Player::Scene2D* scene = Player::Scene2D::Instance();
    if (!scene || !scene->_mainCamera) return;
    if (halfFloat_ && (!frame_ || frame_->Width() != width || frame_->Height() != height)) {
        frame_.reset();
        if (device_.SupportsRenderTextureFormat(Platform::RenderTextureFormat::Half)) {
            frame_ = Platform::RenderTexture::Create(width, height, Platform::RenderTextureFormat::Half, 24).texture;
        }
    }
    if (!frame_) {
        scene->_mainCamera->RenderInto(nullptr);
        return;
    }
    scene->_mainCamera->RenderInto(frame_.get());
    device_.Blit(frame_, nullptr);
}

}  // namespace Taleweave::App
