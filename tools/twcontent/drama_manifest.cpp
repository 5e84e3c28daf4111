/*
 * Builds the manifest as one string, walking the stored drama tree from root to episodes to
 * chapters and appending elements in document order. The small accessors fetch a member, check its
 * kind and throw on a mismatch. Each is handed a place string that grows with the depth of the
 * walk, so an error can name the exact element. The public entry point turns a throw into a failed
 * result, so a half-written manifest never reaches the caller.
 */
#include "tools/twcontent/drama_manifest.h"

#include <vector>

#include "common/safe_path.h"
#include "tools/twcontent/xml_escape.h"

namespace Taleweave::Tools {

using Common::StoredObject;
using Common::StoredValue;

namespace {

// Because this never returns, callers can use a pointer right after their null check without an
// else branch.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw DramaManifestError(where + ": " + what);
}

// The reference points into the caller's tree, so it is valid only while that tree lives
// unchanged.
const StoredObject& ObjectAt(const StoredValue& value, const std::string& where) {
    const StoredObject* object = value.AsObject();
    if (!object) Fail(where, "not an object");
    return *object;
}

const StoredValue& Member(const StoredObject& object, std::string_view name, const std::string& where) {
    const StoredValue* value = object.Find(name);
    if (!value) Fail(where, "no member \"" + std::string(name) + "\"");
    return *value;
}

const StoredValue::List& ListMember(const StoredObject& object, std::string_view name, const std::string& where) {
    const StoredValue::List* list = Member(object, name, where).AsList();
    if (!list) Fail(where + "." + std::string(name), "not a list");
    return *list;
}

// A null member reads as empty text, while an absent one fails. The caller decides what empty
// means: a thumbnail is then skipped, a chapter path is refused.
std::string TextMember(const StoredObject& object, std::string_view name, const std::string& where) {
    const StoredValue& value = Member(object, name, where);
    if (value.IsNull()) return {};
    const std::string* text = value.AsString();
    if (!text) Fail(where + "." + std::string(name), "not a text");
    return *text;
}

// Hands back its own argument so that a check can wrap a path in place; the result must not
// outlive the string passed in.
const std::string& CheckedPath(const std::string& path, const std::string& where) {
    if (!Common::IsSafeRelativePath(path))
        Fail(where, "\"" + path + "\" is not a relative path inside the content folder");
    return path;
}

// Paths arrive unescaped and are escaped only here, after they were checked in their raw form.
void Assets(std::string& out, const std::vector<std::string>& paths, std::string_view indent) {
    if (paths.empty()) {
        out += std::string(indent) + "<assets/>\n";
        return;
    }
    out += std::string(indent) + "<assets>\n";
    for (const auto& path : paths) out += std::string(indent) + "  <asset path=\"" + XmlEscape(path) + "\"/>\n";
    out += std::string(indent) + "</assets>\n";
}

}  // namespace

std::string ReadableName(std::string_view storedPath) {
    const std::size_t slash = storedPath.rfind('/');
    const std::size_t dot = storedPath.rfind('.');
    // The dot must lie in the last part and not be its first character: "a.b/c" has its dot before
    // the slash and gives "a.b/c.json", and "ep/.bin" gives "ep/.bin.json".
    const bool hasExtension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
    return std::string(hasExtension ? storedPath.substr(0, dot) : storedPath) + ".json";
}

namespace {

std::string WriteManifest(const StoredValue& drama, std::string_view dramaPath) {
    const std::string data(dramaPath);
    CheckedPath(data, "the drama file's path");
    const StoredObject& root = ObjectAt(drama, "root");
    const StoredValue::List& episodes = ListMember(root, "episodes", "root");
    // The drama file is listed under the first episode, so without one it would have no place in
    // the manifest.
    if (episodes.empty()) Fail("root.episodes", "no episode");

    std::string out =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest data=\"" + XmlEscape(data) + "\">\n  <episodes>\n";
    for (std::size_t e = 0; e < episodes.size(); ++e) {
        // Places nest as the walk descends, for example "root.episodes[1].chapters[0].assets[2]:
        // not a text".
        const std::string ew = "root.episodes[" + std::to_string(e) + "]";
        const StoredObject& episode = ObjectAt(episodes[e], ew);
        std::vector<std::string> episodeAssets;
        if (e == 0) episodeAssets.push_back(data);
        const std::string thumbnail = TextMember(episode, "thumbnail", ew);
        if (!thumbnail.empty()) episodeAssets.push_back(CheckedPath(thumbnail, ew + ".thumbnail"));
        out += "    <episode>\n";
        Assets(out, episodeAssets, "      ");
        const StoredValue::List& chapters = ListMember(episode, "chapters", ew);
        out += chapters.empty() ? "      <chapters/>\n" : "      <chapters>\n";
        for (std::size_t c = 0; c < chapters.size(); ++c) {
            const std::string cw = ew + ".chapters[" + std::to_string(c) + "]";
            const StoredObject& chapter = ObjectAt(chapters[c], cw);
            const std::string path = TextMember(chapter, "path", cw);
            if (path.empty()) Fail(cw + ".path", "empty");
            CheckedPath(path, cw + ".path");
            const StoredValue::Dictionary* modules = Member(chapter, "modules", cw).AsDictionary();
            if (!modules) Fail(cw + ".modules", "not a map");
            // The commands file comes first, then module files in map order, then the chapter's
            // own assets. Repeated paths are kept, not merged.
            std::vector<std::string> assets{path};
            std::string canvas;
            for (const auto& [key, value] : *modules) {
                const std::string* name = key.AsString();
                const std::string* file = value.AsString();
                if (!name || !file) Fail(cw + ".modules", "not a map of texts");
                assets.push_back(CheckedPath(*file, cw + ".modules[\"" + *name + "\"]"));
                if (*name == "Scene2D") canvas = ReadableName(*file);
            }
            // ReadableName always appends ".json", so an empty canvas can only mean that no
            // "Scene2D" key was met.
            if (canvas.empty()) Fail(cw + ".modules", "no \"Scene2D\" module");
            const StoredValue::List& chapterAssets = ListMember(chapter, "assets", cw);
            for (std::size_t a = 0; a < chapterAssets.size(); ++a) {
                const std::string aw = cw + ".assets[" + std::to_string(a) + "]";
                const std::string* asset = chapterAssets[a].AsString();
                if (!asset) Fail(aw, "not a text");
                assets.push_back(CheckedPath(*asset, aw));
            }
            out += "        <chapter path=\"" + XmlEscape(ReadableName(path)) + "\" canvas=\"" + XmlEscape(canvas) +
                   "\">\n";
            Assets(out, assets, "          ");
            out += "        </chapter>\n";
        }
        // An empty chapter list was already written as a self-closed element, so a closing tag
        // here would break the XML.
        if (!chapters.empty()) out += "      </chapters>\n";
        out += "    </episode>\n";
    }
    out += "  </episodes>\n</manifest>\n";
    return out;
}

}  // namespace

Common::Result<std::string> DramaManifest(const StoredValue& drama, std::string_view dramaPath) {
    try {
        return WriteManifest(drama, dramaPath);
    } catch (const std::exception& e) {
        // The qualified name matters: this one makes a failed result, while the file's own Fail
        // throws.
        return Common::Fail(e.what());
    }
}

}  // namespace Taleweave::Tools
