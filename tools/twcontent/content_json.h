#pragma once
// The readable JSON form of a stored object image's content, as the content tool reads and
// writes it. Every value says what it is stored as:
//
//   null                      an absent value
//   true / false              the integers 1 / 0
//   an integer (no . e E)     a 32-bit integer
//   any other number          a 32-bit float (it must fit one)
//   {"$float": "NaN"}         a float that JSON cannot write: "NaN", "Infinity", "-Infinity"
//   "text"                    a text (texts that occur twice or more are pooled)
//   [ ... ]                   a list
//   {"$dict": [[k, v], ...]}  a map, pairs in order, keys of any kind
//   {"$type": "Name", "member": value, ...}
//                             an object of the stored type "Name" with its members in the
//                             order given; all objects of one type list the same members
//
// A document is {"root": value}.

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/stored_value.h"

namespace Taleweave::Tools {

// A JSON form that cannot be turned into an image; the message names the place.
class ContentJsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The document for `root`, indented, ending with a line feed.
std::string ToContentJson(const Common::StoredValue& root);

// The root of a document; fails with the reason (a ContentJsonError's text, naming the place).
Common::Result<Common::StoredValue> FromContentJson(std::string_view document);

// The help text that explains the form.
std::string_view ContentJsonHelp();

}  // namespace Taleweave::Tools
