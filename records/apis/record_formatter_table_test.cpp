/*
 * Checks the formatter table and the resolver in front of it: which types have a row, in what
 * order, and what a lookup gives for a type without one. The tests take the row types from
 * RecordFormatterTable::RowTypes, look formatters up through GetFormatter or RecordResolver, and
 * compare the results with the reflected type information. Walk follows the fields and elements of
 * a type to find each type that a resolver would be asked for. The round trip test then runs the
 * formatters on default values. DerivedStatus stands for a type that reflection knows and the
 * table does not.
 */
#include "records/formatting/record_formatter_table.h"

#include <gtest/gtest.h>

#include <set>
#include <typeindex>

#include "records/apis/server_apis.h"
#include "records/formatting/record_test_support.h"

namespace Taleweave::Records {
namespace {

using Common::TypeKind;

// A reflected record type derived from one with a row, without a row of its own.
struct DerivedStatus : UserStatus {};
// Sets a name only. With reflection in place, a failed lookup of this type comes from the missing
// row and not from a missing description.
void Describe(Common::ClassBuilder<DerivedStatus>& b) { b.Name("Taleweave.Records.Testing.DerivedStatus"); }

// Every type that writing or reading values of `type` asks a resolver for must resolve, and
// the formatter found must be for that very type. Collects what does not.
void Walk(const Common::TypeInfo& type, std::set<const Common::TypeInfo*>& seen, std::vector<std::string>& missing) {
    // Stops at a type already visited, which ends recursion for types that refer back to
    // themselves. The set is shared by all rows, so a type used by many records is checked, and
    // reported, once.
    if (!seen.insert(&type).second) return;
    switch (type.Kind()) {
        case TypeKind::Bool:
        case TypeKind::Int32:
        case TypeKind::String: return;  // written directly
        // A nullable needs no formatter of its own, so the walk goes on with the type inside.
        // Nullable<UserStatus>, for example, leads to the row of UserStatus.
        case TypeKind::Optional: Walk(*type.Element(), seen, missing); return;
        case TypeKind::Struct:
        case TypeKind::List:
        case TypeKind::Map:
        case TypeKind::Enum: break;
        // A kind not handled above counts as missing at once, with a suffix that sets it apart
        // from a type that merely lacks a row.
        default: missing.push_back(std::string(type.FullName()) + " (no wire form)"); return;
    }
    const IFormatter* formatter = RecordResolver::Instance().Find(type);
    // Compares addresses of type descriptions, so a formatter for a base class does not pass for a
    // derived type. The null test has to come first, since the second half calls through the
    // pointer.
    if (!formatter || &formatter->ValueType() != &type) {
        missing.push_back(std::string(type.FullName()));
        // The parts of an unresolved type are not visited from here, so the list may grow once its
        // row is added.
        return;
    }
    if (type.Kind() == TypeKind::List) Walk(*type.Element(), seen, missing);
    if (type.Kind() == TypeKind::Map) {
        // Keys are looked up like values: a dictionary from std::string ends here at once, since
        // text is written directly, but a key of another kind would need a row.
        Walk(*type.Key(), seen, missing);
        Walk(*type.Value(), seen, missing);
    }
    if (type.Kind() == TypeKind::Struct) {
        // An enumeration gets past all three conditions and has nothing further to visit; a record
        // continues with the type of each reflected field.
        for (const Common::FieldInfo& field : type.Class()->Fields()) Walk(field.Type(), seen, missing);
    }
}

TEST(RecordFormatterTable, EveryFieldTypeOfEveryRowResolves) {
    std::vector<const Common::TypeInfo*> rows = RecordFormatterTable::RowTypes();
    // A wrong row count ends the test here, before the walk.
    ASSERT_EQ(rows.size(), RecordFormatterTable::kTypeCount);
    std::set<std::type_index> distinct;
    // The set drops repeats, so two rows for one type make it smaller than the row list.
    for (const Common::TypeInfo* row : rows) distinct.insert(std::type_index(row->CppType()));
    EXPECT_EQ(distinct.size(), rows.size()) << "a type has two rows";

    std::set<const Common::TypeInfo*> seen;
    std::vector<std::string> missing;
    for (const Common::TypeInfo* row : rows) Walk(*row, seen, missing);
    // Comparing with an empty vector instead of testing for emptiness makes a failure print the
    // names of all unresolved types.
    EXPECT_EQ(missing, std::vector<std::string>{});
}

// Guards the index of each row. The count and the duplicate check above would both still pass
// after two rows had changed places.
TEST(RecordFormatterTable, RowsStandInTheirFixedOrder) {
    const std::type_index expected[] = {
        // The collections,
        typeid(std::vector<String>), typeid(std::vector<Nullable<LocalProduct>>),
        typeid(std::vector<Nullable<AdBanner>>), typeid(Common::OrderedMap<std::string, int32_t>),
        typeid(std::vector<Dictionary<std::string, int32_t>>), typeid(std::vector<Nullable<DramaGroup>>),
        typeid(std::vector<Nullable<EpisodeInfo>>), typeid(std::vector<Nullable<ManifestInfo>>),
        typeid(std::vector<Nullable<DramaInfo>>), typeid(Common::OrderedMap<std::string, String>),
        typeid(std::vector<Nullable<LanguageInfo>>), typeid(std::vector<Nullable<ShopProduct>>),
        typeid(std::vector<Nullable<ExchangeOffer>>), typeid(std::vector<Nullable<SaveSlot>>),
        typeid(std::vector<Nullable<ResourceEntry>>), typeid(std::vector<Nullable<NicknameEntry>>),
        typeid(std::vector<Nullable<I18nEntry>>),
        // the two enumerations,
        typeid(DramaSex), typeid(AssetGroup),
        // then the records, API by API.
        typeid(LocalPurchaseParams), typeid(LocalProductListParams), typeid(UserStatusParams),
        typeid(LocalPurchaseRequest), typeid(UserStatus), typeid(LocalProduct), typeid(LocalPurchaseResponse),
        typeid(AccountParams), typeid(PackageDramaParams), typeid(AdBannerListParams), typeid(ConstantsParams),
        typeid(MinigameInfoParams), typeid(LanguageListParams), typeid(ShopProductListParams),
        typeid(ExchangeListParams), typeid(PromotionParams), typeid(AdBonusParams), typeid(AnalyticsUploadParams),
        typeid(LoginRequest), typeid(DramaGroupParams), typeid(LoginBonus), typeid(LoginBonusResult), typeid(AdBanner),
        typeid(AdBannerList), typeid(DramaGroup), typeid(EpisodeInfo), typeid(ManifestInfo), typeid(DramaInfo),
        typeid(DramaGroupList), typeid(PromotionMessage), typeid(MinigameInfo), typeid(AdBonusInfo),
        typeid(LanguageInfo), typeid(ShopProduct), typeid(ExchangeOffer), typeid(LoginResponse), typeid(EpisodeRef),
        typeid(UserStatusRequest), typeid(UserStatusResponse), typeid(ExchangeParams), typeid(ExchangeRequest),
        typeid(ExchangeResponse), typeid(ChapterEndParams), typeid(SaveProgressParams), typeid(ChapterEndRequest),
        typeid(EpisodeSaveListParams), typeid(ChapterBonus), typeid(ChapterEndResult), typeid(ChapterEndResponse),
        typeid(DramaDataParams), typeid(DramaDataRequest), typeid(DramaDataResponse), typeid(StoreReceiptParams),
        typeid(StoreReceiptRequest), typeid(StoreReceiptResponse), typeid(NicknameParams), typeid(VolumeSettingsParams),
        typeid(SaveProgressRequest), typeid(SaveProgressResponse), typeid(SaveSlot), typeid(PackageUrlParams),
        typeid(PackageUrlRequest), typeid(PackageUrlResult), typeid(PackageUrlResponse), typeid(VideoBonusParams),
        typeid(VideoBonusRequest), typeid(VideoBonusResponse), typeid(ShopCatalogRequest), typeid(ShopCatalogResponse),
        typeid(EventReportRequest), typeid(EventReportResponse), typeid(StringListParams), typeid(StringListRequest),
        typeid(StringListResponse), typeid(RequestErrorReportParams), typeid(RequestErrorReportRequest),
        typeid(RequestErrorReportResponse), typeid(AnalyticsAckBase), typeid(ResetGameProgressParams),
        typeid(ResetGameProgressRequest), typeid(ResetGameProgressResponse), typeid(DramaSearchParams),
        typeid(DramaSearchRequest), typeid(DramaSearchResponse), typeid(DramaSummary), typeid(ChapterOpenParams),
        typeid(SaveListParams), typeid(NicknameListParams), typeid(ChapterOpenRequest), typeid(ChapterOpenResponse),
        typeid(MinigameAdBonusParams), typeid(MinigameAdBonusRequest), typeid(MinigameAdBonusResult),
        typeid(MinigameAdBonusResponse), typeid(ManifestListParams), typeid(ManifestListRequest),
        typeid(ManifestListResponse), typeid(ShopProductParams), typeid(ShopProductRequest),
        typeid(ShopProductResponse), typeid(ResourceListParams), typeid(ResourceListRequest), typeid(ResourceEntry),
        typeid(ResourceListResponse), typeid(ChapterJumpParams), typeid(ChapterJumpRequest),
        typeid(ChapterJumpResponse), typeid(AssetParams), typeid(AssetRequest), typeid(AssetResponse),
        typeid(LanguageListRequest), typeid(LanguageListResponse), typeid(SetLanguageParams),
        typeid(SetLanguageRequest), typeid(SetLanguageResponse), typeid(StatusActionParams),
        typeid(StatusActionRequest), typeid(StatusActionResponse), typeid(TicketRefillParams),
        typeid(TicketRefillRequest), typeid(TicketRefillResponse), typeid(LogReportParams), typeid(LogReportRequest),
        typeid(LogReportResponse), typeid(ProgressLoadRequest), typeid(NicknameEntry), typeid(RubyBonusStatus),
        typeid(ProgressLoadResponse), typeid(PurchaseCompleteParams), typeid(PurchaseCompleteRequest),
        typeid(PurchaseCompleteResponse), typeid(PurchaseReceiptParams), typeid(PurchaseReceiptRequest),
        typeid(PurchaseReceiptResponse), typeid(RestartChapterParams), typeid(RestartChapterRequest),
        typeid(RestartChapterResponse), typeid(MinigameStartParams), typeid(MinigameStartRequest),
        typeid(MinigameStartResult), typeid(MinigameStartResponse), typeid(I18nParams), typeid(I18nRequest),
        typeid(I18nEntry), typeid(I18nTextSet), typeid(I18nResponse), typeid(BareActionParams),
        typeid(BareActionRequest), typeid(BareActionResponse)};
    std::vector<const Common::TypeInfo*> rows = RecordFormatterTable::RowTypes();
    // Must stop the test on a mismatch, because the loop below uses one index for both lists and
    // would read past the shorter one.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(std::type_index(rows[i]->CppType()), expected[i]) << "row " << i << ": " << rows[i]->FullName();
    }
}

// Works without knowing the C++ types: TempValue makes a value from the type description, and the
// formatter handles it through an untyped pointer. The results are therefore compared as bytes,
// after a write, a read and a second write.
TEST(RecordFormatterTable, EveryRowRoundTripsItsDefaultValue) {
    const RecordResolver& resolver = RecordResolver::Instance();
    for (const Common::TypeInfo* row : RecordFormatterTable::RowTypes()) {
        const IFormatter& formatter = RequireFormatter(resolver, *row);
        Common::TempValue original(*row);
        ByteBuffer first;
        MessagePackWriter writer(first, 0);
        formatter.Write(writer, original.Get(), resolver);
        // Cuts the buffer to the bytes in use. Without this, spare room at its end would count in
        // the Position check and in the hex comparisons.
        first.resize(writer.Written());

        Common::TempValue decoded(*row);
        MessagePackReader reader(first);
        formatter.Read(reader, decoded.Get(), resolver);
        // Reading must consume the whole value; a reader that stopped early would leave the next
        // value in a message misplaced.
        EXPECT_EQ(reader.Position(), first.size()) << row->FullName();
        ByteBuffer second;
        MessagePackWriter again(second, 0);
        formatter.Write(again, decoded.Get(), resolver);
        second.resize(again.Written());
        EXPECT_EQ(Testing::ToHex(second), Testing::ToHex(first)) << row->FullName();
        // The first two writes come from the same formatter and could share a mistake, so the
        // bytes are also held against the result of OracleRepacked.
        EXPECT_EQ(Testing::OracleRepacked(first), Testing::ToHex(first)) << row->FullName();
    }
}

TEST(RecordFormatterTable, LookupMatchesExactTypesOnly) {
    // Types without a row: the platform's own, a derived type, a list no formatter writes.
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(int32_t)), nullptr);
    // Text and integers are written directly by the formatters of the records that hold them, so
    // having no row is the normal state for them.
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(std::string)), nullptr);
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(std::vector<int32_t>)), nullptr);
    // A row stands for the bare type: UserStatus has one, its nullable form does not.
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(Nullable<UserStatus>)), nullptr);
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(DerivedStatus)), nullptr);
    // DramaSummary has a row, but that does not give its list one. A list needs its own
    // ListFormatter row.
    EXPECT_EQ(RecordFormatterTable::GetFormatter(typeid(std::vector<Nullable<DramaSummary>>)), nullptr);

    // A derived record and its base have rows, and formatters, of their own.
    auto params = RecordFormatterTable::GetFormatter(typeid(UserStatusParams));
    auto base = RecordFormatterTable::GetFormatter(typeid(AnalyticsAckBase));
    // Both pointers are dereferenced next, so a null has to end the test here.
    ASSERT_TRUE(params && base);
    const auto& paramsFormatter = *params;
    const auto& baseFormatter = *base;
    // For a reference to a polymorphic object typeid gives the class of the object itself, so this
    // compares the actual formatter classes and not the common interface.
    EXPECT_NE(std::type_index(typeid(paramsFormatter)), std::type_index(typeid(baseFormatter)));
    EXPECT_EQ(std::type_index(typeid(paramsFormatter)), std::type_index(typeid(UserStatusParamsFormatter)));
}

// The table acts as a factory whose caller owns the result, while the resolver hands out a plain
// pointer to an instance it keeps.
TEST(RecordFormatterTable, TheTableMakesNewInstancesAndTheResolverKeepsOne) {
    auto first = RecordFormatterTable::GetFormatter(typeid(UserStatus));
    auto second = RecordFormatterTable::GetFormatter(typeid(UserStatus));
    // Both instances are still alive at this point. Had the first been released, the second could
    // have been placed at the same address and the comparison would mean nothing.
    EXPECT_NE(first.get(), second.get());
    const RecordResolver& resolver = RecordResolver::Instance();
    const IFormatter* once = resolver.Find(Common::TypeOf<UserStatus>());
    // Needed before the comparison below, which two null results would also satisfy.
    EXPECT_NE(once, nullptr);
    EXPECT_EQ(resolver.Find(Common::TypeOf<UserStatus>()), once);
    // The resolver answers null for a type without a row and does not throw; RequireFormatter is
    // what turns that into an error.
    EXPECT_EQ(resolver.Find(Common::TypeOf<int32_t>()), nullptr);
}

TEST(RecordFormatterTable, AnUnregisteredTypeFailsWithTheResolversName) {
    try {
        RequireFormatter(RecordResolver::Instance(), Common::TypeOf<DerivedStatus>());
        // Reached only if nothing was thrown. An exception of another type is not caught here and
        // fails the test through GoogleTest.
        FAIL() << "no failure";
    } catch (const MessagePackError& e) {
        std::string message = e.what();
        EXPECT_EQ(message, NotRegisteredMessage(Common::TypeOf<DerivedStatus>(), "Taleweave.Records.RecordResolver"));
        // Checks the wording against a literal. The comparison above builds its expected text with
        // NotRegisteredMessage, so by itself it would accept any change made inside that function.
        EXPECT_NE(message.find(" is not registered in this resolver. resolver:Taleweave.Records.RecordResolver"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace Taleweave::Records
