/*
 * Scans a folder into a map of served files keyed by relative path, each with its MD5 and size,
 * and adds manifests rewritten in memory so that their hashes match those files. Loading fills the
 * file map first, then builds the manifests against it, then indexes everything by MD5; each step
 * relies on the one before. Keys are attached to loaded entries afterwards, and another load drops
 * them. Lookups hand out pointers into the map, which hold until the next load.
 */
#include "tools/testserver/content_area.h"

#include <system_error>

#include "common/file_io.h"
#include "common/safe_path.h"
#include "tools/testserver/server_log.h"
#include "tools/twcontent/xml_escape.h"

namespace Taleweave::Tools {
namespace {

constexpr uint64_t kMaxFileBytes = 2ull * 1024 * 1024 * 1024;

// Works in a single pass, so decoded text is not decoded again: "&amp;lt;" gives "&lt;", not "<".
// An "&" that starts none of the five entities, such as "&#65;", is copied as it stands.
std::string XmlUnescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            static const std::pair<std::string_view, char> kEntities[] = {
                {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool done = false;
            for (const auto& [entity, c] : kEntities) {
                if (text.substr(i, entity.size()) == entity) {
                    out += c;
                    // The loop's own ++i steps over the last character: "&lt;" adds 3 here and 1
                    // there.
                    i += entity.size() - 1;
                    done = true;
                    break;
                }
            }
            if (done) continue;
        }
        out += text[i];
    }
    return out;
}

// The value of attribute `name` in the tag text `tag` (from "<" to ">"), with where it stands.
struct Attribute {
    size_t valueBegin = std::string::npos;
    size_t valueEnd = std::string::npos;
    std::string value;
};

// The offsets count from the start of `tag`, so a caller adds the tag's own position. Without a
// quoted value both stay npos and `value` is empty, while hash="" gives valid offsets that are
// equal.
Attribute FindAttribute(std::string_view tag, std::string_view name) {
    Attribute a;
    size_t at = 0;
    while ((at = tag.find(name, at)) != std::string_view::npos) {
        // Whitespace must come before the name, or "hash" would also match the end of "oldhash".
        bool startsWord =
            at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' || tag[at - 1] == '\r');
        size_t eq = at + name.size();
        while (eq < tag.size() && tag[eq] == ' ') ++eq;
        if (startsWord && eq < tag.size() && tag[eq] == '=') {
            size_t q = eq + 1;
            while (q < tag.size() && tag[q] == ' ') ++q;
            if (q < tag.size() && (tag[q] == '"' || tag[q] == '\'')) {
                size_t close = tag.find(tag[q], q + 1);
                if (close == std::string_view::npos) return a;
                a.valueBegin = q + 1;
                a.valueEnd = close;
                a.value = XmlUnescape(tag.substr(q + 1, close - q - 1));
                return a;
            }
        }
        at += name.size();
    }
    return a;
}

bool IsTagStart(std::string_view text, size_t at, std::string_view element) {
    if (text.substr(at, element.size() + 1) != '<' + std::string(element)) return false;
    size_t next = at + element.size() + 1;
    // The character after the name must end it, so "<assets>" is not taken for an "asset". A
    // closing tag fails earlier, on its "</".
    return next < text.size() && (text[next] == ' ' || text[next] == '/' || text[next] == '>' || text[next] == '\t' ||
                                  text[next] == '\n' || text[next] == '\r');
}

// "manifest-ISO.xml" at the top of the folder, ISO a language code of letters and '-'.
bool IsLanguageManifest(std::string_view path) {
    constexpr std::string_view kPrefix = "manifest-";
    constexpr std::string_view kSuffix = ".xml";
    // The "<=" demands at least one character between prefix and suffix: "manifest-.xml" has 13
    // characters, just 9 + 4, and is refused. It also keeps the length computed below from
    // wrapping.
    if (path.size() <= kPrefix.size() + kSuffix.size() || path.substr(0, kPrefix.size()) != kPrefix ||
        path.substr(path.size() - kSuffix.size()) != kSuffix) {
        return false;
    }
    const std::string_view iso = path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
    for (const char c : iso) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    }
    return true;
}

}  // namespace

Common::Result<void> ContentArea::Load(const std::filesystem::path& root, ServerLog& log) {
    files_.clear();
    byHash_.clear();
    dramaFile_.clear();
    root_ = root;
    std::optional<std::string> manifestTemplate;
    std::map<std::string, std::string> languageTemplates;  // served name -> template
    if (!root.empty()) {
        std::error_code ec;
        std::filesystem::recursive_directory_iterator it(root, ec), end;
        if (ec) return Common::Fail("cannot read the content folder " + root.string() + ": " + ec.message());
        for (; it != end; it.increment(ec)) {
            if (ec) break;
            // is_regular_file follows links, so links need a test of their own to be left out.
            if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
            std::string rel = std::filesystem::relative(it->path(), root, ec).generic_string();
            // The first character covers hidden names at the top, "/." those further down, such as
            // "images/.cache/a.png".
            if (ec || !Common::IsSafeRelativePath(rel) || rel[0] == '.' || rel.find("/.") != std::string::npos)
                continue;
            if (rel == kCatalogName) continue;
            // Templates stay out of files_, so a manifest built without a template does not list
            // them. An unreadable main template counts as absent and a manifest of all files
            // replaces it; for an unreadable language one, ManifestFor falls back to the main
            // manifest.
            if (rel == kManifestName || IsLanguageManifest(rel)) {
                auto bytes = Common::ReadWholeFile(it->path(), 64u * 1024u * 1024u);
                if (!bytes) {
                    log.Error("content", "cannot read " + rel);
                    continue;
                }
                std::string text(bytes->begin(), bytes->end());
                if (rel == kManifestName) {
                    manifestTemplate = std::move(text);
                } else {
                    languageTemplates[rel] = std::move(text);
                }
                continue;
            }
            auto md5 = Common::Md5HexOfFile(it->path());
            if (!md5) {
                log.Error("content", "cannot read " + rel);
                continue;
            }
            ContentFile file;
            file.path = rel;
            file.md5 = *md5;
            file.size = it->file_size(ec);
            files_[rel] = std::move(file);
        }
        // A failed increment moves the iterator to the end with `ec` set, so the loop stops
        // normally and the error shows up here.
        if (ec) return Common::Fail("cannot read the content folder " + root.string() + ": " + ec.message());
    }

    // All manifests are filled before any enters files_, so none is listed as an asset of another
    // or of itself.
    std::vector<std::pair<std::string, std::string>> manifests{
        {std::string(kManifestName), FillManifest(manifestTemplate, true, log)}};
    for (const auto& [name, text] : languageTemplates) manifests.emplace_back(name, FillManifest(text, false, log));
    if (!dramaFile_.empty() && !Find(dramaFile_)) log.Info("content", "the drama file is missing: " + dramaFile_);
    for (auto& [name, manifest] : manifests) {
        ContentFile m;
        m.path = name;
        // Digest and size come from the filled text, and must be taken before the move below
        // empties it.
        m.md5 = Common::Md5Hex(manifest);
        m.size = manifest.size();
        m.generated = std::move(manifest);
        files_[m.path] = std::move(m);
    }
    // emplace keeps the first path for a digest: if "a.png" and "b.png" hold the same bytes, the
    // hash leads to "a.png". Running last lets the manifests be found by hash too.
    for (const auto& [path, file] : files_) byHash_.emplace(file.md5, path);
    return {};
}

std::string ContentArea::FillManifest(const std::optional<std::string>& manifestTemplate, bool main, ServerLog& log) {
    std::string manifest;
    if (manifestTemplate) {
        // Every asset element gets the MD5 of the file it names.
        const std::string& t = *manifestTemplate;
        // Template offset up to which text has already been output. Tags left alone don't move it,
        // so the next append carries them over verbatim.
        size_t copied = 0;
        for (size_t at = t.find('<'); at != std::string::npos; at = t.find('<', at + 1)) {
            bool asset = IsTagStart(t, at, "asset");
            bool chapter = IsTagStart(t, at, "chapter");
            bool rootElement = IsTagStart(t, at, "manifest");
            if (!asset && !chapter && !rootElement) continue;
            size_t close = t.find('>', at);
            if (close == std::string::npos) break;
            std::string_view tag(t.data() + at, close - at);
            if (rootElement) {
                const std::string data = FindAttribute(tag, "data").value;
                if (main) {
                    dramaFile_ = data;
                } else if (!data.empty() && !Find(data)) {
                    log.Info("content", "the drama file is missing: " + data);
                }
            }
            if (chapter) {
                for (std::string_view name : {"path", "canvas"}) {
                    std::string p = FindAttribute(tag, name).value;
                    if (!p.empty() && !Find(p))
                        log.Info("content", "the manifest names a chapter file the folder lacks: " + p);
                }
                continue;
            }
            if (!asset) continue;
            // The value comes back unescaped, so "a&amp;b.png" finds the file "a&b.png".
            std::string path = FindAttribute(tag, "path").value;
            const ContentFile* file = Find(path);
            // `copied` stays put, so the element keeps whatever hash the template gave it.
            if (!file) {
                log.Info("content", "the manifest names an asset the folder lacks: " + path);
                continue;
            }
            Attribute hash = FindAttribute(tag, "hash");
            // Tests the position, not the value, so an empty hash="" is filled in place instead of
            // gaining a second attribute. For <asset path="a" hash="x"/> at offset 0 the value
            // spans 22 to 23: 22 characters are copied, the MD5 follows, and copying resumes at
            // the closing quote.
            if (hash.valueBegin != std::string::npos) {
                manifest.append(t, copied, at + hash.valueBegin - copied);
                manifest += file->md5;
                copied = at + hash.valueEnd;
            } else {
                // 6 is the length of "<asset", so the new attribute lands right after the element
                // name.
                manifest.append(t, copied, at + 6 - copied);
                manifest += " hash=\"" + file->md5 + "\"";
                copied = at + 6;
            }
        }
        manifest.append(t, copied, std::string::npos);
    } else {
        if (main && files_.count("drama.bin")) dramaFile_ = "drama.bin";
        manifest = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<manifest data=\"" + XmlEscape(dramaFile_) +
                   "\">\n  <episodes>\n    <episode>\n      <assets>\n";
        for (const auto& [path, file] : files_) {
            manifest += "        <asset hash=\"" + file.md5 + "\" path=\"" + XmlEscape(path) + "\"/>\n";
        }
        manifest += "      </assets>\n      <chapters/>\n    </episode>\n  </episodes>\n</manifest>\n";
    }
    return manifest;
}

// Stops at the first bad pair; keys set by earlier pairs stay in force.
Common::Result<void> ContentArea::SetKeys(const std::vector<std::pair<std::string, std::string>>& keys) {
    for (const auto& [path, key] : keys) {
        auto it = files_.find(path);
        if (it == files_.end() || key.size() != 32) {
            return Common::Fail("content key for " + path + ": " +
                                (it == files_.end() ? "no such file" : "not 32 characters"));
        }
        it->second.key = key;
    }
    return {};
}

// The code is compared case-sensitively: "JA" does not find "manifest-ja.xml" and gets the main
// manifest. That fallback dereferences its lookup unchecked, so a successful Load must come first.
const ContentFile& ContentArea::ManifestFor(std::string_view iso) const {
    if (!iso.empty()) {
        if (const ContentFile* own = Find("manifest-" + std::string(iso) + ".xml")) return *own;
    }
    return Manifest();
}

const ContentFile* ContentArea::Find(std::string_view path) const {
    auto it = files_.find(std::string(path));
    return it == files_.end() ? nullptr : &it->second;
}

const ContentFile* ContentArea::FindByHash(std::string_view md5) const {
    auto it = byHash_.find(std::string(md5));
    return it == byHash_.end() ? nullptr : Find(it->second);
}

// Folder files are read from disk on each call, while md5 and size date from Load; a file edited
// since needs another Load for them to agree.
std::optional<std::string> ContentArea::Read(const ContentFile& file) const {
    if (file.generated) return file.generated;
    auto bytes = Common::ReadWholeFile(root_ / file.path, kMaxFileBytes);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

}  // namespace Taleweave::Tools
