/*
 * Exercises TRespondentStatus by writing it to its two stored forms, tagged and binary, reading
 * the bytes back and comparing. Most tests build a status or a hand-made record, load it through
 * the stream helpers, then look either at its fields or at the raw tag values that PropertiesOf
 * extracts from a fresh save. MakeFullStatus supplies the richly filled object that the
 * absent-value, round-trip, cut-read and clone tests start from. The status tests run under a
 * fixed clock, because a new status stamps its dates from the current time. The last tests apply
 * the same checks to TQuestionValue, which holds the answers of one question in the older layout.
 */
#include "respondents/RespondentStatus.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "respondents/AnswerArrays.h"
#include "respondents/AnswerValues.h"
#include "respondents/ObjectArray.h"
#include "respondents/Respondent.h"
#include "respondents/UploadedFile.h"
#include "survey/EmailAlertStatus.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The last day of a 31-day month is what gives the expiry test its edge: one month later there is
// no 31 February, so the date must fall back to the 29th, 2024 being a leap year.
TDateTime FixedNow() {
    return EncodeDateTime(2024, 1, 31, 10, 20, 0, 0);
}

// SetUp installs the fixed clock before each test body and TearDown passes nullptr afterwards, so
// that FixedNow does not stay installed for the plain TEST cases of this program. A test that
// creates a status and checks its dates has to use this fixture.
class RespondentStatusTest : public ::testing::Test {
protected:
    void SetUp() override { SetNowClock(FixedNow); }
    void TearDown() override { SetNowClock(nullptr); }
};

// A tag-form record made of the given property list and whatever the body writer adds.
TBytes TaggedRecord(const TPropertyList& properties,
                    const std::function<void(TAnsiEncodeWriter&)>& body = {}) {
    // The body runs after the property list, so whatever it writes lands where a reader expects
    // the answer blocks. The default body is an empty std::function, and calling that would throw,
    // hence the test before the call.
    return WrittenTags([&](TAnsiEncodeWriter& writer) {
        properties.SaveToWriter(writer);
        if (body) {
            body(writer);
        }
    });
}

// The property list at the head of a status's tag form.
TPropertyList PropertiesOf(const TRespondentStatus& status) {
    TPropertyList properties;
    // Only the leading list is read here; the answers and other parts that follow it in the record
    // are left unread. Going through a save means the tests see what is stored, not what the
    // fields hold in memory.
    ReadTags(WrittenEncoded(status), [&](TAnsiDecodeReader& reader) { properties.LoadFromReader(reader); });
    return properties;
}

// The collection key is the id as text, so an alert with id 9 is later found under "9". The alert
// is filled through the unique_ptr first and released only as it is handed to the collection.
void AddAlert(TRespondentStatus& status, int32_t id, uint8_t state, const std::string& date) {
    auto alert = std::make_unique<TEmailAlertStatus>();
    alert->I = id;
    alert->S = state;
    alert->D = date;
    status.EmailAlerts().Add(std::to_string(id), alert.release());
}

// A status in which every field holds a value other than its New and Absent values (V and MPW,
// which can only differ from one of them, differ from Absent), with every part filled.
std::unique_ptr<TRespondentStatus> MakeFullStatus() {
    // This respondent is a local that dies on return. That works because the status keeps its own
    // copy, which NewStatusHoldsTheNewValues checks.
    TRespondent respondent;
    respondent.ID = 42;
    respondent.FirstName = "Ann";
    respondent.Surname = "L\xE9vy";
    respondent.Email = "ann@example.org";
    respondent.SetCustomField(3, "gold");
    // The third argument ends up in IO and the fourth is the number of months until expiry, so 12
    // gives this status an expiry date one year after the fixed clock.
    auto s = std::make_unique<TRespondentStatus>(812, &respondent, 7, 12);
    s->CampaignID = 5;
    s->RemovalDate = "202601010000";
    s->Invited = true;
    s->HasAnswered = true;
    s->InvitationDate = "202401020800";
    s->AnswerDate = "202401030900";
    s->ReminderCount = 2;
    s->Valid = false;
    s->CurrentPage = 3;
    s->InvitationScheduled = true;
    s->FollowUpScheduled = true;
    s->ScheduledDate = "202401020700";
    s->U = "u-text";
    s->FieldsShown = true;
    s->JobDateID = 11;
    s->JobTimeID = 12;
    s->InvitationToSendID = 13;
    s->E = "\xE9t\xE9";
    s->EN = "en-text";
    s->RotationTemplatePages = {"3", "4"};
    s->RotationShownPages = {"4", "3"};
    s->AnsweredQuestions = {"10", "11"};
    s->AE = true;
    s->Opened = true;
    s->OpenDate = "202401030850";
    s->OptedOut = true;
    s->OptedOutDate = "202401040000";
    s->EmailInvalid = true;
    s->MobileInvalid = true;
    s->BounceStatus = BounceSoft;
    s->BounceReason = "mailbox full";
    s->BounceDescription = "4.2.2";
    s->EmailInvalidDate = "202401050000";
    s->MobileInvalidDate = "202401060000";
    s->AnswerStartDate = "202401030845";
    s->IU = 8;
    s->FollowUpDates = {"202402010000", "202403010000"};
    s->FollowUpJobs = {"12=34", "56=78"};
    s->FollowUpInvitationIDs = {"5", "6"};
    s->RS = 9;
    s->UsableInAnalysis = true;
    s->TK = "token";
    s->RQ = {"1", "2"};
    s->LastFollowUpDate = "202401070000";
    s->IPAddress = "10.0.0.1";
    s->UserAgent = "Mozilla/5.0";
    s->DeviceClass = 3;
    s->BrowserName = "Firefox";
    s->OSName = "Linux";
    s->InvitationChannel = 2;
    s->LastFollowUpChannel = 1;
    s->MPW = true;
    s->SetSendingErrors("smtp refused");

    // Each call adds one pair of question id and answer id. Question 10 has two answers and
    // question 11 one, which makes three pairs, with (11, 110) at index 2, where the round-trip
    // test looks for it.
    s->Answers().Add(10, 100);
    s->Answers().Add(10, 101);
    s->Answers().Add(11, 110);
    // The two texts cover both string encodings: here a code-page text with the single byte EF,
    // below a text that starts with the 07 marker and continues in UTF-8. The literal below is
    // joined from two pieces because "\x07" followed directly by "caf" would be read as one long
    // hex escape.
    s->OpenTexts().SetText(101, "na\xEFve");
    s->OpenTexts().SetText(110, std::string("\x07") + "caf\xC3\xA9");
    s->NumericValues().Add(10, true, 4.5);
    // A value this small is still an ordinary double but would become 0 as a float, so the exact
    // comparison after a round trip shows that no precision or range is lost.
    s->NumericValues().Add(12, true, 1e-300);
    auto file = std::make_unique<TUploadedFile>();
    // The content is filled so that the round-trip test can tell the two apart: after reading,
    // Content is empty while GetSize still reports the source's size.
    file->SetContent(std::vector<uint8_t>(4000, 'x'));
    file->Status = 3;
    file->Name = "photo.jpg";
    s->GetOrCreateUploadedFiles().Add("12_345_6", file.release());
    AddAlert(*s, 4, 1, "202401031000");
    // State 200 does not fit in a signed byte. Read back as signed it would be -56, so this alert
    // checks that the state stays unsigned.
    AddAlert(*s, 9, 200, "202401031100");
    return s;
}

// Every tagged field of a record.
const std::vector<std::string> AllTags = {
    "IS",  "Ca", "IR", "DA", "DE", "PD", "I",   "H",   "ID", "AD",  "N",   "V",   "C",   "IC",  "FC",
    "S",   "U",  "A",  "JD", "JT", "ES", "E",   "EN",  "OI", "SI",  "AQ",  "AE",  "EO",  "ED",  "OO",
    "OOD", "IE", "IM", "BS", "BR", "IY", "IED", "IMD", "BA", "IO",  "IU",  "FD",  "JDT", "ESF", "RS",
    "CU",  "TK", "RQ", "LF", "IP", "UA", "DC",  "AN",  "OS", "ICH", "LFC", "ISE", "MPW"};

TEST_F(RespondentStatusTest, NewStatusHoldsTheNewValues) {
    TRespondent respondent;
    respondent.ID = 42;
    respondent.FirstName = "Ann";
    // The -1 goes to IO and the 1 asks for an expiry one month on: 31 January 10:20 becomes 29
    // February 10:20.
    TRespondentStatus status(17, &respondent, -1, 1);

    EXPECT_EQ(status.GetID(), 17);
    EXPECT_EQ(status.GetIDText(), "17");
    EXPECT_EQ(status.RespondentID, 42);
    EXPECT_EQ(status.Respondent().FirstName, "Ann");
    respondent.FirstName = "Bob";
    EXPECT_EQ(status.Respondent().FirstName, "Ann") << "the status keeps a copy";
    EXPECT_EQ(status.InsertionDate, "202401311020");
    EXPECT_EQ(status.ExpiryDate, "202402291020") << "one calendar month on, the day clamped";

    const TPropertyList p = PropertiesOf(status);
    for (const std::string& tag : AllTags) {
        // Stays empty for tags that match no branch below. ValueOf gives the raw stored text: a
        // non-empty string carries a leading "$", as in "$202401311020", while numbers and flags
        // do not, and flags are stored as -1 or 0.
        std::string expected;
        if (tag == "IS")
            expected = "17";
        else if (tag == "IR")
            expected = "42";
        else if (tag == "DA")
            expected = "$202401311020";
        else if (tag == "DE")
            expected = "$202402291020";
        else if (tag == "C" || tag == "IO" || tag == "IU" || tag == "MPW")
            expected = "-1";
        else if (tag == "BS")
            expected = "14";
        else if (tag == "Ca" || tag == "N" || tag == "JD" || tag == "JT" || tag == "ES" || tag == "RS" ||
                 tag == "DC" || tag == "ICH" || tag == "LFC" || tag == "I" || tag == "H" || tag == "V" ||
                 tag == "IC" || tag == "FC" || tag == "A" || tag == "AE" || tag == "EO" || tag == "OO" ||
                 tag == "IE" || tag == "IM" || tag == "CU")
            expected = "0";
        EXPECT_EQ(p.List().ValueOf(tag), expected) << tag;
    }
    // MA, Q and UF are not in AllTags and are checked apart. They describe which parts follow the
    // list: a new status announces the array layout, no old answer block and no uploaded files.
    EXPECT_EQ(p.List().ValueOf("MA"), "-1");
    EXPECT_EQ(p.List().ValueOf("Q"), "0");
    EXPECT_EQ(p.List().ValueOf("UF"), "0");
    EXPECT_TRUE(status.Memoize);
    EXPECT_TRUE(status.AnswersInArrays);
    EXPECT_EQ(status.QuotaState, qsUnknown);
    EXPECT_EQ(status.UploadedFiles(), nullptr);
    EXPECT_EQ(status.MemoizedResults(), nullptr);
    EXPECT_TRUE(status.Answers().SortedByAnswer());
    EXPECT_TRUE(status.OpenTexts().Sorted());
    EXPECT_FALSE(status.NumericValues().Sorted());
    // Asking for a key that is not held gives -1, neither 0 nor an exception.
    EXPECT_EQ(status.NumericValues().GetValue(5), -1);

    // Without a respondent the id is 0, yet Respondent() can still be called and gives a default
    // object. Zero months leaves the expiry date empty instead of setting it to the insertion
    // date.
    TRespondentStatus anonymous(3, nullptr, 5, 0);
    EXPECT_EQ(anonymous.RespondentID, 0);
    EXPECT_EQ(anonymous.Respondent().ID, 0);
    EXPECT_EQ(anonymous.ExpiryDate, "");
    EXPECT_EQ(anonymous.IO, 5);
}

// Absent values are not the same as the values of a new status. V is "0" in a new status but "-1"
// when its tag is missing, MPW goes from "-1" to "0", and the insertion date is empty rather than
// the current time. Changing a default in one place therefore does not change it in the other.
TEST_F(RespondentStatusTest, MissingTagsReadAsTheirAbsentValues) {
    // The stored value of each tag after reading a record whose property list is empty into a
    // status whose every field held something else.
    const std::vector<std::pair<std::string, std::string>> absent = {
        {"IS", "0"}, {"Ca", "0"}, {"IR", "0"}, {"DA", ""},  {"DE", ""},   {"PD", ""},   {"I", "0"},
        {"H", "0"},  {"ID", ""},  {"AD", ""},  {"N", "0"},  {"V", "-1"},  {"C", "-1"},  {"IC", "0"},
        {"FC", "0"}, {"S", ""},   {"U", ""},   {"A", "0"},  {"JD", "0"},  {"JT", "0"},  {"ES", "0"},
        {"E", ""},   {"EN", ""},  {"OI", ""},  {"SI", ""},  {"AQ", ""},   {"AE", "0"},  {"EO", "0"},
        {"ED", ""},  {"OO", "0"}, {"OOD", ""}, {"IE", "0"}, {"IM", "0"},  {"BS", "14"}, {"BR", ""},
        {"IY", ""},  {"IED", ""}, {"IMD", ""}, {"BA", ""},  {"IO", "-1"}, {"IU", "-1"}, {"FD", ""},
        {"JDT", ""}, {"ESF", ""}, {"RS", "0"}, {"CU", "0"}, {"TK", ""},   {"RQ", ""},   {"LF", ""},
        {"IP", ""},  {"UA", ""},  {"DC", "0"}, {"AN", ""},  {"OS", ""},   {"ICH", "0"}, {"LFC", "0"},
        {"ISE", ""}, {"MPW", "0"}};
    // Compares sizes only, so a tag added to AllTags but forgotten in this table stops the test
    // here. A misspelt tag would not be caught by it.
    ASSERT_EQ(absent.size(), AllTags.size());

    // Starting from a full status matters: with a new one, a field that the reader skips could
    // already hold its absent value and pass unnoticed.
    auto status = MakeFullStatus();
    LoadEncoded(TaggedRecord(TPropertyList{}), *status);
    const TPropertyList p = PropertiesOf(*status);
    for (const auto& [tag, value] : absent) {
        EXPECT_EQ(p.List().ValueOf(tag), value) << tag;
    }
    EXPECT_EQ(status->GetIDText(), "0");
    EXPECT_TRUE(status->AnswersInArrays) << "neither answer block: the answers stay in the arrays";

    // Without BS, an invalid e-mail makes a hard bounce; so does a stored 0.
    for (const char* stored : {"", "0"}) {
        // The first pass leaves BS out and the second stores an explicit 0; both must end as
        // BounceHard because IE is set. Without IE a missing BS reads as 14, as the table above
        // expects.
        TPropertyList properties;
        properties.SetBoolean("IE", true);
        if (*stored != '\0') {
            properties.SetInteger("BS", 0);
        }
        TRespondentStatus read;
        LoadEncoded(TaggedRecord(properties), read);
        EXPECT_EQ(read.BounceStatus, BounceHard);
    }
}

TEST_F(RespondentStatusTest, ARecordWithoutAnswerBlockSavesTheSameFormAfterEveryReload) {
    // Neither Q nor MA: no answers are stored. Read into a new status and into one that already
    // holds answers (which the record does not replace), the saved form is the array layout, and
    // reading and saving it again gives the same bytes.
    TPropertyList properties;
    properties.SetInteger("IS", 5);
    const TBytes record = TaggedRecord(properties);
    std::vector<std::unique_ptr<TRespondentStatus>> statuses;
    statuses.push_back(std::make_unique<TRespondentStatus>());
    statuses.push_back(MakeFullStatus());
    for (const auto& status : statuses) {
        // Taken before the load, since the record must not alter it: 0 for the new status and 3
        // for the full one.
        const int answers = status->Answers().Count();
        LoadEncoded(record, *status);
        const TBytes saved = WrittenEncoded(*status);
        const TPropertyList flags = PropertiesOf(*status);
        EXPECT_EQ(flags.List().ValueOf("MA"), "-1");
        EXPECT_EQ(flags.List().ValueOf("Q"), "0");

        TRespondentStatus reloaded;
        LoadEncoded(saved, reloaded);
        // The comparison is with the first save, not with the record, because the record has a
        // single tag and the save writes the complete list. What must hold is that the form stops
        // changing after one load.
        EXPECT_EQ(WrittenEncoded(reloaded), saved);
        EXPECT_EQ(reloaded.Answers().Count(), answers) << "the answers the status held are saved";
    }
}

// Each case fills only the tags it is about, so every other tag reads as its absent value. The
// list goes through a real write and read into a fresh status, and the case's check then looks at
// the resulting fields.
TEST_F(RespondentStatusTest, TagFormReadingAppliesTheFixUps) {
    struct Case {
        const char* name;
        std::function<void(TPropertyList&)> fill;
        std::function<void(const TRespondentStatus&)> check;
    };
    const std::vector<Case> cases = {
        {"reminders above 999 lose 1000", [](TPropertyList& p) { p.SetInteger("N", 1003); },
         [](const TRespondentStatus& s) { EXPECT_EQ(s.ReminderCount, 3); }},
        {"999 reminders stay", [](TPropertyList& p) { p.SetInteger("N", 999); },
         [](const TRespondentStatus& s) { EXPECT_EQ(s.ReminderCount, 999); }},
        {"answered (AD) and invited becomes opened at BA",
         [](TPropertyList& p) {
             p.SetBoolean("I", true);
             p.SetString("AD", "202401030900");
             p.SetString("BA", "202401030845");
         },
         [](const TRespondentStatus& s) {
             // EO is missing from the record, so Opened would read as false; being invited and
             // having an answer date is what turns it on, and the opening date is taken from BA.
             EXPECT_TRUE(s.Opened);
             EXPECT_EQ(s.OpenDate, "202401030845");
         }},
        {"answered (H) and invited becomes opened",
         [](TPropertyList& p) {
             p.SetBoolean("I", true);
             p.SetBoolean("H", true);
         },
         [](const TRespondentStatus& s) {
             EXPECT_TRUE(s.Opened);
             // No BA is stored here, so the status counts as opened but its date has nothing to
             // come from.
             EXPECT_EQ(s.OpenDate, "");
         }},
        {"a blank answer date is no answer",
         [](TPropertyList& p) {
             p.SetBoolean("I", true);
             // Two spaces, so the text is not empty but holds no date. BA is given as well, so
             // that a reader testing only for an empty string would be seen opening the record.
             p.SetString("AD", "  ");
             p.SetString("BA", "202401030845");
         },
         [](const TRespondentStatus& s) { EXPECT_FALSE(s.Opened); }},
        {"answered but not invited stays unopened",
         [](TPropertyList& p) {
             p.SetBoolean("H", true);
             p.SetString("BA", "202401030845");
         },
         [](const TRespondentStatus& s) { EXPECT_FALSE(s.Opened); }},
        {"an opened record keeps its opening date",
         [](TPropertyList& p) {
             p.SetBoolean("I", true);
             p.SetBoolean("H", true);
             p.SetBoolean("EO", true);
             // With EO already set the date in ED wins over the later one in BA; the rule fills in
             // missing openings only.
             p.SetString("ED", "202401010000");
             p.SetString("BA", "202401030845");
         },
         [](const TRespondentStatus& s) { EXPECT_EQ(s.OpenDate, "202401010000"); }},
        {"an old single follow-up joins the follow-up jobs",
         [](TPropertyList& p) {
             // JDT holds one job per line. The separate values in JDF and JTF are joined as
             // "12=34" and appended after the jobs already listed, which keeps their order.
             p.SetString("JDT", "1=2\r\n");
             p.SetString("JDF", "12");
             p.SetString("JTF", "34");
         },
         [](const TRespondentStatus& s) {
             EXPECT_EQ(s.FollowUpJobs, (TStringList{"1=2", "12=34"}));
         }},
        {"an old follow-up without its time is dropped", [](TPropertyList& p) { p.SetString("JDF", "12"); },
         [](const TRespondentStatus& s) { EXPECT_TRUE(s.FollowUpJobs.empty()); }},
        {"answered questions are sorted as texts, each once",
         [](TPropertyList& p) { p.SetString("AQ", "9,10,9,100"); },
         [](const TRespondentStatus& s) {
             // Order is that of texts, not numbers: "10" comes before "100" and both before "9".
             // The second 9 is dropped.
             EXPECT_EQ(s.AnsweredQuestions, (TStringList{"10", "100", "9"}));
         }},
        {"sending errors keep 5000 characters",
         [](TPropertyList& p) { p.SetString("ISE", std::string(6000, 'e')); },
         [](const TRespondentStatus& s) { EXPECT_EQ(s.GetSendingErrors(), std::string(5000, 'e')); }},
        {"marked sending errors keep 5000 characters, never part of one",
         [](TPropertyList& p) {
             // The marker is followed by 6000 characters of two bytes each. The limit counts
             // characters and leaves the marker out, so 1 + 2 * 5000 = 10001 bytes remain. A cut
             // at 5000 bytes would keep 4999 bytes after the marker, an odd number, and split a
             // character.
             std::string text = "\x07";
             for (int i = 0; i < 6000; ++i)
                 text += "\xC3\xA9";
             p.SetString("ISE", text);
         },
         [](const TRespondentStatus& s) {
             EXPECT_EQ(s.GetSendingErrors().size(), 1u + 2 * 5000);
             EXPECT_EQ(s.GetSendingErrors().substr(s.GetSendingErrors().size() - 2), "\xC3\xA9");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPropertyList properties;
        c.fill(properties);
        TRespondentStatus status;
        LoadEncoded(TaggedRecord(properties), status);
        c.check(status);
    }
}

// The source holds everything that would trigger the tag form's other corrections: invited with an
// answer date, and an invalid e-mail with bounce status 0. In the binary form these values come
// back as they were written, and only the reminder count changes, from 1003 to 3.
TEST_F(RespondentStatusTest, BinaryFormAppliesOnlyTheReminderFixUp) {
    TRespondentStatus source(4);
    source.ReminderCount = 1003;
    source.Invited = true;
    source.AnswerDate = "202401030900";
    source.AnswerStartDate = "202401030845";
    source.BounceStatus = 0;
    source.EmailInvalid = true;
    TRespondentStatus read;
    LoadBinary(WrittenBinary(source), read);
    EXPECT_EQ(read.ReminderCount, 3);
    EXPECT_FALSE(read.Opened);
    EXPECT_EQ(read.OpenDate, "");
    EXPECT_EQ(read.BounceStatus, 0);
}

TEST_F(RespondentStatusTest, ACutAnswerValueChangesNothing) {
    const TAnswerValue value(1, "answer text");
    // Differs from the source in both number and text, so that even one field assigned before the
    // read fails would change the bytes written from it.
    TAnswerValue target(7, "kept");
    ExpectCutReadsChangeNothing(
        WrittenBinary(value), [&](const TBytes& bytes) { LoadBinary(bytes, target); },
        [&] { return WrittenBinary(target); });
}

// The move splits each old answer in two. A chosen answer becomes a pair of question and answer
// id, and a text goes to the open texts under the answer id. Thus 101 leaves a text but no pair,
// and 110 a pair but no text, since a lone marker counts as empty.
TEST_F(RespondentStatusTest, LegacyAnswerBlocksMoveIntoTheArrays) {
    // Question 10: answer 100 chosen, answer 101 not chosen but with a text; question 11:
    // answer 110 chosen with the lone UTF-8 marker as its text.
    auto question10 = std::make_unique<TQuestionValue>();
    question10->Values().Add("100", new TAnswerValue(1, ""));
    question10->Values().Add("101", new TAnswerValue(0, "hello"));
    auto question11 = std::make_unique<TQuestionValue>();
    question11->Values().Add("110", new TAnswerValue(1, "\x07"));

    TPropertyList properties;
    // Q tells the reader that an old answer block follows the list. Both layouts below are read
    // under the same flag and told apart by the leading "*".
    properties.SetBoolean("Q", true);
    const std::vector<std::pair<const char*, std::function<void(TAnsiEncodeWriter&)>>> layouts = {
        {"plain count and keys after \"*\"",
         [&](TAnsiEncodeWriter& w) {
             w.WritePlainString("*");
             w.WritePlainString("2");
             w.WritePlainString("10");
             question10->SaveToWriter(w);
             w.WritePlainString("11");
             question11->SaveToWriter(w);
         }},
        {"coded count and keys",
         [&](TAnsiEncodeWriter& w) {
             w.WriteCodedString("2");
             w.WriteCodedString("10");
             question10->SaveToWriter(w);
             w.WriteCodedString("11");
             question11->SaveToWriter(w);
         }},
    };
    for (const auto& [name, body] : layouts) {
        SCOPED_TRACE(name);
        TRespondentStatus status;
        LoadEncoded(TaggedRecord(properties, body), status);
        EXPECT_TRUE(status.AnswersInArrays);
        // The old container is emptied by the move, so the answers are held in one place only and
        // the next save uses the array layout.
        EXPECT_EQ(status.LegacyAnswers().Count(), 0);
        ASSERT_EQ(status.Answers().Count(), 2);
        EXPECT_EQ(status.Answers().GetPair(0), std::make_pair(10, 100));
        EXPECT_EQ(status.Answers().GetPair(1), std::make_pair(11, 110));
        EXPECT_EQ(status.OpenTexts().Count(), 1);
        EXPECT_EQ(status.OpenTexts().GetText(101), "hello");

        const TPropertyList saved = PropertiesOf(status);
        EXPECT_EQ(saved.List().ValueOf("MA"), "-1");
        EXPECT_EQ(saved.List().ValueOf("Q"), "0");
        TRespondentStatus again;
        LoadEncoded(WrittenEncoded(status), again);
        EXPECT_EQ(again.Answers().Count(), 2);
        EXPECT_EQ(again.OpenTexts().GetText(101), "hello");
    }

    // A question key that is not an integer stops the move.
    TRespondentStatus bad;
    // A try block is used because the message matters as well as the exception. The first question
    // is valid and the second key is not, so the final count of 0 shows that question 10 was not
    // kept from the failed read.
    try {
        LoadEncoded(TaggedRecord(properties,
                                 [&](TAnsiEncodeWriter& w) {
                                     w.WriteCodedString("2");
                                     w.WriteCodedString("10");
                                     question10->SaveToWriter(w);
                                     w.WriteCodedString("q11");
                                     question11->SaveToWriter(w);
                                 }),
                    bad);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "MigrateToArrays : Necessite des index entiers");
    }
    EXPECT_EQ(bad.Answers().Count(), 0) << "a read that fails leaves the status as it was";
}

TEST_F(RespondentStatusTest, BothFormsRoundTripByteIdentically) {
    const auto source = MakeFullStatus();
    const TBytes tag = WrittenEncoded(*source);
    const TBytes binary = WrittenBinary(*source);

    TRespondentStatus fromTag;
    LoadEncoded(tag, fromTag);
    EXPECT_EQ(WrittenEncoded(fromTag), tag);
    TRespondentStatus fromBinary;
    LoadBinary(binary, fromBinary);
    EXPECT_EQ(WrittenBinary(fromBinary), binary);

    // Identical bytes alone would not reveal a part that the writer leaves out, since it would be
    // missing from both sides. The values are therefore also checked one by one, for both forms.
    for (TRespondentStatus* read : {&fromTag, &fromBinary}) {
        SCOPED_TRACE(read == &fromTag ? "tag form" : "binary form");
        EXPECT_EQ(read->GetIDText(), "812");
        ASSERT_EQ(read->Answers().Count(), 3);
        EXPECT_EQ(read->Answers().GetPair(2), std::make_pair(11, 110));
        EXPECT_EQ(read->OpenTexts().GetText(101), "na\xEFve");
        EXPECT_EQ(read->OpenTexts().GetText(110), std::string("\x07") + "caf\xC3\xA9");
        EXPECT_EQ(read->NumericValues().GetValue(10), 4.5);
        EXPECT_EQ(read->NumericValues().GetValue(12), 1e-300);
        ASSERT_NE(read->UploadedFiles(), nullptr);
        ASSERT_EQ(read->UploadedFiles()->Count(), 1);
        const TUploadedFile& file = read->UploadedFiles()->FileAt(0);
        EXPECT_EQ(read->UploadedFiles()->KeyAt(0), "12_345_6");
        EXPECT_EQ(file.Name, "photo.jpg");
        EXPECT_EQ(file.Status, 3);
        EXPECT_TRUE(file.Content.empty()) << "statuses carry the file headers only";
        EXPECT_EQ(file.GetSize(), source->UploadedFiles()->FileAt(0).GetSize());
        EXPECT_EQ(read->Respondent().ID, 42);
        EXPECT_EQ(read->Respondent().Surname, "L\xE9vy");
        EXPECT_EQ(read->Respondent().CustomField(3), "gold");
        ASSERT_EQ(read->EmailAlerts().Count(), 2);
        EXPECT_EQ(read->EmailAlerts().KeyAt(1), "9");
        // The cast to a reference throws if the object read is of another class, so this line also
        // checks that the alerts come back with their own type.
        const auto& alert = dynamic_cast<const TEmailAlertStatus&>(*read->EmailAlerts().ObjectAt(1));
        EXPECT_EQ(alert.S, 200);
        EXPECT_EQ(alert.D, "202401031100");
    }
    EXPECT_FALSE(source->UploadedFiles()->FileAt(0).Content.empty()) << "writing keeps the source's bytes";

    // Apart from TK and IP, which it does not carry, the binary form keeps every field.
    EXPECT_EQ(fromBinary.TK, "");
    EXPECT_EQ(fromBinary.IPAddress, "");
    // Once the two values are put back, comparing complete tag forms covers all remaining tagged
    // fields at once, including ones added later to the tag form but forgotten in the binary one.
    fromBinary.TK = source->TK;
    fromBinary.IPAddress = source->IPAddress;
    EXPECT_EQ(WrittenEncoded(fromBinary), tag);
}

// The expected bytes are laid out by hand because a round trip would still succeed if writer and
// reader changed together. Any change in order or width shows up here, and would make binary data
// already stored unreadable.
TEST_F(RespondentStatusTest, BinaryFormOfASmallStatusIsFixed) {
    TRespondentStatus status(5);
    status.CampaignID = 3;
    status.ReminderCount = 1003;
    status.AnsweredQuestions = {"7"};
    status.Answers().Add(7, 70);
    status.OpenTexts().SetText(71, "ok");
    status.NumericValues().Add(9, true, 2.5);
    AddAlert(status, 4, 1, "202401311020");

    TBytes expected;
    const auto add = [&](const TBytes& bytes) { Raw(expected, bytes); };
    // Empty strings have two encodings. Most fields use this one, while U, E, EN and the
    // respondent's texts write just a length, which for an empty text gives the same bytes as the
    // integer 0.
    const TBytes emptyString{6, 0};
    const TBytes zero{2, 0};
    add({2, 5, 2, 3, 2, 0});       // IS, Ca, IR
    Str(expected, "202401311020"); // DA
    add(emptyString);              // DE
    add(emptyString);              // PD
    add({8, 8});                   // I, H
    add(emptyString);              // ID
    add(emptyString);              // AD
    // 1003 needs two bytes, low byte first: 0x03EB is 3 * 256 + 235. The count is written
    // unreduced, as the reduction belongs to reading.
    add({3, 0xEB, 0x03});          // N 1003
    add({8, 2, 0xFF, 8, 8});       // V, C -1, IC, FC
    add(emptyString);              // S
    add(zero);                     // U (length text)
    add({8, 2, 0, 2, 0, 2, 0});    // A, JD, JT, ES
    add(zero);                     // E
    add(zero);                     // EN
    add(emptyString);              // OI
    add(emptyString);              // SI
    Str(expected, "7");            // AQ
    add({8, 8});                   // AE, EO
    add(emptyString);              // ED
    add({8});                      // OO
    add(emptyString);              // OOD
    add({8, 8});                   // IE, IM
    // The binary form has its own order: IY, BR, BS here, and FD after JDT and ESF further down,
    // unlike the sequence in AllTags. Since no tag names the values, their position is all a
    // reader has.
    add(emptyString);              // IY
    add(emptyString);              // BR
    add({2, 14});                  // BS
    for (int i = 0; i < 3; ++i) {  // IED, IMD, BA
        add(emptyString);
    }
    add({2, 0xFF, 2, 0xFF});      // IO, IU
    for (int i = 0; i < 3; ++i) { // JDT, ESF, FD
        add(emptyString);
    }
    // TK would sit after CU and IP before UA if the order followed the tags, but the binary form
    // carries neither, so nothing is added for them.
    add({2, 0, 8});               // RS, CU
    for (int i = 0; i < 3; ++i) { // RQ, LF, UA
        add(emptyString);
    }
    add(zero);                    // DC
    for (int i = 0; i < 3; ++i) { // AN, OS, ISE
        add(emptyString);
    }
    add({2, 0, 2, 0, 9});                                // ICH, LFC, MPW
    // Two parallel lists, each with its own count: one question id, 7, then one answer id, 70.
    // Entries at the same position belong together, so the lists must have the same length.
    add({2, 1, 2, 7, 2, 1, 2, 70});                      // answer pairs: question ids, answer ids
    add({2, 1, 2, 71, 2, 1, 2, 2, 'o', 'k', 2, 1, '0'}); // open texts: ids, texts, no term list
    // The value is an 80-bit extended number, low byte first. The exponent 0x4000 is one above the
    // bias, giving a factor of 2, and the leading mantissa byte 0xA0 stands for 1.25, so the
    // result is 2.5.
    add({2, 1, 2, 9, 2, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x00, 0x40}); // numeric values: keys, 2.5
    add({8});                                                          // no uploaded files
    // The status was made without a respondent, yet a default one is written in full: id 0, the
    // lone marker (length 1, byte 7) for L and P, and -1 for C.
    add({2, 0, 2, 0, 2, 0, 2, 0, 2,    1, 7,
         2, 1, 7, 2, 0, 2, 0, 2, 0xFF, 2, 0}); // respondent I F S E L P HP MF C EL
    for (int i = 0; i < 100; ++i) {            // its custom fields
        add(zero);
    }
    add({2, 1, 2, 4, 2, 1});       // one alert state: I, S
    Str(expected, "202401311020"); // and D

    EXPECT_EQ(WrittenBinary(status), expected);

    TRespondentStatus read;
    // Reads the hand-made bytes rather than the writer's output, so the reader is checked against
    // the layout by itself. The reminder count comes back as 3, reduced from the stored 1003.
    LoadBinary(expected, read);
    EXPECT_EQ(read.GetID(), 5);
    EXPECT_EQ(read.ReminderCount, 3);
    EXPECT_EQ(read.Answers().GetPair(0), std::make_pair(7, 70));
    EXPECT_EQ(read.NumericValues().GetValue(9), 2.5);
    EXPECT_EQ(read.EmailAlerts().KeyAt(0), "4");
}

TEST_F(RespondentStatusTest, CutShortFormsAreRefusedAndChangeNothing) {
    const std::unique_ptr<TRespondentStatus> full = MakeFullStatus();
    const TBytes bytes = WrittenBinary(*full);
    // Every length from 0 up to one byte short of the whole form must raise a read error, so no
    // cut may be taken for a complete status. Each attempt gets a fresh object.
    for (size_t length = 0; length < bytes.size(); ++length) {
        TRespondentStatus status;
        EXPECT_THROW(LoadBinary(TBytes(bytes.begin(), bytes.begin() + static_cast<long>(length)), status),
                     EReadError)
            << "cut at " << length;
    }
    // Read over a status holding other values: every field and part stays as it was, the
    // tag-form-only fields included.
    TRespondentStatus target(5, nullptr, 2, 0);
    target.SetSendingErrors("kept");
    target.TK = "token";
    target.Answers().Add(1, 2);
    target.Respondent().FirstName = "Kept";
    // Gives the target an existing but empty file collection, so that it differs from a new status
    // in this part too.
    target.GetOrCreateUploadedFiles();
    // The state is compared in the tag form even though the bytes read are binary. A binary
    // snapshot does not carry TK, so losing the token would go unseen.
    ExpectCutReadsChangeNothing(
        bytes, [&](const TBytes& cut) { LoadBinary(cut, target); },
        [&] { return WrittenEncoded(target); }, 13);
    ExpectCutReadsChangeNothing(
        WrittenEncoded(*full), [&](const TBytes& cut) { LoadEncoded(cut, target); },
        [&] { return WrittenEncoded(target); }, 13);
}

TEST_F(RespondentStatusTest, CloneIsAnIndependentCopy) {
    auto source = MakeFullStatus();
    // Memoize is true and QuotaState is qsUnknown in a new status. Setting both to something else
    // is what lets the checks below show that the first is copied and the second is not.
    source->Memoize = false;
    source->QuotaState = qsWithinQuota;
    source->GetOrCreateMemoizedResults().Add(10, new TDoubleVal(1), false);

    const auto copy = source->Clone();
    EXPECT_EQ(WrittenEncoded(*copy), WrittenEncoded(*source));
    EXPECT_FALSE(copy->Memoize);
    EXPECT_EQ(copy->QuotaState, qsUnknown);
    EXPECT_EQ(copy->MemoizedResults(), nullptr) << "the copy computes its results afresh";
    // Compared directly because the saved forms carry file headers only, so equal bytes say
    // nothing about the content.
    EXPECT_EQ(copy->UploadedFiles()->FileAt(0).Content, source->UploadedFiles()->FileAt(0).Content);

    // From here each part of the copy is changed and the source is looked at again. A part shared
    // between the two, instead of copied, would make one of the checks below fail.
    copy->Answers().Add(20, 200);
    copy->OpenTexts().SetText(101, "changed");
    copy->Respondent().FirstName = "Zoe";
    copy->UploadedFiles()->FileAt(0).Name = "other.png";
    copy->EmailAlerts().Clear();
    copy->SetID(99);
    EXPECT_EQ(source->Answers().Count(), 3);
    EXPECT_EQ(source->OpenTexts().GetText(101), "na\xEFve");
    EXPECT_EQ(source->Respondent().FirstName, "Ann");
    EXPECT_EQ(source->UploadedFiles()->FileAt(0).Name, "photo.jpg");
    EXPECT_EQ(source->EmailAlerts().Count(), 2);
    EXPECT_EQ(source->GetIDText(), "812");
}

TEST(QuestionValueTest, TagFormWithoutTheFlagKeepsTheAnswers) {
    TQuestionValue value;
    value.Values().Add("5", new TAnswerValue(1, "kept"));
    TPropertyList withoutFlag;
    LoadEncoded(TaggedRecord(withoutFlag), value);
    ASSERT_EQ(value.Values().Count(), 1);
    EXPECT_EQ(value.AnswerAt(0).T, "kept");

    // With the flag the answers are replaced; keys are read as integers.
    TPropertyList flag;
    flag.SetBoolean("A", true);
    const TAnswerValue answer(1, "x");
    // The key is written as "0012" and must come back as "12": it passes through an integer, so
    // leading zeros are lost. That is also why "twelve" below raises a conversion error.
    LoadEncoded(TaggedRecord(flag,
                             [&](TAnsiEncodeWriter& w) {
                                 w.WriteCodedString("1");
                                 w.WriteCodedString("0012");
                                 answer.SaveToWriter(w);
                             }),
                value);
    ASSERT_EQ(value.Values().Count(), 1);
    EXPECT_EQ(value.Values().KeyAt(0), "12");
    EXPECT_THROW(LoadEncoded(TaggedRecord(flag,
                                          [&](TAnsiEncodeWriter& w) {
                                              w.WriteCodedString("1");
                                              w.WriteCodedString("twelve");
                                              answer.SaveToWriter(w);
                                          }),
                             value),
                 EConvertError);

    // The binary form: count, then key and answer (B, length text).
    TQuestionValue two;
    two.Values().Add("3", new TAnswerValue(1, "a"));
    EXPECT_EQ(WrittenBinary(two), (TBytes{2, 1, 6, 1, '3', 2, 1, 2, 1, 'a'}));
    TQuestionValue read;
    LoadBinary(WrittenBinary(two), read);
    // The clone is a temporary that lives until the end of this statement, long enough for it to
    // be written and compared.
    EXPECT_EQ(WrittenBinary(*read.Clone()), WrittenBinary(two));
}

// Two answers are written so that some cuts fall after a complete first one. Even then the held
// answer must stay, so the new answers may replace it only once all have been read.
TEST(QuestionValueTest, ACutFormKeepsTheAnswersHeld) {
    TQuestionValue full;
    full.Values().Add("3", new TAnswerValue(1, "a"));
    full.Values().Add("4", new TAnswerValue(2, "b"));
    TQuestionValue held;
    held.Values().Add("5", new TAnswerValue(7, "kept"));
    ExpectCutReadsChangeNothing(
        WrittenEncoded(full), [&](const TBytes& cut) { LoadEncoded(cut, held); },
        [&] { return WrittenBinary(held); });
    ExpectCutReadsChangeNothing(
        WrittenBinary(full), [&](const TBytes& cut) { LoadBinary(cut, held); },
        [&] { return WrittenBinary(held); });
}

} // namespace
} // namespace oxbrow
