/*
 * Tests that a respondent backup survives saving and loading, and that a load which fails leaves
 * the target unchanged. The fixture gives each test its own temporary folder, a filler for two
 * respondents and a matching check. Unchanged state is judged by comparing the encoded bytes of
 * the target before and after the failed load.
 */
#include "respondents/RespondentCollecBackup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Commun/BytesAndFiles.h"
#include "Commun/Exception.h"
#include "Commun/ObjectForms.h"
#include "respondents/Respondent.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

class RespondentCollecBackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "oxbrow-rcb-XXXXXX").string();
        // mkdtemp replaces the X characters in the buffer itself, so pattern holds the real folder
        // name afterwards and must be writable.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    static void Fill(TRespondentCollecBackup& backup) {
        backup.AccountID = 31;
        // The ids are out of numeric order, so the check can tell kept order from sorted order.
        for (int id : {12, 7}) {
            auto r = std::make_unique<TRespondent>();
            r->ID = id;
            r->Surname = "S" + std::to_string(id);
            r->SetCustomField(55, "c55");
            // Keys as the owner may have them; reading keys by id.
            backup.Respondents.Add("k" + std::to_string(id), r.release());
        }
    }

    static void ExpectFilled(const TRespondentCollecBackup& backup) {
        EXPECT_EQ(backup.AccountID, 31);
        ASSERT_EQ(backup.Respondents.Count(), 2);
        // Fill used the keys "k12" and "k7"; after a load the keys come from the ids, in the order
        // in which the records were written.
        EXPECT_EQ(backup.Respondents.KeyAt(0), "12");
        EXPECT_EQ(backup.Respondents.KeyAt(1), "7");
        const auto* r = dynamic_cast<const TRespondent*>(backup.Respondents.ObjectAt(1));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->Surname, "S7");
        EXPECT_EQ(r->CustomField(55), "c55");
    }

    fs::path folder_;
};

TEST_F(RespondentCollecBackupTest, AFailedReadLeavesTheBackupAsItWas) {
    TRespondentCollecBackup backup;
    Fill(backup);
    TRespondentCollecBackup target;
    // The target differs from the backup in account id and respondents, so a partly applied read
    // would show in its encoded bytes.
    target.AccountID = 5;
    auto kept = std::make_unique<TRespondent>();
    kept->ID = 1;
    target.Respondents.Add("1", kept.release());
    streambytes::ExpectCutReadsChangeNothing(
        streambytes::WrittenEncoded(backup),
        [&](const TBytes& bytes) { streambytes::LoadEncoded(bytes, target); },
        [&] { return streambytes::WrittenEncoded(target); }, 11);
}

TEST_F(RespondentCollecBackupTest, RefusedFileLeavesTheBackupAsItWas) {
    // Files whose body reads but whose form is then refused: the form without respondents (IR
    // alone) or the full form, each followed by a string where the list end belongs.
    TRespondentCollecBackup full;
    Fill(full);
    full.AccountID = 55;
    // The first body has no C flag and would change just the account id to 77; the second would
    // replace the respondents and set 55.
    const TBytes bodies[] = {streambytes::Strs({"*", "1", "IR=77"}), streambytes::WrittenEncoded(full)};
    for (const TBytes& body : bodies) {
        TBytes file;
        streambytes::ListBegin(file);
        streambytes::Raw(file, body);
        streambytes::Str(file, "not the end");
        SaveBytesToFile(file, Path("refused.srz"));
        TRespondentCollecBackup backup;
        Fill(backup);
        const TBytes kept = streambytes::WrittenEncoded(backup);
        EXPECT_ANY_THROW(backup.LoadFromFile(Path("refused.srz"), "any phrase"));
        EXPECT_EQ(streambytes::WrittenEncoded(backup), kept);
        // Keys are not part of the encoded form, so the byte comparison cannot see them. A
        // replaced collection would have "12" here.
        EXPECT_EQ(backup.Respondents.KeyAt(0), "k12");
    }
}

TEST_F(RespondentCollecBackupTest, EncipheredFileRoundTrip) {
    TRespondentCollecBackup backup;
    Fill(backup);
    backup.SaveToFile(Path("R31.srz"), "phrase");

    TRespondentCollecBackup back;
    auto stale = std::make_unique<TRespondent>();
    // If this entry outlived the load, the count would be 3 instead of 2.
    back.Respondents.Add("99", stale.release()); // freed by the reading
    back.LoadFromFile(Path("R31.srz"), "phrase");
    ExpectFilled(back);

    // The file holds no readable text of the respondents.
    const TBytes bytes = LoadFileToBytes(Path("R31.srz"), true);
    // Both respondents carry "c55" in a custom field, so a plain body would contain it.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("c55"), std::string::npos);
}

TEST_F(RespondentCollecBackupTest, PlainFileIsStillRead) {
    TRespondentCollecBackup backup;
    Fill(backup);
    SaveEncodedObjectToFile(Path("R31.srz"), backup, 1024);
    TRespondentCollecBackup back;
    back.LoadFromFile(Path("R31.srz"), "phrase");
    ExpectFilled(back);
}

TEST_F(RespondentCollecBackupTest, WrongPassPhraseEndsInThePlainReadingsError) {
    TRespondentCollecBackup backup;
    Fill(backup);
    backup.SaveToFile(Path("R31.srz"), "phrase");
    TRespondentCollecBackup back;
    // The phrase differs in the case of one letter. Deciphering fails, and the plain attempt on
    // the same file then fails as well.
    EXPECT_THROW(back.LoadFromFile(Path("R31.srz"), "Phrase"), Exception);
    TRespondentCollecBackup missing;
    EXPECT_THROW(missing.LoadFromFile(Path("none.srz"), "phrase"), EStreamError);
}

} // namespace
} // namespace oxbrow
