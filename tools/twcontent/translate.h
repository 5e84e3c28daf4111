#pragma once
// Translate: the readable JSON form of a record graph in another language. Every string value
// (never an object's key, never a "$type") that is a key of the table becomes the table's text
// for it, so that one table turns a drama's texts, names and paths into their other forms.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace Taleweave::Tools {

struct Translated {
    std::string json;  // the translated form, indented by two spaces
    // Non-empty values of the members that a reader reads ("text", "speaker", "title") that
    // the table lacks, in the order met; they are kept as they stand.
    std::vector<std::string> untranslated;
};

// Fails with the reason when `json` is not JSON.
Common::Result<Translated> Translate(std::string_view json, const std::map<std::string, std::string>& table);

// The table of a translation file: {"strings": {"source text": "translated text", ...}}. Fails
// with the reason when the file is not of that form.
Common::Result<std::map<std::string, std::string>> ReadTranslationTable(std::string_view json);

}  // namespace Taleweave::Tools
