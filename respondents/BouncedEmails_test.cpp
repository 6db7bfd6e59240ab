/*
 * Checks the stored form of bounced e-mails, both as a fixed sequence of values and by saving and
 * loading again. Further tests cover absent tags, lists and parts that are switched off by their
 * flags, repeated ids and damaged data. They share the form of one small e-mail, which serves as
 * the expected output, as valid input and as the source for the damaged forms.
 */
#include "respondents/BouncedEmails.h"

#include <gtest/gtest.h>

#include <string>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/Stream.h"
#include "Commun/ValueStream.h"
#include "tests/support/ServerRecordForms.h"

namespace oxbrow {
namespace {

using testing::EncodedForm;
using testing::ExpectCutsRefused;
using testing::LoadForm;
using testing::SaveForm;

// The form of one small e-mail in a collection: its property list, one BP line, no BH line,
// then two new parts.
// clang-format off
const TBytes OneEmail = EncodedForm({
    "*", "1", "BC=-1", "$1",                                                        // the collection
    "*", "18", "BH=-1", "BP=-1", "C=-1", "CC=0", "D=", "E=$a@b.example", "EC=0", "F=", //
    "I=42", "IS=0", "O=-1", "P=-1", "PC=0", "R=-1", "S=-1", "SB=", "SD=", "U=-1",   // the e-mail
    "$1", "$550 no such user", "$0",                                                 // BP, BH lines
    "*", "6", "B=-1", "CC=0", "EC=0", "H=-1", "PC=0", "SD=", "$0", "$0",             // part O
    "*", "6", "B=-1", "CC=0", "EC=0", "H=-1", "PC=0", "SD=", "$0", "$0",             // part P
});
// clang-format on

TEST(BouncedEmailsTest, CollectionFormIsFixedAndReadsBack) {
    // Compares with a literal form, so a change made to saving and loading alike, which a round
    // trip would not notice, still fails here. The form has the 18 properties in alphabetical
    // order, although SaveToWriter sets PC first.
    TEmailBounceCollection bounces;
    auto* email = new TBounceEmail();
    email->I = 42;
    email->E = "a@b.example";
    email->BPLines = {"550 no such user"};
    bounces.Add("42", email);
    EXPECT_EQ(SaveForm(bounces), OneEmail);

    TEmailBounceCollection read;
    LoadForm(OneEmail, read);
    ASSERT_EQ(read.Count(), 1);
    // The key is not in the form; LoadFromReader made it from I=42.
    EXPECT_EQ(read.KeyAt(0), "42");
    EXPECT_EQ(read.EmailAt(0).E, "a@b.example");
    EXPECT_EQ(read.EmailAt(0).BPLines, TStringList{"550 no such user"});
    EXPECT_EQ(SaveForm(read), OneEmail);
}

// The ids are all different, so two swapped tags would show up. Comparing the saved forms also
// covers the fields that have no check of their own below.
TEST(BouncedEmailsTest, EveryFieldRoundTrips) {
    TBounceEmail email;
    email.PC = 3;
    email.SD = "Mon, 1 Jan";
    email.EC = 4;
    email.CC = 5;
    email.I = 7;
    email.U = 8;
    email.S = 9;
    email.C = 10;
    email.R = 11;
    email.E = "e";
    email.SB = "Caf\xE9 & co";
    email.F = "f";
    email.D = "201901311000";
    email.IS = -6;
    // Awkward lines on purpose: one with a comma, an empty one that must still count, and one that
    // looks like a coded count. The list has to come back with three lines.
    email.BPLines = {"line, one", "", "$2"};
    email.BHLines = {"X-Header: 1"};
    email.O.PC = 1;
    email.O.SD = "o";
    // The largest value a uint8_t holds; it must not come back negative or cut down.
    email.O.EC = 255;
    email.O.CC = 0;
    email.O.BLines = {"body"};
    email.O.HLines = {"h1", "h2"};
    email.P.SD = "p";
    // A line break inside a line must stay part of that one line and not split it in two.
    email.P.HLines = {"\r\n"};

    TBounceEmail read;
    LoadForm(SaveForm(email), read);
    EXPECT_EQ(SaveForm(read), SaveForm(email));
    EXPECT_EQ(read.SB, "Caf\xE9 & co");
    EXPECT_EQ(read.IS, -6);
    EXPECT_EQ(read.BPLines, email.BPLines);
    EXPECT_EQ(read.O.EC, 255);
    EXPECT_EQ(read.O.HLines, email.O.HLines);
    EXPECT_EQ(read.P.HLines, TStringList{"\r\n"});
}

// Separates two kinds of default: a new e-mail has EC 0 and CC 0, while loading a form without
// those tags sets 2 and 1. Lists and parts behave differently again and keep their earlier
// content.
TEST(BouncedEmailsTest, NewValuesAndAbsentTags) {
    TBounceEmail fresh;
    EXPECT_EQ(fresh.EC, 0);
    EXPECT_EQ(fresh.CC, 0);
    EXPECT_EQ(fresh.I, -1);
    EXPECT_EQ(fresh.IS, 0);

    // No tag at all: EC 2, CC 1, ids -1, and no list or part follows.
    TBounceEmail email;
    email.BPLines = {"kept"};
    email.O.SD = "kept";
    LoadForm(EncodedForm({"*", "0"}), email);
    EXPECT_EQ(email.PC, 0);
    EXPECT_EQ(email.EC, 2);
    EXPECT_EQ(email.CC, 1);
    EXPECT_EQ(email.I, -1);
    EXPECT_EQ(email.U, -1);
    EXPECT_EQ(email.R, -1);
    EXPECT_EQ(email.BPLines, TStringList{"kept"});
    EXPECT_EQ(email.O.SD, "kept");

    TBouncePart part;
    LoadForm(EncodedForm({"*", "1", "PC=4"}), part);
    EXPECT_EQ(part.PC, 4);
    EXPECT_EQ(part.EC, 2);
    EXPECT_EQ(part.CC, 1);
}

TEST(BouncedEmailsTest, ListsAndPartsAreReadOnlyWhenFlagged) {
    // BP false: the BH lines come next; O and P absent: nothing more.
    TEmailBounceCollection bounces;
    // Four properties, then a single list. As BP is 0, the count "$1" and the line "$h" must go to
    // the BH lines; reading a BP list anyway would consume them.
    LoadForm(EncodedForm({"*", "1", "BC=-1", "$1", "*", "4", "BH=-1", "BP=0", "I=3", "O=0", "$1", "$h"}),
             bounces);
    ASSERT_EQ(bounces.Count(), 1);
    EXPECT_TRUE(bounces.EmailAt(0).BPLines.empty());
    EXPECT_EQ(bounces.EmailAt(0).BHLines, TStringList{"h"});
    EXPECT_TRUE(bounces.EmailAt(0).O.BLines.empty());

    TBouncePart part;
    // With B off, the count of 2 belongs to the H lines.
    LoadForm(EncodedForm({"*", "2", "B=0", "H=-1", "$2", "$x", "$y"}), part);
    EXPECT_TRUE(part.BLines.empty());
    EXPECT_EQ(part.HLines, (TStringList{"x", "y"}));
}

TEST(BouncedEmailsTest, CollectionWithoutFlagReadsNothingMore) {
    for (const char* flag : {"BC=0", "X=1"}) {
        // The reader is built by hand so that it is still at hand after loading, to show which
        // value comes next.
        TMemoryStream stream(EncodedForm({"*", "1", flag, "$1", "next"}));
        TP_UTF8Reader values(stream, 1024);
        TAnsiDecodeReader reader(values);
        reader.ReadListBegin();
        TEmailBounceCollection bounces;
        bounces.LoadFromReader(reader);
        EXPECT_EQ(bounces.Count(), 0);
        // The count is still unread, so loading stopped right after the property list, both with
        // BC false and with BC missing.
        EXPECT_EQ(reader.ReadPlainString(), "$1") << flag;
    }
}

// The collection starts with one e-mail and the form adds two with id 5, which makes three. Only
// the second of these has a text, so finding it at position 2 shows that the order of the form is
// kept.
TEST(BouncedEmailsTest, SameBounceIdTwiceIsKeptTwiceAndAddedToWhatIsHeld) {
    TEmailBounceCollection bounces;
    bounces.Add("1", new TBounceEmail());
    LoadForm(EncodedForm({"*", "1", "BC=-1", "$2", "*", "1", "I=5", "*", "2", "E=$x", "I=5"}), bounces);
    ASSERT_EQ(bounces.Count(), 3);
    EXPECT_EQ(bounces.KeyAt(1), "5");
    EXPECT_EQ(bounces.KeyAt(2), "5");
    EXPECT_EQ(bounces.EmailAt(2).E, "x");
}

TEST(BouncedEmailsTest, BadDataIsRefusedAndAddsNothing) {
    TEmailBounceCollection bounces;
    bounces.Add("1", new TBounceEmail());
    ExpectCutsRefused(OneEmail, bounces);
    // A count that is not a number raises a conversion error, while a count of 1000 with no
    // e-mails behind it raises a read error. Neither may change the one e-mail already held.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "BC=-1", "$x"}), bounces), EConvertError);
    EXPECT_THROW(LoadForm(EncodedForm({"*", "1", "BC=-1", "$1000"}), bounces), EReadError);
    EXPECT_EQ(bounces.Count(), 1);

    // A lone e-mail or part is left as it was.
    TBounceEmail email;
    email.E = "kept";
    email.O.BLines = {"kept"};
    const TBytes form = SaveForm(bounces.EmailAt(0));
    ExpectCutsRefused(form, email);
    // The BP count promises two lines and only one follows. By then the new E has been read from
    // the property list, so this shows that it is not assigned before the lists are complete.
    EXPECT_THROW(LoadForm(EncodedForm({"*", "2", "BP=-1", "E=$new", "$2", "$only one"}), email), EReadError);
    EXPECT_EQ(email.E, "kept");
    EXPECT_EQ(email.O.BLines, TStringList{"kept"});
}

} // namespace
} // namespace oxbrow
