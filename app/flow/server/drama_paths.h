#pragma once
// Names the server gives that become paths on the device: the drama's package name and a
// language title, each turned into a directory name only through these checks.

#include <optional>
#include <string>
#include <string_view>

namespace Taleweave::App {

// True for a package name of ASCII letters, digits and '_' parts joined by single dots.
bool IsValidPackageName(std::string_view package);

// The directory name of a language title: ordinary titles ("日本語", "English") stay
// byte-identical; '%', '/', '\\', NUL and control bytes are percent-encoded, and a title
// that is "." or ".." is encoded whole. None for an empty title.
std::optional<std::string> LanguageDirectoryName(std::string_view title);

}  // namespace Taleweave::App
