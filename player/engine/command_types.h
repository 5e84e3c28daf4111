#pragma once
// Registration of the story records (commands, chapters, drama descriptions) with the
// reflection registry, under the stored class names the chapter data uses, so that the object
// image reader builds chapters directly. Call RegisterCommandTypes before reading content.

#include "common/content_loader.h"

namespace Taleweave::Player {

// Registers every command record, Chapter and its states, and DramaData; repeated calls do
// nothing more.
void RegisterCommandTypes();

// The classes the content loader makes for older stored names and unknown commands in
// chapter files (scene data is the scene module's).
Common::ContentLoader::Types ChapterContentTypes();

}  // namespace Taleweave::Player
