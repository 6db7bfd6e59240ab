/*
 * Checks the body page, text numbering and text upgrade of campaign e-mails. The numbering and
 * upgrade tests share TBody, a small page tree with known texts, and compare the results through
 * the pointers it keeps. The page test compares a new e-mail, and one read back without a page,
 * against a page made directly for the format.
 */
#include "respondents/CampaignMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "items/PageItem.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Adds two trailing lines, one empty and one of two blanks, to give the upgrade something to trim.
// The reference is taken before the move because the unique_ptr is empty afterwards.
TTextAttributeBase& AddText(TDrawingItem& item, const std::string& french) {
    auto text = std::make_unique<TTextAttribute>();
    TTextAttributeBase& result = *text;
    result.PlainText().mSetStringList("fr", {french, "", "  "});
    PutTestAttribute(item, std::move(text));
    return result;
}

// A body page: a container (text, hint) holding a right-aligned text item.
struct TBody {
    // Builds the tree from the top down and hands it to the e-mail last. The hint goes on the page
    // itself, so that the order of text, hint and child can be told apart.
    TBody() {
        std::unique_ptr<TDrawingItem> page = NewTestQuestion(0);
        page->SetName("page");
        pageText = &AddText(*page, "Bonjour");
        auto hint = std::make_unique<THintAttribute>();
        hintText = dynamic_cast<TTextAttributeBase*>(&hint->Text());
        hintText->PlainText().mSetStringList("fr", {"Aide"});
        PutTestAttribute(*page, std::move(hint));
        auto& child = AddTestItem(*page, "TTextItem", 1, "t");
        childText = &AddText(child, "Salut ");
        auto alignment = std::make_unique<TAlignmentAttribute>();
        // Both switches are set on purpose: the upgrade tests Right after Left, so the expected
        // result is paRight.
        alignment->Left = true;
        alignment->Right = true;
        PutTestAttribute(child, std::move(alignment));
        // Taken before the page is moved into the e-mail, which owns it from then on. The pointers
        // stay usable as long as the e-mail keeps this page.
        root = page.get();
        mail.SetBodyPage(std::move(page));
    }
    TEMail mail{1};
    TDrawingItem* root = nullptr;
    TTextAttributeBase* pageText = nullptr;
    TTextAttributeBase* hintText = nullptr;
    TTextAttributeBase* childText = nullptr;
};

TEST(CampaignMessages, ANewBodyIsAPageOfTheBodyFormatWithItsTopContainer) {
    const auto expectBodyFormat = [](const TDrawingItem* page) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ClassName(), "TPageItem");
        ASSERT_EQ(page->ChildCount(), 1);
        EXPECT_EQ(page->GetChild(0)->ClassName(), "TTopContainerItem");
        // The 2 repeats BodyPageFormat, which is private to the implementation; both have to
        // change together.
        const std::unique_ptr<TPageItem> format = TPageItem::CreateForFormat(2, false);
        EXPECT_EQ(page->Rect, format->Rect);
        EXPECT_EQ(page->GetChild(0)->Rect, format->GetChild(0)->Rect);
        EXPECT_EQ(page->Rect.Right, 620);
        EXPECT_EQ(page->Rect.Bottom, 520);
    };
    TEMail mail;
    expectBodyFormat(mail.BodyPage());
    // A message stored without a body page gets a new one.
    mail.SetBodyPage(nullptr);
    // With no page, G is written as false and the reader makes a new page. The target already has
    // one from its constructor, which the load replaces.
    TEMail read;
    streambytes::LoadEncoded(streambytes::WrittenEncoded(mail), read);
    expectBodyFormat(read.BodyPage());
}

TEST(CampaignMessages, RenumberTextAttributesItemBeforeChildrenTextBeforeHint) {
    TBody body;
    // A start other than zero shows that numbering goes on from the stored counter: 40 gives 41
    // for the page text, 42 for its hint and 43 for the child.
    body.mail.TextIdCounter = 40;
    RenumberTextAttributes(body.mail, *body.root);
    EXPECT_EQ(body.pageText->ID, 41);
    EXPECT_EQ(body.hintText->ID, 42);
    EXPECT_EQ(body.childText->ID, 43);
    EXPECT_EQ(body.mail.TextIdCounter, 43);
}

TEST(CampaignMessages, UpgradeBodyTextsRebuildsFormattedTextsWithAlignment) {
    TBody body;
    body.mail.UpgradeBodyTexts();
    const TFormattedText* page = body.pageText->FormattedText().FindText("fr");
    ASSERT_NE(page, nullptr);
    // A search backwards limited to position 0 tests whether the text starts with "Bonjour".
    EXPECT_EQ(WideToUtf8(page->Text).rfind("Bonjour", 0), 0u);
    EXPECT_EQ(page->Text.find(u"  "), std::u16string::npos); // trailing blanks and lines trimmed
    ASSERT_GT(page->ParagraphCount(), 0);
    // The page item has no alignment attribute, so its paragraphs must not carry the alignment
    // bit; the child below must.
    EXPECT_FALSE(page->ParagraphAt(0).Attributes().IsSet(pabAlignment));
    ASSERT_NE(body.hintText->FormattedText().FindText("fr"), nullptr);
    const TFormattedText* child = body.childText->FormattedText().FindText("fr");
    ASSERT_NE(child, nullptr);
    ASSERT_GT(child->ParagraphCount(), 0);
    EXPECT_TRUE(child->ParagraphAt(0).Attributes().IsSet(pabAlignment));
    EXPECT_EQ(child->ParagraphAt(0).Attributes().Alignment, paRight); // right comes after left
}

} // namespace
} // namespace oxbrow
