#pragma once
// What the readers of the skeleton and atlas documents give.

#include <memory>
#include <string>

namespace Taleweave::Skeletal::DragonBones {

// The result of a parse: the data, or the reason it could not be read.
template <class T>
struct ParseResult {
    std::shared_ptr<T> data;
    std::string error;
    explicit operator bool() const { return data != nullptr; }
};

}  // namespace Taleweave::Skeletal::DragonBones
