/*
 * Holds the app's built-in texts in English and Japanese and hands them out as maps from key to
 * text. One constant table keeps both languages side by side; Texts copies one column of it into a
 * map, and AppTexts keeps the two finished maps for the rest of the program. Placeholders such as
 * "{0}" are stored as they are, so filling them in is left to the code that shows the text.
 */
#include "app/ui/app_texts.h"

namespace Taleweave::App::UI {

namespace {

// One row of the table. All three strings must be given: a member left out would be a null
// pointer, and building a std::string from null is undefined. Having both languages in one row
// gives the two maps the same set of keys.
struct OwnText {
    const char* key;
    // A text that takes a count needs "{0}" in both languages. The keys ending in "_ONE" have the
    // number written in instead: "{0} rubies" stands beside "1 ruby".
    const char* english;
    // The advert notes carry their own line breaks here, while their English texts have none.
    const char* japanese;
};

// The texts the reader's screens show where the server's table has none.
constexpr OwnText kOwnTexts[] = {
    {"BUTTON_YES", "Yes", "はい"},
    {"BUTTON_NO", "No", "いいえ"},
    {"BUTTON_CLOSE", "Close", "閉じる"},
    {"BUTTON_SUBMIT", "Submit", "送信"},
    {"BUTTON_LATER", "Later", "あとで"},
    {"BUTTON_SHOP", "Go to the shop", "ショップへ"},
    {"BUTTON_GET_TICKET", "Get tickets", "チケットを入手"},
    {"BUTTON_CONTINUE", "Next chapter", "次の章へ"},
    {"BUTTON_RESTART", "Replay chapter", "この章をもう一度読む"},
    {"BUTTON_RESTART_TICKET", "Replay chapter (1 ticket)", "この章をもう一度読む（チケット1枚）"},
    {"BUTTON_RESTART_CHAPTER", "Replay last chapter", "最後の章をもう一度読む"},
    {"BUTTON_RESTART_EPISODE", "Replay episode", "エピソードを最初から読む"},
    {"BUTTON_SELECT_SEASON", "Choose a season", "シーズンを選ぶ"},
    {"BUTTON_DRAMA_LIST", "More stories", "ほかのストーリー"},
    {"MENU_TITLE", "Menu", "メニュー"},
    {"MENU_RESTART", "Restart", "最初から読む"},
    {"MENU_SEASONS", "Seasons", "シーズン"},
    {"MENU_SHOP", "Shop", "ショップ"},
    {"MENU_PROFILE", "Profile", "プロフィール"},
    {"MENU_SETTINGS", "Settings", "設定"},
    {"MENU_MINIGAME", "Mini-game", "ミニゲーム"},
    {"MENU_MORE_STORIES", "More stories", "ほかのストーリー"},
    {"MENU_FACEBOOK", "Facebook", "Facebook"},
    {"MENU_TWITTER", "Twitter", "Twitter"},
    {"MENU_INSTAGRAM", "Instagram", "Instagram"},
    {"MENU_VK", "VK", "VK"},
    {"SEASONS_TITLE", "Seasons", "シーズン"},
    {"VIDEO_READY", "Free points", "無料ポイント"},
    {"SETTINGS_TITLE", "Settings", "設定"},
    {"SETTINGS_USER_TITLE", "Profile", "プロフィール"},
    {"SETTINGS_GAME_TITLE", "Game settings", "ゲーム設定"},
    {"SETTINGS_VOLUME", "Volume", "音量"},
    {"SETTINGS_TEXT_BACKGROUND", "Text background", "テキストの背景"},
    {"SETTINGS_AUTO_SPEED", "Auto speed", "オートの速さ"},
    {"SETTINGS_TEXT_ANIMATION", "Text animation", "文字を1文字ずつ表示"},
    {"SETTINGS_CHANGE_NAME", "Change name", "名前を変更"},
    {"SETTINGS_LANGUAGE", "Language", "言語"},
    {"SETTINGS_ID_COPIED", "ID copied", "IDをコピーしました"},
    {"SETTINGS_USER_ID", "UserID: {0}", "ユーザーID: {0}"},
    {"SHOP_TITLE", "Shop", "ショップ"},
    {"SHOP_TAB_RUBIES", "Rubies", "ルビー"},
    {"SHOP_TAB_TICKETS", "Tickets", "チケット"},
    {"SHOP_TAB_EXCHANGE", "Exchange", "交換"},
    {"SHOP_RUBIES_FORMAT", "{0} rubies", "ルビー{0}個"},
    {"SHOP_TICKETS_FORMAT", "{0} tickets", "チケット{0}枚"},
    {"SHOP_RUBIES_FORMAT_ONE", "1 ruby", "ルビー1個"},
    {"SHOP_TICKETS_FORMAT_ONE", "1 ticket", "チケット1枚"},
    {"SHOP_POINTS_FORMAT", "{0} points", "{0}ポイント"},
    {"SHOP_POINTS_FORMAT_ONE", "1 point", "1ポイント"},
    {"SHOP_EARN_POINTS", "Earn points", "ポイントを集める"},
    {"SHOP_HOT_DEAL", "Best offer", "おすすめ"},
    {"INGAME_AUTO", "Auto", "オート"},
    {"INGAME_AUTO_ON", "Auto on", "オート中"},
    {"INGAME_HIDE", "Hide", "隠す"},
    {"INGAME_BACKLOG", "Log", "ログ"},
    {"CHAPTER_END_MESSAGE", "Chapter complete!", "章クリア！"},
    {"GAME_END_MESSAGE", "Episode complete!", "エピソードクリア！"},
    {"REVIEW_TITLE", "Enjoying the story?", "ストーリーを楽しんでいますか？"},
    {"REVIEW_MESSAGE", "Tell us how you like it.", "ぜひ評価をお聞かせください。"},
    {"AD_PLACEHOLDER_SUBTITLE", "Desktop placeholder, no real advert", "デスクトップ用の仮表示（実際の広告なし）"},
    {"AD_PLACEHOLDER_VIDEO_TITLE", "Rewarded video", "リワード動画"},
    {"AD_PLACEHOLDER_VIDEO_NOTE",
     "Stands in for the video ad network. Watched to the end it earns the reward; closed earlier it earns nothing.",
     "動画広告ネットワークの代わりです。\n最後まで見ると報酬がもらえます。\n途中で閉じると報酬はありません。"},
    {"AD_PLACEHOLDER_OFFER_WALL_TITLE", "Offer wall", "オファーウォール"},
    {"AD_PLACEHOLDER_OFFER_WALL_NOTE",
     "Stands in for the offer-wall network's list of offers. It closes by itself when the time is up.",
     "オファーウォールネットワークの\nオファー一覧の代わりです。\n時間になると自動で閉じます。"},
    {"AD_PLACEHOLDER_OFFER_VIDEO_TITLE", "Offer-wall video", "オファーウォール動画"},
    {"AD_PLACEHOLDER_OFFER_VIDEO_NOTE",
     "Stands in for the offer-wall network's rewarded video. It ends by itself when the time is up.",
     "オファーウォールネットワークの\nリワード動画の代わりです。\n時間になると自動で終わります。"},
    {"AD_PLACEHOLDER_INTERSTITIAL_TITLE", "Interstitial advert", "インタースティシャル広告"},
    {"AD_PLACEHOLDER_INTERSTITIAL_NOTE",
     "Stands in for the interstitial network's full-screen advert. It counts as seen when the time is up; closed "
     "earlier it does not.",
     "インタースティシャル広告ネットワークの\n全画面広告の代わりです。最後まで表示すると\n視聴済み、途中で閉じると未視"
     "聴になります。"},
    {"AD_PLACEHOLDER_SECONDS_LEFT", "{0} s left", "残り{0}秒"},
    {"BUTTON_BACK", "Back", "戻る"},
    {"JACKPOT_TITLE", "JACKPOT", "ジャックポット"},
    {"JACKPOT_POINTS_CAPTION", "Your points", "所持ポイント"},
    {"JACKPOT_AVAILABLE", "Tap to play!", "タップしてスタート！"},
    {"JACKPOT_UNAVAILABLE", "Come back later", "また後で遊んでね"},
    {"JACKPOT_LOSE", "No luck this time", "残念、はずれ！"},
    {"JACKPOT_MUTE", "Mute", "音を消す"},
    {"JACKPOT_UNMUTE", "Unmute", "音を出す"},
    {"JACKPOT_WIN_POINTS", "{0} pts", "{0}pt"},
    {"JACKPOT_WIN_POINTS_ONE", "1 pt", "1pt"},
};

// A language other than Japanese gets the English column, so a value added to AppLanguage would
// read as English until it has a column and a case of its own.
std::map<std::string, std::string> Texts(AppLanguage language) {
    std::map<std::string, std::string> texts;
    // emplace keeps the first entry of a key: if a key stood in the table twice, the later row
    // would be ignored without any sign.
    for (const OwnText& text : kOwnTexts)
        texts.emplace(text.key, language == AppLanguage::Japanese ? text.japanese : text.english);
    return texts;
}

}  // namespace

const std::map<std::string, std::string>& AppTexts(AppLanguage language) {
    // Both maps are built on the first call, whichever language is asked for, and C++ guarantees
    // that this happens once even with several threads. Later calls only pick one, and the
    // returned reference stays valid until statics are destroyed at program exit.
    static const std::map<std::string, std::string> kEnglish = Texts(AppLanguage::English);
    static const std::map<std::string, std::string> kJapanese = Texts(AppLanguage::Japanese);
    return language == AppLanguage::Japanese ? kJapanese : kEnglish;
}

}  // namespace Taleweave::App::UI
