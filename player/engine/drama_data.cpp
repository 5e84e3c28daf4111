/*
 * Describes a drama as a tree, with episodes holding chapters, to the reflection builders, and
 * gives each newly made node its id. The types have no described base, so each lists all of its
 * fields itself.
 */
#include "player/engine/drama_data.h"

#include "player/engine/commands/command.h"

namespace Taleweave::Player::Drama {

// The id is drawn from the same source as the ids of commands. A default-made chapter therefore
// already has one, and assigning the field later replaces it.
DramaData::Chapter::Chapter() : id(Command::NewID()) {}
DramaData::Episode::Episode() : id(Command::NewID()) {}
DramaData::DramaData() : id(Command::NewID()) {}

void Describe(Common::EnumBuilder<DramaData::Orientation>& b) {
    b.Name("Taleweave.Player.Drama.DramaData+Orientation")
        .Value("Portrait", DramaData::Orientation::Portrait)
        .Value("Landscape", DramaData::Orientation::Landscape);
}
void Describe(Common::ClassBuilder<DramaData::Chapter>& b) {
    b.Name("Taleweave.Player.Drama.DramaData+Chapter")
        .Field("id", &DramaData::Chapter::id)
        .Field("path", &DramaData::Chapter::path)
        .Field("modules", &DramaData::Chapter::modules)
        .Field("assets", &DramaData::Chapter::assets);
}
// The chapters are held by value in a vector, so copying an episode copies its chapters with their
// ids.
void Describe(Common::ClassBuilder<DramaData::Episode>& b) {
    b.Name("Taleweave.Player.Drama.DramaData+Episode")
        .Field("id", &DramaData::Episode::id)
        .Field("name", &DramaData::Episode::name)
        .Field("thumbnail", &DramaData::Episode::thumbnail)
        .Field("chapters", &DramaData::Episode::chapters);
}
void Describe(Common::ClassBuilder<DramaData>& b) {
    b.Name("Taleweave.Player.Drama.DramaData")
        .Field("id", &DramaData::id)
        .Field("package", &DramaData::package)
        .Field("lang", &DramaData::lang)
        .Field("defaultPlayerName", &DramaData::defaultPlayerName)
        .Field("orientation", &DramaData::orientation)
        .Field("episodes", &DramaData::episodes);
}

}  // namespace Taleweave::Player::Drama
