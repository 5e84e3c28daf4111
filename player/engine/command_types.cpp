/*
 * Registers the story records with the reflection registry, tells the content loader which of
 * their classes to use, and finds command classes that no timeline module handles. All three
 * functions work on the class descriptions that ClassOf returns. Registration goes by explicit
 * type lists, so a new record class has to be added to one of them by hand.
 */
#include "player/engine/command_types.h"

#include <typeindex>
#include <unordered_set>

#include "platform/core/type_dispatch.h"
#include "player/engine/animator.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/command.h"
#include "player/engine/commands/experimental.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/qte.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/scene_transition.h"
#include "player/engine/commands/ui.h"
#include "player/engine/drama_data.h"

namespace Taleweave::Player {

void RegisterCommandTypes() {
    using namespace Commands;
    Common::Register<Command, MetaCommand, BlockingCommand, MissingCommand, Chapter, Chapter::CommandState>();
    Common::Register<Jump, Expression, Condition, Content>();
    Common::Register<UI::Text, UI::HideText, UI::WaitInput, UI::Choice, UI::PremiumChoice, UI::Popup, UI::PopupYesNo,
                     UI::ChapterEnd, UI::JumpToChapter, UI::EpisodeEnd>();
    Common::Register<SceneTransition::TransitionCommand, SceneTransition::Fade, SceneTransition::Blend,
                     SceneTransition::Mask, SceneTransition::PageCurl, SceneTransition::WaterDrop,
                     SceneTransition::Zoom, SceneTransition::Shader>();
    Common::Register<Scene2D::AddObject, Scene2D::RemoveObject, Scene2D::MoveObject, Scene2D::MoveObjectXY,
                     Scene2D::MoveObjectID, Scene2D::FollowObject, Scene2D::AnimateObject, Scene2D::SetObjectVars,
                     Scene2D::SetObjectColor, Scene2D::FlipObject, Scene2D::PushObjectFront, Scene2D::ObjectTransition,
                     Scene2D::SetObjectClickable, Scene2D::MoveCamera, Scene2D::MoveCameraXY, Scene2D::MoveCameraID,
                     Scene2D::MoveCameraIDS, Scene2D::CameraFollow, Scene2D::ShakeCamera, Scene2D::CameraColor,
                     Scene2D::Particles, Scene2D::Video>();
    // Color is no command but the type of three Rythm fields, so it is registered beside its
    // owner.
    Common::Register<QTE::Count, QTE::Rythm, QTE::Rythm::Color>();
    Common::Register<Audio::PlayCommand, Audio::PlayAmbient, Audio::StopAmbient, Audio::PlayBGM, Audio::StopBGM,
                     Audio::PlaySFX, Audio::StopAllSFX, Audio::PlayVoice, Audio::StopAllVoices>();
    Common::Register<Experimental::TextBoxLeftMargin>();
    Common::Register<Drama::DramaData, Drama::DramaData::Episode, Drama::DramaData::Chapter>();
}

// The entries are addresses of the class descriptions, not copies, so the result owns nothing.
Common::ContentLoader::Types ChapterContentTypes() {
    Common::ContentLoader::Types types;
    types.drama = &Common::ClassOf<Drama::DramaData>();
    types.episode = &Common::ClassOf<Drama::DramaData::Episode>();
    types.chapter = &Common::ClassOf<Drama::DramaData::Chapter>();
    types.missingCommand = &Common::ClassOf<MissingCommand>();
    return types;
}

// Works in two passes: it gathers the C++ types that have an entry in a timeline table, then walks
// `classes` and keeps the names of those not gathered. The result follows the input order, and a
// class listed twice is named twice. The pointers must not be null.
std::vector<std::string> CommandClassesNoModuleTakes(const std::vector<const Common::ClassInfo*>& classes) {
    std::unordered_set<std::type_index> taken;
    for (const Platform::DispatchListing& entry : Platform::DispatchListings()) {
        // Both types must match: an entry in a table over Command with some other first argument
        // does not count as taken.
        if (entry.object == typeid(Command) && entry.firstArgument == typeid(Animator)) taken.insert(entry.type);
    }
    const Common::ClassInfo& command = Common::ClassOf<Command>();
    const Common::ClassInfo& meta = Common::ClassOf<MetaCommand>();
    const Common::ClassInfo& missing = Common::ClassOf<MissingCommand>();
    std::vector<std::string> untaken;
    for (const Common::ClassInfo* type : classes) {
        // Abstract bases such as PlayCommand drop out because they cannot be created, and Content
        // because it is a MetaCommand. MissingCommand is recognised by address, not by name.
        if (!type->IsA(command) || !type->CanCreate() || type->IsA(meta) || type == &missing) continue;
        if (!taken.contains(std::type_index(type->CppType()))) untaken.emplace_back(type->Name());
    }
    return untaken;
}

}  // namespace Taleweave::Player
