/*
 * Pins the operation code table from two sides: its exact contents and order, and its coverage of
 * the ids that the API records declare.
 */
#include "app/flow/server/protocol_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace Taleweave::App {
namespace {

TEST(OperationCodes, HoldExactlyTheProtocolsCodesInOrder) {
    // The codes are written out as text rather than taken from the records, so a changed record id
    // fails here instead of changing both sides alike. Gaps such as 010002 and 060007 belong to
    // the expectation.
    const std::vector<std::string_view> expected = {
        "010001", "010003", "010004", "010005", "010006", "010007", "011001", "011002", "011003", "011004", "011005",
        "011006", "012001", "012002", "012003", "012004", "013001", "013002", "013003", "020001", "020002", "020003",
        "020004", "020005", "020006", "020007", "030001", "030002", "030003", "040001", "040002", "050001", "050002",
        "050003", "050004", "050005", "050006", "050007", "050008", "050009", "050010", "050011", "050012", "050013",
        "050014", "050015", "050016", "050017", "050018", "050019", "060001", "060002", "060003", "060004", "060005",
        "060006", "060008", "070001", "070002", "080001", "080002", "090001",
    };
    ASSERT_EQ(expected.size(), 62u);
    EXPECT_EQ(std::vector<std::string_view>(OperationCodes::kAll.begin(), OperationCodes::kAll.end()), expected);
}

// Every API the app declares has its id in the table.
template <class... Api>
std::vector<std::string> IdsMissingFromTable(Records::ApiList<Api...>) {
    // Collects the missing ids instead of stopping at the first, so one failed run names them all.
    std::vector<std::string> missing;
    auto check = [&](std::string_view id) {
        if (std::find(OperationCodes::kAll.begin(), OperationCodes::kAll.end(), id) == OperationCodes::kAll.end()) {
            missing.emplace_back(id);
        }
    };
    (check(Api::kId), ...);
    return missing;
}

TEST(OperationCodes, NameEveryDeclaredApi) {
    EXPECT_EQ(IdsMissingFromTable(Records::ServerApis{}), std::vector<std::string>{});
}

}  // namespace
}  // namespace Taleweave::App
