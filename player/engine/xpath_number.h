#pragma once
// The number value of an XPath 1.0 expression, evaluated with the root element of an empty,
// in-memory document as the context node. Nothing reaches files or the network: no document
// is parsed and no extension function or variable is registered.

#include <optional>
#include <string_view>

namespace Taleweave::Player {

// number(expression) as XPath 1.0 defines it; none when the expression is not valid XPath or
// its evaluation raises an XPath error.
std::optional<double> EvaluateXPathNumber(std::string_view expression);

}  // namespace Taleweave::Player
