#pragma once
// DramaData: the description of a drama: its package, language, the reader's default name,
// the screen orientation and its episodes with their chapters' content paths.

#include <cstdint>
#include <string>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"

namespace Taleweave::Player::Drama {

class DramaData {
public:
    enum class Orientation : std::int32_t { Portrait = 0, Landscape = 1 };

    class Chapter {
    public:
        Chapter();  // a fresh id
        std::string id;
        std::string path;
        Common::OrderedMap<std::string, std::string> modules;
        std::vector<std::string> assets;
    };

    class Episode {
    public:
        Episode();  // a fresh id
        std::string id;
        std::string name;
        std::string thumbnail;
        std::vector<Chapter> chapters;
    };

    DramaData();  // a fresh id
    std::string id;
    std::string package;
    std::string lang;
    std::string defaultPlayerName;  // the reader's name in the story when the save holds none
    Orientation orientation = Orientation::Portrait;
    std::vector<Episode> episodes;
};

void Describe(Common::EnumBuilder<DramaData::Orientation>& b);
void Describe(Common::ClassBuilder<DramaData::Chapter>& b);
void Describe(Common::ClassBuilder<DramaData::Episode>& b);
void Describe(Common::ClassBuilder<DramaData>& b);

}  // namespace Taleweave::Player::Drama
