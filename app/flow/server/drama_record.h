#pragma once
// The drama in use as the device keeps it ("drama.dat"): the manifest hash it was built
// from, the decoded drama file, the asset table and each chapter's choice metrics; the
// product settings that shape it; and the resources list turned into download entries.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flow/server/manifest.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/reflect/ordered_map.h"
#include "common/reflect/reflect.h"
#include "player/engine/drama_data.h"

namespace Taleweave::App {

using MetricMap = Common::OrderedMap<std::string, std::string>;

namespace Data {
struct DramaData {
    std::string hash;
    std::shared_ptr<Player::Drama::DramaData> drama;
    std::optional<AssetTable> assets;
    // Chapter id to that chapter's metric pairs; none for the packages that keep no metrics.
    std::optional<Common::OrderedMap<std::string, MetricMap>> choiceMetrics;
};
void Describe(Common::ClassBuilder<DramaData>& b);
}  // namespace Data

// Registers Data.DramaData and the drama description's classes; repeated calls do nothing more.
void RegisterDramaRecordTypes();

struct DramaDataSettings {
    // Packages whose drama data keeps no choice metrics; when none, the app's own package.
    std::optional<std::vector<std::string>> choiceMetricsExceptions;
    // Dramas of packages that begin with this take the male default name whatever the
    // drama's hero is.
    std::string maleNamePackagePrefix = "kestrel";
};

// One download entry per resources-list entry, in list order.
std::vector<ResourceEntry> ResourceEntriesOf(const std::vector<ResourceInfo>& list);

}  // namespace Taleweave::App
