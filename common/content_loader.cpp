/*
 * Builds the reading options whose resolvers turn older stored type names into new objects of the
 * classes given to the loader.
 */
#include "common/content_loader.h"

namespace Taleweave::Common {
namespace {

ObjectPtr Make(const ClassInfo* cls) { return cls ? cls->Create() : ObjectPtr(); }

}  // namespace

ReadOptions ContentLoader::SceneDataOptions() const {
    ReadOptions options;
    options.onError = [](std::string_view) {};
    // The resolver captures a copy of the class pointers, not the loader, so the options stay
    // usable after the loader is gone.
    const Types types = types_;
    options.typeResolver = [types](std::string_view name) {
        return name == kOldScene2DDataName ? Make(types.scene2DData) : ObjectPtr();
    };
    return options;
}

ReadOptions ContentLoader::ChapterOptions() const {
    ReadOptions options;
    options.onError = [](std::string_view) {};
    const Types types = types_;
    options.typeResolver = [types](std::string_view name) {
        if (name == kOldDramaName) return Make(types.drama);
        if (name == kOldEpisodeName) return Make(types.episode);
        if (name == kOldChapterName) return Make(types.chapter);
        // Any name under the prefix counts as a command, whatever follows it.
        if (name.starts_with(kCommandPrefix)) return Make(types.missingCommand);
        return ObjectPtr();
    };
    return options;
}

}  // namespace Taleweave::Common
