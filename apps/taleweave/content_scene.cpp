/*
 * Turns a content folder into a running story in two steps. Read decodes both files into a Content
 * without needing a world or a device, then Start builds the stage from it and hands the scene
 * data and the chapter to the player. Failures come back as text: from ReadContentFile through
 * Decode to Read, or in Created::error. The scene and its stage share one set of story services,
 * tied to the world from the constructor until the destructor.
 */
#include "apps/taleweave/content_scene.h"

#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "common/binary_serializer.h"
#include "common/content_loader.h"
#include "common/file_io.h"
#include "common/resource_source.h"
#include "platform/core/world.h"
#include "player/engine/chapter.h"
#include "player/engine/command_types.h"
#include "player/engine/engine.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::App {

namespace {

// The bytes of folder/name; fails with a reason naming the file.
Common::Result<std::vector<std::uint8_t>> ReadContentFile(const std::filesystem::path& folder, const char* name) {
    const std::filesystem::path path = folder / name;
    std::error_code ec;
    // With an error code passed, a failed lookup does not throw but counts as no regular file. A
    // directory named scene.bin gets this answer too.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return Common::Fail("the content folder " + folder.string() + " has no " + name);
    }
    auto bytes = Common::ReadWholeFile(path, ContentScene::kMaxFileBytes);
    if (!bytes) return Common::Fail("cannot read " + path.string() + ": " + bytes.error());
    return std::move(*bytes);
}

// `load` can fail in three ways: an error result, a thrown bad_alloc, or success with a null
// pointer. All three end as a Fail naming the file, so callers may use the pointer of a good
// result without checking it.
template <class T, class LoadFn>
Common::Result<std::shared_ptr<T>> Decode(const std::filesystem::path& folder, const char* name, const char* what,
                                          LoadFn load) {
    const auto bytes = ReadContentFile(folder, name);
    if (!bytes) return Common::Fail(bytes.error());
    std::shared_ptr<T> value;
    std::string reason;
    try {
        Common::Result<std::shared_ptr<T>> read = load(&*bytes);
        if (read) {
            value = std::move(*read);
        } else {
            reason = read.error();
        }
    } catch (const std::bad_alloc&) {
        reason = Common::ContentLoader::kOutOfMemory;
    }
    // Tested before the null check, because running out of memory leaves `value` null as well and
    // the file would be called damaged. Comparing the text also catches a loader that returns this
    // reason instead of throwing.
    if (reason == Common::ContentLoader::kOutOfMemory) {
        return Common::Fail("cannot read " + (folder / name).string() + ": not enough memory");
    }
    if (!value) {
        return Common::Fail((folder / name).string() + " is damaged or not a stored " + what +
                            (reason.empty() ? "" : " (" + reason + ")"));
    }
    return value;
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
        // The lambda takes `resource`, a copy, because the view in `name` need not last until the
        // bytes arrive. It also holds `this`, so the source has to outlive a pending load. A
        // missing file is logged and then still passed on as null, so the requester gets its
        // answer.
        files_.LoadData(name, [this, resource, onLoaded = std::move(onLoaded)](
                                  const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            if (data == nullptr)
                log_.Warning("resource " + resource + " cannot be loaded: no such file in " + folder_.string());
            onLoaded(data, size, std::move(release));
        });
    }
    bool List(std::string_view subPath, ListCallback onReady) override {
        return files_.List(subPath, std::move(onReady));
    }
    bool GetUrl(std::string_view name, std::string& url) override { return files_.GetUrl(name, url); }

private:
    std::filesystem::path folder_;
    Common::FolderResourceSource files_;
    Platform::Logger& log_;
};

}  // namespace

ContentScene::ContentScene(std::shared_ptr<StoryServices> story, Platform::World& world)
    : story_(story ? std::move(story) : std::make_shared<StoryServices>()) {
    RunStoryOn(*story_, &world);
}

ContentScene::~ContentScene() {
    // The stage has to go while the services still point at the world. Left to the members' own
    // destruction, it would end after the next line had already cleared that pointer.
    stage_.reset();
    RunStoryOn(*story_, nullptr);
}

Common::Result<ContentScene::Content> ContentScene::Read(const std::filesystem::path& folder) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        return Common::Fail("the content folder " + folder.string() + " is missing or not a folder");
    }
    // Done here as well as in GameStage::Create, since Read runs before there is a stage.
    GameStage::RegisterContentTypes();
    const Common::ContentLoader sceneLoader(Common::ContentLoader::Types{&Common::ClassOf<Player::Scene2DData>()});
    auto scene = Decode<Player::Scene2DData>(folder, kSceneFile, "scene", [&](const std::vector<std::uint8_t>* bytes) {
        return sceneLoader.LoadScene2DData<Player::Scene2DData>(bytes);
    });
    if (!scene) return Common::Fail(scene.error());
    if ((*scene)->width <= 0 || (*scene)->height <= 0) {
        return Common::Fail((folder / kSceneFile).string() + " has no canvas size");
    }
    const Common::ContentLoader chapterLoader(Player::ChapterContentTypes());
    auto chapter = Decode<Player::Chapter>(
        folder, kChapterFile, "chapter",
        [&](const std::vector<std::uint8_t>* bytes) { return chapterLoader.LoadChapter<Player::Chapter>(bytes); });
    if (!chapter) return Common::Fail(chapter.error());
    Content content;
    content.folder = folder;
    content.scene = std::move(*scene);
    content.chapter = std::move(*chapter);
    return content;
}

ContentScene::Created ContentScene::Start(const Content& content, std::shared_ptr<StoryServices> story,
                                          Platform::World& world, Platform::RenderDevice& device, int width,
                                          int height) {
    Created created;
    const std::shared_ptr<Player::Scene2DData>& data = content.scene;
    const std::filesystem::path& folder = content.folder;
    if (!data || !content.chapter) {
        created.error = "no content was read";
        return created;
    }

    // Made before the stage, so the services already have their world when GameStage::Create
    // composes with them. From here on, each early return destroys `scene`, which takes down a
    // stage if there is one and unties the services from the world.
    std::unique_ptr<ContentScene> scene(new ContentScene(std::move(story), world));
    GameStage::Options options;
    options.width = width;
    options.height = height;
    options.resources = std::make_shared<ContentFolderSource>(folder, world.Log());
    // Taken from the scene, not from the parameter: the constructor moved that one away and
    // replaces a null with new services, so this is never null.
    options.story = scene->story_;
    try {
        // Create throws logic_error for a command class no module takes or for services composed
        // amiss. Other exceptions pass through to the caller.
        scene->stage_ = GameStage::Create(world, device, options);
    } catch (const std::logic_error& fault) {
        created.error = fault.what();
        return created;
    }

    // These settings belong to Scene2D's static operations, not to one object. They come after
    // Create and before Load, so the scene is described by the time the chapter starts. The
    // stage's destructor clears the layers and descriptions again.
    Player::Scene2D::SetCanvasSize(data->width, data->height);
    Player::Scene2D::SetSceneLayers(data->layers);
    Player::Scene2D::SetDescriptions(data->descriptions, nullptr, (folder / kSceneFile).string());
    bool ready = false;
    Player::Engine::SetChapter(content.chapter, [] {});
    // Only a load that calls back before it returns counts as started, because `ready` is read
    // straight afterwards.
    Player::Engine::Load(std::nullopt, [&ready] { ready = true; });
    if (!ready) {
        created.error = "the chapter in " + (folder / kChapterFile).string() + " could not start";
        return created;
    }
    created.scene = std::move(scene);
    return created;
}

// `stage_` is set here, as Start hands out a scene only after Create has succeeded.
void ContentScene::Draw(int width, int height) { stage_->Draw(width, height); }

}  // namespace Taleweave::App
