/*
 * Keeps header lines in one vector and scans it from the front, so order and repeated names
 * survive and a single lookup returns the first match. Set, Remove and the lookups match names
 * through NameEquals, which folds only the letters A to Z. Add leaves duplicates standing, while
 * Set reduces them to one line.
 */
#include "platform/net/http_headers.h"

#include <algorithm>
#include <utility>

namespace Taleweave::Platform {

namespace {

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool HttpHeaders::NameEquals(std::string_view a, std::string_view b) {
    // The sizes must be compared first: std::equal reads as many characters of b as a has.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

void HttpHeaders::Add(std::string name, std::string value) { entries_.push_back({std::move(name), std::move(value)}); }

void HttpHeaders::Set(std::string name, std::string value) {
    auto first =
        std::find_if(entries_.begin(), entries_.end(), [&](const HttpHeader& h) { return NameEquals(h.name, name); });
    if (first == entries_.end()) {
        Add(std::move(name), std::move(value));
        return;
    }
    first->name = std::move(name);
    first->value = std::move(value);
    // `name` has been moved from, so the comparison uses the stored one. The view stays valid
    // because only entries behind the first are shifted. Setting "a" to 9 in A:1, B:2, a:3 leaves
    // a:9, B:2.
    const std::string_view kept = first->name;
    const auto index = first - entries_.begin();
    entries_.erase(std::remove_if(entries_.begin() + index + 1, entries_.end(),
                                  [&](const HttpHeader& h) { return NameEquals(h.name, kept); }),
                   entries_.end());
}

std::size_t HttpHeaders::Remove(std::string_view name) {
    const auto before = entries_.size();
    entries_.erase(
        std::remove_if(entries_.begin(), entries_.end(), [&](const HttpHeader& h) { return NameEquals(h.name, name); }),
        entries_.end());
    return before - entries_.size();
}

const std::string* HttpHeaders::Find(std::string_view name) const {
    for (const HttpHeader& header : entries_) {
        if (NameEquals(header.name, name)) {
            // Points into entries_, so it holds only until the headers are next changed; Get
            // returns a copy instead.
            return &header.value;
        }
    }
    return nullptr;
}

std::string HttpHeaders::Get(std::string_view name, std::string_view fallback) const {
    const std::string* value = Find(name);
    return value != nullptr ? *value : std::string(fallback);
}

std::vector<std::string> HttpHeaders::GetAll(std::string_view name) const {
    std::vector<std::string> values;
    for (const HttpHeader& header : entries_) {
        if (NameEquals(header.name, name)) {
            values.push_back(header.value);
        }
    }
    return values;
}

}  // namespace Taleweave::Platform
