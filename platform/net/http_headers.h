#pragma once
// HttpHeaders: the header lines of a request or a response, in the order they were given.
// Names compare without regard to case; values are kept as they are.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace Taleweave::Platform {

struct HttpHeader {
    std::string name;
    std::string value;
};

class HttpHeaders {
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<HttpHeader> headers) : entries_(headers) {}

    // Adds a line, keeping any earlier line of the same name.
    void Add(std::string name, std::string value);
    // Replaces every line of that name by one line (at the place of the first).
    void Set(std::string name, std::string value);
    // Removes every line of that name; returns how many there were.
    std::size_t Remove(std::string_view name);

    // The value of the first line of that name, or null.
    const std::string* Find(std::string_view name) const;
    // The same, or `fallback` when there is none.
    std::string Get(std::string_view name, std::string_view fallback = {}) const;
    bool Contains(std::string_view name) const { return Find(name) != nullptr; }
    // Every value of that name, in order.
    std::vector<std::string> GetAll(std::string_view name) const;

    const std::vector<HttpHeader>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

    // ASCII case-insensitive comparison of header names.
    static bool NameEquals(std::string_view a, std::string_view b);

private:
    std::vector<HttpHeader> entries_;
};

}  // namespace Taleweave::Platform
