/*
 * Feeds arbitrary bytes to the manifest parser and to the resources-list decoder and matcher, and
 * calls Finding when a result breaks a rule. A Reader value indexes kTable, which holds the name
 * and function that Name and ReadOnce use. Refused input simply ends the run. The demo manifest
 * serves both readers: its bytes are a seed for the first, and its asset table, parsed once and
 * kept, supplies matches and seeds for the second.
 */
#include "app/flow/server/fuzz/drama_files_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/flow/server/manifest.h"
#include "common/fuzz/fuzz_support.h"
#include "common/safe_path.h"
#include "records/formatting/record_codec.h"

namespace Taleweave::App::Fuzzing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Common::Fuzzing::FileBytes;
using Common::Fuzzing::Finding;
using Common::Fuzzing::FromText;
using Common::Fuzzing::Text;

const std::filesystem::path& DramaFolder() {
    static const std::filesystem::path kFolder = TW_FUZZ_DRAMA_CONTENT;
    return kFolder;
}

// The demo drama's asset table, as the drama record holds it after its manifest is read.
const AssetTable& DemoAssets() {
    static const AssetTable kTable = [] {
        AssetTable assets;
        const Bytes text = FileBytes(DramaFolder() / "manifest.xml");
        // If the demo manifest doesn't parse, the table stays empty for the whole process, and the
        // resources-list seed built from it has no entries.
        if (const Common::Result<Manifest> manifest = Manifest::Parse(Text(text))) {
            for (const ManifestAsset& asset : manifest->GetAssets()) assets.insert_or_assign(asset.path, asset.hash);
        }
        return assets;
    }();
    return kTable;
}

void ReadManifest(std::span<const std::uint8_t> input) {
    const Common::Result<Manifest> manifest = Manifest::Parse(Text(input));
    if (!manifest) return;
    std::set<std::string> paths;
    for (const ManifestAsset& asset : manifest->GetAssets()) {
        if (asset.path.empty()) Finding("an asset without a path");
        // insert gives false in second when the path is already in the set, so a repeated path is
        // caught whatever its hashes are.
        if (!paths.insert(asset.path).second) Finding("two assets of one path");
    }
}

void ReadResourcesList(std::span<const std::uint8_t> input) {
    const Common::Result<Records::ResourceListResponse> answer =
        Records::DecodeRecord<Records::ResourceListResponse>(input);
    if (!answer) return;
    // The demo's table, and a path for every hash the answer names, so that entries match.
    AssetTable table = DemoAssets();
    // Random hashes would hardly ever equal a demo asset's, so each one named gets a made-up path:
    // two hashed entries add "fuzz/0" and "fuzz/1". The table is this call's own copy, which keeps
    // one input from affecting the next.
    if (answer->resources) {
        std::size_t i = 0;
        for (const auto& entry : *answer->resources) {
            if (entry && entry->hash) table.insert_or_assign("fuzz/" + std::to_string(i++), *entry->hash);
        }
    }
    const std::vector<ResourceInfo> list = BuildResourcesList(table, *answer);
    if (list.size() > table.size()) Finding("more list entries than assets");
    for (const ResourceInfo& info : list) {
        const auto asset = table.find(info.name);
        // Path and hash must both agree with the table, so a real path paired with another asset's
        // hash is also a finding.
        if (asset == table.end() || asset->second != info.hash) Finding("a list entry that is no asset of the table");
        if (!Common::NormalizeContentHash(info.hash)) Finding("a list entry whose hash is no content hash");
    }
}

Bytes Answer(std::initializer_list<Records::ResourceEntry> entries) {
    Records::ResourceListResponse answer;
    answer.resources.emplace();
    for (const Records::ResourceEntry& entry : entries) answer.resources->push_back(entry);
    // Each answer built here ends in an empty element, so the seeds also cover lists with missing
    // entries.
    answer.resources->push_back(std::nullopt);
    return Records::EncodeRecord(answer);
}

Records::ResourceEntry Entry(std::string hash, std::string path, std::int32_t sizeKb) {
    Records::ResourceEntry entry;
    // The URL must be built before hash is moved from below; after the move its content is
    // unspecified.
    entry.url = "http://127.0.0.1:8080/cdn/" + hash;
    entry.path = std::move(path);
    entry.hash = std::move(hash);
    entry.key = "0123456789abcdef";
    entry.size_kb = sizeKb;
    return entry;
}

// By Reader, in its order.
constexpr Common::Fuzzing::ReaderEntry kTable[] = {
    {"drama_manifest", ReadManifest},       // Reader::Manifest
    {"resources_list", ReadResourcesList},  // Reader::ResourcesList
};
// Compares only the sizes; a row in the wrong order still compiles and would run the wrong reader
// under a name.
static_assert(std::size(kTable) == std::size(kReaders));

}  // namespace

std::string_view Name(Reader reader) { return kTable[static_cast<std::size_t>(reader)].name; }

void ReadOnce(Reader reader, std::span<const std::uint8_t> input) {
    kTable[static_cast<std::size_t>(reader)].read(input);
}

std::vector<Bytes> Seeds(Reader reader) {
    std::vector<Bytes> seeds;
    switch (reader) {
        case Reader::Manifest:
            seeds.push_back(FileBytes(DramaFolder() / "manifest.xml"));
            // Lists "a.png" twice, at episode and chapter level, with different hashes, and
            // repeats metric key "k", so mutations start from duplicates.
            seeds.push_back(FromText(R"(<?xml version="1.0" encoding="utf-8"?>
<manifest data="drama.bin"><episodes><episode><assets><asset hash="0123456789abcdef0123456789abcdef" path="a.png"/>
</assets><chapters><chapter path="ep1/ch1.bin" canvas="c.bin"><assets><asset hash="FEDCBA9876543210FEDCBA9876543210"
path="a.png"/></assets><metrics><m k="k" v="v"/><m k="k" v="w"/></metrics></chapter></chapters></episode></episodes></manifest>)"));
            break;
        case Reader::ResourcesList: {
            std::vector<Records::ResourceEntry> demo;
            for (const auto& [path, hash] : DemoAssets()) {
                demo.push_back(Entry(hash, path, 12));
                // Four entries at most keep the seed small; the table's own order decides which.
                if (demo.size() == 4) break;
            }
            Records::ResourceListResponse answer;
            answer.resources.emplace(demo.begin(), demo.end());
            seeds.push_back(Records::EncodeRecord(answer));
            // One hash mixes upper and lower case; the other entry has text that is no hash and a
            // negative size.
            seeds.push_back(
                Answer({Entry("0123456789ABCDEF0123456789abcdef", "a.png", 1), Entry("not a hash", "b.png", -1)}));
            break;
        }
    }
    return seeds;
}

}  // namespace Taleweave::App::Fuzzing
