// What the page items draw on the designer's canvas.
#include <gtest/gtest.h>

#include <algorithm>

#include "Commun/Multilangues.h"
#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Compares the whole text of a recorded call, so a coordinate that is off by one counts as a miss.
// The place of the call in the sequence does not matter.
bool Has(const TRecordingItemCanvas& canvas, const std::string& call) {
    return std::find(canvas.Calls.begin(), canvas.Calls.end(), call) != canvas.Calls.end();
}

// Joins the calls into one text, which serves both as the failure message and for searches that
// know only part of a call.
std::string All(const TRecordingItemCanvas& canvas) {
    std::string text;
    for (const std::string& call : canvas.Calls) {
        text += call + "\n";
    }
    return text;
}

// Paints through PaintChild rather than PaintItem, so the marks for the link and the lock are
// drawn along with the box and the text.
TEST(ItemPaintingTest, ATextItemPaintsItsBoxTextLinkAndLock) {
    TPageItem page;
    TTextItem& text = AddItemTo(page, std::make_unique<TTextItem>(), {10, 20, 210, 80});
    auto& attr = Attr<TTextAttributeBase>(text, "TTextAttribute");
    // The blanks after "World" are there to be trimmed: the expected call draws the bare word.
    attr.PlainText().mSetStringList("en", TStringList{"Hello", "World  "});
    Attr<TAlignmentAttribute>(text, "TAlignmentAttribute").Top = false;
    Attr<TAlignmentAttribute>(text, "TAlignmentAttribute").Bottom = true;
    auto& background = Attr<TBackGroundAttribute>(text, "TBackGroundAttribute");
    background.Transparent = false;
    // In decimal this is 13426158, the number the expected FillRect ends with.
    background.Color = 0x00CCDDEE;
    Attr<TLinkAttribute>(text, "TLinkAttribute").U = "https://example.org";
    Attr<TLockAttribute>(text, "TLockAttribute").Level = 1;

    TRecordingItemCanvas canvas;
    TPaintOptions options;
    options.Language = "en";
    options.ShowLocks = true;
    TDrawingItem::PaintChild(text, canvas, options);
    // No design frame under an opaque background; the text at the bottom (two lines of 16, 3 up).
    EXPECT_EQ(std::string::npos, All(canvas).find("Rectangle 10,20,210,80 pen 14145495")) << All(canvas);
    EXPECT_TRUE(Has(canvas, "FillRect 10,20,210,80 13426158")) << All(canvas);
    // The expected boxes count 10 for a character and 16 for a line: five letters starting at 10
    // end at 60, and 80 - 3 - 2 * 16 = 45 is the top of the first line.
    EXPECT_TRUE(Has(canvas, "Text 10,45 in 10,45,60,61 'Hello'")) << All(canvas);
    EXPECT_TRUE(Has(canvas, "Text 10,61 in 10,61,60,77 'World'")) << All(canvas);
    // Nine by nine, ending one short of the item's right and bottom edges: 210 - 1 = 209 and 80 -
    // 1 = 79.
    EXPECT_TRUE(Has(canvas, "FillRect 200,70,209,79 255")) << All(canvas); // the lock mark's red square
    EXPECT_TRUE(Has(canvas, "RoundRect 195,25,203,31 4x4 pen 13395456")) << All(canvas); // the link mark
}

// No text is stored in this item. The line shown is built from the merge field's ids and the field
// list alone.
TEST(ItemPaintingTest, MergeFieldsShowTheirFieldName) {
    // The double needs both bases: the collection holds model objects, and painting casts what it
    // finds there to INamedField.
    struct TField : TModelObject, INamedField {
        std::string ClassName() const override { return "TField"; }
        std::string GetFieldName() const override { return "Age"; }
    };
    TObjectCollection fields(true);
    // The attribute's question id is left unset and reads as 0, so the field has to be filed under
    // the key "0" to be found.
    fields.Add("0", new TField);
    TPageItem page;
    TTextItem& text = AddItemTo(page, std::make_unique<TTextItem>(), {0, 0, 200, 40});
    Attr<TMergeFieldAttribute>(text, "TMergeFieldAttribute").A = true;
    TRecordingItemCanvas canvas;
    TPaintOptions options;
    options.Fields = &fields;
    text.PaintText(canvas, {0, 0, 200, 40}, options);
    // Eleven characters at 10 each give the width 110.
    EXPECT_TRUE(Has(canvas, "Text 0,0 in 0,0,110,16 '#Age(ID:0)#'")) << All(canvas);
}

// Both cases end up showing the English lines: "en" directly, and "de" because it has no lines and
// falls back to "en". The expansion must therefore work on the language used, not on the one asked
// for.
TEST(ItemPaintingTest, MergeTokensOfTheLanguageShownAreExpanded) {
    struct TField : TModelObject, INamedField {
        std::string ClassName() const override { return "TField"; }
        std::string GetFieldName() const override { return "Age"; }
    };
    TObjectCollection fields(true);
    fields.Add("7", new TField);
    struct Case {
        const char* Language;
        const char* Fallback;
    };
    for (const Case c : {Case{"en", "fr"}, Case{"de", "en"}}) {
        SCOPED_TRACE(c.Language);
        TPageItem page;
        TTextItem& text = AddItemTo(page, std::make_unique<TTextItem>(), {0, 0, 200, 40});
        auto& attr = Attr<TTextAttributeBase>(text, "TTextAttribute");
        // Joined with CR LF, the token starts at 8 + 2 = 10 and is 9 long. The merge run also
        // covers "Your age", so the expansion replaces all 19 characters from 0 on.
        const TStringList lines{"Your age", "(ID:7-n)#"};
        attr.PlainText().mSetStringList("en", lines);
        TRawTextAttributes merge;
        // Both the mask bit and the flag are needed: a run without the bit does not count as a
        // merge field, and its token stays as it is.
        merge.SetMask = AttributeBit(tabMergeField);
        merge.MergeField = true;
        TFormattedText* formatted = attr.FormattedText().GetText("en");
        formatted->LoadFromUtf8Lines(lines, nullptr, nullptr, &merge);
        formatted->Text.clear(); // as read back from a stored survey

        TRecordingItemCanvas canvas;
        TPaintOptions options;
        options.Language = c.Language;
        options.FallbackLanguage = c.Fallback;
        options.Fields = &fields;
        text.PaintText(canvas, {0, 0, 200, 40}, options);
        const TStringList& stored = attr.PlainText().mGetStringList("en");
        // One line is left of two, because the replaced stretch included the line break. The
        // result is stored under "en" in both cases.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(ModelTextToWide(stored[0]), u"#Age(ID:7-n)#");
        EXPECT_NE(All(canvas).find("'#Age(ID:7-n)#'"), std::string::npos) << All(canvas);
        // Painting in another language adds no text for it.
        EXPECT_EQ(attr.FormattedText().Count(), 1);
    }
}

TEST(ItemPaintingTest, TextBoxesAndComboBoxes) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(1), {0, 0, 400, 200});
    TTextBoxItem& box = AddItemTo(question, std::make_unique<TTextBoxItem>(), {10, 10, 210, 60});
    Attr<TInputTextAttribute>(box, "TInputTextAttribute").M = true;
    TRecordingItemCanvas canvas;
    box.PaintItem(canvas, TPaintOptions{});
    // Fixed positions in the list pin the order here: the frame first, then the strip for the
    // arrows on top of it.
    EXPECT_EQ("RoundRect 10,10,210,60 10x10 pen 13421772", canvas.Calls.at(0));
    // The strip lies one inside the frame and is 16 wide: 210 - 1 = 209, and 209 - 16 = 193.
    EXPECT_EQ("Rectangle 193,11,209,59 pen 15198183 brush 15790320", canvas.Calls.at(1));
    EXPECT_TRUE(Has(canvas, "FillRect 200,17,201,18 6316128")) << All(canvas); // the up arrow's tip
    // Both arrows are centred on the same column: the tip covers 200 to 201, and this row of seven
    // reaches three further to each side.
    EXPECT_TRUE(Has(canvas, "FillRect 197,48,204,49 6316128")) << All(canvas); // the down arrow's top row

    TComboBoxItem& combo = AddItemTo(question, std::make_unique<TComboBoxItem>(), {10, 100, 210, 140});
    auto placeholder = std::make_unique<TPlaceHolderTextAttribute>();
    placeholder->Placeholder().mSetString("en", "Pick");
    // The placeholder belongs to the question, not to the combo box, which has to look it up
    // through its parent.
    question.Attributes().AddAttribute(std::move(placeholder));
    TRecordingItemCanvas comboCanvas;
    TPaintOptions options;
    options.Language = "en";
    combo.PaintItem(comboCanvas, options);
    // Middle: (40 - 22) / 2 = 9 down.
    EXPECT_TRUE(Has(comboCanvas, "RoundRect 10,109,210,131 10x10 pen 13421772")) << All(comboCanvas);
    // Centred both ways: four letters are 40 wide, so 13 + (181 - 40) / 2 = 83, and 16 in a height
    // of 22 leaves 3 above, so 109 + 3 = 112.
    EXPECT_TRUE(Has(comboCanvas, "Text 83,112 in 13,112,194,128 'Pick'")) << All(comboCanvas);
}

TEST(ItemPaintingTest, ChoiceAnswersDrawTheirBoxWhereTheAlignmentSays) {
    TPageItem page;
    auto& question = AddItemTo(page, NewTestQuestion(1), {0, 0, 400, 200});
    TOptionButtonItem& radio = AddItemTo(question, std::make_unique<TOptionButtonItem>(), {10, 10, 210, 40});
    TRecordingItemCanvas canvas;
    // The mark is 13 by 13 and sits 2 inside a cell of 17: across 10 + 2 = 12, down 10 + 6 + 2 =
    // 18.
    radio.PaintItem(canvas, TPaintOptions{});
    // Left and middle: the box at the left, (30 - 17) / 2 = 6 down.
    EXPECT_TRUE(Has(canvas, "RoundRect 12,18,25,31 13x13 pen 7763574")) << All(canvas);
    Attr<TWeb2AppearanceAttribute>(radio, "TWeb2AppearanceAttribute").D = true;
    // A second canvas is needed, since the first one still holds the calls of the earlier paint.
    TRecordingItemCanvas noBox;
    radio.PaintItem(noBox, TPaintOptions{});
    EXPECT_FALSE(Has(noBox, "RoundRect 12,18,25,31 13x13 pen 7763574")) << All(noBox);
}

} // namespace
} // namespace oxbrow
