#pragma once
// The drama's manifest: the XML list of every file of the drama by path and content hash,
// per episode and chapter, with the path of the drama file; and the resources list built
// from the server's answer for the asset table.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/reflect/ordered_map.h"
#include "common/result.h"
#include "records/apis/resource_list_api.h"

namespace Taleweave::App {

struct ManifestAsset {
    std::string hash;
    std::string path;
};

struct ManifestMetric {
    std::string k;
    std::string v;
};

struct ManifestChapter {
    std::string path;
    std::string canvas;
    std::vector<ManifestAsset> assets;
    std::optional<std::vector<ManifestMetric>> metrics;
};

struct ManifestEpisode {
    std::vector<ManifestAsset> assets;
    std::vector<ManifestChapter> chapters;
};

struct Manifest {
    std::string data;  // path of the drama file
    std::vector<ManifestEpisode> episodes;

    // The manifest of `text`, or why not: empty text, text that is not well-formed XML (the
    // parser's message) or a root other than "manifest". Elements and attributes of other
    // names are ignored; no external entity or DTD is ever loaded.
    static Common::Result<Manifest> Parse(std::string_view text);

    // Every asset with a path, a later one of the same path replacing an earlier one,
    // without the chapters' script and canvas paths.
    std::vector<ManifestAsset> GetAssets() const;
};

// One entry of the resources list.
struct ResourceInfo {
    std::string name;
    std::string hash;
    std::string url;
    std::string encryptionKey;
    int32_t sizeKb = 0;
};

using AssetTable = Common::OrderedMap<std::string, std::string>;

// The distinct content hashes of the asset table, in its order.
std::vector<std::string> DistinctHashes(const AssetTable& assets);

// A ResourceInfo for each asset whose hash the answer holds, in the table's order. Hashes
// that are not 32 hexadecimal digits drop their entries: they name files in caches.
std::vector<ResourceInfo> BuildResourcesList(const AssetTable& assets, const Records::ResourceListResponse& answer);

}  // namespace Taleweave::App
