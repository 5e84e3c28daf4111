#pragma once
// SceneTransitions: the engine module that plays full-screen transitions of the scene (fade
// through a colour, mask, blend and the library effects named by shader). At a transition's
// start it renders the scene into a snapshot and lays it over the screen on one of its four
// overlays; the overlay's progress then runs from 0 to 1 along the command's easing while the
// batch's other commands change the scene beneath; at the end the overlay is hidden and the
// snapshots go back to the render-texture pool. A new batch hides every overlay and gives
// every snapshot back.
//
// What it needs of the scene is Engine::IRenderable::RenderTo: the scene as drawn, rendered at
// once into a texture. The scene component (or a stand-in) is given with the set-up, and so is
// the loader of mask textures; a module made without one plays every Mask as a blend and says so
// once, in one line, at the first Mask. Shader names from commands are looked up in the
// renderer's registry of built-in shaders only, once per name. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/core/not_copied.h"
#include "player/engine/engine.h"
#include "player/engine/modules/transitions/scene_transition_overlay.h"

namespace Taleweave::Platform {
class RenderTexture;
class Shader;
class Texture2D;
class World;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

namespace Commands::SceneTransition {
class Fade;
class Mask;
class Shader;
}  // namespace Commands::SceneTransition

class SceneTransitions final : public Platform::Cloneable<SceneTransitions>, public Engine::IModule {
public:
    // Requests a mask texture (bundle `name`, no paths) from the batch's preloader.
    using MaskRequest = void (*)(IResourcePreloader& preloader, std::string_view name);
    // Finds a shader by name (default: the renderer's registry).
    using ShaderFinder = std::function<std::shared_ptr<Platform::Shader>(std::string_view name)>;

    struct Setup {
        // The scene that snapshots are rendered from; a component implementing
        // Engine::IRenderable. None, or one that does not, gives black snapshots.
        Platform::Component* scene = nullptr;
        // The parent of the overlays' objects.
        Platform::Object* root = nullptr;
        SceneTransitionOverlay* fadeTransition = nullptr;
        SceneTransitionOverlay* maskTransition = nullptr;
        SceneTransitionOverlay* blendTransition = nullptr;
        SceneTransitionOverlay* shaderTransition = nullptr;
        // The loader of mask textures (MaskRequestThrough; none: masks are not requested and
        // every Mask plays as a blend).
        MaskRequest maskRequest = nullptr;
    };

    SceneTransitions() = default;
    explicit SceneTransitions(const Setup& setup);
    SceneTransitions(const SceneTransitions& other) = default;
    ~SceneTransitions() override;

    // The module on a new object "SceneTransitions" under `parent`, which is also the root of
    // its four hidden overlays "Fade", "Mask", "Blend" and "Shader" (the built-in overlay
    // shaders, drawn in `overlayLayer`), with that loader of masks. Registers the transition
    // shaders.
    static SceneTransitions& Create(Platform::World& world, Platform::Object* parent, Platform::Component* scene,
                                    int overlayLayer, MaskRequest maskRequest = nullptr);

    // The request of mask textures through loader L (Setup::maskRequest): it must produce
    // Platform::Texture2D assets.
    template <class L>
    static constexpr MaskRequest MaskRequestThrough() {
        static_assert(std::is_base_of_v<TypedAssetLoader<Platform::Texture2D>, L>,
                      "MaskRequestThrough: the loader must produce Platform::Texture2D");
        return [](IResourcePreloader& preloader, std::string_view name) { preloader.Request<L>(name, {}); };
    }

    void SetScene(Platform::Component* scene);
    void SetShaderFinder(ShaderFinder finder) { finder_ = std::move(finder); }

    // Engine::IModule
    void SetEnabled(bool enabled) override;
    void PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) override;
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    void BeginBatch(Animator& animator, const Engine::CommandList& commands, IResourceSource& resources) override;
    void UpdateModule(Animator& animator, float deltaTime) override;

    // For tests and hosts.
    MaskRequest MaskLoader() const { return maskRequest_; }
    SceneTransitionOverlay* FadeTransition() const { return fadeTransition_.Get(); }
    SceneTransitionOverlay* MaskTransition() const { return maskTransition_.Get(); }
    SceneTransitionOverlay* BlendTransition() const { return blendTransition_.Get(); }
    SceneTransitionOverlay* ShaderTransition() const { return shaderTransition_.Get(); }
    // Snapshots taken and not yet given back.
    const std::vector<std::shared_ptr<Platform::RenderTexture>>& RenderTextures() const { return *renderTextures_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    // The textures one scheduled transition holds.
    struct Snapshots {
        std::shared_ptr<Platform::RenderTexture> rt;
        std::shared_ptr<Platform::RenderTexture> prevRT;
        std::shared_ptr<Platform::RenderTexture> nextRT;
    };
    using Step = std::function<void(SceneTransitions&, Snapshots&, float)>;

    // What PrepareResources and Apply pick by the command's class.
    void RequestMask(const Commands::SceneTransition::Mask& mask, IResourcePreloader& preloader);
    void ScheduleFade(const std::shared_ptr<Commands::SceneTransition::Fade>& fade, Animator& animator,
                      IResourceSource& resources);
    void ScheduleMask(const std::shared_ptr<Commands::SceneTransition::Mask>& mask, Animator& animator,
                      IResourceSource& resources);
    void ScheduleBlend(const std::shared_ptr<Command>& blend, Animator& animator, IResourceSource& resources);
    void ScheduleShader(const std::shared_ptr<Commands::SceneTransition::Shader>& shader, Animator& animator,
                        IResourceSource& resources);
    // A transition of the shader library with that shader.
    template <const std::string_view& Shader>
    void ScheduleLibraryTransition(const std::shared_ptr<Command>& transition, Animator& animator,
                                   IResourceSource& resources);
    // Start event, eased lerp under the command's id, end event.
    void Schedule(Animator& animator, const std::shared_ptr<Command>& command, Step start, Step lerp, Step end);
    void SetBlendTransition(Animator& animator, const std::shared_ptr<Command>& command);
    void SetTransitionLibraryTransition(Animator& animator, const std::shared_ptr<Command>& command,
                                        const std::string& name);
    std::shared_ptr<Platform::Shader> FindShader(const std::string& name);
    // A screen-sized snapshot of the scene, kept in renderTextures; none without a device.
    std::shared_ptr<Platform::RenderTexture> RenderToTexture();
    void ReleaseRT(std::shared_ptr<Platform::RenderTexture>& texture);
    void ReleaseAll();

    Platform::Handle<Platform::Component> scene2D_;
    Platform::Handle<Platform::Object> root_;
    Platform::Handle<SceneTransitionOverlay> fadeTransition_;
    Platform::Handle<SceneTransitionOverlay> maskTransition_;
    Platform::Handle<SceneTransitionOverlay> blendTransition_;
    Platform::Handle<SceneTransitionOverlay> shaderTransition_;
    std::unordered_map<std::string, std::shared_ptr<Platform::Shader>> shaderCache_;
    // The textures this module took from the pool and gives back; a copy holds none.
    Platform::NotCopied<std::vector<std::shared_ptr<Platform::RenderTexture>>> renderTextures_;
    ShaderFinder finder_;
    MaskRequest maskRequest_ = nullptr;
    bool toldNoMasks_ = false;  // that masks play as blends, for want of a loader, was said
};

}  // namespace Taleweave::Player
