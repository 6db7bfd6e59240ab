/*
 * Tests the repository at three levels: direct adding and lookup, collecting from item trees and
 * from a whole survey, and the saved form with its failure cases. Most checks compare the keys of
 * a list in order, because the order shows how the walk went and which entries were added twice.
 * The helpers build small texts and attributes whose lines name their origin, so a lookup that
 * returns the wrong form shows at once.
 */
#include "survey/MultilingualRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/DrawingItem.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// Keeps list order and duplicates, so a comparison also covers the sequence of adding.
std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

// Only the given language gets a line; lookups in other languages have to use the fallback.
std::unique_ptr<TMultiLingualText> Text(const std::string& language, const std::string& line) {
    auto text = std::make_unique<TMultiLingualText>();
    text->mSetStringList(language, TStringList{line});
    return text;
}

// Uses language "1" throughout, which is why the lookups of collected texts ask for "1".
void SetText(TMultiLingualText& text, const std::string& line) {
    text.mSetStringList("1", TStringList{line});
}

// A text attribute whose formatted (HTML) and plain texts are "<name> html" and "<name> raw".
void PutText(TDrawingItem& item, int32_t id, const std::string& name) {
    auto text = std::make_unique<TTextAttribute>();
    text->ID = id;
    SetText(text->HtmlText(), name + " html");
    SetText(text->PlainText(), name + " raw");
    PutTestAttribute(item, std::move(text));
}

// A text block, whose texts the test puts.
TDrawingItem& AddItem(TDrawingItem& parent) {
    return AddTestItem(parent, "TTextItem", 0, "");
}

// Shared setup for the save test, where the read-back default key is expected to be "1" instead of
// the "9" set here.
void FillTwoLanguages(TSurveyLanguages& languages) {
    languages.AddLanguageForInterface(1, "fr", nullptr, "Français", "en");
    languages.AddLanguageForInterface(2, "en", nullptr, "English", "en");
    languages.DefaultKey = "9"; // names no language: repaired to the first
}

// The four entries cover the combinations: id 5 has both forms, 6 only the formatted one and in
// language "2", 7 only the raw one.
TEST(MultilingualRepositoryTest, TextLookupsRawFormattedAndFallback) {
    TMultilingualRepository repository;
    repository.AddText(5, *Text("1", "formatted five"), true);
    repository.AddText(5, *Text("1", "raw five"), false);
    repository.AddText(6, *Text("2", "formatted six"), true);
    repository.AddText(7, *Text("1", "raw seven"), false);

    EXPECT_EQ(Keys(repository.Texts()), (std::vector<std::string>{"5", "RAW_5", "6", "RAW_7"}));
    EXPECT_EQ(repository.GetText(5, "1", true, "1"), TStringList{"formatted five"});
    EXPECT_EQ(repository.GetText(5, "1", false, "1"), TStringList{"raw five"});
    // Raw asked, only formatted present: the formatted lines.
    EXPECT_EQ(repository.GetText(6, "2", false, "1"), TStringList{"formatted six"});
    // Language missing: the fallback language, else nothing.
    EXPECT_EQ(repository.GetText(6, "1", true, "2"), TStringList{"formatted six"});
    // Entry 6 exists but holds neither "1" nor "3", so this is the empty result for a known id,
    // unlike the unknown id 99 below.
    EXPECT_TRUE(repository.GetText(6, "1", true, "3").empty());
    // Unknown ids give the empty list.
    EXPECT_TRUE(repository.GetText(99, "1", false, "1").empty());
    EXPECT_TRUE(repository.HasText(5));
    EXPECT_FALSE(repository.HasText(7)); // only a raw entry
    EXPECT_FALSE(repository.HasText(99));
    // No document was added at all; a miss gives nullptr here, where a text lookup gives an empty
    // list.
    EXPECT_EQ(repository.GetDocument(3, "1", "1"), nullptr);
}

// The ids are chosen so that the list of keys alone reveals the order of the walk. The attributes
// are added in exactly the reverse of the order in which AddOwnTexts asks for them, so a walk that
// followed the attribute list would fail.
TEST(MultilingualRepositoryTest, ItemTextsDepthFirstInAttributeOrderWithDocumentsAfterChildren) {
    const std::unique_ptr<TPageItem> pageItem = NewTestPage();
    TPageItem& page = *pageItem;
    PutText(page, 10, "page");
    TDrawingItem& question = AddPageQuestion(TopOf(page), 1);
    // Attributes in another order than the one the texts are taken in.
    auto placeholder = std::make_unique<TPlaceHolderTextAttribute>();
    placeholder->X = 19;
    SetText(placeholder->Placeholder(), "placeholder");
    question.Attributes().AddAttribute(std::move(placeholder));
    auto fileType = std::make_unique<TQuestionFileTypeAttribute>();
    fileType->I = 17;
    fileType->X = 18;
    question.Attributes().AddAttribute(std::move(fileType));
    auto hint = std::make_unique<THintAttribute>();
    // The id belongs to the hint's inner text attribute, not to the hint itself, and the walk
    // reads it from there.
    static_cast<TTextAttribute&>(hint->Text()).ID = 16;
    SetText(static_cast<TTextAttribute&>(hint->Text()).HtmlText(), "hint");
    question.Attributes().AddAttribute(std::move(hint));
    auto input = std::make_unique<TInputTextAttribute>();
    // Four ids for the four messages, numbered in the order the walk adds them. The messages get
    // no lines: entries are expected even for texts left unfilled.
    input->ICN = 21;
    input->IFN = 22;
    input->ICD = 23;
    input->IFD = 24;
    question.Attributes().AddAttribute(std::move(input));
    auto choices = std::make_unique<TQuestionNbChoiceAttribute>();
    choices->D = 14;
    question.Attributes().AddAttribute(std::move(choices));
    auto mandatory = std::make_unique<TQuestionMandatoryFieldsAttribute>();
    mandatory->I = 13;
    question.Attributes().AddAttribute(std::move(mandatory));
    auto mustAnswer = std::make_unique<TQuestionMustAnswerAttribute>();
    mustAnswer->I = 12;
    SetText(mustAnswer->Message(), "must answer");
    question.Attributes().AddAttribute(std::move(mustAnswer));
    auto document = std::make_unique<TDocumentAttribute>();
    document->DocumentId = 40;
    question.Attributes().AddAttribute(std::move(document));
    PutText(question, 11, "question");
    PutText(AddTestAnswer(question, "TOptionButtonItem", 30, "a"), 30, "answer");
    PutText(AddItem(TopOf(page)), 11, "again"); // the same id on another item: added again

    TMultilingualRepository repository;
    AddItemTexts(repository, page);
    // The page comes first with 10, then the question with 11 to 19, where 21 to 24 stand between
    // 14 and 16 because the input messages precede the hint. The answer's 30 follows as the
    // question's child, and the second text block closes with 11 again. Only ids of text
    // attributes have a RAW_ twin.
    EXPECT_EQ(Keys(repository.Texts()),
              (std::vector<std::string>{"10", "RAW_10", "11", "RAW_11", "12", "13", "14", "21", "22", "23", "24",
                                        "16", "17", "18", "19", "30", "RAW_30", "11", "RAW_11"}));
    // The document id shows up only in the document list, never among the texts.
    EXPECT_EQ(Keys(repository.Documents()), (std::vector<std::string>{"40"}));
    EXPECT_EQ(repository.GetText(10, "1", true, "1"), TStringList{"page html"});
    EXPECT_EQ(repository.GetText(10, "1", false, "1"), TStringList{"page raw"});
    EXPECT_EQ(repository.GetText(12, "1", true, "1"), TStringList{"must answer"});
    EXPECT_EQ(repository.GetText(16, "1", true, "1"), TStringList{"hint"});
    EXPECT_EQ(repository.GetText(19, "1", true, "1"), TStringList{"placeholder"});

    // The copies are the repository's own.
    SetText(static_cast<TTextAttribute*>(page.Attributes().FindAttribute("TTextAttribute"))->HtmlText(), "changed");
    // The page's text was changed after collecting; the old line proves that AddText cloned it.
    EXPECT_EQ(repository.GetText(10, "1", true, "1"), TStringList{"page html"});

    // A deep item chain is walked without recursion.
    const std::unique_ptr<TPageItem> deep = NewTestPage();
    TDrawingItem* last = &TopOf(*deep);
    // Each question becomes the child of the one before, giving a chain 200000 levels deep. A walk
    // with one call frame per level would risk running out of stack.
    for (int i = 0; i < 200000; ++i) {
        last = &AddPageQuestion(*last, i); // a bare question: no attribute, no text
    }
    // Only the last item carries a text, so finding its keys proves that the walk reached the
    // bottom.
    PutText(*last, 7, "deepest");
    TMultilingualRepository deepRepository;
    AddItemTexts(deepRepository, *deep);
    EXPECT_EQ(Keys(deepRepository.Texts()), (std::vector<std::string>{"7", "RAW_7"}));
}

// Texts 1, 2 and 3 sit on an ordinary page, a navigation page and a template page, so the
// resulting keys tell which kinds of page were gathered and in which order.
TEST(MultilingualRepositoryTest, TheSurveyGathersItsPagesNavigationPagesAndTemplatePages) {
    TSurvey survey;
    survey.AddLanguage(1, "fr", nullptr, "Français");
    survey.AddLanguage(2, "en", nullptr, "English");
    survey.Languages().DefaultKey = "9"; // names no language: repaired to the first
    TSurveyLogicBranch& root = survey.LogicTree();
    std::unique_ptr<TDrawingItem> page = NewTestPage();
    PutText(*page, 1, "first");
    // The address is taken before the move below, which leaves the local pointer null. It serves
    // later to ask for this page alone.
    const TDrawingItem* firstPage = page.get();
    auto first = std::make_unique<TSurveyLogicPage>(std::move(page));
    first->ID = 100;
    root.ThenList().Add("100", first.release());
    std::unique_ptr<TDrawingItem> navigationPage = NewTestPage(true);
    // Put on the top container, not on the page item, so the walk has to go below the root to find
    // it.
    PutText(TopOf(*navigationPage), 2, "navigation");
    auto navigation = std::make_unique<TSurveyLogicNavigationPage>(std::move(navigationPage));
    navigation->ID = 101;
    root.ThenList().Add("101", navigation.release());
    auto templatePage = TTemplatePageItem::CreateForFormat(0);
    PutText(*templatePage, 3, "template");
    survey.TemplatePages().Add("0", templatePage.release());

    // With nullptr every page is gathered: first those of the logic tree, then the template pages.
    const std::unique_ptr<TMultilingualRepository> all = survey.BuildMultilingualRepository(nullptr);
    EXPECT_EQ(Keys(all->Texts()), (std::vector<std::string>{"1", "RAW_1", "2", "RAW_2", "3", "RAW_3"}));
    // The languages are a copy, and the survey's default key was repaired on the way.
    EXPECT_EQ(Keys(all->Languages().Languages()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(all->Languages().DefaultKey, "1");
    // The repair reaches the survey's own languages too, not just the copy in the repository.
    EXPECT_EQ(survey.Languages().DefaultKey, "1");

    // With a page item given, only its texts are gathered; the navigation and template pages stay
    // out.
    const std::unique_ptr<TMultilingualRepository> one = survey.BuildMultilingualRepository(firstPage);
    EXPECT_EQ(Keys(one->Texts()), (std::vector<std::string>{"1", "RAW_1"}));

    // A survey with no languages or pages added is refused with an exception instead of giving an
    // empty repository.
    TSurvey none;
    EXPECT_THROW(none.BuildMultilingualRepository(nullptr), Exception);
}

TEST(MultilingualRepositoryTest, SavedFormAndReadBack) {
    TMultilingualRepository repository;
    repository.AddText(5, *Text("1", "five"), true);
    repository.AddText(5, *Text("1", "raw"), false);
    // An empty document is enough, since the test looks at its key and at the bytes of a second
    // save.
    repository.AddDocument(8, TMultiLingualDocument());
    TSurveyLanguages languages;
    FillTwoLanguages(languages);
    repository.SetLanguages(languages.Clone());

    TBytes written = WrittenEncoded(repository);
    // The 3 counts the properties, which come out as D, M, S although they were set as M, D, S,
    // with -1 for true. Then follow the coded text count, 2, and the first text's key, 5.
    TBytes head = Strs({"*", "3", "D=-1", "M=-1", "S=-1", "$2", "$5"});
    // Must stop the test on failure, because the next line would otherwise form an iterator past
    // the end.
    ASSERT_GE(written.size(), head.size());
    EXPECT_EQ(TBytes(written.begin(), written.begin() + static_cast<long>(head.size())), head);

    TMultilingualRepository back;
    EXPECT_EQ(LoadEncoded(written, back), 0);
    EXPECT_EQ(Keys(back.Texts()), (std::vector<std::string>{"5", "RAW_5"}));
    EXPECT_EQ(Keys(back.Documents()), (std::vector<std::string>{"8"}));
    EXPECT_EQ(Keys(back.Languages().Languages()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(back.Languages().DefaultKey, "1");
    EXPECT_EQ(back.GetText(5, "1", false, "1"), TStringList{"raw"});
    // Saving again must give the same bytes, which also covers content that the key comparisons
    // above do not look at.
    EXPECT_EQ(WrittenEncoded(back), written);

    // A cut stream leaves the repository as it was.
    TBytes cut(written.begin(), written.end() - 1);
    TMultilingualRepository kept;
    kept.AddText(1, *Text("1", "kept"), true);
    // With one byte missing at the end, the failure falls in the languages, the last section.
    // Texts and documents have been read by then, so the kept entry shows that nothing is replaced
    // before the whole read succeeds.
    EXPECT_THROW(LoadEncoded(cut, kept), Exception);
    EXPECT_EQ(Keys(kept.Texts()), (std::vector<std::string>{"1"}));

    // A count larger than the data is refused before anything is made.
    TMultilingualRepository huge;
    // Only M is set, so the text count comes right after the property list. It announces 99999
    // entries and no data follows.
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "M=-1", "$99999"}), huge), Exception);
}

} // namespace
} // namespace oxbrow
