/*
 * Pins the table of service operations to literal values, so that an added, removed, reordered or
 * retyped row makes a test fail. One test walks the whole table for rules that hold across rows,
 * and another looks up chosen operations by name and compares their parameters and results. The
 * last checks the action string built from an operation's name. The tests share no state and can
 * run in any order.
 */
#include "session/ServiceOperations.h"

#include <gtest/gtest.h>

#include <set>

namespace oxbrow {
namespace {

TEST(ServiceOperationsTest, TableSizeHeadersAndNames) {
    const auto operations = ServiceOperations();
    EXPECT_EQ(operations.size(), 167u);
    std::set<std::string_view> names;
    std::vector<std::string_view> withoutHeader;
    for (const TServiceOperation& operation : operations) {
        // insert yields false in second for a name already in the set, so a duplicate fails here
        // and is printed. A lookup by name could not tell two such rows apart.
        EXPECT_TRUE(names.insert(operation.Name).second) << operation.Name;
        if (!operation.HasHeader)
            withoutHeader.push_back(operation.Name);
        // stNone stands for the lack of a result, so it is valid as a Result but not as a
        // parameter type.
        for (const TServiceParameter& parameter : operation.Parameters)
            EXPECT_NE(parameter.Type, stNone) << operation.Name;
    }
    // Vector equality compares order too: the operations without a header must appear in the table
    // in this sequence.
    EXPECT_EQ(withoutHeader,
              (std::vector<std::string_view>{
                  "LiveUpdate", "GetSSOWebServices", "GetReportCSS", "GetBaseURL", "GetCampaignMainURL",
                  "GetCampaignAvailablesURL", "GetReportMainURL", "GetReportAvailablesURL",
                  "GetDashBoardAvailablesURL", "GetDashBoardMainURL", "LoadJSResources"}));
    EXPECT_EQ(operations.front().Name, "LiveUpdate");
    EXPECT_EQ(operations.back().Name, "GetInvitationJobsMiniModel");
}

// Compares name, type and direction position by position. The size check comes first because the
// loop indexes both lists up to the length of actual.
bool SameParameters(std::span<const TServiceParameter> actual, std::vector<TServiceParameter> expected) {
    if (actual.size() != expected.size())
        return false;
    for (size_t i = 0; i < actual.size(); ++i) {
        if (actual[i].Name != expected[i].Name || actual[i].Type != expected[i].Type ||
            actual[i].Direction != expected[i].Direction)
            return false;
    }
    return true;
}

TEST(ServiceOperationsTest, RowsAsDeclared) {
    const TServiceOperation* login = FindServiceOperation("GetUserAccount");
    // ASSERT_NE ends the test on nullptr, before the lines below dereference the pointer.
    ASSERT_NE(login, nullptr);
    EXPECT_TRUE(login->HasHeader);
    EXPECT_EQ(login->Result, stText);
    // Entries without a direction take the default pdIn, so only pLoginHashed is returned. The
    // header parameter pSec is not listed, as HasHeader stands for it.
    EXPECT_TRUE(SameParameters(login->Parameters, {{"pLogin", stText},
                                                   {"pPassWord", stText},
                                                   {"pConnectURL", stText},
                                                   {"pSelectedWS", stText},
                                                   {"pForceConnection", stBoolean},
                                                   {"pAllowedUATypes", stIntegerArray},
                                                   {"pLoginHashed", stText, pdOut}}));

    const TServiceOperation* statuses = FindServiceOperation("PostLogRespondentStatus");
    ASSERT_NE(statuses, nullptr);
    EXPECT_EQ(statuses->Result, stNone);
    EXPECT_TRUE(SameParameters(statuses->Parameters, {{"pIDUserAccount", stInteger},
                                                      {"pIDSurvey", stInteger},
                                                      {"pLogRespStatCollec", stBytes},
                                                      {"pKey", stInteger},
                                                      {"pReturnIDs", stBoolean},
                                                      {"pCampaignIDs", stIntegerArray, pdInOut},
                                                      {"pRSIDs", stIntegerArray, pdInOut},
                                                      {"pForImport", stBoolean}}));

    const TServiceOperation* purge = FindServiceOperation("GetCountRespondentStatusToPurge");
    ASSERT_NE(purge, nullptr);
    EXPECT_EQ(purge->Parameters[3].Type, stFloat);
    EXPECT_EQ(purge->Parameters[4].Direction, pdOut);

    const TServiceOperation* scheduling = FindServiceOperation("FinalizeScheduling");
    ASSERT_NE(scheduling, nullptr);
    EXPECT_EQ(scheduling->Parameters.size(), 29u);
    EXPECT_EQ(scheduling->Parameters.back().Name, "pInstantSentResult");

    EXPECT_EQ(FindServiceOperation("GetSurveyMapping")->Result, stTextArray);
    EXPECT_TRUE(FindServiceOperation("ReleaseUserAccount")->Parameters.empty());
    EXPECT_FALSE(FindServiceOperation("LoadJSResources")->HasHeader);
    EXPECT_EQ(FindServiceOperation("getUserAccount"), nullptr); // names are exact
}

TEST(ServiceOperationsTest, SoapActionOfAnOperation) {
    // The name replaces %operationName% in the pattern, and the text up to and including # stays
    // as it is.
    EXPECT_EQ(SoapActionOf("GetUserAccount"), "urn:JaxelServer_5_13Intf-IJaxelServer_5_13#GetUserAccount");
}

} // namespace
} // namespace oxbrow
