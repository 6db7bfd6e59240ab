/*
 * Checks the validation attributes in their two stream forms, a tagged one and a fixed-order
 * binary one, against literal bytes. FormCases builds one sample per class with both expected
 * forms, and the round-trip test and the cut-input test loop over it, so a case added there is
 * covered by both. The other tests build their own attributes and cover reader defaults, parts
 * that a read leaves alone, independence of clones, and the operations on ids, input types and
 * file patterns. Int, Str and Bool append to a buffer and return it, which is why their calls
 * nest.
 */
#include "styling/ValidationAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The tag and fixed-order bodies of an empty multilingual text.
const TBytes EmptyTextTags = Strs({"*", "1", "S=-1", "*", "0"});
// In the fixed-order form an empty text is only a zero language count. It has no counterpart of
// the S tag, because that form carries no presence marks.
TBytes EmptyTextBinary() {
    TBytes out;
    return Int(out, 0);
}

// Appends the parts in the order given. The order is significant: the nested texts carry no name
// that would tell a reader which message they belong to.
TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// Reads the keys by position, so comparing the result checks the order of the ids as well as their
// presence. The objects stored beside the keys are ignored.
TStringList IdsOf(const TQuestionMandatoryFieldsAttribute& attribute) {
    TStringList ids;
    for (int i = 0; i < attribute.Ids().Count(); ++i) {
        ids.push_back(attribute.Ids().KeyAt(i));
    }
    return ids;
}

// ---- One small instance of each class, with its two forms ----

struct TFormCase {
    // Goes to CreateAttribute and is also compared with ClassName, so it must be the exact class
    // name.
    const char* Name;
    // Builds a new sample on each call, so a test can use it without affecting another test.
    std::function<std::unique_ptr<TAttribute>()> Make;
    // The whole expected tagged form. Each body opens with a star and its number of tags; true is
    // written as -1 and false as 0. A text starts with a dollar sign, or with an ampersand when
    // some of its characters are escaped by number.
    TBytes Tags;
    // The same state as bare values in a fixed order, with no names. A value that is empty or
    // false still has to be written, or the reader would take the next one in its place.
    TBytes Binary;
};

// Each block appends the binary values in stream order and then pairs them with the tags. The tags
// are in alphabetical order, so the two forms list the same fields differently. A new field needs
// its place in both, and the tag count after the star must grow with it.
std::vector<TFormCase> FormCases() {
    std::vector<TFormCase> cases;

    // Must answer, its message in two languages (one of them beyond ASCII).
    {
        // The two flags M (true) and P (false) come first. L is absent here because it only
        // announces the message in the tagged form.
        TBytes binary{9, 8};
        Str(binary, "Answer!");
        Int(binary, 12);
        Int(binary, 2);
        // The language count 2 is followed by pairs of language code and text.
        Str(Str(Str(binary, "en"), "Answer!"), "fr");
        // The message holds the accented letter as the single 8-bit byte E9. The fixed-order form
        // stores it as the UTF-8 bytes C3 A9, while the tagged form escapes it as number 233.
        Utf8Str(binary, "R\xC3\xA9ponse");
        cases.push_back({"TQuestionMustAnswerAttribute",
                         [] {
                             auto a = std::make_unique<TQuestionMustAnswerAttribute>();
                             a->M = true;
                             a->E = "Answer!";
                             a->I = 12;
                             a->Message().mSetString("en", "Answer!");
                             a->Message().mSetString("fr", "R\xE9ponse");
                             return a;
                         },
                         Strs({"*", "5", "E=$Answer!", "I=12", "L=-1", "M=-1", "P=0", "*", "1", "S=-1", "*",
                               "2", "en", "$Answer!", "fr", "&R&233;ponse"}),
                         binary});
    }

    // Number of choices.
    {
        // Stream order is I, A, P, E, D, then the message. The message stays empty in this sample,
        // yet its presence tag M is still expected as -1, followed by the empty body.
        TBytes binary;
        Str(Str(binary, "1"), "3");
        Bool(binary, true);
        Str(binary, "1-3");
        Int(binary, 7);
        cases.push_back(
            {"TQuestionNbChoiceAttribute",
             [] {
                 auto a = std::make_unique<TQuestionNbChoiceAttribute>();
                 a->I = "1";
                 a->A = "3";
                 a->P = true;
                 a->E = "1-3";
                 a->D = 7;
                 return a;
             },
             Join({Strs({"*", "6", "A=$3", "D=7", "E=$1-3", "I=$1", "M=-1", "P=-1"}), EmptyTextTags}),
             Join({binary, EmptyTextBinary()})});
    }

    // Mandatory fields 5 and 7.
    {
        TBytes binary;
        Str(binary, "Fill");
        Int(binary, 3);
        Int(binary, 2);
        Str(Str(binary, "5"), "7");
        cases.push_back(
            {"TQuestionMandatoryFieldsAttribute",
             [] {
                 auto a = std::make_unique<TQuestionMandatoryFieldsAttribute>();
                 // The ids are the keys of the collection and are stored without an object; only
                 // the keys appear in the two forms.
                 a->Ids().Add("5", nullptr);
                 a->Ids().Add("7", nullptr);
                 a->E = "Fill";
                 a->I = 3;
                 return a;
             },
             Join({Strs({"*", "4", "B=-1", "E=$Fill", "I=3", "M=-1", "$2", "$5", "$7"}), EmptyTextTags}),
             Join({binary, EmptyTextBinary()})});
    }

    // File types .pdf and .doc: the patterns travel as one text of CR LF separated lines.
    {
        // Stream order is C, E, P, I, S, X. F and L appear only among the tags, where they
        // announce the two messages that follow as empty texts.
        TBytes binary;
        Bool(binary, true);
        Str(binary, "*.pdf\r\n*.doc");
        Bool(binary, false);
        Int(binary, 4);
        Bool(binary, true);
        Int(binary, 5);
        cases.push_back({"TQuestionFileTypeAttribute",
                         [] {
                             auto a = std::make_unique<TQuestionFileTypeAttribute>();
                             a->C = true;
                             a->E = {"*.pdf", "*.doc"};
                             a->I = 4;
                             a->S = true;
                             a->X = 5;
                             return a;
                         },
                         Join({Strs({"*", "8", "C=-1", "E=&*.pdf&13;&10;*.doc", "F=-1", "I=4", "L=-1", "P=0",
                                     "S=-1", "X=5"}),
                               EmptyTextTags, EmptyTextTags}),
                         Join({binary, EmptyTextBinary(), EmptyTextBinary()})});
    }

    // A numeric input box with bounds 0 to 100 and its out-of-bounds message.
    {
        // Starts with the input type, 1 for numeric, and then the flags M and CT.
        TBytes binary;
        Int(binary, 1);
        Bool(Bool(binary, false), false);
        // The first two texts are the bounds IN and AN. The three unused ones are written as empty
        // texts to keep the later values in place.
        for (const char* text : {"0", "100", "", "", ""}) {
            Str(binary, text);
        }
        for (int n = 0; n < 4; ++n) {
            Bool(binary, false);
        }
        for (const char* text : {"Out of range", "", "", ""}) {
            Str(binary, text);
        }
        for (int32_t id : {9, 0, 0, 0}) {
            Int(binary, id);
        }
        // Only the CN message has a text, one language here. The other three messages are the
        // empty texts joined on below.
        Int(binary, 1);
        Str(Str(binary, "en"), "Out");
        cases.push_back({"TInputTextAttribute",
                         [] {
                             auto a = std::make_unique<TInputTextAttribute>();
                             a->M = true;
                             // Choosing the numeric type clears M, so the M set just above is
                             // expected as 0 in the tags and false in the binary. Setting M after
                             // this call would give other bytes.
                             a->SetInputType(TInputTextAttribute::InputNumeric);
                             a->CT = false;
                             a->IN = "0";
                             a->AN = "100";
                             a->CN = "Out of range";
                             a->ICN = 9;
                             a->Message(TInputTextAttribute::mkCN).mSetString("en", "Out");
                             return a;
                         },
                         Join({Strs({"*",     "24",    "AD=",    "AN=$100", "BCD=0",
                                     "BCN=0", "BFD=0", "BFN=0",  "CD=",     "CN=$Out of range",
                                     "CT=0",  "F=",    "FD=",    "FN=",     "I=1",
                                     "ICD=0", "ICN=9", "ID=",    "IFD=0",   "IFN=0",
                                     "IN=$0", "M=0",   "MCD=-1", "MCN=-1",  "MFD=-1",
                                     "MFN=-1"}),
                               Strs({"*", "1", "S=-1", "*", "1", "en", "$Out"}), EmptyTextTags, EmptyTextTags,
                               EmptyTextTags}),
                         Join({binary, EmptyTextBinary(), EmptyTextBinary(), EmptyTextBinary()})});
    }

    // This class has neither a message nor a list, so each form ends after its two values.
    cases.push_back({"TAnswerValidatesPageAttribute",
                     [] {
                         auto a = std::make_unique<TAnswerValidatesPageAttribute>();
                         a->A = true;
                         a->B = 2;
                         return a;
                     },
                     Strs({"*", "2", "A=-1", "B=2"}), TBytes{9, 2, 2}});

    // The wide text goes as marked UTF-8: code 7, then U+00E9 as two bytes; the fixed-order form
    // stores those 8-bit bytes as UTF-8 once more.
    {
        TBytes binary{9, 8};
        // The 8-bit bytes are 07, C3 and A9. Encoding them again keeps 07 as one byte and turns C3
        // into C3 83 and A9 into C2 A9. The tagged form shows the same three bytes as 7, 195 and
        // 169.
        Utf8Str(binary, "\x07\xC3\x83\xC2\xA9");
        cases.push_back({"THideCVErrorsAttribute",
                         [] {
                             auto a = std::make_unique<THideCVErrorsAttribute>();
                             a->HE = true;
                             a->UDC = false;
                             a->PEC = u"\u00E9";
                             return a;
                         },
                         Strs({"*", "3", "HE=-1", "PEC=&&7;&195;&169;", "UDC=0"}), binary});
    }
    return cases;
}

// Writing again after each read shows that the reader kept every value the writer emits: a dropped
// field would change the second output. Tags and binary are read into separate new attributes, so
// neither read can hide a gap in the other.
TEST(ValidationAttributesTest, BothFormsMatchFixedBytesAndReadBackThroughTheFactory) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TAttribute> source = c.Make();
        EXPECT_EQ(c.Name, source->ClassName());
        EXPECT_EQ(c.Tags, WrittenEncoded(*source));
        EXPECT_EQ(c.Binary, WrittenBinary(*source));

        std::unique_ptr<TAttribute> fromTags = CreateAttribute(c.Name);
        // The assertion ends the test when the factory gives null, because the lines below
        // dereference the result.
        ASSERT_NE(nullptr, fromTags);
        EXPECT_EQ(0, LoadEncoded(c.Tags, *fromTags));
        EXPECT_EQ(c.Tags, WrittenEncoded(*fromTags));
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadBinary(c.Binary, *fromBinary));
        EXPECT_EQ(c.Binary, WrittenBinary(*fromBinary));

        // Cloning goes through the base pointer, so the class name check shows that the copy has
        // the derived type and not just the base part.
        const std::unique_ptr<TAttribute> clone = source->Clone();
        EXPECT_EQ(c.Name, clone->ClassName());
        EXPECT_EQ(c.Tags, WrittenEncoded(*clone));
    }
}

// Cuts both forms at each length from zero up to one short of complete, and each cut must throw.
// All reads of a case share one target, so a value that a failed read had already stored would
// show in the comparison at the end.
TEST(ValidationAttributesTest, AFailedReadLeavesTheAttributeAsItWas) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        // A new attribute and not the sample: the sample's own values would be equal to whatever a
        // partial read had stored.
        const std::unique_ptr<TAttribute> target = CreateAttribute(c.Name);
        const TBytes before = WrittenEncoded(*target);
        for (size_t n = 0; n < c.Tags.size(); ++n) {
            EXPECT_THROW(LoadEncoded(TBytes(c.Tags.begin(), c.Tags.begin() + n), *target), Exception) << n;
        }
        for (size_t n = 0; n < c.Binary.size(); ++n) {
            EXPECT_THROW(LoadBinary(TBytes(c.Binary.begin(), c.Binary.begin() + n), *target), Exception) << n;
        }
        EXPECT_EQ(before, WrittenEncoded(*target));
    }
}

TEST(ValidationAttributesTest, MandatoryIdCountsAreNotTrusted) {
    TQuestionMandatoryFieldsAttribute attribute;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "B=-1", "$99999999"}), attribute), EReadError);
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "B=-1", "$-1"}), attribute), EReadError);
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "B=-1", "$x"}), attribute), EConvertError);
    TBytes binary;
    Str(binary, "");
    Int(Int(binary, 0), 0x7FFFFFFF);
    EXPECT_THROW(LoadBinary(binary, attribute), EReadError);
}

// ---- Reader defaults ----

TEST(ValidationAttributesTest, AbsentTagsTakeTheReaderDefaults) {
    // A complete body that announces zero tags. It differs from an input with no bytes at all,
    // which makes the read throw.
    const TBytes empty = Strs({"*", "0"});

    THideCVErrorsAttribute hide;
    EXPECT_FALSE(hide.HE);
    // The fields are first moved away from the reader's defaults; otherwise the checks would pass
    // even if the read left them alone.
    hide.UDC = false;
    hide.PEC = u"x";
    LoadEncoded(empty, hide);
    EXPECT_TRUE(hide.HE); // a new one does not hide, a read one without "HE" does
    EXPECT_TRUE(hide.UDC);
    EXPECT_EQ(u"", hide.PEC);

    TAnswerValidatesPageAttribute validates;
    // Here too the constructor and the reader differ: a new attribute has B as 1, while one read
    // without the tag gets 0.
    EXPECT_EQ(1, validates.B);
    validates.A = true;
    LoadEncoded(empty, validates);
    EXPECT_FALSE(validates.A);
    EXPECT_EQ(0, validates.B);

    TInputTextAttribute input;
    input.SetInputType(TInputTextAttribute::InputDate);
    input.CT = false;
    input.F = "jj/mm/aaaa";
    input.ICD = 4;
    LoadEncoded(empty, input);
    EXPECT_EQ(TInputTextAttribute::InputText, input.I);
    EXPECT_TRUE(input.CT);
    EXPECT_EQ("", input.F);
    EXPECT_EQ(0, input.ICD);

    TQuestionNbChoiceAttribute choices;
    choices.I = "2";
    choices.D = 5;
    LoadEncoded(empty, choices);
    EXPECT_EQ("", choices.I);
    EXPECT_EQ(0, choices.D);

    TQuestionFileTypeAttribute files;
    files.C = true;
    files.E = {"*.pdf"};
    LoadEncoded(empty, files);
    EXPECT_FALSE(files.C);
    EXPECT_TRUE(files.E.empty());
}

// Plain fields fall back to a default when their tag is missing, but messages and the id list are
// replaced only when their presence tag is true. So E becomes the new text here while the id and
// the message stay.
TEST(ValidationAttributesTest, PartsWhosePresenceTagIsAbsentStayAsTheyWere) {
    TQuestionMandatoryFieldsAttribute mandatory;
    mandatory.Ids().Add("5", nullptr);
    mandatory.Message().mSetString("en", "kept");
    mandatory.E = "old";
    LoadEncoded(Strs({"*", "1", "E=$new"}), mandatory);
    EXPECT_EQ("new", mandatory.E);
    EXPECT_EQ(TStringList{"5"}, IdsOf(mandatory));
    EXPECT_EQ("kept", mandatory.Message().mGetString("en"));

    TQuestionMustAnswerAttribute must;
    must.Message().mSetString("en", "kept");
    // A presence tag written as false has the same effect as a missing one: the message is not
    // cleared.
    LoadEncoded(Strs({"*", "1", "L=0"}), must);
    EXPECT_EQ("kept", must.Message().mGetString("en"));

    // A presence tag that is true replaces the part: a read id list starts empty.
    LoadEncoded(Strs({"*", "1", "B=-1", "$1", "$9"}), mandatory);
    EXPECT_EQ(TStringList{"9"}, IdsOf(mandatory));
}

// The text mixes CR LF with a bare LF and ends in a line break. That last break must not add an
// empty fourth pattern.
TEST(ValidationAttributesTest, FilePatternsAreReadFromOneTextWithAnyLineBreaks) {
    TQuestionFileTypeAttribute files;
    LoadEncoded(Strs({"*", "2", "C=-1", "E=&*.pdf&13;&10;*.doc&10;*.odt&13;&10;"}), files);
    EXPECT_EQ((TStringList{"*.pdf", "*.doc", "*.odt"}), files.E);
}

// ---- Copies and operations ----

TEST(ValidationAttributesTest, ClonesOwnTheirMessagesListsAndPatterns) {
    // Each part changes the clone and then looks at the source, so a message or list shared
    // between the two would show.
    TQuestionMandatoryFieldsAttribute mandatory;
    mandatory.Ids().Add("5", nullptr);
    mandatory.Message().mSetString("en", "source");
    // Clone returns a base pointer; ownership moves to a typed pointer so that ReplaceQuestionID
    // can be called on the copy.
    auto mandatoryClone = std::unique_ptr<TQuestionMandatoryFieldsAttribute>(
        dynamic_cast<TQuestionMandatoryFieldsAttribute*>(mandatory.Clone().release()));
    ASSERT_NE(nullptr, mandatoryClone);
    mandatoryClone->ReplaceQuestionID(5, 6);
    mandatoryClone->Message().mSetString("en", "clone");
    EXPECT_EQ(TStringList{"5"}, IdsOf(mandatory));
    EXPECT_EQ("source", mandatory.Message().mGetString("en"));

    TInputTextAttribute input;
    input.Message(TInputTextAttribute::mkFD).mSetString("en", "source");
    std::unique_ptr<TAttribute> inputClone = input.Clone();
    // A cast to a reference throws on a wrong type, so no null check is needed here.
    dynamic_cast<TInputTextAttribute&>(*inputClone)
        .Message(TInputTextAttribute::mkFD)
        .mSetString("en", "clone");
    EXPECT_EQ("source", input.Message(TInputTextAttribute::mkFD).mGetString("en"));

    TQuestionFileTypeAttribute files;
    files.E = {"*.pdf"};
    files.FileSizeMessage().mSetString("en", "source");
    std::unique_ptr<TAttribute> filesClone = files.Clone();
    auto& filesCopy = dynamic_cast<TQuestionFileTypeAttribute&>(*filesClone);
    EXPECT_EQ(TStringList{"*.pdf"}, filesCopy.E);
    filesCopy.FileSizeMessage().mSetString("en", "clone");
    EXPECT_EQ("source", files.FileSizeMessage().mGetString("en"));
}

// The number 5 matches the text key "5". That key is removed and the new one appended, so 5, 7
// becomes 7, 9 and not 9, 7. An id that is not listed changes nothing, so 11 is not added.
TEST(ValidationAttributesTest, ReplaceQuestionIDMovesAListedIdToTheEnd) {
    TQuestionMandatoryFieldsAttribute attribute;
    attribute.Ids().Add("5", nullptr);
    attribute.Ids().Add("7", nullptr);
    attribute.ReplaceQuestionID(5, 9);
    EXPECT_EQ((TStringList{"7", "9"}), IdsOf(attribute));
    attribute.ReplaceQuestionID(5, 11); // no longer listed
    EXPECT_EQ((TStringList{"7", "9"}), IdsOf(attribute));
}

TEST(ValidationAttributesTest, NumericAndDateInputTurnMultiLineOff) {
    struct Case {
        uint8_t Type;
        bool MultiLine;
    };
    // M starts as true for each type. Types 1 and 2 clear it; 0 and 3 leave it as it was.
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, false}, Case{3, true}}) {
        TInputTextAttribute input;
        input.M = true;
        input.SetInputType(c.Type);
        EXPECT_EQ(c.Type, input.I);
        // The type is a byte that a stream would print as a character, hence the cast to int for
        // the message.
        EXPECT_EQ(c.MultiLine, input.M) << int(c.Type);
    }
}

// The extension comes with its dot but without the star of the pattern, so ".DOC" matches "*.doc".
// While C is false the patterns are not consulted; once it is true, even an empty extension is
// refused.
TEST(ValidationAttributesTest, FileTypeCheckComparesPatternsWithoutLetterCase) {
    TQuestionFileTypeAttribute files;
    files.E = {"*.pdf", "*.doc"};
    EXPECT_TRUE(files.AcceptsExtension(".txt")); // the check is off
    files.C = true;
    EXPECT_TRUE(files.AcceptsExtension(".pdf"));
    EXPECT_TRUE(files.AcceptsExtension(".DOC"));
    EXPECT_FALSE(files.AcceptsExtension(".txt"));
    EXPECT_FALSE(files.AcceptsExtension(""));
    EXPECT_EQ("*.pdf,*.doc", files.PatternsText());
}

// The list is searched by class name and the result cast to the view interface, through which
// IsActive gives A and GetAction gives B. The list holds the attribute after the move, so the view
// is used only while the list exists.
TEST(ValidationAttributesTest, AnswerValidatesPageIsReadThroughItsView) {
    TAttributeList list;
    auto validates = std::make_unique<TAnswerValidatesPageAttribute>();
    validates->A = true;
    validates->B = 2;
    list.AddAttribute(std::move(validates));
    const auto* view =
        dynamic_cast<const IAnswerValidatesPageView*>(list.FindAttribute("TAnswerValidatesPageAttribute"));
    ASSERT_NE(nullptr, view);
    EXPECT_TRUE(view->IsActive());
    EXPECT_EQ(2, view->GetAction());
}

} // namespace
} // namespace oxbrow
