#pragma once
// For tests: a drama of two episodes, e1 (c1, c2, c3) and e2 (c4); chapter paths
// "chapters/<id>".

#include <string>
#include <vector>

#include "player/engine/drama_data.h"

namespace Taleweave::App::Testing {

inline Player::Drama::DramaData TwoEpisodeDrama() {
    using Drama = Player::Drama::DramaData;
    auto episode = [](std::string id, std::vector<std::string> chapters) {
        Drama::Episode e;
        e.id = std::move(id);
        for (auto& c : chapters) {
            Drama::Chapter chapter;
            chapter.id = c;
            chapter.path = "chapters/" + c;
            e.chapters.push_back(std::move(chapter));
        }
        return e;
    };
    Drama drama;
    drama.episodes = {episode("e1", {"c1", "c2", "c3"}), episode("e2", {"c4"})};
    return drama;
}

}  // namespace Taleweave::App::Testing
