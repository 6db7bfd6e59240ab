/*
 * Checks TRespondent from two sides: its stored forms, and the field index by which lists show,
 * sort and search respondents. The form tests compare the writer's output with bytes built by
 * hand, then read these back and compare field by field; others read older records and records cut
 * short. The view, compare and prefix tests share one numbering of fields, where 108 is the first
 * invalid index. Many texts begin with the byte 07, which marks UTF-8; without it a text is in the
 * code page, and the tests mix both. Tests that check translated texts set the thread's language
 * first.
 */
#include "respondents/Respondent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/Stream.h"
#include "Commun/ThreadTexts.h"
#include "tests/support/CutReads.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Login, HashedPassword and C are left at their defaults, so the fixed-byte tests also cover how
// these are stored. Custom field 2 is a single code-page byte, E9.
TRespondent SmallRespondent() {
    TRespondent r;
    r.ID = 42;
    r.FirstName = "Ann";
    r.Surname = "Lee";
    r.Email = "a@b.c";
    r.MobilePhone = "0612";
    r.SetCustomField(1, "x");
    r.SetCustomField(2, "\xE9");
    r.Password = "pw";
    r.ListStatus = rlsUnsubscribed;
    return r;
}

// Lists the fields by hand, so a field added to the class is compared only once it is added here
// too.
void ExpectSameRespondent(const TRespondent& a, const TRespondent& b) {
    EXPECT_EQ(a.ID, b.ID);
    EXPECT_EQ(a.FirstName, b.FirstName);
    EXPECT_EQ(a.Surname, b.Surname);
    EXPECT_EQ(a.Email, b.Email);
    EXPECT_EQ(a.MobilePhone, b.MobilePhone);
    EXPECT_EQ(a.CustomFields, b.CustomFields);
    EXPECT_EQ(a.Login, b.Login);
    EXPECT_EQ(a.Password, b.Password);
    EXPECT_EQ(a.HashedPassword, b.HashedPassword);
    EXPECT_EQ(a.C, b.C);
    EXPECT_EQ(a.ListStatus, b.ListStatus);
}

TEST(Respondent, NewRespondentDefaults) {
    TThreadLanguageSwitch english("en");
    TRespondent r;
    EXPECT_EQ(r.ID, 0);
    EXPECT_EQ(r.C, -1);
    // Login and password start as the lone marker, not as empty strings, and HasPassword must
    // still treat that as having none.
    EXPECT_EQ(r.Login, "\x07");
    EXPECT_EQ(r.Password, "\x07");
    EXPECT_EQ(r.HashedPassword, "");
    EXPECT_EQ(r.ListStatus, 0);
    EXPECT_FALSE(r.HasPassword());
    EXPECT_EQ(r.GetPasswordStateText(), "Not Initialized");
}

TEST(Respondent, EncodedFormFixedBytes) {
    TBytes expected{1};
    // The "*" announces a plain entry count, here 12, followed by the entries in order of their
    // tags. Texts have a "$" when they can stand as they are; otherwise each special character is
    // written by its code, so the marker gives "&&7;" and the byte E9 gives "&&233;".
    Str(expected, "*");
    Str(expected, "12");
    for (const char* entry : {"C=-1", "E=$a@b.c", "EL=2", "F=$Ann", "FD=-1", "Fi=-1", "HP=", "I=42", "L=&&7;",
                              "MF=$0612", "P=$pw", "S=$Lee"}) {
        Str(expected, entry);
    }
    Str(expected, "$x");
    Str(expected, "&&233;");
    // All 100 custom fields are written, used or not, because the reader tells them apart by
    // position alone.
    for (int i = 3; i <= 100; ++i) {
        Str(expected, "");
    }
    expected.push_back(0);

    const TRespondent r = SmallRespondent();
    ASSERT_EQ(WrittenObject(r), expected);

    TRespondent back;
    LoadObject(expected, back);
    ExpectSameRespondent(back, r);
}

TEST(Respondent, BinaryFormKeepsMobilePhoneAfterHashedPassword) {
    TBytes expected{2, 42};
    LengthStr(expected, "Ann");
    LengthStr(expected, "Lee");
    LengthStr(expected, "a@b.c");
    LengthStr(expected, "\x07");
    LengthStr(expected, "pw");
    LengthStr(expected, "");
    // In the binary form the mobile phone follows the hashed password instead of standing with the
    // other contact data. Both are length-prefixed texts, so a swapped order would read without
    // error and exchange the two values.
    LengthStr(expected, "0612");
    expected.insert(expected.end(), {2, 0xFF, 2, 2});
    LengthStr(expected, "x");
    LengthStr(expected, "\xE9");
    for (int i = 3; i <= 100; ++i) {
        LengthStr(expected, "");
    }

    const TRespondent r = SmallRespondent();
    ASSERT_EQ(WrittenBinary(r), expected);

    TRespondent back;
    LoadBinary(expected, back);
    ExpectSameRespondent(back, r);
}

TEST(Respondent, RoundTripsEveryFieldAndClone) {
    TRespondent r = SmallRespondent();
    // This id and the 70000 below are above 65535, so they need more than two bytes, unlike the
    // small numbers in the fixed-byte tests.
    r.ID = 123456;
    r.Login = "\x07jos\xC3\xA9";
    r.HashedPassword = "ABCDEF";
    r.C = 70000;
    r.ListStatus = rlsInvalidMobilePhone;
    for (int n = 1; n <= 100; ++n) {
        r.SetCustomField(n, "field " + std::to_string(n));
    }

    TRespondent encoded;
    LoadObject(WrittenObject(r), encoded);
    ExpectSameRespondent(encoded, r);

    TRespondent binary;
    LoadBinary(WrittenBinary(r), binary);
    ExpectSameRespondent(binary, r);

    ExpectSameRespondent(*r.Clone(), r);
}

TEST(Respondent, AFailedReadLeavesTheRespondentAsItWas) {
    TRespondent r = SmallRespondent();
    for (int n = 1; n <= 100; ++n) {
        r.SetCustomField(n, "field " + std::to_string(n));
    }
    TRespondent target = SmallRespondent();
    target.ID = 7;
    target.SetCustomField(50, "kept");
    ExpectCutReadsChangeNothing(
        WrittenEncoded(r), [&](const TBytes& bytes) { LoadEncoded(bytes, target); },
        [&] { return WrittenBinary(target); }, 7);
    ExpectCutReadsChangeNothing(
        WrittenBinary(r), [&](const TBytes& bytes) { LoadBinary(bytes, target); },
        [&] { return WrittenBinary(target); }, 7);
}

// Writes a tag form holding only the given flags and custom fields.
TBytes OldForm(bool fi, bool fd, int customCount) {
    return WrittenTags([&](TAnsiEncodeWriter& writer) {
        writer.WriteListBegin();
        TPropertyList properties;
        properties.SetInteger("I", 9);
        if (fi)
            properties.SetBoolean("Fi", true);
        if (fd)
            properties.SetBoolean("FD", true);
        properties.SaveToWriter(writer);
        for (int i = 1; i <= customCount; ++i) {
            writer.WriteCodedString("old " + std::to_string(i));
        }
        writer.WriteListEnd();
    });
}

TEST(Respondent, ReadsOlderFormsOfTheCustomFields) {
    TRespondent prefilled;
    for (int n = 1; n <= 100; ++n) {
        prefilled.SetCustomField(n, "kept");
    }

    { // Fi without FD: 10 custom fields, the others emptied.
        // Each block works on a copy whose 100 fields are filled, which makes a field that was
        // emptied distinguishable from one that was not touched.
        TRespondent r = prefilled;
        LoadObject(OldForm(true, false, 10), r);
        EXPECT_EQ(r.ID, 9);
        EXPECT_EQ(r.CustomField(1), "old 1");
        EXPECT_EQ(r.CustomField(10), "old 10");
        EXPECT_EQ(r.CustomField(11), "");
        EXPECT_EQ(r.CustomField(100), "");
        // Absent tags give the reader's defaults, not the new respondent's.
        EXPECT_EQ(r.Login, "");
        EXPECT_EQ(r.C, -1);
    }
    { // No Fi: no custom field is read, they keep their values.
        TRespondent r = prefilled;
        LoadObject(OldForm(false, false, 0), r);
        EXPECT_EQ(r.CustomField(1), "kept");
        EXPECT_EQ(r.CustomField(100), "kept");
    }
    { // A form that ends inside the custom fields fails.
        // With both flags the reader expects 100 custom fields but finds 10, so it runs into the
        // end of the list and throws.
        TRespondent r;
        EXPECT_THROW(LoadObject(OldForm(true, true, 10), r), Exception);
    }
}

// Either value is enough, provided something remains once the marker and surrounding blanks are
// set aside: a marker followed by spaces and a tab is no password, while " 0a1b " as the hash is
// one.
TEST(Respondent, HasPassword) {
    TThreadLanguageSwitch english("en");
    struct Case {
        const char* password;
        const char* hashed;
        bool expected;
    } cases[] = {
        {"\x07", "", false},  {"   ", "", false}, {"\x07  \t", " ", false},
        {"secret", "", true}, {"", "H", true},    {"  ", " 0a1b ", true},
    };
    for (const Case& c : cases) {
        TRespondent r;
        r.Password = c.password;
        r.HashedPassword = c.hashed;
        EXPECT_EQ(r.HasPassword(), c.expected) << '"' << c.password << "\" / \"" << c.hashed << '"';
        EXPECT_EQ(r.GetPasswordStateText(), c.expected ? "Initialized" : "Not Initialized");
    }
    TThreadLanguageSwitch french("fr");
    EXPECT_EQ(TRespondent().GetPasswordStateText(), "Non initialis\xE9");
}

TEST(Respondent, FieldViewByIndex) {
    TThreadLanguageSwitch english("en");
    TRespondent r;
    r.FirstName = "Jean";
    r.Surname = "\x07"
                "Dupr\xC3\xA9";
    r.Email = "j@d.fr";
    r.Login = "\x07jd";
    r.Password = "pw";
    r.MobilePhone = "+33 6";
    for (int n = 1; n <= 100; ++n) {
        r.SetCustomField(n, "c" + std::to_string(n));
    }
    // Custom fields fill two index ranges around the login and password: n is at n + 3 up to 10
    // and at n + 5 from 11 on, so c10 is at 13, c11 at 16 and c100 at 105. Index 15 gives the
    // state text, never the password.
    struct Case {
        int index;
        std::string expected;
    } cases[] = {
        {0, "\x07"
            "Dupr\xC3\xA9 Jean"},
        {1, "Jean"},
        {2, "\x07"
            "Dupr\xC3\xA9"},
        {3, "j@d.fr"},
        {4, "c1"},
        {13, "c10"},
        {14, "\x07jd"},
        {15, "Initialized"},
        {16, "c11"},
        {105, "c100"},
        {106, "\x07"
              "Jean Dupr\xC3\xA9"},
        {107, "+33 6"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(r.GetFieldView(c.index), c.expected) << c.index;
    }
    for (int bad : {108, -1}) {
        try {
            r.GetFieldView(bad);
            ADD_FAILURE() << bad;
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), "Unexpected Index Value in TRespondent.GetFieldView");
        }
    }
}

TEST(Respondent, NamesAreTrimmedAndMarked) {
    TRespondent r;
    r.Surname = "\xC9mile"; // code-page text
    EXPECT_EQ(r.GetSurnameFirstName(), "\x07\xC3\x89mile");
    EXPECT_EQ(r.GetFirstNameSurname(), "\x07\xC3\x89mile");
    // The marker is taken off before trimming, so the blank after it goes. The blank behind the
    // name stays and is followed by the separator, which explains the two spaces in the result.
    r.FirstName = "\x07 Zo\xC3\xA9 ";
    EXPECT_EQ(r.GetFirstNameSurname(), "\x07Zo\xC3\xA9  \xC3\x89mile");
}

TEST(Respondent, CompareBySortKey) {
    TRespondent a;
    TRespondent b;
    a.FirstName = "\x07"
                  "alice";
    b.FirstName = "ALICE";
    EXPECT_EQ(CompareRespondent(&a, &b, 1), 0); // marker dropped, case ignored

    a.Email = "b@x";
    b.Email = "A@x";
    EXPECT_GT(CompareRespondent(&a, &b, 3), 0);

    // If the marker took part, 07 would sort before "a" and the result would be negative; the
    // positive sign shows that "zed" is compared with "amy".
    a.Login = "\x07zed"; // the login sorts by its text, not by the marker
    b.Login = "amy";
    EXPECT_GT(CompareRespondent(&a, &b, 14), 0);

    // The view at index 15 reads "Initialized" for both respondents, so comparing views would find
    // them equal.
    a.Password = "b"; // index 15 compares the passwords themselves
    b.Password = "a";
    EXPECT_GT(CompareRespondent(&a, &b, 15), 0);

    // A missing respondent has an empty key and therefore sorts ahead of any respondent with a
    // first name.
    EXPECT_EQ(RespondentSortKey(nullptr, 1), "");
    EXPECT_LT(CompareRespondent(nullptr, &b, 1), 0);

    try {
        CompareRespondent(&a, &b, 108);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Unknown Field Index 108in CompareRespondent)");
    }
}

TEST(Respondent, SortRespondentsBothDirections) {
    TObjectCollection list(1);
    // The keys repeat the names exactly as given, so KeyAt shows where each object went. Sorted by
    // raw bytes, the marked "Bea" would come first and "Dan" before "ann"; ignoring marker and
    // case gives ann, Bea, carl, Dan.
    for (const char* name : {"carl",
                             "\x07"
                             "Bea",
                             "ann", "Dan"}) {
        auto r = std::make_unique<TRespondent>();
        r->FirstName = name;
        list.Add(name, r.release());
    }
    SortRespondents(list, 1, 1);
    EXPECT_EQ(list.KeyAt(0), "ann");
    EXPECT_EQ(list.KeyAt(1), "\x07"
                             "Bea");
    EXPECT_EQ(list.KeyAt(2), "carl");
    EXPECT_EQ(list.KeyAt(3), "Dan");
    SortRespondents(list, 1, -1);
    EXPECT_EQ(list.KeyAt(0), "Dan");
    EXPECT_EQ(list.KeyAt(3), "ann");
    EXPECT_THROW(SortRespondents(list, 200, 1), Exception);
}

TEST(Respondent, PrefixSearch) {
    auto with = [](auto set) {
        TRespondent r;
        set(r);
        return r;
    };
    const TRespondent martin = with([](TRespondent& r) { r.FirstName = "Martin"; });
    const TRespondent martine = with([](TRespondent& r) { r.FirstName = "\x07MARTINE"; });
    const TRespondent amanda = with([](TRespondent& r) { r.FirstName = "Amanda"; });
    const TRespondent emile = with([](TRespondent& r) { r.FirstName = "\xC9mile"; });
    const TRespondent mail = with([](TRespondent& r) { r.Email = "John.Doe@X.org"; });
    const TRespondent login = with([](TRespondent& r) {
        r.Login = "\x07"
                  "bob";
    });

    EXPECT_EQ(CompareRespondentPrefix(&martin, u"Ma", 1), 0);
    EXPECT_EQ(CompareRespondentPrefix(&martine, u"Ma", 1), 0);
    // The sign is turned round compared with CompareRespondent: positive here means that the field
    // sorts before the prefix, as "amanda" does before "ma". A search that picks its direction
    // from the sign must take this into account.
    EXPECT_GT(CompareRespondentPrefix(&amanda, u"Ma", 1), 0);
    EXPECT_GT(CompareRespondentPrefix(&martin, u"Mb", 1), 0);
    EXPECT_EQ(CompareRespondentPrefix(&emile, u"\u00C9m", 1), 0); // UTF-8 on both sides
    EXPECT_EQ(CompareRespondentPrefix(&mail, u"john.d", 3), 0);
    EXPECT_EQ(CompareRespondentPrefix(&login, u"bo", 14), 0); // marker dropped for the search
    // An empty prefix matches, whereas a prefix longer than the field, as in the next line, does
    // not, even though the field is its beginning.
    EXPECT_EQ(CompareRespondentPrefix(&martin, u"", 1), 0);
    EXPECT_GT(CompareRespondentPrefix(&martin, u"Martins", 1), 0); // longer than the field
    EXPECT_GT(CompareRespondentPrefix(nullptr, u"a", 1), 0);
    EXPECT_THROW(CompareRespondentPrefix(&martin, u"a", 108), Exception);
}

} // namespace
} // namespace oxbrow
