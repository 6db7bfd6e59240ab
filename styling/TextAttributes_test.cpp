/*
 * Pins down how text, placeholder and input style attributes are created, streamed, cloned and
 * turned into HTML. Expected streams are built by hand from literal tags and numbers, compared
 * with what an attribute writes, then fed back into fresh attributes, so a changed key, order or
 * initial value shows as a mismatch. The initial defaults are spelled out once per stream form and
 * once as field checks; a change to a default has to be made in all three places. The tests share
 * these helpers but no attribute objects, so they can run in any order.
 */
#include "styling/TextAttributes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "styling/FormattedText.h"
#include "styling/RawAttributes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Lets a body be assembled part by part in stream order. The two operands must be different
// buffers, because a range of a container may not be inserted into itself.
TBytes& operator+=(TBytes& bytes, const TBytes& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

// The cast goes by run-time type, so T may be the object's own class or a base of it, and an
// object of another class is reported as a test failure.
template <class T> T& As(TAttribute& attribute) {
    auto* typed = dynamic_cast<T*>(&attribute);
    EXPECT_NE(typed, nullptr);
    return *typed;
}

// The tag bodies of the initial paragraph and character defaults.
TBytes InitialDefaultsTags() {
    // Two records in a row, each opened by "*" and its entry count, with the keys in alphabetical
    // order: 11 paragraph entries, then 8 character entries. FI occurs in both, so the position of
    // the record decides which one is meant.
    return Strs({"*",    "11",      "A=0",   "FI=0", "LI=0",  "LS=0", "LSR=0", "N=0",
                 "NS=0", "PO=1023", "RI=0",  "SA=0", "SB=0",  "*",    "8",     "FB=-16777211",
                 "FC=0", "FI=0",    "FS=10", "L=0",  "O=255", "S=0",  "TO=511"});
}

// The fixed-order bodies of the same.
TBytes InitialDefaultsBinary() {
    TBytes bytes;
    // This form has no keys, so ten equal zeros stand for ten different fields and only their
    // number can be checked here.
    for (int i = 0; i < 10; ++i) {
        Int(bytes, 0); // FI, LI, A, RI, LS, LSR, N, NS, SB, SA
    }
    Int(bytes, 1023);
    // The innermost call appends first, so nested calls read from the inside out: 0, 0, 10,
    // -16777211.
    Int(Int(Int(Int(bytes, 0), 0), 10), -16777211); // FC, FI, FS, FB
    Bool(bytes, false);
    Int(Int(Int(bytes, 0), 511), 255); // S, TO, O
    return bytes;
}

void ExpectInitialCharacterDefaults(const TRawTextAttributes& characters) {
    EXPECT_EQ(characters.SetMask, AllTextAttributeBits);
    EXPECT_EQ(characters.StyleMask, AllTextStyleBits);
    EXPECT_EQ(characters.Size, 10);
    EXPECT_EQ(characters.FontIndex, 0);
    EXPECT_EQ(characters.Color, 0);
    // This is clWindow as a signed 32-bit number: 0xFF000005 is 4278190085, and subtracting
    // 4294967296 gives -16777211.
    EXPECT_EQ(characters.BackColor, -16777211);
    EXPECT_EQ(characters.Style, 0);
}

TEST(TextAttributesTest, EveryClassIsMadeByItsNameWithItsInitialValues) {
    for (const char* name :
         {"TTextAttributeBase", "TTextAttribute", "TTextAttributeHover", "TTextAttributeSelected"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TAttribute> created = CreateAttribute(name);
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->ClassName(), name);
        const auto& text = As<TTextAttributeBase>(*created);
        EXPECT_EQ(text.ID, 0);
        // A new attribute holds one empty line in T, which is not the same as the empty list that
        // a read without the "T" tag leaves.
        EXPECT_EQ(text.T, TStringList{""});
        EXPECT_TRUE(text.W.empty());
        EXPECT_TRUE(text.PlainText().Languages().empty());
        EXPECT_EQ(text.FormattedText().Count(), 0);
        EXPECT_EQ(text.ParagraphDefaults().SetMask, AllParaAttributeBits);
        EXPECT_EQ(text.ParagraphDefaults().Alignment, 0);
        ExpectInitialCharacterDefaults(text.CharacterDefaults());
        // The base clones to its own class.
        EXPECT_EQ(created->Clone()->ClassName(), name);
    }
    // These two classes do not derive from TTextAttributeBase, so they cannot go through the loop
    // above.
    std::unique_ptr<TAttribute> placeholder = CreateAttribute("TPlaceHolderTextAttribute");
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(As<TPlaceHolderTextAttribute>(*placeholder).X, 0);
    std::unique_ptr<TAttribute> inputStyle = CreateAttribute("TInputStyleTextAttribute");
    ASSERT_NE(inputStyle, nullptr);
    ExpectInitialCharacterDefaults(As<TInputStyleTextAttribute>(*inputStyle).Characters());
}

TEST(TextAttributesTest, TextAttributeBodiesInBothForms) {
    TTextAttribute text;
    text.ID = 7;
    text.T = {"a b"};
    text.PlainText().mSetString("en", "Hi");

    // The space in "a b" makes the comma text quote the line. A string value carries a leading
    // "$", while the empty W has nothing after its "=". True is written as -1.
    TBytes tags = Strs({"*", "6", "ID=7", "MEX=-1", "MT=-1", "MW=-1", "T=$\"a b\"", "W="});
    tags += Strs({"*", "1", "S=-1", "*", "1", "en", "$Hi"}); // plain text
    // The HTML text was never filled, yet "MW" is set and its body follows with zero languages.
    // Leaving the body out would make the reader take the next part for it.
    tags += Strs({"*", "1", "S=-1", "*", "0"});              // HTML text
    tags += Strs({"$0"});                                    // formatted text
    tags += InitialDefaultsTags();
    EXPECT_EQ(WrittenEncoded(text), tags);

    TBytes binary;
    Int(binary, 7);
    // T goes in as the same quoted comma text as in the tag form, and the empty W still takes its
    // place as an empty string.
    Str(Str(binary, "\"a b\""), "");
    Str(Str(Int(binary, 1), "en"), "Hi"); // plain text
    Int(binary, 0);                       // HTML text
    Int(binary, 0);                       // formatted text
    binary += InitialDefaultsBinary();
    EXPECT_EQ(WrittenBinary(text), binary);

    // Both read back, into every class of the family.
    for (const char* name : {"TTextAttribute", "TTextAttributeHover", "TTextAttributeSelected"}) {
        SCOPED_TRACE(name);
        for (bool tagForm : {true, false}) {
            std::unique_ptr<TAttribute> created = CreateAttribute(name);
            auto& read = As<TTextAttributeBase>(*created);
            EXPECT_EQ(tagForm ? LoadEncoded(tags, read) : LoadBinary(binary, read), 0);
            EXPECT_EQ(read.ID, 7);
            EXPECT_EQ(read.T, TStringList{"a b"});
            EXPECT_TRUE(read.W.empty());
            EXPECT_EQ(read.PlainText().mGetString("en"), "Hi");
            ExpectInitialCharacterDefaults(read.CharacterDefaults());
            // Writing the tag form again after either kind of read also covers the parts not
            // checked one by one, such as the paragraph defaults, and shows that both forms carry
            // the same state.
            EXPECT_EQ(WrittenEncoded(read), tags);
        }
    }
}

TEST(TextAttributesTest, ReaderDefaultsAndTheOlderLayout) {
    // Absent tags: T is an empty list, not the constructed empty line; the parts stay as they are.
    TTextAttribute text;
    text.PlainText().mSetString("fr", "Salut");
    text.W = {"x"};
    // The record holds ID alone. T and W are replaced by empty lists, so the "x" is lost, while
    // the plain text stays because "MT" is absent.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "ID=3"}), text), 0);
    EXPECT_EQ(text.ID, 3);
    EXPECT_TRUE(text.T.empty());
    EXPECT_TRUE(text.W.empty());
    EXPECT_EQ(text.PlainText().mGetString("fr"), "Salut");

    // Without "MEX" the record carries the character defaults; the set marks and the background
    // keep theirs, the paragraph defaults and the formatted text are untouched.
    TTextAttribute older;
    // Values that differ from the initial ones, so that a reset by the read would be noticed.
    older.CharacterDefaults().LinkUrl = "http://x/";
    older.ParagraphDefaults().Alignment = paCenter;
    EXPECT_EQ(LoadEncoded(Strs({"*", "3", "B=-1", "S=12", "U=-1"}), older), 0);
    const TRawTextAttributes& characters = older.CharacterDefaults();
    EXPECT_EQ(characters.Size, 12);
    // Bold 1 plus underline 8.
    EXPECT_EQ(characters.Style, 9);
    EXPECT_EQ(characters.FontIndex, 0);
    EXPECT_EQ(characters.Color, 0);
    EXPECT_EQ(characters.BackColor, clWindow);
    EXPECT_EQ(characters.SetMask, AllTextAttributeBits);
    EXPECT_EQ(characters.LinkUrl, "http://x/");
    EXPECT_EQ(older.ParagraphDefaults().Alignment, paCenter);
    // A second older record replaces the earlier values and does not merge with them: the absent
    // "S" takes the size from 12 to 0, and italic alone takes the style from 9 to 2.
    EXPECT_EQ(LoadEncoded(Strs({"*", "3", "C=255", "F=4", "I=-1"}), older), 0);
    EXPECT_EQ(characters.Size, 0);
    EXPECT_EQ(characters.Style, 2);
    EXPECT_EQ(characters.FontIndex, 4);
    EXPECT_EQ(characters.Color, 255);
}

TEST(TextAttributesTest, AFailedReadLeavesTheAttributeAsItWas) {
    TTextAttribute text;
    text.ID = 5;
    text.PlainText().mSetString("en", "kept");
    const TRawTextAttributes* defaults = &text.CharacterDefaults();
    // "MT" announces a plain text that the stream does not hold.
    EXPECT_THROW(LoadEncoded(Strs({"*", "2", "ID=9", "MT=-1"}), text), Exception);
    const TBytes whole = WrittenBinary(TTextAttribute());
    // The cut falls in the character defaults, the last part, so the failure comes as late as it
    // can, with the earlier parts whole in the stream.
    const TBytes truncated(whole.begin(), whole.end() - 3);
    EXPECT_THROW(LoadBinary(truncated, text), Exception);
    EXPECT_EQ(text.ID, 5);
    EXPECT_EQ(text.PlainText().mGetString("en"), "kept");
    // The defaults stay the same objects (formatted texts refer to them).
    EXPECT_EQ(LoadBinary(WrittenBinary(TTextAttribute()), text), 0);
    EXPECT_EQ(&text.CharacterDefaults(), defaults);
}

TEST(TextAttributesTest, CloneCopiesWhatEachClassKeeps) {
    const auto fill = [](TTextAttributeBase& text) {
        text.ID = 4;
        text.T = {"t"};
        // W and the HTML text are filled so that their absence from the clone means they were left
        // out, not that there was nothing to copy.
        text.W = {"w"};
        text.PlainText().mSetString("en", "Hi");
        text.HtmlText().mSetString("en", "<p>Hi</p>");
        // GetText adds the entry for "en", which raises the count of formatted texts from 0 to 1.
        text.FormattedText().GetText("en")->LoadFromUtf8Lines({"Hi"}, nullptr, nullptr, nullptr);
        text.CharacterDefaults().Size = 14;
        text.ParagraphDefaults().Alignment = paRight;
    };
    struct TCase {
        const char* Name;
        int FormattedCount;
    };
    for (const TCase& c : std::vector<TCase>{{"TTextAttribute", 1},
                                             {"TTextAttributeHover", 0},
                                             {"TTextAttributeSelected", 0},
                                             {"TTextAttributeBase", 1}}) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> source = CreateAttribute(c.Name);
        auto& text = As<TTextAttributeBase>(*source);
        fill(text);
        std::unique_ptr<TAttribute> cloned = source->Clone();
        EXPECT_EQ(cloned->ClassName(), c.Name);
        auto& copy = As<TTextAttributeBase>(*cloned);
        EXPECT_EQ(copy.ID, 4);
        EXPECT_EQ(copy.T, TStringList{"t"});
        EXPECT_TRUE(copy.W.empty());
        EXPECT_TRUE(copy.HtmlText().Languages().empty());
        EXPECT_EQ(copy.FormattedText().Count(), c.FormattedCount);
        EXPECT_EQ(copy.CharacterDefaults().Size, 14);
        EXPECT_EQ(copy.ParagraphDefaults().Alignment, paRight);
        // Independent of the source.
        copy.PlainText().mSetString("en", "Bye");
        copy.CharacterDefaults().Size = 8;
        EXPECT_EQ(text.PlainText().mGetString("en"), "Hi");
        EXPECT_EQ(text.CharacterDefaults().Size, 14);
    }
}

TEST(TextAttributesTest, BuildHtmlTextWritesTheLanguageOrItsFallback) {
    TTextAttribute text;
    // There is no "en" text, so a request for "en" falls back to the "fr" lines, and the result is
    // still stored under "en".
    text.PlainText().mSetStringList("fr", {"Bonjour", "<monde>"});
    // No formatted text yet: the plain text, escaped, with the defaults alone.
    text.BuildHtmlText("en", "fr", false, false);
    // Each stored line starts with the UTF-8 mark \x07. The literal is split after it because the
    // B of "Bonjour" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(text.HtmlText().mGetStringList("en"), (TStringList{"\x07"
                                                                 "Bonjour",
                                                                 "\x07"
                                                                 "&lt;monde&gt;"}));
    EXPECT_FALSE(text.HtmlText().HasLanguage("fr"));
    // The missing formatted text is made for the language whose lines were used, "fr", not for the
    // one requested.
    ASSERT_NE(text.FormattedText().FindText("fr"), nullptr);
    EXPECT_EQ(text.FormattedText().FindText("en"), nullptr);
    EXPECT_EQ(text.FormattedText().FindText("fr")->DefaultTextAttributes, &text.CharacterDefaults());

    // With runs: paragraphs, as div paragraphs under the second flag, split into lines.
    text.PlainText().mSetStringList("en", {"Hi \xE9"});
    text.FormattedText().LoadFromMultiLingualText(text.PlainText(), nullptr, &text.ParagraphDefaults(),
                                                  &text.CharacterDefaults());
    text.BuildHtmlText("en", "fr", true, true);
    // The zeros and the left alignment come from the initial paragraph defaults, as the 10.0pt,
    // the black colour and the normal weight in the span come from the character defaults.
    const std::string paragraph = "\x07<div style=\"margin-top: 0px;margin-bottom: 0px;padding-right: 0px;"
                                  "padding-left: 0px;text-indent: 0px;text-align: left;\">";
    const std::string span = "<span style=\"font-size: 10.0pt;;font-family: Arial, Helvetica, sans-serif;"
                             "color: #000000;font-weight: normal;font-style: normal;white-space: normal;"
                             "line-height: inherit;\">Hi \xC3\xA9</span><!-- @ws";
    // The line breaks fall inside HTML comments, from "<!-- @ws" to "-->" on the next line, so
    // they add no visible white space to the page.
    EXPECT_EQ(text.HtmlText().mGetStringList("en"),
              (TStringList{paragraph + span, "\x07--></div><!-- @ws", "\x07-->"}));

    // Neither language: "&nbsp;" under the second flag, else no line at all.
    text.BuildHtmlText("de", "it", false, true);
    EXPECT_EQ(text.HtmlText().mGetStringList("de"), TStringList{"\x07&nbsp;"});
    text.BuildHtmlText("de", "it", false, false);
    // The language is present but has no lines: the second call has replaced the "&nbsp;" of the
    // first with an empty result.
    EXPECT_TRUE(text.HtmlText().HasLanguage("de"));
    EXPECT_TRUE(text.HtmlText().mGetStringList("de").empty());
}

TEST(TextAttributesTest, PlaceholderAndInputStyleBodies) {
    TPlaceHolderTextAttribute placeholder;
    placeholder.X = 5;
    placeholder.Placeholder().mSetString("en", "Name");
    const TBytes tags = Strs({"*", "2", "F=-1", "X=5", "*", "1", "S=-1", "*", "1", "en", "$Name"});
    EXPECT_EQ(WrittenEncoded(placeholder), tags);
    TBytes binary;
    // X, then one language with its name and text. The "F" mark has no counterpart in this form.
    Str(Str(Int(Int(binary, 5), 1), "en"), "Name");
    EXPECT_EQ(WrittenBinary(placeholder), binary);
    for (bool tagForm : {true, false}) {
        TPlaceHolderTextAttribute read;
        EXPECT_EQ(tagForm ? LoadEncoded(tags, read) : LoadBinary(binary, read), 0);
        EXPECT_EQ(read.X, 5);
        EXPECT_EQ(read.Placeholder().mGetString("en"), "Name");
    }
    // Without "F" the placeholder text stays; the clone is independent.
    EXPECT_EQ(LoadEncoded(Strs({"*", "0"}), placeholder), 0);
    EXPECT_EQ(placeholder.X, 0);
    EXPECT_EQ(placeholder.Placeholder().mGetString("en"), "Name");
    placeholder.X = 6;
    std::unique_ptr<TAttribute> cloned = placeholder.Clone();
    auto& copy = As<TPlaceHolderTextAttribute>(*cloned);
    copy.Placeholder().mSetString("en", "Other");
    EXPECT_EQ(copy.X, 6);
    EXPECT_EQ(placeholder.Placeholder().mGetString("en"), "Name");

    // The input style is the body of its character attributes, nothing else.
    TInputStyleTextAttribute style;
    const TBytes characterTags =
        Strs({"*", "8", "FB=-16777211", "FC=0", "FI=0", "FS=10", "L=0", "O=255", "S=0", "TO=511"});
    EXPECT_EQ(WrittenEncoded(style), characterTags);
    // Comparing with the character attributes written on their own shows that the style adds no
    // bytes around them.
    EXPECT_EQ(WrittenBinary(style), WrittenBinary(style.Characters()));
    style.Characters().Size = 16;
    std::unique_ptr<TAttribute> styleClone = style.Clone();
    EXPECT_EQ(As<TInputStyleTextAttribute>(*styleClone).Characters().Size, 16);
    // Reading puts the source back to size 10 while the clone stays at 16, so the two hold
    // separate character attributes.
    EXPECT_EQ(LoadEncoded(characterTags, style), 0);
    EXPECT_EQ(style.Characters().Size, 10);
    EXPECT_EQ(As<TInputStyleTextAttribute>(*styleClone).Characters().Size, 16);
}

} // namespace
} // namespace oxbrow
