#pragma once
// The app's own texts: those of the text keys the app named itself (the captions, buttons and
// formats of its screens, the in-game buttons and end messages, the rating prompt, the
// placeholder adverts and the mini-game), in each of its languages. The local test server's
// language tables hold them too; a server built from the protocol alone does not, and then
// these stand in (I18NString::SetOwnTexts, installed by LanguageTable). The keys the protocol
// names for the server to send have no text here: missing from a table, they show as the key.

#include <map>
#include <string>

namespace Taleweave::App::UI {

enum class AppLanguage { English, Japanese };

// Key to text ("\n" a line break, "{0}" where a count goes), for every key the app named.
const std::map<std::string, std::string>& AppTexts(AppLanguage language);

}  // namespace Taleweave::App::UI
