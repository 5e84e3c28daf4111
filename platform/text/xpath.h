#pragma once
// The number value of an XPath 1.0 expression, evaluated with the root element of an empty,
// in-memory document as the context node. Nothing reaches files or the network: no document
// is parsed and no extension function or variable is registered.

#include <optional>
#include <string_view>

namespace Taleweave::Platform {

// number(expression) as XPath 1.0 defines it; none when the expression is not valid XPath or
// its evaluation raises an XPath error, and none without evaluating for a text longer than 64 KiB,
// one holding a NUL or one nesting brackets deeper than 512. The XPath library starts once, on
// the first call.
std::optional<double> EvaluateXPathNumber(std::string_view expression);

}  // namespace Taleweave::Platform
