/*
 * Builds the one formatter table from the field type rows and the rows of each API in ServerApis,
 * then registers the struct types found in it. The table is made on first use and shared from then
 * on; registration reads it, so a record whose formatter has no row is not registered here.
 */
#include "records/apis/server_apis.h"

#include <vector>

#include "records/formatting/collection_formatters.h"
#include "records/formatting/record_formatter_rows.h"

namespace Taleweave::Records {

namespace {

// The rows ahead of the records: the lists and dictionaries that record fields hold, then the
// two enumerations.
constexpr auto kFieldTypeRows = FormatterRowsOf<
    ListFormatter<String>, ListFormatter<Nullable<LocalProduct>>, ListFormatter<Nullable<AdBanner>>,
    DictionaryFormatter<std::string, int32_t>, ListFormatter<Dictionary<std::string, int32_t>>,
    ListFormatter<Nullable<DramaGroup>>, ListFormatter<Nullable<EpisodeInfo>>, ListFormatter<Nullable<ManifestInfo>>,
    ListFormatter<Nullable<DramaInfo>>, DictionaryFormatter<std::string, String>, ListFormatter<Nullable<LanguageInfo>>,
    ListFormatter<Nullable<ShopProduct>>, ListFormatter<Nullable<ExchangeOffer>>, ListFormatter<Nullable<SaveSlot>>,
    ListFormatter<Nullable<ResourceEntry>>, ListFormatter<Nullable<NicknameEntry>>, ListFormatter<Nullable<I18nEntry>>,
    DramaSexFormatter, AssetGroupFormatter>();

template <class... Api>
std::vector<FormatterRow> RowsOf(ApiList<Api...>) {
    // The argument only carries the API types. Their rows are appended in ApiList order, so
    // reordering ServerApis reorders the table.
    std::vector<FormatterRow> rows(kFieldTypeRows.begin(), kFieldTypeRows.end());
    for (std::span<const FormatterRow> own : {Api::FormatterRows()...}) rows.insert(rows.end(), own.begin(), own.end());
    return rows;
}

}  // namespace

std::span<const FormatterRow> AllFormatterRows() {
    // Built once, on the first call, and not changed afterwards, so the returned span stays valid.
    static const std::vector<FormatterRow> kRows = RowsOf(ServerApis{});
    return kRows;
}

void RegisterRecordTypes() {
    std::vector<const Common::ClassInfo*> classes;
    for (const FormatterRow& row : AllFormatterRows()) {
        // Class() is asked only of struct types; rows of other kinds, such as enumerations, are
        // passed over.
        if (row.type().Kind() == Common::TypeKind::Struct) classes.push_back(row.type().Class());
    }
    Common::RegisterClasses(classes);
}

}  // namespace Taleweave::Records
