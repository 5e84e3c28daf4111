#pragma once
// The address rule: the app talks to, and takes content from, https addresses anywhere and
// plain http addresses on this machine only (127.0.0.1, localhost or [::1]), where nothing on
// the way can read or change what travels. The server's address, the content and video
// addresses the server hands out, and the videos the player fetches all go by it.

#include <string>
#include <string_view>

namespace Taleweave::Platform {

// The rule in words, for the messages that refuse an address.
inline constexpr std::string_view kAddressRule =
    "addresses must be https, or plain http on this machine (127.0.0.1, localhost or [::1])";

// True for "https://" followed by a host, or for "http://" whose host is 127.0.0.1, localhost
// or [::1] (with any port) and which names no user; scheme and host in any letter case.
bool IsAllowedAddress(std::string_view url);

// The refusal of `url` as `what` ("the content address"), naming the address and the rule,
// as in: the content address "http://cdn.example/a.png" is refused: addresses must be ...
// The address is named without its user part, query and fragment, which may carry a
// credential.
std::string RefusedAddress(std::string_view what, std::string_view url);

}  // namespace Taleweave::Platform
