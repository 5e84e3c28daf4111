/*
 * Reads the manifest XML with libxml2 into plain structs, flattens its assets into one list by
 * path, and joins an asset table with the server's answer. Parse walks down the tree by element
 * name and copies the attributes out, so nothing in the result points into the XML document.
 * DistinctHashes and BuildResourcesList work on the asset table alone: the first gives its hashes
 * without repeats, the second matches its rows to the answer's entries by normalized hash.
 */
#include "app/flow/server/manifest.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <limits>
#include <memory>
#include <unordered_map>

#include "common/safe_path.h"

namespace Taleweave::App {

namespace {

// The type test skips the whitespace text and comments that libxml2 keeps between elements. Names
// are compared with regard to case.
bool Named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// libxml2 stores an attribute's value as a list of child nodes, so the pieces are joined. A
// missing attribute and an empty one both give an empty string.
std::string Attribute(const xmlNode* node, const char* name) {
    for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
        if (xmlStrcmp(attr->name, reinterpret_cast<const xmlChar*>(name)) != 0) continue;
        std::string value;
        for (const xmlNode* text = attr->children; text; text = text->next) {
            if (text->content) value += reinterpret_cast<const char*>(text->content);
        }
        return value;
    }
    return {};
}

// The children of `node` named `name`, in order.
template <class F>
void EachChild(const xmlNode* node, const char* name, F&& f) {
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (Named(child, name)) f(child);
    }
}

// Several "assets" elements under one owner are joined into one list. An asset without a path is
// kept here and skipped later by GetAssets.
std::vector<ManifestAsset> ReadAssets(const xmlNode* owner) {
    std::vector<ManifestAsset> assets;
    EachChild(owner, "assets", [&](const xmlNode* list) {
        EachChild(list, "asset", [&](const xmlNode* asset) {
            assets.push_back({Attribute(asset, "hash"), Attribute(asset, "path")});
        });
    });
    return assets;
}

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct CtxtFree {
    void operator()(xmlParserCtxt* ctxt) const { xmlFreeParserCtxt(ctxt); }
};

}  // namespace

Common::Result<Manifest> Manifest::Parse(std::string_view text) {
    if (text.empty()) return Common::Fail("the text is empty");
    // The parser takes the length as an int, so a longer text would be cut or turned negative by
    // the cast below.
    if (text.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        return Common::Fail("the text is too large");
    }
    std::unique_ptr<xmlParserCtxt, CtxtFree> ctxt(xmlNewParserCtxt());
    if (!ctxt) return Common::Fail("the XML parser cannot be made");
    // The length is passed along, so the text needs no terminating NUL. NOERROR and NOWARNING stop
    // libxml2 from printing, while the error stays readable on the context.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlCtxtReadMemory(ctxt.get(), text.data(), static_cast<int>(text.size()),
                                                           "manifest.xml", nullptr,
                                                           XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc || !ctxt->wellFormed) {
        // The error belongs to the context, so its message is copied while the context is alive.
        // libxml2 ends messages with a line break, which is trimmed below.
        const xmlError* error = xmlCtxtGetLastError(ctxt.get());
        std::string message = error && error->message ? error->message : "not well-formed";
        while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
        return Common::Fail(std::move(message));
    }
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !Named(root, "manifest")) return Common::Fail("the root element is not \"manifest\"");
    Manifest manifest;
    manifest.data = Attribute(root, "data");
    EachChild(root, "episodes", [&](const xmlNode* episodes) {
        EachChild(episodes, "episode", [&](const xmlNode* node) {
            ManifestEpisode episode;
            episode.assets = ReadAssets(node);
            EachChild(node, "chapters", [&](const xmlNode* chapters) {
                EachChild(chapters, "chapter", [&](const xmlNode* c) {
                    ManifestChapter chapter;
                    chapter.path = Attribute(c, "path");
                    chapter.canvas = Attribute(c, "canvas");
                    chapter.assets = ReadAssets(c);
                    EachChild(c, "metrics", [&](const xmlNode* metrics) {
                        // Made once, so a second "metrics" element adds to the first. A chapter
                        // without the element keeps no value, while an empty element gives an
                        // empty list.
                        if (!chapter.metrics) chapter.metrics.emplace();
                        EachChild(metrics, "m", [&](const xmlNode* m) {
                            chapter.metrics->push_back({Attribute(m, "k"), Attribute(m, "v")});
                        });
                    });
                    episode.chapters.push_back(std::move(chapter));
                });
            });
            manifest.episodes.push_back(std::move(episode));
        });
    });
    return manifest;
}

std::vector<ManifestAsset> Manifest::GetAssets() const {
    Common::OrderedMap<std::string, ManifestAsset> byPath;
    auto put = [&](const std::vector<ManifestAsset>& assets) {
        for (const auto& asset : assets) {
            if (!asset.path.empty()) byPath.insert_or_assign(asset.path, asset);
        }
    };
    for (const auto& episode : episodes) {
        // An episode's own assets go in before those of its chapters, so a chapter's entry
        // replaces the episode's for the same path.
        put(episode.assets);
        for (const auto& chapter : episode.chapters) put(chapter.assets);
    }
    // A second pass is needed because an asset listed in a later episode may be the script or
    // canvas of an earlier chapter. A chapter without a canvas erases the empty path, which was
    // never put in.
    for (const auto& episode : episodes) {
        for (const auto& chapter : episode.chapters) {
            byPath.erase(chapter.canvas);
            byPath.erase(chapter.path);
        }
    }
    std::vector<ManifestAsset> out;
    out.reserve(byPath.size());
    for (const auto& entry : byPath) out.push_back(entry.second);
    return out;
}

std::vector<std::string> DistinctHashes(const AssetTable& assets) {
    std::vector<std::string> hashes;
    Common::OrderedMap<std::string, bool> seen;
    for (const auto& [path, hash] : assets) {
        // The insertion succeeds just for the first occurrence. Hashes are compared as written, so
        // two spellings that differ in letter case both stay.
        if (seen.try_emplace(hash, true).second) hashes.push_back(hash);
    }
    return hashes;
}

std::vector<ResourceInfo> BuildResourcesList(const AssetTable& assets, const Records::ResourceListResponse& answer) {
    std::unordered_map<std::string, const Records::ResourceEntry*> byHash;
    if (answer.resources) {
        for (const auto& entry : *answer.resources) {
            if (!entry || !entry->hash) continue;
            // The first entry of a repeated hash is kept. The map holds pointers into the answer,
            // which outlives it.
            if (auto hash = Common::NormalizeContentHash(*entry->hash)) byHash.try_emplace(*hash, &*entry);
        }
    }
    std::vector<ResourceInfo> list;
    for (const auto& [path, hash] : assets) {
        auto normalized = Common::NormalizeContentHash(hash);
        if (!normalized) continue;
        auto it = byHash.find(*normalized);
        if (it == byHash.end()) continue;
        const Records::ResourceEntry& entry = *it->second;
        // The row's hash is kept as the table spells it, not in normalized form. Paths that share
        // a hash each get their own item, and a missing url or key becomes an empty string.
        list.push_back({path, hash, entry.url.value_or(""), entry.key.value_or(""), entry.size_kb});
    }
    return list;
}

}  // namespace Taleweave::App
