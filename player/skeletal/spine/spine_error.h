#pragma once
// The errors of the skeletal runtime. SpineError: data that cannot be read (a malformed atlas
// or skeleton, an unsupported version, a missing region) or a request the runtime cannot
// serve. SpineArgumentError: a name the skeleton data does not hold (a skin, an animation).

#include <stdexcept>
#include <string>

namespace Taleweave::Player::Spine {

class SpineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SpineArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

}  // namespace Taleweave::Player::Spine
