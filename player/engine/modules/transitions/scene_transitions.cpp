/*
 * Plays scene transitions by freezing the scene into a texture and letting an overlay's shader
 * work on that picture as progress runs. Apply chooses a schedule method by command type, and
 * Schedule puts a start, a lerp and an end step on the animator, all sharing one Snapshots record.
 * RenderToTexture lists each texture it takes in renderTextures_, where it stays until ReleaseRT
 * or ReleaseAll returns it to the pool. BeginBatch hides the overlays and returns whatever is
 * left, so a later step can hold a texture that is no longer the module's.
 */
#include "player/engine/modules/transitions/scene_transitions.h"

#include <algorithm>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/type_dispatch.h"
#include "platform/core/world.h"
#include "platform/render/render_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/shader.h"
#include "platform/render/texture.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/modules/transitions/render_texture_util.h"
#include "player/engine/modules/transitions/transition_shaders.h"

namespace Taleweave::Player {

namespace ST = Commands::SceneTransition;

SceneTransitions::SceneTransitions(const Setup& setup)
    : root_(setup.root),
      fadeTransition_(setup.fadeTransition),
      maskTransition_(setup.maskTransition),
      blendTransition_(setup.blendTransition),
      shaderTransition_(setup.shaderTransition),
      maskRequest_(setup.maskRequest) {
    SetScene(setup.scene);
}

SceneTransitions::~SceneTransitions() = default;

// Redirects the scene, the root and the four overlays together; a handle left out here would keep
// its old target.
void SceneTransitions::RemapReferences(const Platform::ReferenceMap& map) {
    scene2D_.Remap(map);
    root_.Remap(map);
    fadeTransition_.Remap(map);
    maskTransition_.Remap(map);
    blendTransition_.Remap(map);
    shaderTransition_.Remap(map);
}

SceneTransitions& SceneTransitions::Create(Platform::World& world, Platform::Object* parent, Platform::Component* scene,
                                           int overlayLayer, MaskRequest maskRequest) {
    // Must come first, because each overlay below looks up its shader by name.
    RegisterTransitionShaders();
    Platform::Object& root = world.CreateObject("SceneTransitions", parent);
    auto overlay = [&](const char* name, std::string_view shader) {
        Platform::Object& object = world.CreateObject(name, &root);
        auto& component = object.AddComponent<SceneTransitionOverlay>(Platform::Shader::Find(shader), overlayLayer);
        // An overlay stays inactive until the start step of a transition shows it; otherwise it
        // would cover the scene from the beginning.
        object.SetActive(false);
        return &component;
    };
    Setup setup;
    setup.scene = scene;
    setup.root = &root;
    setup.fadeTransition = overlay("Fade", kFadeTransitionShader);
    setup.maskTransition = overlay("Mask", kMaskTransitionShader);
    setup.blendTransition = overlay("Blend", kBlendTransitionShader);
    // The blend shader only fills the place here; the start step of each library transition sets
    // its own.
    setup.shaderTransition = overlay("Shader", kBlendTransitionShader);
    setup.maskRequest = maskRequest;
    return root.AddComponent<SceneTransitions>(setup);
}

void SceneTransitions::SetScene(Platform::Component* scene) { scene2D_ = scene; }

void SceneTransitions::OnEnable() { Engine::RegisterModule<SceneTransitions>(*this, false, 0); }

void SceneTransitions::OnDisable() { Engine::UnregisterModule(*this); }

// Returns snapshots still out when the module is destroyed in the middle of a transition.
void SceneTransitions::OnDestroy() { ReleaseAll(); }

void SceneTransitions::SetEnabled(bool enabled) { GetObject().SetActive(enabled); }

void SceneTransitions::PrepareResources(const Engine::CommandList& commands, IResourcePreloader& preloader) {
    using Table = Platform::TypeDispatch<SceneTransitions, const Command&, IResourcePreloader&>;
    // Built on the first call and then reused. Mask is the only entry, as it is the only command
    // here that asks for a texture to be loaded ahead.
    static const Table kTable{Table::On<ST::Mask, &SceneTransitions::RequestMask>()};
    for (const auto& command : commands) {
        if (command) kTable(*this, *command, preloader);
    }
}

void SceneTransitions::RequestMask(const ST::Mask& mask, IResourcePreloader& preloader) {
    if (maskRequest_ != nullptr) return maskRequest_(preloader, mask.maskTexture);
    // The exchange sets the flag and yields its old value, so only the first mask logs the
    // warning.
    if (std::exchange(toldNoMasks_, true)) return;
    GetWorld().Log().Warning("SceneTransitions: the module was made without a loader of masks, so the Mask \"" +
                             mask.id + "\" and those after it play as blends");
}

// Nothing is needed per frame, since progress arrives through the lerps that Schedule adds to the
// animator.
void SceneTransitions::UpdateModule(Animator& /*animator*/, float /*deltaTime*/) {}

void SceneTransitions::BeginBatch(Animator& /*animator*/, const Engine::CommandList& /*commands*/,
                                  IResourceSource& /*resources*/) {
    // The overlays are hidden before their textures go back, so none is left drawing a texture
    // that the pool may hand to another caller.
    if (Platform::Object* root = root_.Get()) {
        for (Platform::Object* child : root->Children()) child->SetActive(false);
    }
    ReleaseAll();
}

void SceneTransitions::ReleaseAll() {
    // The list is emptied before the releases begin. The explicit clear is needed because a
    // moved-from vector is valid but its contents are unspecified.
    const auto textures = std::move(*renderTextures_);
    renderTextures_->clear();
    for (const auto& texture : textures) RenderTextureUtil::Release(texture);
}

std::shared_ptr<Platform::RenderTexture> SceneTransitions::RenderToTexture() {
    Platform::RenderDevice* device = Platform::RenderDevice::Current();
    if (device == nullptr) return nullptr;
    // Snapshots ask for compact pixels without alpha, so they use RGB565 where the device renders
    // it. On a large screen they may also be smaller than the screen, as PlanFor caps the longer
    // side.
    auto texture = RenderTextureUtil::Create(device->ScreenWidth(), device->ScreenHeight(), true, false, false);
    if (!texture) return nullptr;
    // Listed before it is drawn to, so that ReleaseAll can return it even if no step does.
    renderTextures_->push_back(texture);
    // A dynamic_cast of null gives null, so a scene that is gone takes the black branch, just like
    // one that cannot render itself.
    if (auto* scene = dynamic_cast<Engine::IRenderable*>(scene2D_.Get())) {
        scene->RenderTo(*texture);
    } else {
        // A pooled texture keeps what it last held.
        device->Blit(device->BlackTexture(), texture);
    }
    return texture;
}

void SceneTransitions::ReleaseRT(std::shared_ptr<Platform::RenderTexture>& texture) {
    if (!texture) return;
    // Only a texture still listed is ours to give back: one a new batch already returned may
    // belong to another caller by now.
    const auto found = std::find(renderTextures_->begin(), renderTextures_->end(), texture);
    if (found != renderTextures_->end()) {
        renderTextures_->erase(found);
        RenderTextureUtil::Release(texture);
    }
    // Cleared whether or not the texture was still listed, so a second call with the same pointer
    // does nothing.
    texture.reset();
}

std::shared_ptr<Platform::Shader> SceneTransitions::FindShader(const std::string& name) {
    const auto cached = shaderCache_.find(name);
    // Failed lookups are cached as null too, so a missing shader is searched for and warned about
    // once per name.
    if (cached != shaderCache_.end()) return cached->second;
    RegisterTransitionShaders();
    // A finder, when set, replaces the lookup by name entirely; there is no second try if it
    // returns null.
    std::shared_ptr<Platform::Shader> shader = finder_ ? finder_(name) : Platform::Shader::Find(name);
    shaderCache_.emplace(name, shader);
    if (!shader) GetWorld().Log().Warning("no transition shader \"" + name + "\"; a blend plays in its place");
    return shader;
}

void SceneTransitions::Schedule(Animator& animator, const std::shared_ptr<Command>& command, Step start, Step lerp,
                                Step end) {
    // The cast is unchecked, so only commands derived from TransitionCommand may be passed in.
    const auto& transition = static_cast<const ST::TransitionCommand&>(*command);
    // Shared by the three steps, so the end step can release what the start step took. It lives as
    // long as the animator keeps any of them.
    auto snapshots = std::make_shared<Snapshots>();
    Platform::Handle<SceneTransitions> self(this);
    // The steps hold a handle instead of a bare pointer, so one that fires after the module is
    // gone finds null and does nothing.
    auto call = [self, snapshots](const Step& step) {
        return [self, snapshots, step](float value) {
            if (SceneTransitions* module = self.Get()) step(*module, *snapshots, value);
        };
    };
    // A command starting at 2 s and lasting 0.5 s gets its start step at 2, progress from 2 to 2.5
    // and its end step at 2.5. Only the lerp carries the command's id.
    animator.AddEvent(std::nullopt, transition.startTime, call(start));
    animator.AddLerp(command->id, transition.startTime, transition.time, transition.easing, call(lerp));
    animator.AddEvent(std::nullopt, transition.startTime + transition.time, call(end));
}

// Serves Blend commands and also stands in for a mask whose texture is missing or a shader that
// cannot be found, keeping the timing of the command it replaces.
void SceneTransitions::SetBlendTransition(Animator& animator, const std::shared_ptr<Command>& command) {
    Schedule(
        animator, command,
        [](SceneTransitions& m, Snapshots& s, float) {
            SceneTransitionOverlay* overlay = m.blendTransition_.Get();
            if (overlay == nullptr) return;
            // The snapshot is in place before the overlay is shown, so the overlay does not appear
            // with the black texture left by the last end step. If no texture could be had,
            // SetMainTexture puts black there instead.
            s.rt = m.RenderToTexture();
            overlay->SetMainTexture(s.rt);
            overlay->SetShown(true);
        },
        [](SceneTransitions& m, Snapshots&, float k) {
            if (SceneTransitionOverlay* overlay = m.blendTransition_.Get()) overlay->SetProgress(k);
        },
        [](SceneTransitions& m, Snapshots& s, float) {
            if (SceneTransitionOverlay* overlay = m.blendTransition_.Get()) {
                overlay->SetShown(false);
                // The material lets go of the snapshot before ReleaseRT returns it to the pool.
                overlay->SetMainTexture(nullptr);
            }
            // Outside the check, so the texture goes back even when the overlay no longer exists.
            m.ReleaseRT(s.rt);
        });
}

void SceneTransitions::SetTransitionLibraryTransition(Animator& animator, const std::shared_ptr<Command>& command,
                                                      const std::string& name) {
    // Looked up while scheduling, so a missing shader turns the whole command into a blend before
    // any step is added.
    std::shared_ptr<Platform::Shader> shader = FindShader(name);
    if (!shader) {
        SetBlendTransition(animator, command);
        return;
    }
    Schedule(
        animator, command,
        [shader](SceneTransitions& m, Snapshots& s, float) {
            SceneTransitionOverlay* overlay = m.shaderTransition_.Get();
            if (overlay == nullptr) return;
            // All library transitions share this overlay, so each start has to set its shader
            // again. This also brings UsesToTexture up to date before the first lerp step reads
            // it.
            overlay->SetShader(shader, "progress");
            s.prevRT = m.RenderToTexture();
            overlay->SetMainTexture(s.prevRT);
            overlay->SetShown(true);
        },
        [](SceneTransitions& m, Snapshots& s, float k) {
            SceneTransitionOverlay* overlay = m.shaderTransition_.Get();
            if (overlay == nullptr) return;
            // A shader that takes "_ToTexture" gets the scene drawn anew at every step, so
            // movement in the scene goes on during the transition. Other shaders are spared that
            // extra render.
            if (overlay->UsesToTexture()) {
                // Returning the previous picture first keeps a transition to one such texture at a
                // time, and lets the pool hand the same one out again.
                m.ReleaseRT(s.nextRT);
                s.nextRT = m.RenderToTexture();
                overlay->SetToTexture(s.nextRT);
            }
            overlay->SetProgress(k);
        },
        [](SceneTransitions& m, Snapshots& s, float) {
            if (SceneTransitionOverlay* overlay = m.shaderTransition_.Get()) {
                overlay->SetShown(false);
                overlay->SetMainTexture(nullptr);
                overlay->SetToTexture(nullptr);
            }
            // Either pointer may be null here, for instance nextRT with a shader that takes no
            // second texture; ReleaseRT ignores those.
            m.ReleaseRT(s.prevRT);
            m.ReleaseRT(s.nextRT);
        });
}

bool SceneTransitions::Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) {
    using Table =
        Platform::TypeDispatch<SceneTransitions, const std::shared_ptr<Command>&, Animator&, IResourceSource&>;
    // The last three entries differ only in the shader name given as template argument. Blend and
    // those three take the plain Command, as they need no fields of their own type.
    static const Table kTable{
        Table::On<ST::Fade, &SceneTransitions::ScheduleFade>(),
        Table::On<ST::Mask, &SceneTransitions::ScheduleMask>(),
        Table::On<ST::Blend, &SceneTransitions::ScheduleBlend>(),
        Table::On<ST::Shader, &SceneTransitions::ScheduleShader>(),
        Table::On<ST::PageCurl, &SceneTransitions::ScheduleLibraryTransition<kPageCurlShader>>(),
        Table::On<ST::WaterDrop, &SceneTransitions::ScheduleLibraryTransition<kWaterDropShader>>(),
        Table::On<ST::Zoom, &SceneTransitions::ScheduleLibraryTransition<kSimpleZoomShader>>(),
    };
    return kTable(*this, command, animator, resources);
}

void SceneTransitions::ScheduleFade(const std::shared_ptr<ST::Fade>& fade, Animator& animator,
                                    IResourceSource& /*resources*/) {
    // The command supplies only red, green and blue; the fourth component is always 1.
    const Platform::Vector4 color{fade->r, fade->g, fade->b, 1.0f};
    Schedule(
        animator, fade,
        [color](SceneTransitions& m, Snapshots& s, float) {
            SceneTransitionOverlay* overlay = m.fadeTransition_.Get();
            if (overlay == nullptr) return;
            s.rt = m.RenderToTexture();
            overlay->SetMainTexture(s.rt);
            // Reaches the shader as "_Color", since SetParameter adds the underscore.
            overlay->SetParameter("Color", color);
            overlay->SetShown(true);
        },
        [](SceneTransitions& m, Snapshots&, float k) {
            if (SceneTransitionOverlay* overlay = m.fadeTransition_.Get()) overlay->SetProgress(k);
        },
        [](SceneTransitions& m, Snapshots& s, float) {
            if (SceneTransitionOverlay* overlay = m.fadeTransition_.Get()) {
                overlay->SetShown(false);
                overlay->SetMainTexture(nullptr);
            }
            m.ReleaseRT(s.rt);
        });
}

void SceneTransitions::ScheduleMask(const std::shared_ptr<ST::Mask>& mask, Animator& animator,
                                    IResourceSource& resources) {
    // The batch's resources are loaded before any command is applied, so whether the mask is
    // there is known now; a missing mask is scheduled as a blend from the start, and nothing
    // is added to the timeline while it plays.
    std::shared_ptr<Platform::Texture2D> texture = resources.Get<Platform::Texture2D>(mask->maskTexture, {});
    if (!texture) {
        SetBlendTransition(animator, mask);
        return;
    }
    const float soft = mask->soft;
    Schedule(
        animator, mask,
        [texture, soft](SceneTransitions& m, Snapshots& s, float) {
            SceneTransitionOverlay* overlay = m.maskTransition_.Get();
            if (overlay == nullptr) return;
            s.rt = m.RenderToTexture();
            overlay->SetMainTexture(s.rt);
            // The two names become "_MaskTex" and "_Soft" in the material.
            overlay->SetTextureParameter("Mask", texture);
            overlay->SetParameter("Soft", soft);
            overlay->SetShown(true);
        },
        [](SceneTransitions& m, Snapshots&, float k) {
            if (SceneTransitionOverlay* overlay = m.maskTransition_.Get()) overlay->SetProgress(k);
        },
        [](SceneTransitions& m, Snapshots& s, float) {
            if (SceneTransitionOverlay* overlay = m.maskTransition_.Get()) {
                overlay->SetShown(false);
                overlay->SetMainTexture(nullptr);
            }
            m.ReleaseRT(s.rt);
        });
}

void SceneTransitions::ScheduleBlend(const std::shared_ptr<Command>& blend, Animator& animator,
                                     IResourceSource& /*resources*/) {
    SetBlendTransition(animator, blend);
}

// The shader name comes from the command itself, so an unknown one is possible and ends up as a
// blend.
void SceneTransitions::ScheduleShader(const std::shared_ptr<ST::Shader>& shader, Animator& animator,
                                      IResourceSource& /*resources*/) {
    SetTransitionLibraryTransition(animator, shader, shader->name);
}

// The parameter is a reference because a string_view cannot be passed as a template argument by
// value; the name must therefore be a constant with static storage. Each name yields a separate
// method that the table in Apply can point to.
template <const std::string_view& Shader>
void SceneTransitions::ScheduleLibraryTransition(const std::shared_ptr<Command>& transition, Animator& animator,
                                                 IResourceSource& /*resources*/) {
    SetTransitionLibraryTransition(animator, transition, std::string(Shader));
}

}  // namespace Taleweave::Player
