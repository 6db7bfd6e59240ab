/*
 * Checks the tagged byte form of survey headers, allowed campaigns and shared survey headers, and
 * how they behave in memory. Objects are built, saved and compared with fixed forms, which are
 * then loaded into other objects that must save to the same bytes. Loads into objects that already
 * hold data show whether reading replaces, adds to or leaves what is there. The last test feeds
 * cut and malformed forms and checks that the targets keep their contents.
 */
#include "respondents/SurveyHeaders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "Commun/Exception.h"
#include "Commun/StringList.h"
#include "survey/Survey.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// After the star comes the number of tags, 11 here, then the tags in alphabetical order, whatever
// order the fields were set in. True is written as -1 and false as 0; a text has a leading $
// unless it is empty, as in PD.
const TBytes SalesHeader = EncodedForm(
    {"*", "11", "C=2", "CS=$css", "ED=0", "I=12", "LK=-1", "M=$m", "N=$Sales", "P=-1", "PD=", "S=3", "T=0"});

// Built to save exactly as SalesHeader, so the two must change together. No survey is attached, so
// P, S and C are set on the header itself; ED, T and PD keep their defaults.
std::unique_ptr<TSurveyHeader> NewSalesHeader() {
    auto header = std::make_unique<TSurveyHeader>(12, nullptr, "Sales");
    header->SetP(true);
    header->SetS(3);
    header->SetC(2);
    header->M = "m";
    header->CS = "css";
    header->LK = true;
    return header;
}

TEST(SurveyHeadersTest, SurveyHeaderFormIsFixedAndReadsBack) {
    const auto header = NewSalesHeader();
    EXPECT_EQ(SaveForm(*header), SalesHeader);

    TSurveyHeader read;
    LoadForm(SalesHeader, read);
    EXPECT_EQ(read.Survey(), nullptr);
    EXPECT_EQ(read.ID, 12);
    EXPECT_EQ(read.Name, "Sales");
    EXPECT_TRUE(read.P());
    EXPECT_FALSE(read.T());
    EXPECT_EQ(read.S(), 3);
    EXPECT_EQ(read.C(), 2);
    EXPECT_TRUE(read.LK);
    EXPECT_EQ(SaveForm(read), SalesHeader);

    // Absent tags give false, 0 or empty; C keeps its low byte.
    LoadForm(EncodedForm({"*", "2", "C=258", "ED=-1"}), read);
    EXPECT_EQ(read.ID, 0);
    EXPECT_EQ(read.Name, "");
    EXPECT_FALSE(read.P());
    EXPECT_FALSE(read.LK);
    EXPECT_TRUE(read.ED);
    EXPECT_EQ(read.C(), 2);
    EXPECT_EQ(read.CS, "");
}

// While a survey is attached, the header takes P from W, T from TT, S from PageFormat, C from Cs,
// and CS, PD and M from CSD, PD and MSD. LK and ED remain the header's own.
TEST(SurveyHeadersTest, AttachedSurveyGivesItsValuesAndCloneLeavesItBehind) {
    auto survey = std::make_unique<TSurvey>();
    survey->W = true;
    survey->TT = true;
    survey->PageFormat = 4;
    survey->Cs = 9;
    survey->CSD = "sheet";
    survey->PD = "pd";
    survey->MSD = "msd";
    // The header is about to take ownership, so a plain pointer is kept to change and compare the
    // survey later.
    TSurvey* lent = survey.get();
    TSurveyHeader header(33, std::move(survey), "Lent");
    header.SetP(false); // the attached survey wins while it stays
    header.LK = true;
    header.ED = true;
    EXPECT_EQ(header.Survey(), lent);
    EXPECT_EQ(header.CS, "sheet");
    EXPECT_EQ(header.PD, "pd");
    EXPECT_EQ(header.M, "msd");
    EXPECT_TRUE(header.P());
    lent->W = false;
    lent->PageFormat = 5;
    EXPECT_FALSE(header.P());
    EXPECT_EQ(SaveForm(header), EncodedForm({"*", "11", "C=9", "CS=$sheet", "ED=-1", "I=33", "LK=-1",
                                             "M=$msd", "N=$Lent", "P=0", "PD=$pd", "S=5", "T=-1"}));

    // The copy has the survey's current values as its own, such as S=5 and C=9, but no survey; LK
    // and ED go back to false although the original has both set.
    const auto copy = header.Clone();
    EXPECT_EQ(copy->Survey(), nullptr);
    EXPECT_FALSE(copy->LK);
    EXPECT_FALSE(copy->ED);
    EXPECT_EQ(SaveForm(*copy), EncodedForm({"*", "11", "C=9", "CS=$sheet", "ED=0", "I=33", "LK=0", "M=$msd",
                                            "N=$Lent", "P=0", "PD=$pd", "S=5", "T=-1"}));

    // Detached, the header keeps the values last taken from the survey.
    std::unique_ptr<TSurvey> back = header.DetachSurvey();
    EXPECT_EQ(back.get(), lent);
    EXPECT_EQ(header.Survey(), nullptr);
    // The survey now changes without the header: 6 stays in the survey and S is still 5.
    back->PageFormat = 6;
    EXPECT_EQ(header.S(), 5);
}

TEST(SurveyHeadersTest, AllowedCampaignsOperations) {
    TAllowedCampaigns allowed;
    // Keys are survey, dash, campaign, and a repeated pair is kept as a second entry rather than
    // replacing the first.
    allowed.AddCampaign(12, 5, "A");
    allowed.AddCampaign(12, 5, "B");
    allowed.AddCampaign(12, 7, "C");
    allowed.AddCampaign(3, 1, "D");
    ASSERT_EQ(allowed.Count(), 4);
    EXPECT_EQ(allowed.KeyAt(0), "12-5");
    EXPECT_EQ(allowed.KeyAt(1), "12-5");
    EXPECT_TRUE(allowed.IsAllowed(12, 5));
    EXPECT_FALSE(allowed.IsAllowed(5, 12));
    EXPECT_TRUE(allowed.HasSurvey(3));
    EXPECT_FALSE(allowed.HasSurvey(5));

    // The old entry shows that the list is cleared before it is filled; each matching entry gives
    // one number, so 5 comes twice.
    TStringList ids{"old"};
    allowed.GetCampaignIDs(12, &ids);
    EXPECT_EQ(ids, (TStringList{"5", "5", "7"}));
    allowed.GetCampaignIDs(99, &ids);
    EXPECT_TRUE(ids.empty());
    allowed.GetCampaignIDs(12, nullptr); // nothing to fill
}

// The flag A comes first, then the number of entries, then for each entry its key and its own
// three-tag record.
const TBytes TwoCampaigns = EncodedForm({"*", "1", "A=-1", "$2",                      //
                                         "$12-5", "*", "3", "C=5", "N=$Main", "S=12", //
                                         "$3-1", "*", "3", "C=1", "N=", "S=3"});

TEST(SurveyHeadersTest, AllowedCampaignsFormWithAndWithoutFlag) {
    TAllowedCampaigns allowed;
    allowed.AddCampaign(12, 5, "Main");
    allowed.AddCampaign(3, 1, "");
    EXPECT_EQ(SaveForm(allowed), TwoCampaigns);

    TAllowedCampaigns read;
    read.AddCampaign(8, 8, "replaced");
    LoadForm(TwoCampaigns, read);
    ASSERT_EQ(read.Count(), 2);
    EXPECT_EQ(read.KeyAt(0), "12-5");
    EXPECT_EQ(read.CampaignAt(0).CampaignName, "Main");
    EXPECT_EQ(read.CampaignAt(1).SurveyID, 3);
    EXPECT_EQ(SaveForm(read), TwoCampaigns);

    // Without the flag (absent or false) nothing more is read and the list stays; absent record
    // tags give 0, 0 and empty; the stored key is kept as it stands.
    for (const TBytes& form : {EncodedForm({"*", "0"}), EncodedForm({"*", "1", "A=0"})}) {
        LoadForm(form, read);
        EXPECT_EQ(read.Count(), 2);
    }
    LoadForm(EncodedForm({"*", "1", "A=-1", "$1", "$x", "*", "0"}), read);
    ASSERT_EQ(read.Count(), 1);
    EXPECT_EQ(read.KeyAt(0), "x");
    EXPECT_EQ(read.CampaignAt(0).SurveyID, 0);
    EXPECT_EQ(read.CampaignAt(0).CampaignID, 0);
    // The lookup goes by the numbers in the record, not by the key: the entry is keyed x, yet 0
    // and 0 are found.
    EXPECT_FALSE(read.IsAllowed(0, 1));
    EXPECT_TRUE(read.IsAllowed(0, 0));
}

std::unique_ptr<TSharedSurveyHeader> NewShared(int32_t owner, int32_t survey, std::string name) {
    auto shared = std::make_unique<TSharedSurveyHeader>();
    shared->OwnerID = owner;
    shared->OwnerName = "Ann";
    shared->Header.ID = survey;
    shared->Header.Name = std::move(name);
    return shared;
}

const TBytes OneShared = EncodedForm({"*",         "2",   "SO=4", "ST=2",  "$1",                            //
                                      "*",         "3",   "SR=1", "UID=7", "UN=$Ann",                       //
                                      "*",         "11",  "C=0",  "CS=",   "ED=0",    "I=12", "LK=0", "M=", //
                                      "N=$Shared", "P=0", "PD=",  "S=0",   "T=0"});

TEST(SurveyHeadersTest, SharedSurveyHeadersFormAndKeys) {
    TSharedSurveyHeaderCollection shared;
    EXPECT_EQ(shared.ST, 0);
    EXPECT_EQ(shared.SO, 1);
    EXPECT_EQ(SaveForm(shared), EncodedForm({"*", "2", "SO=1", "ST=0", "$0"}));
    shared.ST = 2;
    shared.SO = 4;
    shared.AddHeader(NewShared(7, 12, "Shared"));
    ASSERT_EQ(shared.Count(), 1);
    EXPECT_EQ(shared.KeyAt(0), "7_12");
    EXPECT_EQ(SaveForm(shared), OneShared);

    // The same owner and survey again replaces the entry.
    shared.AddHeader(NewShared(7, 12, "Newer"));
    shared.AddHeader(NewShared(12, 7, "Other"));
    ASSERT_EQ(shared.Count(), 2);
    EXPECT_EQ(shared.HeaderAt(0).Header.Name, "Newer");
    EXPECT_EQ(shared.KeyAt(1), "12_7");

    // Reading does not clear first; a later record with the same key replaces an earlier one;
    // absent tags give 0, empty and SR 1.
    LoadForm(EncodedForm({"*", "0", "$3",                                           //
                          "*", "1", "UID=1",  "*",     "2",      "I=5", "N=$first", //
                          "*", "0", "*",      "0",                                  //
                          "*", "3", "SR=300", "UID=1", "UN=$Bo", "*",   "2",        "I=5", "N=$second"}),
             shared);
    // Two entries were held and three records are read, but the first and third share the key 1_5,
    // so the total is 2 + 2 = 4. The third takes over the first one's position, 2, ahead of 0_0.
    ASSERT_EQ(shared.Count(), 4);
    EXPECT_EQ(shared.ST, 0);
    EXPECT_EQ(shared.SO, 1);
    EXPECT_EQ(shared.KeyAt(2), "1_5");
    EXPECT_EQ(shared.HeaderAt(2).Header.Name, "second");
    EXPECT_EQ(shared.HeaderAt(2).OwnerName, "Bo");
    // SR keeps one byte: 300 - 256 = 44.
    EXPECT_EQ(shared.HeaderAt(2).SR, 44);
    EXPECT_EQ(shared.KeyAt(3), "0_0");
    EXPECT_EQ(shared.HeaderAt(3).SR, 1);
    EXPECT_EQ(shared.HeaderAt(3).OwnerName, "");

    TSharedSurveyHeaderCollection read;
    LoadForm(OneShared, read);
    EXPECT_EQ(SaveForm(read), OneShared);
}

TEST(SurveyHeadersTest, BadDataIsRefusedAndChangesNothing) {
    auto header = NewSalesHeader();
    ExpectCutsRefused(EncodedForm({"*", "2", "I=4", "N=$x"}), *header);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "S=x"}), *header), EConvertError);
    EXPECT_EQ(SaveForm(*header), SalesHeader);

    TAllowedCampaigns allowed;
    allowed.AddCampaign(1, 2, "kept");
    ExpectCutsRefused(TwoCampaigns, allowed);
    // The count itself can be bad in three ways: not a number, negative, or larger than the
    // records that follow.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "A=-1", "$two"}), allowed), EConvertError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "A=-1", "$-1"}), allowed), EReadError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "A=-1", "$99999", "$1-1", "*", "0"}), allowed), EReadError);
    EXPECT_EQ(allowed.Count(), 1);

    TSharedSurveyHeaderCollection shared;
    shared.AddHeader(NewShared(1, 1, "kept"));
    ExpectCutsRefused(OneShared, shared);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "0", "$99999", "*", "0", "*", "0"}), shared), EReadError);
    EXPECT_EQ(shared.Count(), 1);
    // OneShared has ST=2, so 0 shows that not even the collection's own values were taken from a
    // cut form.
    EXPECT_EQ(shared.ST, 0);
}

} // namespace
} // namespace oxbrow
