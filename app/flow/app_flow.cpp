#include "app/flow/app_flow.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <exception>
#include <utility>

#include "app/flow/analytics_play.h"
#include "app/flow/minigames/minigame_registry.h"
#include "app/flow/server/drama_paths.h"
#include "app/flow/server/task_runner.h"
#include "assets/delivery/resource_provider.h"
#include "assets/delivery/web_resource_provider.h"
#include "assets/texture_loader.h"
#include "common/content_loader.h"
#include "platform/core/component.h"
#include "platform/core/world.h"
#include "player/engine/command_types.h"
#include "player/engine/engine.h"
#include "player/scene/scene2d.h"
#include "player/scene/scene2d_data.h"

namespace Taleweave::App {

namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kRussian = "Русский";

std::string NoBreak(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == ' ') {
            out += kNoBreakSpace;
        } else {
            out += c;
        }
    }
    return out;
}

std::string ReplacePlaceholder(std::string text, std::string_view value) {
    for (size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at + value.size())) {
        text.replace(at, 3, value);
    }
    return text;
}

}  // namespace

TextMap BuiltInTexts() {
    return TextMap{
        {"NETWORK_DEFAULT_ERROR", "Something went wrong. Please try again later."},
        {"CHOOSE_LANGUAGE", "Choose your language."},
        {"MAINTENANCE_MESSAGE", "Sorry, We are under maintenance."},
        {"MAINTENANCE_MESSAGE2",
         "We\u2019re currently performing maintenance to improve the performance of our games! We\u2019ll be back "
         "online by {0}. We deeply apologize for the trouble and appreciate your patience."},
        {"MAINTENANCE_TITLE", "Maintenance Underway!"},
        {"FORCE_UPDATE_MESSAGE", "Seems like you are using an older app version. Update now for an improved new version!"},
        {"BUTTON_OK", "OK"},
        {"BUTTON_CANCEL", "Cancel"},
    };
}

std::string LocalShortTime(int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    size_t n = std::strftime(buffer, sizeof buffer, "%H:%M", &local);
    return NoBreak(std::string_view(buffer, n));
}

std::string AppFlow::Text(std::string_view key) const {
    if (s_.texts.Has(key)) return s_.texts.Get(key);
    // A downloaded table without one of the screens' own texts: the built-in English one.
    static const TextMap builtIn = BuiltInTexts();
    auto it = builtIn.find(std::string(key));
    return it != builtIn.end() ? it->second : std::string(key);
}

// The flow's per-frame and pause hooks on a hidden object of the world.
class FlowHooks final : public Platform::Component {
public:
    std::function<void(float)> update;
    std::function<void(bool)> pause;

    void Update() override {
        if (!update) return;
        if (Platform::World* world = Platform::World::Current()) update(world->UnscaledDeltaTime());
    }
    void OnApplicationPause(bool paused) override {
        if (pause) pause(paused);
    }
    std::unique_ptr<Platform::Component> Clone() const override { return std::make_unique<FlowHooks>(); }
};

AppFlow::AppFlow(AppFlowServices services)
    : s_(std::move(services)),
      frameTasks_(s_.log),
      refillServer_(s_.client, frameTasks_),
      notices_(s_.notifications,
               [this](const std::string& key) -> std::optional<std::string> {
                   if (!s_.texts.Has(key)) return std::nullopt;
                   return s_.texts.Get(key);
               }),
      refillTimer_(refillServer_, notices_, frameTasks_, s_.clock,
                   [this](const UserStatus& status) { ApplyStatus(status, nullptr); }),
      ownProgress_(s_.client),
      ownAnalytics_(s_.analytics == nullptr && s_.appAnalytics != nullptr
                        ? std::make_unique<PlayAnalytics>(*s_.appAnalytics)
                        : nullptr),
      playController_(std::make_unique<PlayController>(PlayController::Services{
          s_.loading, s_.texts, s_.log, s_.gameScreen, s_.products, PlayAnalyticsService()})) {
    RegisterUserSettingsTypes();
    if (!s_.formatTime) s_.formatTime = LocalShortTime;
    if (!s_.download) s_.download = DownloadThroughProvider;
    if (!s_.loadThumbnail) s_.loadThumbnail = LoadTextureThroughProvider;
    EnsureHooks();
}

AppFlow::~AppFlow() {
    *alive_ = false;
    if (FlowHooks* hooks = hooks_.Get()) {
        hooks->update = nullptr;
        hooks->pause = nullptr;
    }
    if (saveStore_) saveStore_->FlushPending();
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
}

void AppFlow::StartSequence() {
    EnsureHooks();
    const int run = ++run_;
    settings_ = LocalUserSettings::Read();
    s_.loading.ShowLoadingScreen(true);
    Localize(run);
}

void AppFlow::ShowError(const std::string& error, std::function<void()> retry) {
    std::string shown;
    if (s_.texts.Has(error)) {
        shown = s_.texts.Get(error);
        s_.log.Error(shown);
    } else {
        s_.log.Error(error);
        shown = Text("NETWORK_DEFAULT_ERROR");
    }
    s_.loading.ShowIndicator(false);
    s_.loading.ShowMessage(std::nullopt, shown, std::move(retry));
}

void AppFlow::ServerNotAvailable(std::optional<std::string> title, std::string message, std::function<void()> action) {
    s_.loading.ShowLoadingScreen(true);
    s_.loading.ShowIndicator(false);
    std::weak_ptr<bool> alive = alive_;
    s_.loading.ShowMessage(title, message, [this, alive, title, message, action] {
        if (alive.expired()) return;
        if (action) action();
        ServerNotAvailable(title, message, action);
    });
}

void AppFlow::OnForceUpdate() {
    ServerNotAvailable(std::nullopt, Text("FORCE_UPDATE_MESSAGE"), [this] { OpenStoreUrl(); });
}

void AppFlow::OpenStoreUrl() {
    std::string base = s_.storeBaseUrl;
    while (!base.empty() && base.back() == '/') base.pop_back();
    s_.urls.Open(base + "/store/apps/details?id=" + s_.packageName);
}

void AppFlow::OnMaintenance(const MaintenanceInfo& info) {
    if (info.till < 1) {
        ServerNotAvailable(std::nullopt, Text("MAINTENANCE_MESSAGE"), nullptr);
        return;
    }
    std::string time = s_.formatTime(info.till);
    std::string link = info.link.value_or("");
    if (settings_.language == kRussian && info.linkRu && !info.linkRu->empty()) link = *info.linkRu;
    std::function<void()> action;
    if (!link.empty()) action = [this, link] { s_.urls.Open(link); };
    ServerNotAvailable(Text("MAINTENANCE_TITLE"),
                       ReplacePlaceholder(Text("MAINTENANCE_MESSAGE2"), time), std::move(action));
}

void AppFlow::Localize(int run) {
    if (!Current(run)) return;
    std::optional<TextMap> stored = s_.client.StoredI18N();
    s_.texts.SetI18N(stored ? *stored : BuiltInTexts());
    std::weak_ptr<bool> alive = alive_;
    s_.client.OnForceUpdate([this, alive] {
        if (!alive.expired()) OnForceUpdate();
    });
    s_.client.OnMaintenance([this, alive](const MaintenanceInfo& info) {
        if (!alive.expired()) OnMaintenance(info);
    });
    s_.client.DownloadLanguageList(
        [this, alive, run](std::vector<std::string> list) {
            if (alive.expired() || !Current(run)) return;
            languages_ = std::move(list);
            const auto& chosen = settings_.language;
            bool offered = chosen && !chosen->empty() &&
                           std::find(languages_.begin(), languages_.end(), *chosen) != languages_.end();
            if (offered) {
                SetLanguage(run, *chosen);
            } else if (languages_.size() > 1) {
                ChooseLanguage(run);
            } else if (languages_.size() == 1) {
                SetLanguage(run, languages_.front());
            } else {
                ShowError("Language list is empty", [this, run] { Localize(run); });
            }
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run] { Localize(run); });
        });
}

void AppFlow::ChooseLanguage(int run) {
    std::weak_ptr<bool> alive = alive_;
    s_.loading.ShowList(Text("CHOOSE_LANGUAGE"), languages_,
                        [this, alive, run](std::optional<std::string> chosen) {
                            if (alive.expired() || !Current(run)) return;
                            if (!chosen) {
                                ChooseLanguage(run);
                            } else {
                                SetLanguage(run, *chosen);
                            }
                        });
}

void AppFlow::SetLanguage(int run, const std::string& language) {
    playController_->SetLanguage(language);
    std::weak_ptr<bool> alive = alive_;
    s_.client.SetLanguage(
        language,
        [this, alive, run, language] {
            if (alive.expired() || !Current(run)) return;
            if (settings_.language != language) {
                settings_.language = language;
                settings_.Write();
            }
            DownloadI18N(run);
        },
        [this, alive, run, language](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run, language] { SetLanguage(run, language); });
        });
}

void AppFlow::DownloadI18N(int run) {
    std::weak_ptr<bool> alive = alive_;
    s_.client.DownloadI18N(
        [this, alive, run](const TextMap& texts) {
            if (alive.expired() || !Current(run)) return;
            s_.texts.SetI18N(texts);
            Login(run);
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run] { DownloadI18N(run); });
        });
}

void AppFlow::Login(int run) {
    progressLoaded_ = false;
    std::weak_ptr<bool> alive = alive_;
    auto withUser = [this, alive, run](std::optional<std::string> userName) {
        if (alive.expired() || !Current(run)) return;
        s_.client.Login(
            userName, s_.packageName, Referrer(),
            [this, alive, run](const LoginResult& result) {
                if (alive.expired() || !Current(run)) return;
                s_.log.Info("signed in");
                UpdateRefillTimers(result.status);
                notices_.ScheduleWeekReminder();
                if (s_.appAnalytics) s_.appAnalytics->SendLogin();
                if (s_.onLogin) s_.onLogin();
                InitUI(run, result);
            },
            [this, alive, run](std::string error) {
                if (alive.expired() || !Current(run)) return;
                ShowError(error, [this, run] { Login(run); });
            });
    };
    if (s_.signIn) {
        s_.signIn(withUser);
    } else {
        withUser(std::nullopt);
    }
}

std::optional<std::string> AppFlow::Referrer() {
    if (s_.referrer) return s_.referrer();
    if (!s_.appAnalytics) return std::nullopt;
    try {
        return s_.appAnalytics->GetReferrer();
    } catch (const std::exception& e) {
        // The login goes on without one.
        s_.log.Error(std::string("The install referrer could not be read: ") + e.what());
        return std::nullopt;
    }
}

void AppFlow::ApplyStatus(const UserStatus& status, std::function<void()> done) {
    if (s_.minigames) s_.minigames->SetPoints(status.points);
    UpdateRefillTimers(status);
    s_.menu.UpdateStatus(status, std::move(done));
}

void AppFlow::UpdateRefillTimers(const UserStatus& status) { refillTimer_.Update(status); }

void AppFlow::InitUI(int run, const LoginResult& result) {
    ApplyStatus(result.status, nullptr);
    s_.menu.SetSettings(settings_, languages_);
    s_.client.GetSocialUrls([this](const ServerClient::SocialLinks& links) { s_.menu.SetSocialUrls(links); });
    s_.client.GetAdBanners([this](std::optional<std::vector<ServerClient::AdBanner>> banners) {
        s_.menu.SetBanners(std::move(banners));
    });
    s_.menu.ShowLoginBonus(result.bonus.loginBonusTickets, result.bonus.loginBonusRubies);
    s_.menu.SetOpenAppFallbackDelay(result.constants.openAppFallbackDelay);
    ApplySettings();
    if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
    settingsWrite_ = {};
    std::weak_ptr<bool> alive = alive_;
    MenuCallbacks callbacks;
    callbacks.onSettingsChanged = [this, alive] {
        if (alive.expired()) return;
        if (settingsWrite_.Running()) TaskRunner::Stop(settingsWrite_);
        settingsWrite_ = TaskRunner::After(1.0f, [this, alive] {
            if (alive.expired()) return;
            settingsWrite_ = {};
            settings_.Write();
        });
        if (!settingsWrite_.Running()) settings_.Write();
        ApplySettings();
    };
    callbacks.onLanguageChanged = [this, alive](std::optional<std::string> language) {
        if (alive.expired() || !language || settings_.language == language) return;
        settings_.language = language;
        settings_.Write();
        s_.menu.CloseAll();
        ResetEngine();
        const int next = ++run_;
        s_.loading.ShowLoadingScreen(true);
        Localize(next);
    };
    callbacks.onMenuOpened = [this, alive] {
        if (!alive.expired()) PauseEngine(true);
    };
    // Closed by the reader: the "menu" house ad first, the story going on once it closes.
    callbacks.onMenuClosed = [this, alive](bool byReader) {
        if (alive.expired()) return;
        if (!byReader) {
            PauseEngine(false);
            return;
        }
        s_.menu.ShowAd("menu", [this, alive](bool) {
            if (!alive.expired()) PauseEngine(false);
        });
    };
    callbacks.onNameEntered = [this, alive](std::optional<std::string> name) {
        if (!alive.expired()) OnNameEntered(name);
    };
    callbacks.onRestartGame = [this, alive] {
        if (!alive.expired()) playController_->RestartGame();
    };
    s_.menu.SetCallbacks(std::move(callbacks));
    if (!Current(run)) return;
    ContinueAfterMenu(run, result);
}

// ---- the play: shop, drama, save, seasons, download, chapter ----

std::string DataSizeText(int32_t sizeKb, int32_t totalKb) {
    // Hundredths of a megabyte: kb * 100 / 1024 = kb * 25 / 256, the half going to the even.
    auto hundredths = [](int32_t kb) {
        const int64_t n = static_cast<int64_t>(std::max(kb, 0)) * 25;
        int64_t q = n / 256;
        const int64_t r = n % 256;
        if (r > 128 || (r == 128 && q % 2 == 1)) ++q;
        return q;
    };
    auto text = [](int64_t h) {
        std::string fraction = std::to_string(h % 100);
        if (fraction.size() < 2) fraction.insert(0, "0");
        return std::to_string(h / 100) + "." + fraction + "MB";
    };
    return text(hundredths(sizeKb)) + " / " + text(hundredths(totalKb));
}

void DownloadThroughProvider(ResourceProvider& provider, const std::vector<std::string>& names,
                             DownloadProgress onProgress) {
    if (auto* web = dynamic_cast<WebResourceProvider*>(&provider)) {
        web->Download(names, std::move(onProgress), 0);
        return;
    }
    onProgress(0, 0, false, true);
}

bool HasAllFiles(ResourceProvider& provider, const std::vector<std::string>& names) {
    auto* web = dynamic_cast<WebResourceProvider*>(&provider);
    if (web == nullptr) return true;
    for (const std::string& name : names) {
        const ResourceEntry* entry = web->FindEntry(name);
        if (entry == nullptr) continue;
        const std::filesystem::path path = web->LocalPathOf(*entry);
        std::error_code error;
        if (path.empty() || !std::filesystem::exists(path, error)) return false;
    }
    return true;
}

void LoadTextureThroughProvider(ResourceProvider& provider, const std::string& name,
                                std::function<void(std::shared_ptr<Platform::Texture>)> onLoaded) {
    TextureLoader::Load(
        name, [onLoaded = std::move(onLoaded)](std::shared_ptr<Platform::Texture2D> texture) { onLoaded(texture); },
        &provider);
}

const DramaData::Chapter* AppFlow::FindChapter(const DramaData* drama, const std::optional<std::string>& episodeId,
                                               const std::optional<std::string>& chapterId) {
    if (!drama) return nullptr;
    for (const auto& episode : drama->episodes) {
        if (episodeId && episode.id != *episodeId) continue;
        for (const auto& chapter : episode.chapters) {
            if (!chapterId || chapterId->empty() || chapter.id == *chapterId) return &chapter;
        }
    }
    return nullptr;
}

std::string AppFlow::BacklogKey(const std::string& language, const DramaData& drama, const std::string& episodeId) {
    int32_t position = 0;
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        if (drama.episodes[i].id == episodeId) {
            position = static_cast<int32_t>(i) + 1;
            break;
        }
    }
    std::string key = LanguageDirectoryName(language).value_or("");
    key += key.empty() ? "backlog" : "/backlog";
    if (position != 1) key += std::to_string(position);
    return key;
}

Platform::PersistentSettings* AppFlow::Preferences() const {
    if (s_.preferences) return s_.preferences;
    Platform::World* world = Platform::World::Current();
    return world ? &world->Settings() : nullptr;
}

void AppFlow::ResetEngine() {
    if (s_.resetEngine) {
        s_.resetEngine();
    } else {
        Player::Engine::Reset();
    }
}

void AppFlow::ApplySettings() {
    if (s_.applySettings) {
        s_.applySettings(settings_);
    } else {
        Player::Engine::ApplySettings(&settings_);
    }
}

void AppFlow::PauseEngine(bool paused) {
    if (s_.pauseEngine) {
        s_.pauseEngine(paused);
    } else {
        Player::Engine::SetPaused(paused);
    }
}

bool AppFlow::EnginePaused() const { return s_.enginePaused ? s_.enginePaused() : Player::Engine::Paused(); }

void AppFlow::CrashNote(std::string_view key, std::string_view value) const {
    if (s_.crashNote) s_.crashNote(key, value);
}

void AppFlow::ContinueAfterMenu(int run, const LoginResult& result) {
    if (s_.openDrama) {
        SetupShop(run, result);
    } else if (s_.afterInitUI) {
        s_.afterInitUI(result);
    } else {
        s_.loading.ShowLoadingScreen(false);
        s_.menu.ShowMainMenu();
    }
}

void AppFlow::SetupShop(int run, const LoginResult& result) {
    if (!s_.setupShop) {
        OpenDrama(run, result);
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    auto called = std::make_shared<bool>(false);
    s_.setupShop([this, alive, run, result, called] {
        if (alive.expired() || !Current(run) || *called) return;
        *called = true;
        OpenDrama(run, result);
    });
}

void AppFlow::OpenDrama(int run, const LoginResult& result) {
    s_.loading.ShowLoadingScreen(true);
    std::weak_ptr<bool> alive = alive_;
    s_.openDrama(
        result,
        [this, alive, run, result](OpenedDrama opened) {
            if (alive.expired() || !Current(run)) return;
            if (!opened.drama || !opened.provider) {
                ShowError("The drama could not be opened", [this, run, result] { OpenDrama(run, result); });
                return;
            }
            opened_ = std::move(opened);
            Resources::SetProvider(opened_.provider);
            s_.client.SetDramaData(opened_.drama);
            OpenLocalSave(result.status.userId, Language());
            SetupSeasons(run);
        },
        [this, alive, run, result](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run, result] { OpenDrama(run, result); });
        });
}

void AppFlow::OpenLocalSave(const std::string& userId, const std::string& language) {
    if (!saveStore_) {
        saveStore_ = std::make_unique<LocalSaveStore>(s_.saveVariables ? s_.saveVariables : EngineVariablesSource(),
                                                      s_.log);
    }
    saveStore_->Load(userId, language);
}

void AppFlow::EnsureHooks() {
    if (hooks_.Get()) return;
    Platform::World* world = Platform::World::Current();
    if (world == nullptr) return;
    FlowHooks& hooks = world->CreateObject().AddComponent<FlowHooks>();
    std::weak_ptr<bool> alive = alive_;
    hooks.update = [this, alive](float seconds) {
        if (!alive.expired() && saveStore_) saveStore_->Tick(seconds);
    };
    hooks.pause = [this, alive](bool paused) {
        if (!alive.expired()) OnPause(paused);
    };
    hooks_ = &hooks;
}

void AppFlow::OnPause(bool paused) {
    if (!saveStore_) {
        CrashNote("suspend", paused ? "pn" : "");
        return;
    }
    CrashNote("suspend", paused ? "ps" : "us");
    if (paused) {
        // A paused app may be ended without another frame: the save must be on the disk now.
        saveStore_->FlushToDisk();
        if (!lastUploadTime_ || s_.clock.UtcNowSeconds() - *lastUploadTime_ > kPauseUploadSeconds) {
            UploadSave(nullptr, false);
        }
    } else {
        std::weak_ptr<bool> alive = alive_;
        s_.client.GetUserStatus(
            [this, alive](const UserStatus& status) {
                if (!alive.expired()) UpdateRefillTimers(status);
            },
            [this, alive](std::string error) {
                if (!alive.expired()) s_.log.Error(error);
            });
        if (gameStarted_ && !EnginePaused()) {
            s_.menu.ShowAd("back", [this, alive](bool) {
                if (!alive.expired()) PauseEngine(false);
            });
        }
    }
    s_.menu.SetAppPaused(paused);
    CrashNote("suspend", paused ? "pe" : "");
}

void AppFlow::SetupSeasons(int run) {
    const DramaData& drama = *opened_.drama;
    if (drama.episodes.size() <= 1) {
        s_.menu.SetSeasons(std::nullopt);
        LoadSaveData(run);
        return;
    }
    // Every thumbnail is asked for at once; the list is built when the last has answered.
    struct Pending {
        std::vector<std::shared_ptr<Platform::Texture>> images;
        size_t waiting = 1;
    };
    auto pending = std::make_shared<Pending>();
    pending->images.resize(drama.episodes.size());
    std::weak_ptr<bool> alive = alive_;
    auto answered = [this, alive, run, pending] {
        if (--pending->waiting > 0 || alive.expired() || !Current(run)) return;
        ShowSeasons(run, pending->images);
    };
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        const std::string& thumbnail = drama.episodes[i].thumbnail;
        if (thumbnail.empty()) continue;
        ++pending->waiting;
        s_.loadThumbnail(*opened_.provider, thumbnail,
                         [pending, i, answered](std::shared_ptr<Platform::Texture> texture) {
                             pending->images[i] = std::move(texture);
                             answered();
                         });
    }
    answered();
}

void AppFlow::ShowSeasons(int run, const std::vector<std::shared_ptr<Platform::Texture>>& images) {
    const DramaData& drama = *opened_.drama;
    std::vector<SeasonItem> items;
    std::weak_ptr<bool> alive = alive_;
    for (size_t i = 0; i < drama.episodes.size(); ++i) {
        const auto& episode = drama.episodes[i];
        SeasonItem item;
        item.id = episode.id;
        item.name = episode.name;
        item.image = i < images.size() ? images[i] : nullptr;
        if (!item.image && item.name.empty()) item.name = ReplacePlaceholder("Season {0}", std::to_string(i + 1));
        item.onSelect = [this, alive, run, id = episode.id] {
            if (!alive.expired() && Current(run)) OnSeasonChosen(run, id);
        };
        items.push_back(std::move(item));
    }
    s_.menu.SetSeasons(std::move(items));
    s_.menu.SetCurrentEpisode(std::nullopt);
    const Platform::PersistentSettings* prefs = Preferences();
    const int entered = prefs ? prefs->GetInt(kEpisodeCountKey, -1) : -1;
    const Data::SaveData* save = saveStore_->GetSave();
    const bool known = save && std::any_of(drama.episodes.begin(), drama.episodes.end(),
                                           [&](const auto& e) { return e.id == save->episodeId; });
    if (entered == static_cast<int>(drama.episodes.size()) && known) {
        SelectEpisode(run, save->episodeId);
        return;
    }
    s_.loading.ShowLoadingScreen(false);
    s_.menu.ShowSeasonSelection(false);
}

void AppFlow::TakeServerSave(Data::SaveData save) {
    saveStore_->FlushPending();
    saveStore_->SetSaveIfOtherChapter(std::move(save));
}

void AppFlow::LoadSaveData(int run) {
    const DramaData& drama = *opened_.drama;
    if (drama.episodes.empty()) {
        ShowError("The drama has no episodes", [this, run] { LoadSaveData(run); });
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    Progress().LoadGameProgress(
        drama.episodes.front().id,
        [this, alive, run](Data::SaveData save) {
            if (alive.expired() || !Current(run)) return;
            TakeServerSave(std::move(save));
            PlayFromSave(run);
        },
        [this, alive, run](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run] { LoadSaveData(run); });
        });
}

void AppFlow::SelectEpisode(int run, const std::string& episodeId) {
    s_.loading.ShowLoadingScreen(true);
    std::weak_ptr<bool> alive = alive_;
    Progress().LoadGameProgress(
        episodeId,
        [this, alive, run](Data::SaveData save) {
            if (alive.expired() || !Current(run)) return;
            TakeServerSave(std::move(save));
            const int count = static_cast<int>(opened_.drama->episodes.size());
            if (Platform::PersistentSettings* prefs = Preferences();
                prefs && prefs->GetInt(kEpisodeCountKey, -1) != count) {
                prefs->SetInt(kEpisodeCountKey, count);
                prefs->Save();
            }
            PlayFromSave(run);
        },
        [this, alive, run, episodeId](std::string error) {
            if (alive.expired() || !Current(run)) return;
            ShowError(error, [this, run, episodeId] { SelectEpisode(run, episodeId); });
        });
}

void AppFlow::OnSeasonChosen(int run, const std::string& episodeId) {
    s_.loading.ShowIndicator(true);
    std::weak_ptr<bool> alive = alive_;
    UploadSave(
        [this, alive, run, episodeId] {
            if (alive.expired() || !Current(run)) return;
            s_.loading.ShowIndicator(false);
            s_.menu.CloseAll();
            ResetEngine();
            SelectEpisode(run, episodeId);
        },
        true);
}

const DramaData::Chapter* AppFlow::ResolveChapter() {
    const DramaData* drama = opened_.drama.get();
    const Data::SaveData* save = saveStore_->GetSave();
    if (save) {
        if (const auto* chapter = FindChapter(drama, save->episodeId, save->chapterId);
            chapter && chapter->id == save->chapterId) {
            return chapter;
        }
    }
    // A save of an episode or chapter the drama does not have (or no save yet): the first
    // chapter of its episode, else the drama's first chapter, from its beginning.
    std::string episodeId;
    const DramaData::Chapter* chapter = nullptr;
    for (const auto& episode : drama->episodes) {
        if (save && episode.id == save->episodeId && !episode.chapters.empty()) {
            episodeId = episode.id;
            chapter = &episode.chapters.front();
            break;
        }
    }
    if (!chapter) {
        for (const auto& episode : drama->episodes) {
            if (!episode.chapters.empty()) {
                episodeId = episode.id;
                chapter = &episode.chapters.front();
                break;
            }
        }
    }
    if (!chapter) return nullptr;
    Data::SaveData moved = save ? *save : Data::SaveData{};
    if (save) {
        s_.log.Warning("The save names episode \"" + save->episodeId + "\" chapter \"" + save->chapterId +
                       "\", which the drama lacks; playing chapter \"" + chapter->id + "\" from its beginning");
    }
    moved.episodeId = episodeId;
    moved.chapterId = chapter->id;
    moved.commandId.reset();
    saveStore_->SetSave(std::move(moved));
    return chapter;
}

void AppFlow::PlayFromSave(int run) {
    const DramaData::Chapter* chapter = ResolveChapter();
    if (!chapter) {
        ShowError("The drama has no chapters", [this, run] { PlayFromSave(run); });
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    LoadResources(run, chapter->assets, [this, alive, run] {
        if (!alive.expired() && Current(run)) PlayChapter(run);
    });
}

void AppFlow::LoadResources(int run, std::vector<std::string> assets, std::function<void()> finished) {
    s_.loading.ShowLoadingScreen(true);
    const double startTime = s_.clock.MonotonicSeconds();
    auto reports = std::make_shared<int32_t>(0);
    std::weak_ptr<bool> alive = alive_;
    auto retry = [this, run, assets, finished] { LoadResources(run, assets, finished); };
    s_.download(*opened_.provider, assets,
                [this, alive, run, reports, startTime, retry, finished, assets](int32_t size, int32_t total,
                                                                               bool outOfSpace, bool last) {
                    if (alive.expired() || !Current(run)) return;
                    if (total > 0) {
                        ++*reports;
                        s_.loading.SetDataSize(size, total);
                        s_.loading.SetProgress(static_cast<float>(static_cast<double>(size) / total));
                    }
                    if (!last) return;
                    // A file that failed is a failure whatever its size: one of none leaves
                    // the sizes whole, so the files themselves are looked for.
                    if ((total > 0 && size != total) || !HasAllFiles(*opened_.provider, assets)) {
                        if (outOfSpace) {
                            s_.loading.ShowIndicator(false);
                            s_.loading.ShowMessage(std::nullopt, Text(WebResourceProvider::kOutOfSpaceMessage), retry);
                        } else {
                            ShowError(std::string(WebResourceProvider::kDownloadErrorMessage), retry);
                        }
                        return;
                    }
                    if (IPlayAnalytics* analytics = PlayAnalyticsService(); total > 0 && analytics) {
                        const double elapsed = s_.clock.MonotonicSeconds() - startTime;
                        analytics->RecordAssetDownload(*reports, static_cast<int64_t>(elapsed * 1000.0));
                    }
                    finished();
                });
}

void AppFlow::PlayChapter(int run) {
    const DramaData& drama = *opened_.drama;
    if (s_.setOrientation) s_.setOrientation(drama.orientation);
    const DramaData::Chapter* chapter = ResolveChapter();
    if (!chapter) {
        ShowError("The drama has no chapters", [this, run] { PlayChapter(run); });
        return;
    }
    const std::string episodeId = saveStore_->GetSave()->episodeId;
    s_.menu.SetCurrentEpisode(episodeId);

    auto backlog = std::make_shared<Player::Backlog>();
    backlog->japaneseWrap = playController_->IsJapaneseText();
    Player::Engine::RegisterModule(*backlog, true, 0);
    backlog_ = std::move(backlog);
    backlog_->Load(BacklogKey(Language(), drama, episodeId));
    progressLoaded_ = true;

    const std::string scenePath = chapter->modules.contains(std::string(kSceneModule))
                                      ? chapter->modules.at(std::string(kSceneModule))
                                      : std::string();
    const std::string chapterPath = chapter->path;
    std::shared_ptr<ResourceProvider> provider = opened_.provider;
    std::weak_ptr<bool> alive = alive_;
    Player::RegisterScene2DTypes();
    Player::RegisterCommandTypes();
    const Common::ContentLoader sceneLoader(Player::SceneContentTypes());
    sceneLoader.LoadScene2DData<Player::Scene2DData>(
        provider.get(), scenePath,
        [this, alive, run, provider, chapterPath](std::shared_ptr<Player::Scene2DData> scene) {
            if (alive.expired() || !Current(run)) return;
            if (!scene) {
                ShowError("scene data load error", [this, run] { PlayChapter(run); });
                return;
            }
            Player::Scene2D::SetCanvasSize(scene->width, scene->height);
            Player::Scene2D::SetSceneLayers(scene->layers);
            Player::Scene2D::SetDescriptions(scene->descriptions);
            const Common::ContentLoader chapterLoader(Player::ChapterContentTypes());
            chapterLoader.LoadChapter<Player::Chapter>(
                provider.get(), chapterPath, [this, alive, run](std::shared_ptr<Player::Chapter> loaded) {
                    if (alive.expired() || !Current(run)) return;
                    if (!loaded) {
                        ShowError("chapter data load error", [this, run] { PlayChapter(run); });
                        return;
                    }
                    Player::Engine::SetChapter(std::move(loaded), [this, alive, run] {
                        if (!alive.expired() && Current(run)) PreparePlay(run);
                    });
                });
        });
}

void AppFlow::UpdatePlayerName(const std::string& name) {
    Player::Engine::Variables()[std::string(LocalSaveStore::kPlayerKey)] = name;
    s_.menu.SetPlayerName(name);
}

void AppFlow::PreparePlay(int run) {
    const Data::SaveData save = *saveStore_->GetSave();
    auto& variables = Player::Engine::Variables();
    if (save.variables) {
        for (const auto& [name, value] : *save.variables) variables.insert_or_assign(name, value);
    }
    const std::string& defaultName = opened_.drama->defaultPlayerName;
    UpdatePlayerName(save.nickName && !save.nickName->empty() ? *save.nickName : defaultName);
    if (!save.commandId || !Player::Engine::HasID(*save.commandId)) {
        saveStore_->SetCommand(std::nullopt, false, nullptr);
        backlog_->Clear();
        backlog_->Save();
    }
    std::weak_ptr<bool> alive = alive_;
    playController_->Init(
        opened_.drama,
        [this, alive] {
            if (!alive.expired()) UploadSave(nullptr, true);
        },
        [this, alive, run] {
            if (alive.expired() || !Current(run)) return;
            s_.menu.CloseAll();
            ResetEngine();
            PlayFromSave(run);
        },
        Progress(), s_.menu, *saveStore_, backlog_,
        [this, alive](const UserStatus& status) {
            if (!alive.expired()) ApplyStatus(status, nullptr);
        },
        [this, alive](std::string message, std::function<void()> retry) {
            if (!alive.expired()) ShowError(message, std::move(retry));
        });
    SetupNickname(run);
}

void AppFlow::SetupNickname(int run) {
    namePendingRun_.reset();
    const Data::SaveData* save = saveStore_->GetSave();
    if (!save || !save->nickName || save->nickName->empty()) {
        s_.menu.SetPlayerName(opened_.drama->defaultPlayerName);
        s_.loading.ShowLoadingScreen(false);
        namePendingRun_ = run;
        s_.menu.ShowNameInput(false);
        return;
    }
    PrePlay(run);
}

void AppFlow::OnNameEntered(const std::optional<std::string>& name) {
    if (!saveStore_ || !saveStore_->GetSave() || !opened_.drama) return;
    saveStore_->FlushPending();
    Data::SaveData save = *saveStore_->GetSave();
    if (!name || name->empty()) {
        if (!save.nickName || save.nickName->empty()) {
            save.nickName = opened_.drama->defaultPlayerName;
            saveStore_->SetSave(save);
            UpdatePlayerName(*save.nickName);
        }
    } else if (save.nickName != name) {
        save.nickName = name;
        saveStore_->SetSave(save);
        UpdatePlayerName(*name);
    }
    if (namePendingRun_) {
        const int run = *namePendingRun_;
        namePendingRun_.reset();
        if (Current(run)) PrePlay(run);
    }
}

void AppFlow::PrePlay(int run) {
    const Data::SaveData* save = saveStore_->GetSave();
    std::weak_ptr<bool> alive = alive_;
    if (save && save->nickName) {
        s_.loading.ShowLoadingScreen(false);
        auto go = [this, alive, run] {
            if (!alive.expired() && Current(run)) LoadGame(run);
        };
        if (!gameStarted_) {
            s_.menu.ShowAd("launch", [go](bool) { go(); });
        } else if (s_.interstitialReady && s_.showInterstitial && s_.interstitialReady()) {
            s_.showInterstitial(go);
        } else {
            s_.menu.ShowAd("start", [go](bool) { go(); });
        }
    } else {
        LoadGame(run);
    }
    gameStarted_ = true;
}

void AppFlow::LoadGame(int run) {
    const Data::SaveData* save = saveStore_->GetSave();
    std::weak_ptr<bool> alive = alive_;
    const std::string from = save && save->commandId ? *save->commandId : std::string("its start");
    const std::string chapter = save ? save->chapterId : std::string();
    Player::Engine::Load(save ? save->commandId : std::nullopt, [this, alive, run, from, chapter] {
        if (alive.expired() || !Current(run)) return;
        s_.log.Info("playing chapter " + chapter + " from " + from);
        s_.loading.ShowLoadingScreen(false);
    });
}

void AppFlow::UploadSave(std::function<void()> finished, bool showNetworkError) {
    auto done = [finished] {
        if (finished) finished();
    };
    if (saveStore_) saveStore_->FlushPending();
    const Data::SaveData* save = saveStore_ ? saveStore_->GetSave() : nullptr;
    if (!save || !save->nickName || !progressLoaded_ || save->Compare(lastUploadedSave_)) {
        done();
        return;
    }
    Data::SaveData sent = *save;
    std::weak_ptr<bool> alive = alive_;
    Progress().SaveGameProgress(
        sent,
        [this, alive, sent, done](Data::SaveData accepted) {
            if (alive.expired()) return;
            // A position the reader moved on from while the upload ran stays the local one.
            if (const Data::SaveData* current = saveStore_->GetSave(); current && current->Compare(&sent)) {
                saveStore_->SetSave(std::move(accepted));
            }
            lastUploadTime_ = s_.clock.UtcNowSeconds();
            lastUploadedSave_ = sent;
            done();
        },
        [this, alive, showNetworkError, done](std::string error) {
            if (alive.expired()) return;
            if (showNetworkError) {
                ShowError(error, done);
            } else {
                done();
            }
        });
}

}  // namespace Taleweave::App
