/*
 * Parses the JSON text, swaps string values in the parsed tree for the table's texts, and prints
 * the tree again. Translate runs Walk over the root and collects the texts left without a
 * translation; ReadTranslationTable builds the table it takes. Exceptions from the JSON library
 * become failed results in both.
 */
#include "tools/twcontent/translate.h"

#include <stdexcept>

#include <nlohmann/json.hpp>

namespace Taleweave::Tools {

namespace {

using nlohmann::ordered_json;

bool IsRead(const std::string& member) { return member == "text" || member == "speaker" || member == "title"; }

// `member` is the nearest enclosing object key. Arrays hand theirs on, so in "text": ["a", "b"]
// both items count as read.
void Walk(ordered_json& value, const std::string& member, const std::map<std::string, std::string>& table,
          std::vector<std::string>& untranslated) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (const auto found = table.find(text); found != table.end()) {
            // This ends the life of what `text` refers to, so it must not be used afterwards. The
            // new text is not looked up again: with A to B and B to C, A becomes B.
            value = found->second;
        } else if (IsRead(member) && !text.empty()) {
            untranslated.push_back(text);
        }
        return;
    }
    if (value.is_array()) {
        for (ordered_json& item : value) Walk(item, member, table, untranslated);
        return;
    }
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (it.key() == "$type") continue;
            Walk(it.value(), it.key(), table, untranslated);
        }
    }
}

}  // namespace

Common::Result<Translated> Translate(std::string_view json, const std::map<std::string, std::string>& table) {
    try {
        ordered_json root = ordered_json::parse(json);
        Translated out;
        Walk(root, {}, table, out.untranslated);
        out.json = root.dump(2, ' ', false) + "\n";
        return out;
    } catch (const std::exception& e) {
        return Common::Fail(e.what());
    }
}

Common::Result<std::map<std::string, std::string>> ReadTranslationTable(std::string_view json) {
    try {
        const ordered_json root = ordered_json::parse(json);
        // The order matters: operator[] on a const object needs the key to exist.
        if (!root.is_object() || !root.contains("strings") || !root["strings"].is_object()) {
            return Common::Fail("a translation table is {\"strings\": {\"source\": \"text\", ...}}");
        }
        std::map<std::string, std::string> table;
        for (const auto& [from, to] : root["strings"].items()) {
            if (!to.is_string()) return Common::Fail("the text for \"" + from + "\" is not a string");
            table[from] = to.get<std::string>();
        }
        return table;
    } catch (const std::exception& e) {
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Tools
