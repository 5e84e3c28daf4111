#pragma once
// Scene2D: the engine module that owns the 2D scene of a drama: its layers fitted to the main
// camera, the camera node that moves the layers by their influence, the scene objects that
// the chapter's commands add, move, colour and remove, the registry of node types (keyed by
// the exact class of the description each builds) and the registry of the loaded scene's
// node descriptions. There is one shared instance per story (SceneServices); the static set-up
// operations act on the current story's. Each node kind's own state is its node type's: the
// scene reaches the kinds only through their registered types and supports.
//
// The scene's own types are nested: Scene2D::Node (scene_node.h), the descriptions
// (node_description.h), Scene2D::INodeType (node_type.h), Scene2D::ObjectNode
// (object_node.h), Scene2D::CameraNode (camera_node.h), Scene2D::SceneObject
// (scene_object.h), Scene2D::Layer (layer.h), Scene2D::Imposter (imposter.h).
//
// Coordinates: scene (canvas) units with (0, 0) at the lower left and y upwards; larger depth
// is farther from the viewer.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"
#include "platform/render/vector_math.h"
#include "player/engine/commands/command.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/engine.h"

namespace Taleweave::Platform {
class Material;
class Object;
class RenderTexture;
class Shader;
}  // namespace Taleweave::Platform

namespace Taleweave::Player {

class EngineLink;
class SceneCamera;
class SceneTransform;

namespace Scene2DNodes {
class TransformNodeInstance;
}

// The settings of a Scene2D, set with the component in the scene: what a copy of the module
// takes over (its run-time state starts as a new module's).
struct Scene2DSettings {
    class ImposterRenderer;  // named Scene2D::ImposterRenderer (imposter.h)

    Platform::Handle<SceneTransform> _root;  // parent of every layer root
    float _objectZSpacing = 1.0f;
    std::shared_ptr<Platform::Shader> _objectFadeShader;  // the built-in object fade unless set
    std::shared_ptr<SceneCamera> _mainCamera;
    std::shared_ptr<SceneCamera> _imposterRenderCamera;
    std::shared_ptr<SceneCamera> _sceneRenderCamera;
    // The renderer side of imposters: the renderer's own unless replaced.
    std::shared_ptr<ImposterRenderer> imposterRenderer;
    // The story engine's operations the scene calls (pause, jump): the story engine's
    // (EngineLink::StoryEngine) unless replaced.
    std::shared_ptr<EngineLink> engineLink;
};

class Scene2D final : public Platform::Component,
                      public Engine::IModule,
                      public Engine::ICloneableModule,
                      public Engine::IRenderable,
                      public Engine::IStatefulModule,
                      public Engine::IInputHandler,
                      public Scene2DSettings {
public:
    class Node;
    class NodeDescription;
    class PlaceholderDescription;
    class LayerDescription;
    class INodeType;
    class ObjectNode;
    class CameraNode;
    class SceneObject;
    class Layer;
    class Imposter;
    class IParticleSupport;
    class IVideoSupport;
    class SavedState;

    // Where an object last settled, and the place and scale a move aims at.
    struct Placement {
        float x = 0.0f;
        float y = 0.0f;
        float scale = 1.0f;
        friend bool operator==(const Placement&, const Placement&) = default;
    };

    // An object's variables: variable name to value text, in the order first set.
    using Variables = Common::OrderedMap<std::string, std::string>;
    using DescriptionPtr = std::shared_ptr<NodeDescription>;
    using DescriptionList = std::vector<DescriptionPtr>;
    using DescriptionMap = Common::OrderedMap<std::string, DescriptionPtr>;
    using LayerDescriptionList = std::vector<std::shared_ptr<LayerDescription>>;
    using LayerList = std::vector<std::shared_ptr<Layer>>;
    using ObjectMap = Common::OrderedMap<std::string, std::shared_ptr<SceneObject>>;
    using DragCallback = std::function<void(const std::string& objectId, Platform::Vector2 position)>;
    using CommandList = Engine::CommandList;
    using SetObjectVarsList = std::vector<std::shared_ptr<Commands::Scene2D::SetObjectVars>>;
    // Resolves a shader name; the built-in shader registry (Platform::Shader::Find) unless
    // replaced.
    using ShaderLookup = std::function<std::shared_ptr<Platform::Shader>(std::string_view name)>;
    // Shader name to shader, misses (null) included.
    using ShaderMap = std::map<std::string, std::shared_ptr<Platform::Shader>, std::less<>>;

    // What a batch will need of one object: its description, the variables the batch gives it,
    // the id numbers of every node its tree can produce under them, and its SetObjectVars.
    struct PreparedObject {
        DescriptionPtr description;
        Variables variables;
        std::set<int> nodeIndices;
        SetObjectVarsList pendingVars;
    };
    using PreparedMap = Common::OrderedMap<std::string, PreparedObject>;

    // Description trees deeper than this are cut off (a cycle in damaged scene data).
    static constexpr int kMaxDescriptionDepth = 100;

    Scene2D();
    ~Scene2D() override;

    // The shared instance: the first one made in the current story while no live one exists;
    // none before.
    static Scene2D* Instance();

    // ---- set-up from the scene data (static, on the shared instance) ----
    // Stores the scene size in scene units for the story (both 0 until set), then fits every
    // layer.
    static void SetCanvasSize(int width, int height);
    static int CanvasWidth();
    static int CanvasHeight();
    static void SetSceneLayers(const std::optional<LayerDescriptionList>& layers);
    // Replaces the description registry (none: no registry). With objects on screen they are
    // updated in place or rebuilt (LiveUpdateDescriptions); otherwise the id-number table is
    // emptied. `onFinish` runs once, when that is done. Of descriptions sharing an id the last
    // is kept, and one warning names the ids; `source`, the scene file the descriptions come
    // from, is named in it and in the warnings of commands naming an id the registry lacks.
    static void SetDescriptions(const std::optional<DescriptionList>& descriptions,
                                std::function<void()> onFinish = nullptr, std::string source = {});

    // Tears down every object, layer and the camera node, then builds a layer per named
    // description and a new camera node, and fits the layers. None leaves no layers.
    void BuildLayers(const std::optional<LayerDescriptionList>& layers);
    void FitLayers();

    // ---- node-type registry (static, shared by every instance) ----
    // Adds T with `type` unless T is registered already (the first registration wins).
    template <class T>
    static void RegisterNodeType(INodeType* type) {
        RegisterNodeType(typeid(T), type);
    }
    // Removes T only when it is registered with this very `type`.
    template <class T>
    static void UnregisterNodeType(INodeType* type) {
        UnregisterNodeType(typeid(T), type);
    }
    static void RegisterNodeType(const std::type_info& descriptionType, INodeType* type);
    static void UnregisterNodeType(const std::type_info& descriptionType, INodeType* type);
    // The node type registered for the exact class of `description`; none for none.
    static INodeType* FindNodeType(const NodeDescription* description);
    static INodeType* FindNodeType(const std::type_info& descriptionType);
    // The node type registered for T's description class (T::Description) when it is a T;
    // none otherwise. How a node kind's loaders reach what their type holds.
    template <class T>
    static T* RegisteredNodeType() {
        return dynamic_cast<T*>(FindNodeType(typeid(typename T::Description)));
    }

    // ---- video and particle supports (static, shared like the node types): the particles
    // and video node types install theirs while enabled; the first installed stays ----
    static void InstallParticleSupport(IParticleSupport* support);
    // Removes `support` only when it is the one installed.
    static void RemoveParticleSupport(IParticleSupport* support);
    static IParticleSupport* ParticleSupport();
    static void InstallVideoSupport(IVideoSupport* support);
    static void RemoveVideoSupport(IVideoSupport* support);
    static IVideoSupport* VideoSupport();

    // ---- blending ----
    // Whether a description (every node below it included, whatever the variables) draws
    // with a blend whose shader hands the blend stage values outside 0 to 1 (burning,
    // dodging), so that the frame needs a target that keeps them: as its node type answers
    // (INodeType::NeedsUnclampedBlend). A description without a registered type needs none.
    static bool NeedsUnclampedBlend(const DescriptionPtr& description);
    static bool NeedsUnclampedBlend(const std::optional<DescriptionList>& descriptions);
    // Whether a description of the registry needs it; worked out when the registry is set
    // (SetDescriptions, RestoreState).
    bool UsesUnclampedBlend() const { return unclampedBlend_; }

    // ---- lookups ----
    // None for a missing id or before the first batch.
    std::shared_ptr<SceneObject> FindObject(std::string_view objectId) const;
    DescriptionPtr FindDescription(std::string_view id) const;
    const std::optional<ObjectMap>& Objects() const { return objects_; }
    const std::shared_ptr<DescriptionMap>& Descriptions() const { return descriptions_; }
    const std::shared_ptr<LayerList>& Layers() const { return layers_; }
    const std::shared_ptr<CameraNode>& Camera() const { return cameraNode_; }
    // Whether the scene has layer descriptions and a description registry: without them the
    // module takes no command and leaves batches alone.
    bool HasScene() const { return layerDescriptions_.has_value() && descriptions_ != nullptr; }

    // ---- object-transition shaders ----
    // Where the shader names of object transitions are looked up; none restores the registry.
    void SetShaderLookup(ShaderLookup lookup);
    // Every name looked up so far (each once), with what was found.
    const ShaderMap& ShaderCache() const { return shaderCache_; }
    // A new material on the shader of that name, or none when there is no such shader.
    std::shared_ptr<Platform::Material> CreateMaterial(std::string_view shaderName);

    // ---- building ----
    // Builds `description` under `parent`: an existing child of the same id is shown again
    // and reused, otherwise its node type makes one; a grouping node's children are hidden
    // and the child descriptions its type gives for `variables` are built below it. A failure
    // ends the building of that description only.
    static void CreateNodes(IResourceSource* resources, const DescriptionPtr& description,
                            const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                            const Variables& variables);
    // Walks a description tree through the node types: the id number of every node it
    // reaches goes into `indices`, and `preloader` is asked for their resources (either may
    // be none).
    static void Preload(IResourcePreloader* preloader, std::set<int>* indices, const DescriptionPtr& description,
                        const Variables& variables);

    // ---- the engine's module operations ----
    // Shows or hides the module's object, and with it every layer and node below it.
    void SetEnabled(bool enabled) override;
    // Asks for the node resources of the objects the batch adds, and for its particle
    // bundles and videos.
    void PrepareResources(const CommandList& commands, IResourcePreloader& preloader) override;
    // The objects the batch's AddObject records name, with their SetObjectVars; none when no
    // scene is loaded.
    std::optional<PreparedMap> PrepareObjects(const CommandList& commands, IResourcePreloader* preloader);
    // The batch start: objects the batch does not add are destroyed, the others hidden and
    // pruned to what the batch can produce, new ones made hidden; layer tints and the camera
    // are reset. Running it twice in a row gives the same scene.
    void BeginBatch(Animator& animator, const CommandList& commands, IResourceSource& resources) override;
    // Schedules a scene command on the batch's timeline; false for other commands or when no
    // scene is loaded.
    bool Apply(Animator& animator, const std::shared_ptr<Command>& command, IResourceSource& resources) override;
    // The place and scale a move aims at, worked out anew on every call.
    Placement ResolveTarget(const Commands::Scene2D::MoveObjectXY& command) const;
    Placement ResolveTarget(const Commands::Scene2D::MoveObjectID& command) const;
    // The camera placement a camera move aims at.
    Placement ResolveTarget(const Commands::Scene2D::MoveCameraXY& command) const;
    Placement ResolveTarget(const Commands::Scene2D::MoveCameraID& command) const;

    // ---- order, depth, colour ----
    // Layer i of n gets depth spacing x (objects x (n - i)); objects are ranked by `order`
    // (ties in table order), renumbered 0 to m - 1 and placed at -spacing x rank.
    void UpdateDrawOrder();
    // Puts the object in front of every other. The ranks and depths follow at the next
    // SettleDrawOrder, so that a batch bringing n objects forward sorts once, not n times;
    // until then `order` keeps the same relative order with keys above every rank.
    void BringToFront(SceneObject& object);
    // Renumbers and places the objects if an object was brought forward since the last time.
    // Runs at the start of each batch and in each per-frame step, so that a frame is always
    // drawn settled.
    void SettleDrawOrder();
    // Spreads the drawing nodes of one object over one spacing: the j-th of k gets
    // -spacing / k x j.
    static void UpdateZORder(const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& node, float spacing);
    // The tint of `object` in `layer`: colours multiplied, saturations multiplied.
    static void ApplyColor(const Layer& layer, const SceneObject& object);
    void ApplyColor(const Layer& layer);
    void ApplyColor(const SceneObject& object);
    // The colour moved from its grey (0.299 r + 0.587 g + 0.114 b, alpha 1) by `amount`,
    // unclamped: 1 gives the colour, 0 the opaque grey.
    static Platform::Color Saturate(Platform::Color color, float amount);

    // ---- live description updates ----
    // Brings every object onto the registry's description of the same id: in place when the
    // change allows it, otherwise by a rebuild once the new resources are loaded.
    void LiveUpdateDescriptions(std::function<void()> onFinish);
    // True when the change from `before` to `after` was applied to `node` in place (or needs
    // nothing), false when the object must be rebuilt.
    static bool PartialUpdate(Node* node, const NodeDescription* before, const DescriptionPtr& after);
    // The same exact class and the same JSON image.
    static bool IsEqual(const NodeDescription* a, const NodeDescription* b);

    // ---- camera ----
    // Places the camera node for the camera point `position` and zoom `scale`; nothing for a
    // scale below the smallest positive float.
    void SetCamera(Platform::Vector2 position, float scale);
    // Between two placements: linear when the scales are closer than 0.01, otherwise the
    // scale geometric and the position on the mirrored curve.
    void LerpCamera(Platform::Vector2 fromPosition, float fromScale, Platform::Vector2 toPosition, float toScale,
                    float t);
    const Placement& CameraTarget() const { return cameraTarget_; }

    // ---- per frame, input ----
    // Refits the layers when the screen size changed, advances every object, serves drag mode.
    void UpdateModule(Animator& animator, float dt) override;
    // A tap at screen pixel (x, y): the first shown object (in table order) with a jump target
    // under the point takes it, once, and the story jumps there; true when one did.
    bool OnInput(std::int32_t x, std::int32_t y, std::int32_t screenWidth, std::int32_t screenHeight) override;
    // The scene never keeps taps from the other modules.
    bool IsBlockingInput() override { return false; }

    // ---- state, copies, rendering ----
    // A SavedState holding the description registry itself (not a copy).
    std::shared_ptr<Engine::ModuleState> SaveState() override;
    // Takes the registry of a SavedState; other states are ignored. Objects are not touched.
    void RestoreState(const std::shared_ptr<Engine::ModuleState>& state) override;
    // A copy of the module (settings only) under `parent`, with its own root and layers built
    // from this module's layer descriptions; the scene content is not copied.
    Engine::IModule* CloneInto(Platform::Object& parent) override;
    // The main camera's depth, truncated.
    std::int32_t CameraDepth() override;
    // Renders the whole scene once into `target` through the scene render camera.
    void RenderTo(Platform::RenderTexture& target) override;
    void SetVisible(bool visible) override;
    void SetDragMode(bool enabled, DragCallback onDragged);
    // The link to the story engine in use (engineLink, else the story engine's).
    std::shared_ptr<EngineLink> StoryEngine() const;
    static void SetDragCallback(DragCallback onDragged);
    // Through the shared instance's main camera.
    static Platform::Vector2 ScreenToWorld(Platform::Vector2 screen);
    Platform::Vector2 ScreenToCanvas(Platform::Vector2 screen) const;
    const std::optional<std::string>& DraggedObjectID() const { return draggedObjectID_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    std::unique_ptr<Platform::Component> Clone() const override;
    void RemapReferences(const Platform::ReferenceMap& map) override;

private:
    static void PreloadAt(IResourcePreloader* preloader, std::set<int>* indices, const DescriptionPtr& description,
                          const Variables& variables, int depth);
    static bool PartialUpdateAt(Node* node, const NodeDescription* before, const DescriptionPtr& after, int depth);
    // What PartialUpdateAt picks by the descriptions' class: the in-place update of one kind.
    struct PartialUpdateStep;
    static void CreateNodesAt(IResourceSource* resources, const DescriptionPtr& description,
                              const std::shared_ptr<Scene2DNodes::TransformNodeInstance>& parent,
                              const Variables& variables, int depth);
    void ServeDrag();
    Placement ResolveObjectTarget(const std::string& targetId, const std::string& anchor) const;
    Placement ResolveCameraTarget(const std::string& targetId, const std::string& anchor) const;
    // What Apply picks by the command's class: each puts its command on the timeline.
    void ScheduleAddObject(const std::shared_ptr<Commands::Scene2D::AddObject>& command, Animator& animator,
                           IResourceSource& resources);
    void ScheduleSetObjectVars(const std::shared_ptr<Commands::Scene2D::SetObjectVars>& command, Animator& animator,
                               IResourceSource& resources);
    void ScheduleRemoveObject(const std::shared_ptr<Commands::Scene2D::RemoveObject>& command, Animator& animator,
                              IResourceSource& resources);
    template <class Move>
    void ScheduleMoveObject(const std::shared_ptr<Move>& command, Animator& animator, IResourceSource& resources);
    void ScheduleFollowObject(const std::shared_ptr<Commands::Scene2D::FollowObject>& command, Animator& animator,
                              IResourceSource& resources);
    void ScheduleFlipObject(const std::shared_ptr<Commands::Scene2D::FlipObject>& command, Animator& animator,
                            IResourceSource& resources);
    void SchedulePushObjectFront(const std::shared_ptr<Commands::Scene2D::PushObjectFront>& command, Animator& animator,
                                 IResourceSource& resources);
    void ScheduleSetObjectColor(const std::shared_ptr<Commands::Scene2D::SetObjectColor>& command, Animator& animator,
                                IResourceSource& resources);
    void ScheduleObjectTransition(const std::shared_ptr<Commands::Scene2D::ObjectTransition>& command,
                                  Animator& animator, IResourceSource& resources);
    void ScheduleAnimateObject(const std::shared_ptr<Commands::Scene2D::AnimateObject>& command, Animator& animator,
                               IResourceSource& resources);
    void ScheduleSetObjectClickable(const std::shared_ptr<Commands::Scene2D::SetObjectClickable>& command,
                                    Animator& animator, IResourceSource& resources);
    template <class Move>
    void ScheduleMoveCamera(const std::shared_ptr<Move>& command, Animator& animator, IResourceSource& resources);
    void ScheduleCameraFollow(const std::shared_ptr<Commands::Scene2D::CameraFollow>& command, Animator& animator,
                              IResourceSource& resources);
    void ScheduleShakeCamera(const std::shared_ptr<Commands::Scene2D::ShakeCamera>& command, Animator& animator,
                             IResourceSource& resources);
    void ScheduleCameraColor(const std::shared_ptr<Commands::Scene2D::CameraColor>& command, Animator& animator,
                             IResourceSource& resources);
    void ScheduleParticles(const std::shared_ptr<Commands::Scene2D::Particles>& command, Animator& animator,
                           IResourceSource& resources);
    void ScheduleVideo(const std::shared_ptr<Commands::Scene2D::Video>& command, Animator& animator,
                       IResourceSource& resources);
    // What PrepareObjects and PrepareResources pick by the command's class. Adding an object
    // without a scene leaves nothing prepared.
    void PrepareAddObject(const std::shared_ptr<Commands::Scene2D::AddObject>& command,
                          std::optional<PreparedMap>& prepared, IResourcePreloader* preloader);
    void PrepareSetObjectVars(const std::shared_ptr<Commands::Scene2D::SetObjectVars>& command,
                              std::optional<PreparedMap>& prepared, IResourcePreloader* preloader);
    void RequestParticles(const Commands::Scene2D::Particles& command, IResourcePreloader& preloader);
    void RequestVideo(const Commands::Scene2D::Video& command, IResourcePreloader& preloader);
    void AddObjectStep(const Commands::Scene2D::AddObject& command, IResourceSource* resources);
    void SetObjectVarsStep(const Commands::Scene2D::SetObjectVars& command, IResourceSource* resources);
    void PopObject(SceneObject& object, Platform::Vector2 direction, Platform::Vector2 offset) const;
    void BeginMaterialTransition(const std::string& objectId, SceneObject& object,
                                 const std::shared_ptr<Platform::Material>& material);
    void ParticlesStep(const Commands::Scene2D::Particles& command, const std::string& objectId,
                       IResourceSource* resources);
    void VideoStep(const Commands::Scene2D::Video& command, const std::string& objectId, IResourceSource* resources);
    void FitFor(int width, int height);
    std::shared_ptr<SceneObject> MakeEffectObject(const std::string& objectId);
    // Drops the objects of these ids from the table in one pass, keeping the others' order.
    void DropObjects(const std::vector<std::string>& ids);
    // Keeps an object the table let go of alive while a pass over the objects runs.
    void Retire(std::shared_ptr<SceneObject> object);
    // A pass over the objects (the per-frame step): counted, so that the last one to end
    // frees the objects retired meanwhile.
    class ObjectPass {
    public:
        explicit ObjectPass(Scene2D& scene);
        ~ObjectPass();
        ObjectPass(const ObjectPass&) = delete;
        ObjectPass& operator=(const ObjectPass&) = delete;

    private:
        Scene2D& scene_;
    };

    // Makes `table` the description registry, and works out whether it needs unclamped
    // blending.
    void TakeDescriptions(std::shared_ptr<DescriptionMap> table);
    // Says once per command and description id, for the registry in use, that an AddObject
    // names a description the registry lacks.
    void WarnMissingDescription(const Commands::Scene2D::AddObject& command);

    std::optional<ObjectMap> objects_;
    std::shared_ptr<DescriptionMap> descriptions_;
    bool unclampedBlend_ = false;          // of descriptions_ (UsesUnclampedBlend)
    std::string descriptionsSource_;       // the scene file of the registry; may be empty
    std::set<std::string> missingWarned_;  // "<command id>\n<description id>" already logged
    std::shared_ptr<LayerList> layers_;
    std::optional<LayerDescriptionList> layerDescriptions_;
    std::shared_ptr<CameraNode> cameraNode_;
    Placement cameraTarget_;
    IResourceSource* resources_ = nullptr;  // of the batch last applied
    int renderWidth_ = 0;
    int renderHeight_ = 0;
    bool dragEnabled_ = false;
    std::optional<std::string> draggedObjectID_;
    Platform::Vector2 dragOffset_;
    DragCallback onObjectDragged_;
    ShaderLookup shaderLookup_;
    ShaderMap shaderCache_;
    int objectPasses_ = 0;
    std::vector<std::shared_ptr<SceneObject>> retiredObjects_;
    bool drawOrderPending_ = false;
    int nextFrontOrder_ = 0;  // the key BringToFront gives next; above every rank
};

}  // namespace Taleweave::Player
