// The demo drama as the build makes it: every file it names is there and decodes with the
// program's own types, the chapters use every command and node kind, their jumps land, the
// manifest and the server's catalogue agree with the drama file, and the Japanese drama tells
// the same story with every line in Japanese.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/flow/server/manifest.h"
#include "apps/taleweave/game_stage.h"
#include "common/binary_serializer.h"
#include "common/file_io.h"
#include "common/stored_value.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/command.h"
#include "player/engine/commands/flow.h"
#include "player/engine/commands/qte.h"
#include "player/engine/commands/scene2d.h"
#include "player/engine/commands/ui.h"
#include "player/engine/drama_data.h"
#include "player/scene/particles/particles_node.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/video/video_node.h"
#include "tools/testserver/catalog.h"

namespace Taleweave::Tools {
namespace {

namespace fs = std::filesystem;
using Player::Drama::DramaData;

const fs::path kDir = TW_DEMO_DRAMA_DIR;

std::vector<std::uint8_t> Bytes(const fs::path& path) {
    auto bytes = Common::ReadWholeFile(path, std::uint64_t{64} << 20);
    return bytes ? *bytes : std::vector<std::uint8_t>{};
}

// The typed object of a stored file, read with the registered types only: a type the
// program lacks or a value that does not fit its member is a problem.
template <class T>
std::shared_ptr<T> Decode(const std::string& path, std::vector<std::string>& problems) {
    const std::vector<std::uint8_t> bytes = Bytes(kDir / path);
    if (bytes.empty()) {
        problems.push_back(path + ": missing or empty");
        return nullptr;
    }
    Common::ReadOptions options;
    options.onError = [&](std::string_view m) { problems.push_back(path + ": " + std::string(m)); };
    options.typeResolver = [&](std::string_view name) {
        problems.push_back(path + ": unknown type " + std::string(name));
        return Common::ObjectPtr();
    };
    auto object = Common::BinarySerializer::Deserialize<T>(bytes, options);
    if (!object) {
        problems.push_back(path + ": not a " + std::string(Common::ClassOf<T>().Name()) + " (" + object.error() + ")");
        return nullptr;
    }
    return *object;
}

Common::StoredValue Tree(const std::string& path) {
    auto tree = Common::ReadStoredValue(Bytes(kDir / path));
    EXPECT_TRUE(tree) << path << ": " << tree.error();
    return tree ? *tree : Common::StoredValue();
}

// Calls `f` on every object of a stored tree, depth first.
template <class F>
void EachObject(const Common::StoredValue& value, F&& f) {
    if (const auto* object = value.AsObject()) {
        f(*object);
        for (const auto& [name, member] : object->members) EachObject(member, f);
    } else if (const auto* list = value.AsList()) {
        for (const auto& item : *list) EachObject(item, f);
    } else if (const auto* dictionary = value.AsDictionary()) {
        for (const auto& [key, item] : *dictionary) {
            EachObject(key, f);
            EachObject(item, f);
        }
    }
}

// The files that the commands and scene of a chapter name directly.
std::set<std::string> NamedFiles(const Common::StoredValue& tree) {
    static const std::set<std::string> kFileMembers{"path",   "atlasPath", "maskTexture",
                                                    "bkgImg", "markImg",   "heightmap"};
    std::set<std::string> files;
    EachObject(tree, [&](const Common::StoredObject& object) {
        const bool audio = object.typeName.find(".Commands.Audio.") != std::string::npos;
        for (const auto& [name, value] : object.members) {
            const std::string* text = value.AsString();
            if (text && !text->empty() && (kFileMembers.contains(name) || (audio && name == "name")))
                files.insert(*text);
            if (name == "frames" && value.AsList()) {
                for (const auto& frame : *value.AsList()) {
                    if (frame.AsString()) files.insert(*frame.AsString());
                }
            }
        }
    });
    return files;
}

// The videos a chapter plays once (video nodes that do not loop, and Video commands): the app
// plays such a video from the address the server gives for it while the device lacks it.
std::set<std::string> VideosPlayedOnce(const Common::StoredValue& tree) {
    std::set<std::string> files;
    EachObject(tree, [&](const Common::StoredObject& object) {
        const bool node = object.typeName == "Taleweave.Player.Scene2DNodes.VideoNode+Description";
        if (!node && object.typeName != "Taleweave.Player.Commands.Scene2D.Video") return;
        const Common::StoredValue* loop = object.Find("loop");
        if (node && loop && loop->AsInt() && *loop->AsInt() != 0) return;
        const Common::StoredValue* path = object.Find("path");
        if (path && path->AsString() && !path->AsString()->empty()) files.insert(*path->AsString());
    });
    return files;
}

// The files that a named file makes its reader open in turn: a skeleton's atlas and picture,
// an atlas's page.
std::set<std::string> ImpliedFiles(const std::set<std::string>& named) {
    std::set<std::string> out;
    auto json = [](const std::string& path) {
        const auto bytes = Bytes(kDir / path);
        return nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    };
    for (const std::string& file : named) {
        if (file.ends_with("_ske.json")) {
            const std::string atlas = file.substr(0, file.size() - 9) + "_tex.json";
            out.insert(atlas);
            out.insert(json(atlas).value("imagePath", std::string()));
        } else if (file.ends_with("_atlas.json")) {
            out.insert(json(file)["meta"].value("image", std::string()));
        } else if (file.ends_with(".atlas")) {
            const auto bytes = Bytes(kDir / file);
            std::string first(bytes.begin(), std::find(bytes.begin(), bytes.end(), std::uint8_t{'\n'}));
            out.insert(first);
        }
    }
    return out;
}

// The texts a reader reads in a stored tree ("text", "speaker", "title"), in the order met.
std::vector<std::string> ReadTexts(const Common::StoredValue& tree) {
    std::vector<std::string> texts;
    EachObject(tree, [&](const Common::StoredObject& object) {
        for (const auto& [name, value] : object.members) {
            if ((name == "text" || name == "speaker" || name == "title") && value.AsString())
                texts.push_back(*value.AsString());
        }
    });
    return texts;
}

// Holds kana or kanji (U+3000 to U+9FFF: the lead bytes E3 to E9 of UTF-8).
bool HasJapanese(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        return b >= 0xE3 && b <= 0xE9;
    });
}

class DemoDrama : public ::testing::Test {
protected:
    // The stored classes the app reads content with.
    static void SetUpTestSuite() { App::GameStage::RegisterContentTypes(); }

    void SetUp() override {
        drama_ = Decode<DramaData>("drama.bin", problems_);
        ASSERT_TRUE(drama_);
        ASSERT_TRUE(problems_.empty()) << problems_.front();
    }

    std::vector<const DramaData::Chapter*> Chapters() const {
        std::vector<const DramaData::Chapter*> out;
        for (const auto& episode : drama_->episodes) {
            for (const auto& chapter : episode.chapters) out.push_back(&chapter);
        }
        return out;
    }

    std::shared_ptr<DramaData> drama_;
    std::vector<std::string> problems_;
};

TEST_F(DemoDrama, HasTwoEpisodesOfTwoChapters) {
    EXPECT_EQ(drama_->package, "com.taleweave.demo");
    EXPECT_FALSE(drama_->defaultPlayerName.empty());
    EXPECT_EQ(drama_->orientation, DramaData::Orientation::Portrait);
    ASSERT_EQ(drama_->episodes.size(), 2u);
    std::set<std::string> ids;
    for (const auto& episode : drama_->episodes) {
        EXPECT_EQ(episode.chapters.size(), 2u) << episode.id;
        EXPECT_FALSE(episode.name.empty()) << episode.id;
        EXPECT_TRUE(fs::is_regular_file(kDir / episode.thumbnail)) << episode.thumbnail;
        for (const auto& chapter : episode.chapters)
            EXPECT_TRUE(ids.insert(chapter.id).second) << "twice: " << chapter.id;
    }
}

// Each chapter's commands and scene decode; they name no file the chapter's assets leave out
// but a video played once that another chapter lists (so that the server's resources list
// has its address, from which the chapter plays it), and every asset is in the folder.
TEST_F(DemoDrama, EveryChapterDecodesAndListsWhatItReads) {
    std::set<std::string> listedSomewhere;  // the files some chapter lists
    for (const DramaData::Chapter* chapter : Chapters())
        listedSomewhere.insert(chapter->assets.begin(), chapter->assets.end());
    for (const DramaData::Chapter* chapter : Chapters()) {
        SCOPED_TRACE(chapter->id);
        ASSERT_TRUE(chapter->modules.contains("Scene2D"));
        const std::string scenePath = chapter->modules.at("Scene2D");
        auto commands = Decode<Player::Chapter>(chapter->path, problems_);
        auto scene = Decode<Player::Scene2DData>(scenePath, problems_);
        for (const auto& problem : problems_) ADD_FAILURE() << problem;
        problems_.clear();
        ASSERT_TRUE(commands && scene);
        EXPECT_EQ(commands->id, chapter->id);
        EXPECT_FALSE(commands->states.empty());
        EXPECT_GT(scene->width, 0);
        EXPECT_GT(scene->height, 0);

        std::set<std::string> named = NamedFiles(Tree(chapter->path));
        named.merge(NamedFiles(Tree(scenePath)));
        named.merge(ImpliedFiles(named));
        const std::set<std::string> assets(chapter->assets.begin(), chapter->assets.end());
        EXPECT_EQ(assets.size(), chapter->assets.size()) << "an asset listed twice";
        std::set<std::string> once = VideosPlayedOnce(Tree(chapter->path));
        once.merge(VideosPlayedOnce(Tree(scenePath)));
        for (const auto& file : named) {
            if (assets.contains(file)) continue;
            const bool fromTheWeb = once.contains(file) && listedSomewhere.contains(file);
            EXPECT_TRUE(fromTheWeb) << "read but not an asset: " << file;
        }
        for (const auto& file : assets) {
            EXPECT_TRUE(named.contains(file)) << "an asset nothing reads: " << file;
            EXPECT_TRUE(fs::is_regular_file(kDir / file)) << "missing: " << file;
        }
    }
}

// The chapters hold every command kind the engine knows, and their scenes every node kind.
TEST_F(DemoDrama, UsesEveryCommandAndNodeKind) {
    std::set<std::string> used;
    for (const DramaData::Chapter* chapter : Chapters()) {
        for (const std::string& path : {chapter->path, chapter->modules.at("Scene2D")}) {
            EachObject(Tree(path), [&](const Common::StoredObject& object) { used.insert(object.typeName); });
        }
    }
    const Common::ClassInfo& command = Common::ClassOf<Player::Command>();
    const Common::ClassInfo& node = Common::ClassOf<Player::Scene2D::NodeDescription>();
    const Common::ClassInfo& missing = Common::ClassOf<Player::MissingCommand>();
    const Common::ClassInfo& placeholder = Common::ClassOf<Player::Scene2D::PlaceholderDescription>();
    int kinds = 0;
    for (const Common::ClassInfo* c : Common::RegisteredClasses()) {
        if (!c->CanCreate() || c == &missing || c == &placeholder || c == &node) continue;
        if (!c->IsA(command) && !c->IsA(node)) continue;
        ++kinds;
        EXPECT_TRUE(used.contains(std::string(c->Name()))) << "no " << c->Name();
    }
    EXPECT_GT(kinds, 60);
}

// Every jump of a chapter lands on one of its states or commands, every object added is a
// scene description, a jump to a chapter names one of the drama, and each chapter can end.
TEST_F(DemoDrama, JumpsLandAndChaptersEnd) {
    std::set<std::string> chapterIds;
    for (const DramaData::Chapter* chapter : Chapters()) chapterIds.insert(chapter->id);
    for (const DramaData::Chapter* chapter : Chapters()) {
        SCOPED_TRACE(chapter->id);
        auto commands = Decode<Player::Chapter>(chapter->path, problems_);
        auto scene = Decode<Player::Scene2DData>(chapter->modules.at("Scene2D"), problems_);
        ASSERT_TRUE(commands && scene && scene->descriptions);
        std::set<std::string> targets, descriptions;
        for (const auto& d : *scene->descriptions) descriptions.insert(d->id);
        for (const auto& state : commands->states) {
            targets.insert(state.id);
            for (const auto& c : state.commands) targets.insert(c->id);
        }
        bool ends = false;
        auto lands = [&](const Player::OptionalId& id, const std::string& from) {
            EXPECT_TRUE(id && targets.contains(*id)) << from << " jumps to " << id.value_or("(none)");
        };
        for (const auto& state : commands->states) {
            for (const auto& c : state.commands) {
                namespace C = Player::Commands;
                if (auto* j = dynamic_cast<C::Jump*>(c.get())) lands(j->nextID, c->id);
                if (auto* j = dynamic_cast<C::Condition*>(c.get())) lands(j->nextID, c->id), lands(j->elseID, c->id);
                if (auto* j = dynamic_cast<C::UI::WaitInput*>(c.get())) lands(j->nextID, c->id);
                if (auto* j = dynamic_cast<C::UI::Choice*>(c.get())) lands(j->nextID, c->id);
                if (auto* j = dynamic_cast<C::UI::PopupYesNo*>(c.get()))
                    lands(j->nextYesID, c->id), lands(j->nextNoID, c->id);
                if (auto* j = dynamic_cast<C::QTE::Count*>(c.get())) lands(j->nextID, c->id), lands(j->failID, c->id);
                if (auto* j = dynamic_cast<C::QTE::Rythm*>(c.get())) lands(j->nextID, c->id), lands(j->failID, c->id);
                if (auto* j = dynamic_cast<C::Scene2D::SetObjectClickable*>(c.get())) lands(j->nextID, c->id);
                if (auto* j = dynamic_cast<C::UI::JumpToChapter*>(c.get())) {
                    EXPECT_TRUE(chapterIds.contains(j->chapterId)) << j->chapterId;
                }
                if (auto* a = dynamic_cast<C::Scene2D::AddObject*>(c.get())) {
                    EXPECT_TRUE(descriptions.contains(a->descriptionID)) << a->descriptionID;
                }
                if (dynamic_cast<C::UI::ChapterEnd*>(c.get())) ends = true;
            }
        }
        EXPECT_TRUE(ends) << "no chapter end";
    }
}

// A state starts from a scene of its own (a reader who resumes starts at one), so each state
// of a chapter adds every object its first state adds (under a condition of its own where the
// story has taken one away, as the lantern road's dancer) and starts every particle emitter
// the first state starts: no state loses a part of the place.
TEST_F(DemoDrama, EveryStateBuildsThePlaceItsChapterShows) {
    namespace C = Player::Commands;
    for (const DramaData::Chapter* chapter : Chapters()) {
        auto commands = Decode<Player::Chapter>(chapter->path, problems_);
        ASSERT_TRUE(commands && !commands->states.empty()) << chapter->id;
        const auto built = [](const Player::Chapter::CommandState& state) {
            std::set<std::string> parts;
            for (const auto& c : state.commands) {
                if (auto* a = dynamic_cast<C::Scene2D::AddObject*>(c.get())) parts.insert("object " + a->objectID);
                if (auto* p = dynamic_cast<C::Scene2D::Particles*>(c.get())) parts.insert("emitter " + p->emitter);
            }
            return parts;
        };
        const std::set<std::string> place = built(commands->states.front());
        for (const auto& state : commands->states) {
            const std::set<std::string> parts = built(state);
            for (const std::string& part : place)
                EXPECT_TRUE(parts.contains(part)) << chapter->id << ": the state " << state.id << " lacks the " << part;
        }
    }
}

// The manifest, read with the app's parser, names the drama file and every file a chapter
// loads as an asset; the chapters' "path" and "canvas" are the readable forms, never assets.
TEST_F(DemoDrama, ManifestListsEveryAsset) {
    const auto bytes = Bytes(kDir / "manifest.xml");
    auto manifest = App::Manifest::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->data, "drama.bin");
    ASSERT_EQ(manifest->episodes.size(), drama_->episodes.size());
    std::set<std::string> expected{manifest->data};
    for (std::size_t e = 0; e < drama_->episodes.size(); ++e) {
        const DramaData::Episode& episode = drama_->episodes[e];
        expected.insert(episode.thumbnail);
        ASSERT_EQ(manifest->episodes[e].chapters.size(), episode.chapters.size());
        for (std::size_t c = 0; c < episode.chapters.size(); ++c) {
            const DramaData::Chapter& chapter = episode.chapters[c];
            const App::ManifestChapter& listed = manifest->episodes[e].chapters[c];
            EXPECT_TRUE(fs::is_regular_file(kDir / listed.path)) << listed.path;
            EXPECT_TRUE(fs::is_regular_file(kDir / listed.canvas)) << listed.canvas;
            EXPECT_NE(listed.path, chapter.path);
            EXPECT_NE(listed.canvas, chapter.modules.at("Scene2D"));
            expected.insert(chapter.path);
            for (const auto& [module, file] : chapter.modules) expected.insert(file);
            expected.insert(chapter.assets.begin(), chapter.assets.end());
        }
    }
    std::set<std::string> listed;
    for (const App::ManifestAsset& asset : manifest->GetAssets()) {
        listed.insert(asset.path);
        EXPECT_TRUE(fs::is_regular_file(kDir / asset.path)) << asset.path;
    }
    EXPECT_EQ(listed, expected);
}

// The Japanese drama (ja/drama.bin, given by manifest-ja.xml) has the same episodes, chapters,
// scenes and assets; its chapters are the English ones, command for command, with every line,
// name and title in Japanese.
TEST_F(DemoDrama, TheJapaneseDramaTellsTheSameStoryInJapanese) {
    auto japanese = Decode<DramaData>("ja/drama.bin", problems_);
    ASSERT_TRUE(japanese);
    ASSERT_TRUE(problems_.empty()) << problems_.front();
    EXPECT_EQ(japanese->package, drama_->package);
    EXPECT_TRUE(HasJapanese(japanese->defaultPlayerName)) << japanese->defaultPlayerName;
    ASSERT_EQ(japanese->episodes.size(), drama_->episodes.size());
    for (std::size_t e = 0; e < drama_->episodes.size(); ++e) {
        const DramaData::Episode& english = drama_->episodes[e];
        const DramaData::Episode& episode = japanese->episodes[e];
        EXPECT_EQ(episode.id, english.id);
        EXPECT_TRUE(HasJapanese(episode.name)) << episode.name;
        ASSERT_EQ(episode.chapters.size(), english.chapters.size());
        for (std::size_t c = 0; c < english.chapters.size(); ++c) {
            const DramaData::Chapter& chapter = episode.chapters[c];
            SCOPED_TRACE(chapter.id);
            EXPECT_EQ(chapter.id, english.chapters[c].id);
            EXPECT_EQ(chapter.modules, english.chapters[c].modules);
            EXPECT_EQ(chapter.assets, english.chapters[c].assets);
            EXPECT_EQ(chapter.path, "ja/" + english.chapters[c].path);
            auto commands = Decode<Player::Chapter>(chapter.path, problems_);
            for (const auto& problem : problems_) ADD_FAILURE() << problem;
            problems_.clear();
            ASSERT_TRUE(commands);
            const std::vector<std::string> lines = ReadTexts(Tree(chapter.path));
            const std::vector<std::string> englishLines = ReadTexts(Tree(english.chapters[c].path));
            ASSERT_EQ(lines.size(), englishLines.size());
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (englishLines[i].empty()) continue;
                EXPECT_TRUE(HasJapanese(lines[i])) << "not in Japanese: " << lines[i];
            }
        }
    }
    const auto bytes = Bytes(kDir / "manifest-ja.xml");
    auto manifest = App::Manifest::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(manifest) << manifest.error();
    EXPECT_EQ(manifest->data, "ja/drama.bin");
}

// The server's catalogue sells the drama's premium choices in their episodes, under the
// drama's package, with one entry per episode.
TEST_F(DemoDrama, CatalogueSellsThePremiumChoices) {
    Catalog catalog = Catalog::BuiltIn();
    auto read = catalog.LoadJson(kDir / "catalog.json");
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(catalog.drama.package_name, drama_->package);
    ASSERT_TRUE(catalog.drama.episode_list);
    ASSERT_EQ(catalog.drama.episode_list->size(), drama_->episodes.size());
    EXPECT_FALSE(catalog.shop_products.empty());
    int premium = 0;
    for (std::size_t e = 0; e < drama_->episodes.size(); ++e) {
        const auto& listed = (*catalog.drama.episode_list)[e];
        ASSERT_TRUE(listed);
        EXPECT_EQ(listed->chapter_num, static_cast<std::int32_t>(drama_->episodes[e].chapters.size()));
        for (const auto& chapter : drama_->episodes[e].chapters) {
            auto commands = Decode<Player::Chapter>(chapter.path, problems_);
            ASSERT_TRUE(commands);
            for (const auto& state : commands->states) {
                for (const auto& c : state.commands) {
                    auto* choice = dynamic_cast<Player::Commands::UI::PremiumChoice*>(c.get());
                    if (!choice) continue;
                    ++premium;
                    ASSERT_TRUE(choice->PurchaseId()) << c->id;
                    auto sold =
                        std::find_if(catalog.local_products.begin(), catalog.local_products.end(), [&](const auto& p) {
                            return p.key == *choice->PurchaseId() && p.drama_id == catalog.drama.drama_id &&
                                   p.episode_id == listed->episode_id;
                        });
                    EXPECT_NE(sold, catalog.local_products.end()) << *choice->PurchaseId();
                    if (sold != catalog.local_products.end()) {
                        EXPECT_GT(sold->price, 0);
                    }
                }
            }
        }
    }
    EXPECT_GE(premium, 1);
}

}  // namespace
}  // namespace Taleweave::Tools
