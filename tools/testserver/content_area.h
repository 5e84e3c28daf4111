#pragma once
// The static content area: the files of a content folder (manifest, drama file, chapter and
// resource files), each with the MD5 the manifest and the resources list state for it.
//
// The manifest is "manifest.xml" of the folder with the "hash" of every "asset" element set
// to the MD5 of the file its "path" names; a folder without one gets a manifest that lists
// every file as an asset of one episode, with "drama.bin" as the drama file when there is one.
// A folder may hold one manifest per language beside it, "manifest-ISO.xml" (ISO: the
// language's code, as "ja"), made the same way: a reader of that language gets it.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/digest.h"
#include "common/result.h"

namespace Taleweave::Tools {

class ServerLog;

struct ContentFile {
    std::string path;  // relative, '/'-separated, as it is served and named in the manifest
    std::string md5;   // lowercase hexadecimal
    uint64_t size = 0;
    // The customer key the storage service keeps the file under (32 characters), "" for none.
    std::string key;
    std::optional<std::string> generated;  // the bytes of a file made by the server itself
};

class ContentArea {
public:
    // The path under which the manifest is served.
    static constexpr std::string_view kManifestName = "manifest.xml";
    // Files of the folder that are the server's own configuration, never served.
    static constexpr std::string_view kCatalogName = "catalog.json";

    // Scans `root` (may be empty: an area with only a generated manifest). Fails with the
    // reason when the folder cannot be read; files that cannot be read and files the manifest
    // names but the folder lacks are logged.
    Common::Result<void> Load(const std::filesystem::path& root, ServerLog& log);

    // Gives the files at these paths a customer key each (32 characters); fails with the
    // reason for a path the area lacks or a key of another length.
    Common::Result<void> SetKeys(const std::vector<std::pair<std::string, std::string>>& keys);

    const ContentFile* Find(std::string_view path) const;
    const ContentFile* FindByHash(std::string_view md5) const;
    const ContentFile& Manifest() const { return *Find(kManifestName); }
    // The manifest of the language with that ISO code: its own when the folder has one, else
    // the one above.
    const ContentFile& ManifestFor(std::string_view iso) const;
    // The "data" attribute of the manifest's root: the drama file's path.
    const std::string& DramaFilePath() const { return dramaFile_; }
    // The bytes of `file`; none when it can no longer be read.
    std::optional<std::string> Read(const ContentFile& file) const;

private:
    // The served manifest made from a template (none: a manifest of all files); sets
    // drama_file_ when `main`.
    std::string FillManifest(const std::optional<std::string>& manifestTemplate, bool main, ServerLog& log);

    std::filesystem::path root_;
    std::map<std::string, ContentFile> files_;
    std::map<std::string, std::string> byHash_;
    std::string dramaFile_;
};

}  // namespace Taleweave::Tools
