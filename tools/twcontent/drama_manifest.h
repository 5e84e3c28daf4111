#pragma once
// The manifest of a drama, made from the readable form of its drama file so that every path
// is written once. The drama file's root object lists "episodes"; each episode its
// "thumbnail" and "chapters"; each chapter its stored commands file ("path"), its module data
// files ("modules", module name to path) and the files its scene and commands read
// ("assets").
//
// The manifest lists, as assets: the drama file (with the first episode), each episode's
// thumbnail, and for each chapter its commands file, its module files and its assets. A
// chapter element's "path" and "canvas" name the readable forms of the chapter's commands and
// of its "Scene2D" module file (the stored file's name with ".json" in place of its
// extension): the app never takes those two for assets, so the stored files it loads are
// listed under their own names. Hashes are left to the server, which fills in each asset's.

#include <stdexcept>
#include <string>
#include <string_view>

#include "common/result.h"
#include "common/stored_value.h"

namespace Taleweave::Tools {

// A drama form that gives no manifest; the message names the place.
class DramaManifestError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The manifest XML for the drama `drama` (the root of its readable form) whose stored file is
// served as `dramaPath`. Fails with the reason (a DramaManifestError's text, naming the place)
// for a missing or mistyped member, a path that is not a safe relative path, or a chapter
// without a "Scene2D" module.
Common::Result<std::string> DramaManifest(const Common::StoredValue& drama, std::string_view dramaPath);

// The readable form's name for a stored file: ".json" in place of the extension of its last
// part ("ep1/ch1/commands.bin" gives "ep1/ch1/commands.json").
std::string ReadableName(std::string_view storedPath);

}  // namespace Taleweave::Tools
