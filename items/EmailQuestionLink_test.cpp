// The e-mail question link: its private copy of the question, and its table of answer pictures
// each linking to the survey with the answer given.
#include <gtest/gtest.h>

#include <algorithm>

#include "Commun/Exception.h"
#include "items/AnswerImage.h"
#include "items/AnswerItems.h"
#include "items/EmailQuestionLink.h"
#include "items/PageItem.h"
#include "items/RatingItems.h"
#include "items/TextItem.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/StreamBytes.h"
#include "tests/support/TestQuestions.h"

namespace oxbrow {
namespace {

// Builds a 40 by 30 picture for one answer. The answer id ends up in the link address, the image
// id in GetImageIds.
std::unique_ptr<TAnswerImage> Picture(int32_t answerId, int32_t imageId) {
    auto image = std::make_unique<TAnswerImage>();
    image->AnswerId = answerId;
    auto picture = std::make_unique<TImageAttribute>();
    picture->ImageId = imageId;
    picture->Width = 40;
    picture->Height = 30;
    image->SetImage(std::move(picture));
    return image;
}

TEST(EmailQuestionLinkTest, TheQuestionKeepsItsAnswersInPageOrder) {
    auto question = NewTestQuestion(5, "TSingleChoiceQuestionItem");
    // A text is not an answer, so it must be gone once the link has prepared the question.
    AddItemTo(*question, std::make_unique<TTextItem>(), {0, 0, 100, 20});
    // The answers are added against their page order: 32 at top 60 first, then 31 at top 30. Only
    // sorting can put 31 at index 0.
    auto& low = AddItemTo(*question, std::make_unique<TOptionButtonItem>(), {0, 60, 100, 80});
    low.SetAnswerId(32);
    auto& high = AddItemTo(*question, std::make_unique<TOptionButtonItem>(), {0, 30, 100, 50});
    high.SetAnswerId(31);
    auto& border = dynamic_cast<TBorderAttribute&>(*high.Attributes().FindAttribute("TBorderAttribute"));
    // Width 4 and a top line differ from the defaults, so the checks below can tell a fresh border
    // from the old one.
    border.Width = 4;
    border.Top = true;
    TEmailQuestionLink link(std::move(question));
    const TDrawingItem& held = *link.GetQuestion();
    ASSERT_EQ(2, held.ChildCount());
    EXPECT_EQ(31, dynamic_cast<const TAnswerItem&>(*held.GetChild(0)).GetAnswerId());
    EXPECT_EQ(32, dynamic_cast<const TAnswerItem&>(*held.GetChild(1)).GetAnswerId());
    const auto& fresh = dynamic_cast<const TBorderAttribute&>(*held.GetChild(0)->Attributes().FindAttribute("TBorderAttribute"));
    EXPECT_EQ(1, fresh.Width);
    EXPECT_FALSE(fresh.Top);
    // Background and border are added last, in that order, so the background stands at Count() - 2
    // and the border at Count() - 1.
    EXPECT_EQ(held.GetChild(0)->Attributes().Count() - 2,
              held.GetChild(0)->Attributes().IndexOf("TBackGroundAttribute"));
    // The question has no stars or digital container, so it is its own display item.
    EXPECT_EQ(&held, link.GetDisplayItem());
    EXPECT_EQ(&held, link.GetLinkedQuestion());
}

TEST(EmailQuestionLinkTest, PicturesLinkToTheSurveyWithTheirAnswer) {
    TPageItem page;
    page.Rect = {0, 0, 600, 400};
    auto question = NewTestQuestion(5, "TSingleChoiceQuestionItem");
    auto& link = AddItemTo(page, std::make_unique<TEmailQuestionLink>(std::move(question)), {10, 10, 310, 70});
    link.AddAnswerImage(Picture(31, 7));
    link.AddAnswerImage(Picture(32, 8));
    // An alignment of its own goes back in place after the rendering.
    auto own = std::make_unique<TAlignmentAttribute>();
    // Right is set so that the attribute can be told from the centred one that replaces it during
    // rendering.
    own->Right = true;
    // Index 1 lies inside the list, so an alignment put back at the end would show up as a changed
    // position.
    link.Attributes().Insert(1, "TAlignmentAttribute", own.release());
    const int position = link.Attributes().IndexOf("TAlignmentAttribute");
    const std::string html = link.GetHtml(false, true, 0);
    // The expected text covers the whole start of the table: the cell, the link with its id, the
    // escaped "&" and the control name built from question 5.
    EXPECT_NE(std::string::npos, html.find("<table><tr><td align=\"center\"><a id=\"ML_0\" "
                                           "href=\"#flfcLink#&amp;TSingleChoiceAnswerItemX5_=31\"><img"));
    EXPECT_NE(std::string::npos, html.find("href=\"#flfcLink#&amp;TSingleChoiceAnswerItemX5_=32\"><img"));
    EXPECT_NE(std::string::npos, html.find("</a></td></tr></table>"));
    // Counts the cells by searching on from just behind the last hit. Two pictures must give
    // exactly two cells.
    EXPECT_EQ(2u, [&] {
        size_t count = 0;
        for (size_t at = html.find("<td align=\"center\">"); at != std::string::npos;
             at = html.find("<td align=\"center\">", at + 1)) {
            ++count;
        }
        return count;
    }());
    EXPECT_EQ(position, link.Attributes().IndexOf("TAlignmentAttribute"));
    EXPECT_TRUE(dynamic_cast<TAlignmentAttribute&>(*link.Attributes().FindAttribute("TAlignmentAttribute")).Right);
    EXPECT_EQ((TStringList{"7", "8"}), link.GetImageIds());

    // Without an alignment of its own the link has none afterwards; image choice questions get a
    // table of the full width.
    link.Attributes().Delete(position);
    // A new question replaces the old one, but the pictures belong to the link and stay, so the
    // table still has content.
    link.SetQuestion(NewTestQuestion(5, "TSingleChoiceImageQuestionItem"));
    EXPECT_NE(std::string::npos, link.GetHtml(false, true, 0).find("<table style=\"width: 100%\"><tr>"));
    EXPECT_EQ(-1, link.Attributes().IndexOf("TAlignmentAttribute"));
}

TEST(EmailQuestionLinkTest, RatingQuestionsLinkThroughTheirContainer) {
    TPageItem page;
    page.Rect = {0, 0, 600, 400};
    auto question = NewTestQuestion(6, "TStarRatingQuestionItem");
    // The container has id 60 and the picture belongs to answer 61, so the expected address shows
    // which id goes into the control name and which into the value.
    auto stars = std::make_unique<TStarsContainerItem>();
    stars->SetAnswerId(60);
    question->AddChild(stars.release());
    auto& link = AddItemTo(page, std::make_unique<TEmailQuestionLink>(std::move(question)), {10, 10, 310, 70});
    link.AddAnswerImage(Picture(61, 9));
    EXPECT_EQ("TStarsContainerItem", link.GetDisplayItem()->ClassName());
    EXPECT_NE(std::string::npos, link.GetHtml(false, true, 0).find("#flfcLink#&amp;TStarsContainerItemX6_60=61"));
    // A clone holds a clone of the question, without the pictures.
    const auto clone = link.Clone();
    const auto& copy = dynamic_cast<const TEmailQuestionLink&>(*clone);
    ASSERT_NE(nullptr, copy.GetQuestion());
    // Different pointers show that the question was cloned and is not shared between the two
    // links.
    EXPECT_NE(link.GetQuestion(), copy.GetQuestion());
    EXPECT_EQ(0, copy.AnswerImages().Count());
}

TEST(EmailQuestionLinkTest, LinksHeldAsQuestionsAreReadWithinTheTreeDepthLimit) {
    // The bytes of a link holding a link are cut around those of the inner one, so that any
    // nesting can be put together: the outer parts N times around the innermost link.
    using namespace streambytes;
    // Cuts the bytes of the double link into the part before the inner link and the part after it,
    // and repeats each. Depth 3 gives before, before, before, inner, after, after, after.
    const auto nested = [](const TBytes& inner, const TBytes& twice, int depth) {
        // This works only because the inner link's bytes appear unchanged inside those of the
        // outer one.
        const auto at = std::search(twice.begin(), twice.end(), inner.begin(), inner.end());
        const TBytes before(twice.begin(), at),
            after(at + static_cast<std::ptrdiff_t>(inner.size()), twice.end());
        TBytes bytes;
        for (int i = 0; i < depth; ++i) {
            bytes.insert(bytes.end(), before.begin(), before.end());
        }
        bytes.insert(bytes.end(), inner.begin(), inner.end());
        for (int i = 0; i < depth; ++i) {
            bytes.insert(bytes.end(), after.begin(), after.end());
        }
        return bytes;
    };
    const TEmailQuestionLink innermost;
    const TEmailQuestionLink outer(std::make_unique<TEmailQuestionLink>());
    // Building 300 levels from bytes needs no tree of that depth in memory; only the reader has to
    // deal with it.
    const TBytes tags = nested(WrittenEncoded(innermost), WrittenEncoded(outer), 300);
    const TBytes binary = nested(WrittenBinary(innermost), WrittenBinary(outer), 300);
    TEmailQuestionLink read;
    // Both forms must refuse the nesting with a read error, and the target must still have no
    // question afterwards.
    EXPECT_THROW(LoadEncoded(tags, read), EReadError);
    EXPECT_THROW(LoadBinary(binary, read), EReadError);
    EXPECT_EQ(nullptr, read.GetQuestion());

    // A few levels read as they were written.
    EXPECT_EQ(0, LoadEncoded(nested(WrittenEncoded(innermost), WrittenEncoded(outer), 3), read));
    ASSERT_NE(nullptr, read.GetQuestion());
    EXPECT_EQ("TEmailQuestionLink", read.GetQuestion()->ClassName());
}

} // namespace
} // namespace oxbrow
