/*
 * Exercises TUserAccount through its encoded form: whole accounts are built as bytes or objects,
 * read with LoadEncoded, and the resulting fields or the bytes written again are compared. A fixed
 * byte form pins the exact layout for an account that is not a root, while a root account is
 * checked by comparing two generations of its own output. Further cases read very short property
 * lists to see what missing tags turn into, and a cut form to see that a failed read changes
 * nothing. The report program names are set outside any account, so the test that sets them also
 * clears them.
 */
#include "respondents/UserAccount.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/PropertyList.h"
#include "respondents/AddressBook.h"
#include "respondents/SurveyFolders.h"
#include "respondents/SurveyHeaders.h"
#include "survey/Survey.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Joins the parts in the order given and adds no count or separator, so the caller must supply
// every count and key the layout needs.
TBytes Cat(std::initializer_list<TBytes> parts) {
    TBytes all;
    for (const TBytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The property list of a linked (not root) account of kind 2 with a few settings, as the Part's
// table writes it.
TBytes LinkedAccountProperties() {
    // After the "*" mark comes the number of entries, 112, which must change with the list. The
    // entries stand in alphabetical order of their tags, -1 is true and 0 is false, and "$"
    // precedes a text that is not empty: "L=$ann" against "LP=".
    return Strs({
        "*",
        "112",
        "A=0",
        "AC=0",
        "AE=0",
        "ALS=0",
        "AM=0",
        "AWC=-1",
        "AWS=-1",
        "C=0",
        "CAA=0",
        "CAC=0",
        "CCG=0",
        "CCO=0",
        "CCU=0",
        "CD=",
        "CDD=-1",
        "CDU=0",
        "CE=0",
        "CGV=",
        "CGVH=",
        "CHC=0",
        "CLP=0",
        "CM=0",
        "CMA=0",
        "CN=0",
        "CNC=0",
        "COI=0",
        "CRU=-1",
        "CS=$MYSHEET",
        "CSA=0",
        "CSO=0",
        "CSS=0",
        "CUA=0",
        "CUS=0",
        "CVA=0",
        "CVG=0",
        "CWC=0",
        "CWM=0",
        "CWS=0",
        "DF=0",
        "DR=0",
        "DS=2000",
        "DV=0",
        "E=",
        "EC=0",
        "ED=",
        "EL=0",
        "EN=",
        "ES=0",
        "EZ=",
        "FCU=",
        "FDU=",
        "FRU=",
        "FS=60",
        "GRA=0",
        "HOA=0",
        "HRC=0",
        "HTF=-1",
        "I=5",
        "IDM=2",
        "IE=0",
        "IPI=0",
        "IS=0",
        "K=-1",
        "L=$ann",
        "LO=-1",
        "LP=",
        "M=0",
        "MA=-1",
        "MCL=0",
        "MCM=0",
        "MR=-1",
        "MUA=0",
        "N=",
        "NAS=6000",
        "NBD=4",
        "NC=0",
        "ND=0",
        "NE=-1",
        "NHC=-1",
        "NLS=100",
        "NP=0",
        "NQS=300",
        "NR=0",
        "NS=0",
        "NSP=0",
        "P=$secret",
        "PIP=$PasswordInit.htm",
        "PP=$Password.htm",
        "PS=0",
        "QSB=-1",
        "R=1",
        "RU=0",
        "SA=0",
        "SAB=-1",
        "SE=0",
        "SM=",
        "SMSK=",
        "SR=-1",
        "ST=0",
        "U=2",
        "UA=0",
        "UE=0",
        "UED=0",
        "UQ=0",
        "US=200",
        "UT=0",
        "UU=0",
        "V=0",
        "VZ=-1",
        "WS=",
        "WSGR=$KivoForms",
        "WSU=$KivoForms",
    });
}

TEST(UserAccount, TagFormReadFromFixedTextAndWrittenBackIdentically) {
    TAllowedCampaigns campaigns;
    TLinguisticOptions options;
    TSurveyFolder first(0, "", 0);
    TSurveyFolder second(1, "", 0);
    // The bodies follow the property list without names, so their order is the format. Each list
    // starts with its coded count: "$2" announces the two patterns, and "$1" then "$44" is one
    // allowed survey with key 44.
    const TBytes form = Cat({
        LinkedAccountProperties(),
        Strs({"$0"}),                            // survey headers
        Strs({"$1", "$44"}),                     // allowed surveys
        WrittenEncoded(campaigns),               // allowed campaigns
        Strs({"$2", "$5.1.1", "$user unknown"}), // hard-bounce patterns
        Strs({"$1", "$9"}),                      // shared address books
        WrittenEncoded(options),
        WrittenEncoded(first),
        WrittenEncoded(second),
    });
    TUserAccount account;
    EXPECT_EQ(LoadEncoded(form, account), 0);
    EXPECT_EQ(account.Settings.I, 5);
    EXPECT_EQ(account.Settings.R, 1);
    EXPECT_EQ(account.Settings.U, 2);
    EXPECT_EQ(account.Settings.L, "ann");
    EXPECT_EQ(account.Settings.CS, "MYSHEET");
    EXPECT_FALSE(account.IsRootAccount());
    EXPECT_EQ(account.AllowedSurveys.KeyAt(0), "44");
    EXPECT_EQ(account.HardBouncePatterns, (TStringList{"5.1.1", "user unknown"}));
    EXPECT_EQ(account.SharedAddressBooks.KeyAt(0), "9");
    // Byte equality also covers the tags not looked at above, for instance ES=0, which must stay 0
    // because the default of 50 is for a missing tag.
    EXPECT_EQ(WrittenEncoded(account), form);
}

TEST(UserAccount, RootAndLinkedAccountsListsAndDefaults) {
    TUserAccount root(0);
    root.Settings.I = 7;
    root.Settings.R = 7;
    auto linked = std::make_unique<TUserAccount>(1);
    linked->Settings.I = 8;
    linked->Settings.R = 7;
    linked->Settings.L = "linked";
    root.ListC.Add("8", linked.release());
    auto active = std::make_unique<TUserAccount>(4);
    active->Settings.I = 9;
    active->Settings.R = 7;
    root.SetLinkedAccount(std::move(active));
    root.SurveyHeaders.Add("31", new TSurveyHeader(31, nullptr, "Poll"));

    // (A new account's empty PP, PIP, WSU and WSGR read back as their defaults, so the second
    // generation is compared.)
    TUserAccount back;
    EXPECT_EQ(LoadEncoded(WrittenEncoded(root), back), 0);
    TUserAccount again;
    EXPECT_EQ(LoadEncoded(WrittenEncoded(back), again), 0);
    EXPECT_EQ(WrittenEncoded(again), WrittenEncoded(back));
    ASSERT_EQ(back.ListC.Count(), 1);
    EXPECT_EQ(back.ListC.AccountAt(0).Settings.L, "linked");
    EXPECT_EQ(back.GetActiveAccount().Settings.I, 9);
    EXPECT_EQ(back.SurveyHeaders.KeyAt(0), "31");

    // What a new account has, and what a form without the tags reads.
    TUserAccount fresh;
    EXPECT_EQ(fresh.Settings.US, 200);
    EXPECT_EQ(fresh.HardBouncePatterns.size(), 7u);
    TUserAccount bare;
    bare.Settings.CSS = true;
    // R is missing and takes the value of I, 3. CS is present, but without VZ it is not used, so
    // the sheet reads as "ZORVEXSHEET" and not as "OTHER".
    EXPECT_EQ(LoadEncoded(Strs({"*", "3", "CS=$OTHER", "FRU=$reports/R.exe?v=R", "I=3"}), bare), 0);
    EXPECT_EQ(bare.Settings.US, 200); // not a limit of 0 that refuses every file
    EXPECT_EQ(bare.Settings.R, 3);
    EXPECT_EQ(bare.Settings.CS, "ZORVEXSHEET");
    EXPECT_EQ(bare.Settings.ES, 50);
    EXPECT_EQ(bare.Settings.PP, "Password.htm");
    EXPECT_TRUE(bare.Settings.CVG);
    EXPECT_EQ(bare.Settings.FDU, "reports/R.exe?v=R"); // no program names set: no swap
    EXPECT_EQ(bare.SMLines, nullptr);

    SetReportProgramNames("R", "D");
    TUserAccount swapped;
    // Both places where the program name stands are swapped, the one before ".exe" and the one
    // after "v=", while the small r in "reports" stays.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "FRU=$reports/R.exe?v=R"}), swapped), 0);
    EXPECT_EQ(swapped.Settings.FDU, "reports/D.exe?v=D");
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "FRU=$reports/R/x"}), swapped), 0);
    EXPECT_EQ(swapped.Settings.FDU, "reports/D/x");
    // With CDU missing it follows CRU, which is true here, and the dashboard address then reads as
    // empty instead of being derived from FRU.
    EXPECT_EQ(LoadEncoded(Strs({"*", "2", "CRU=-1", "FRU=$reports/R/x"}), swapped), 0);
    EXPECT_EQ(swapped.Settings.FDU, "");
    EXPECT_TRUE(swapped.Settings.CDU);
    SetReportProgramNames("", "");

    // HC then NHC: the old list is replaced by the new one.
    TSurveyHeader header;
    header.ID = 4;
    // The old list holds a count, then key "3" and name "Old". The new one holds a count and whole
    // headers, so the key "4" expected below comes from the header's own ID.
    const TBytes both =
        Cat({Strs({"*", "2", "HC=-1", "NHC=-1", "$1", "$3", "$Old", "$1"}), WrittenEncoded(header)});
    TUserAccount headers;
    EXPECT_EQ(LoadEncoded(both, headers), 0);
    ASSERT_EQ(headers.SurveyHeaders.Count(), 1);
    EXPECT_EQ(headers.SurveyHeaders.KeyAt(0), "4");
}

TEST(UserAccount, WrittenFlagsFollowTheAccount) {
    TUserAccount account(2);
    account.Settings.I = 5;
    account.Settings.R = 1;
    account.Settings.CSS = true;
    account.Settings.CRU = true;
    account.Settings.FRU = "http://reports";
    account.SMLines = std::make_unique<TStringList>(TStringList{"a", "b"});
    TBytes written = WrittenEncoded(account);
    const std::string text(written.begin(), written.end());
    // Each entry is searched with its length byte in front, so "C=0" is looked for as byte 3 and
    // the text and cannot match the end of "CAC=0". CSS is written as 0 because the kind is 2, and
    // FRU is empty because CRU is set.
    for (const char* entry : {"CSS=0", "FRU=", "V=0", "C=0", "CMA=0", "AWS=-1", "AWC=-1"})
        EXPECT_NE(text.find(std::string(1, static_cast<char>(std::string(entry).size())) + entry),
                  std::string::npos)
            << entry;
    TUserAccount back;
    EXPECT_EQ(LoadEncoded(written, back), 0);
    ASSERT_NE(back.SMLines, nullptr);
    EXPECT_EQ(*back.SMLines, (TStringList{"a", "b"}));

    // A cut form leaves the account as it was.
    written.resize(written.size() - 4);
    TUserAccount untouched;
    untouched.Settings.L = "keep";
    EXPECT_ANY_THROW(LoadEncoded(written, untouched));
    EXPECT_EQ(untouched.Settings.L, "keep");
    EXPECT_EQ(untouched.Settings.I, 0);
}

} // namespace
} // namespace oxbrow
