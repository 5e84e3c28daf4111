#pragma once
// Registration of the story records (commands, chapters, drama descriptions) with the
// reflection registry, under the stored class names the chapter data uses, so that the object
// image reader builds chapters directly. Call RegisterCommandTypes before reading content.

#include <string>
#include <vector>

#include "common/content_loader.h"

namespace Taleweave::Player {

// Registers every command record, Chapter and its states, and DramaData; repeated calls do
// nothing more.
void RegisterCommandTypes();

// The classes the content loader makes for older stored names and unknown commands in
// chapter files (scene data is the scene module's).
Common::ContentLoader::Types ChapterContentTypes();

// The stored names of the command classes among `classes` that no module takes: classes of
// commands that can be made, but no table of a module that puts commands on a timeline (a
// Platform::TypeDispatch over std::shared_ptr<Command> whose first further argument is the
// Animator) has an entry for (a row forgotten). The meta commands, which the command filter
// rewrites before any module sees them, and the stand-in of unknown commands are no module's.
// Only the tables of the code linked into the program count.
std::vector<std::string> CommandClassesNoModuleTakes(const std::vector<const Common::ClassInfo*>& classes);

}  // namespace Taleweave::Player
