/*
 * Exercises a survey through its public calls: each test builds a small TSurvey or list by hand,
 * runs one operation and checks what is left in the collections. The first tests cover images and
 * documents, the next ones visitor logs and page fingerprints, and the last ones question and
 * answer queries, layouts and respondent status logs. Objects are mostly built in a unique_ptr and
 * then released into a collection, so a test that needs one later takes a reference or pointer to
 * it first. Saved forms are compared as encoded strings, and then read back into a second object.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Digests.h"
#include "Commun/Documents.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "reporting/ReportVisitors.h"
#include "reporting/Reports.h"
#include "respondents/Respondent.h"
#include "styling/AttributeList.h"
#include "styling/ImageAttributes.h"
#include "survey/MultilingualRepository.h"
#include "survey/PagesToPublish.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLogic.h"
#include "tests/support/TestItemTables.h"
#include "tests/support/TestPages.h"
#include "tests/support/TestQuestions.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// The survey id is multiplied by zero, so it has no effect on the result. The ids come from a
// static counter that is shared by all calls in the process: the first call gives 1001, the next
// 1002.
int32_t NextImageID(int32_t surveyID) {
    static int32_t next = 1000;
    return surveyID * 0 + ++next;
}

// Files the image under the decimal text of its id, so id 900 gets the key "900". The collection
// receives the released pointer, and the returned reference is good only as long as the container
// stays in the survey.
TImageContainer& AddImage(TSurvey& survey, int32_t id, const std::string& mime, TBytes bytes = {}) {
    auto container = std::make_unique<TImageContainer>();
    container->ImageId = id;
    container->MimeType = mime;
    container->Bytes = std::move(bytes);
    // Taken before release() empties the unique_ptr, after which the container can no longer be
    // reached through it.
    TImageContainer& added = *container;
    survey.Images().Add(IntToStr(id), container.release());
    return added;
}

// The same bitmap bytes are stored under a known and an unknown type, so the type alone decides
// between a 3 by 2 picture and none. The third image has a known type but only three bytes, and it
// must end without a graphic instead of stopping the load.
TEST(SurveyImagesTest, PicturesDecodeInMemoryByTheirKnownTypeOnly) {
    TSurvey survey;
    const TBytes bitmap = picturebytes::Bitmap24(3, 2, [](int, int) { return 0xFF102030u; });
    TImageContainer& good = AddImage(survey, 1, "image/bmp", bitmap);
    TImageContainer& unknown = AddImage(survey, 2, "image/../../evil", bitmap);
    TImageContainer& broken = AddImage(survey, 3, "image/png", TBytes{1, 2, 3});
    survey.LoadImagePictures("no-such-placeholder.png");
    EXPECT_EQ(good.Picture.Width(), 3);
    EXPECT_EQ(good.Picture.Height(), 2);
    EXPECT_EQ(unknown.Picture.Graphic(), nullptr);
    EXPECT_EQ(broken.Picture.Graphic(), nullptr);
}

TEST(SurveyImagesTest, DuplicatesGoFromTheHighestPositionAndUnusedDocumentsAreListed) {
    TSurvey survey;
    for (int32_t id : {1, 2, 3, 4, 2}) {
        auto container = std::make_unique<TImageContainer>();
        container->ImageId = id;
        // The count before the add goes into the key, giving "1-0", "2-1", "3-2", "4-3" and "2-4".
        // The two images with id 2 thus have different keys, and only their ImageId makes them
        // duplicates.
        survey.Images().Add(IntToStr(id) + "-" + IntToStr(survey.Images().Count()), container.release());
    }
    survey.RemoveDuplicateImages();
    ASSERT_EQ(survey.Images().Count(), 4);
    // Shows which of the two was kept. Had the earlier one gone, position 1 would hold "3-2".
    EXPECT_EQ(survey.Images().KeyAt(1), "2-1");

    for (int32_t id : {7, 8}) {
        auto document = std::make_unique<TDocumentContainer>();
        document->SetId(id);
        survey.Documents().Add(IntToStr(id), document.release());
    }
    // Nothing in this survey refers to a document, so both go, and their ids come back in list
    // order.
    EXPECT_EQ(survey.RemoveUnusedDocuments(), (std::vector<int32_t>{7, 8}));
    EXPECT_EQ(survey.Documents().Count(), 0);
}

// Image 900 is named by an attribute on a page, 901 by nothing, and the flash attribute names an
// id 5 that the survey does not have. One page therefore covers a link that is found, a link that
// stays null and an image to remove.
TEST(SurveyImagesTest, AttributesAreLinkedToTheirContainersAndUnusedImagesGo) {
    TSurvey survey;
    TImageContainer& used = AddImage(survey, 900, "image/png");
    AddImage(survey, 901, "image/png");
    auto page = std::make_unique<TSurveyLogicPage>();
    page->ID = 10;
    TDrawingItem& item = AddTestItem(TopOf(*page->PageItem()), "TImageItem", 0, "");
    auto attribute = std::make_unique<TImageAttribute>();
    attribute->ImageId = 900;
    TImageAttribute& held = PutTestAttribute(item, std::move(attribute));
    auto missing = std::make_unique<TFlashAttribute>();
    missing->ImageId = 5;
    // The reference must be taken here, because the next line moves the attribute into the item's
    // list.
    TFlashAttribute& flash = *missing;
    item.Attributes().AddAttribute(std::move(missing));
    // An attribute counts as a use through its page, so the page has to be in the logic tree
    // before the survey is asked to link or remove images.
    survey.LogicTree().ThenList().Add("10", page.release());

    survey.LinkImages();
    EXPECT_EQ(held.GetContainer(), &used);
    EXPECT_EQ(flash.GetContainer(), nullptr);
    // Runs after the container checks, while the attribute on the page still names image 900. That
    // use keeps it in the list, and 901 goes.
    survey.RemoveUnusedImages();
    ASSERT_EQ(survey.Images().Count(), 1);
    EXPECT_EQ(survey.Images().KeyAt(0), "900");
}

// The addresses are compared, not the contents: the second request must hand back the container
// made by the first, and the count stays at 1.
TEST(SurveyImagesTest, ABuiltInPictureIsAddedOnce) {
    TSurvey survey;
    survey.NewMultipleImageIDFunction = NextImageID;
    TImageContainer& first = survey.AddImageFromResource("default_image_desktop_png");
    TImageContainer& second = survey.AddImageFromResource("default_image_desktop_png");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(survey.Images().Count(), 1);
    EXPECT_EQ(first.MimeType, "image/png");
}

// Six entries run in order against one report with id 3. Visitors 1 and 2 are inserted, 1 is
// renamed, an update for the absent 9 finds nothing, 2 is deleted, and the last entry targets a
// report 44 that does not exist. Only visitor 1 remains, under its new name.
TEST(SurveyVisitorLogTest, EntriesReachTheReportsVisitorsAndTheLogKeepsTheRest) {
    TSurvey survey;
    auto report = std::make_unique<THTMLReport>();
    report->ID = 3;
    // The rubric belongs to the report, so this reference stays usable after the report is
    // released into the survey below.
    TObjectCollection& visitors = report->DynRubric()->Visitors();
    survey.Reports().Add("3", report.release());

    // Builds one log entry and returns it as a raw pointer for the log's Add to take. The name is
    // used only when the entry carries a visitor record.
    const auto entry = [](int32_t target, int32_t visitor, uint8_t kind, const std::string& name) {
        auto log = std::make_unique<TLogReportVisitor>();
        log->TargetID = target;
        log->VisitorID = visitor;
        log->Kind = kind;
        // A delete entry needs only the ids of the report and the visitor, so its Visitor() stays
        // null.
        if (kind != rvlDelete) {
            auto record = std::make_unique<TReportVisitor>();
            record->ID = visitor;
            record->Respondent().Surname = name;
            log->SetVisitor(std::move(record));
        }
        return log.release();
    };
    TLogReportVisitorCollection log;
    log.Add("a", entry(3, 1, rvlInsert, "first"));
    log.Add("b", entry(3, 2, rvlInsert, "second"));
    log.Add("c", entry(3, 1, rvlUpdate, "renamed"));
    log.Add("d", entry(3, 9, rvlUpdate, "absent"));
    log.Add("e", entry(3, 2, rvlDelete, ""));
    log.Add("f", entry(44, 5, rvlInsert, "nowhere"));
    survey.ApplyReportVisitorLogs(log);

    ASSERT_EQ(visitors.Count(), 1);
    EXPECT_EQ(visitors.KeyAt(0), "1");
    EXPECT_EQ(dynamic_cast<TReportVisitor&>(*visitors.ObjectAt(0)).Respondent().Surname, "renamed");
    // Positions 3 and 5 are the entries "d" and "f", the two that found no place to go. Their
    // records must still be with the log after the apply.
    EXPECT_NE(log.EntryAt(3)->Visitor(), nullptr); // the log frees what it kept
    EXPECT_NE(log.EntryAt(5)->Visitor(), nullptr);
}

TEST(SurveyVisitorLogTest, LogSaveForm) {
    TLogReportVisitorCollection log;
    auto entry = std::make_unique<TLogReportVisitor>();
    entry->LogID = 4;
    entry->VisitorID = 6;
    entry->TargetID = 3;
    entry->Kind = rvlDelete;
    log.Add("k", entry.release());
    // The list writes its own three properties first, then the number of entries, then each key
    // followed by that entry's properties. In the entry, I=3 is the target, L=4 the log id, R=6
    // the visitor and T=2 the kind.
    const TBytes expected = Strs({"*", "3", "C=-1", "E=-1", "G=-1", "$1", "$k", "*", "4", "I=3", "L=4", "R=6", "T=2"});
    EXPECT_EQ(WrittenEncoded(log), expected);
    TLogReportVisitorCollection read;
    EXPECT_EQ(LoadEncoded(expected, read), 0);
    EXPECT_EQ(read.EntryAt(0)->Visitor(), nullptr);
    EXPECT_EQ(read.LastLogID, -1);
    // Without C the entries stay.
    EXPECT_EQ(LoadEncoded(Strs({"*", "1", "E=0"}), read), 0);
    EXPECT_EQ(read.Count(), 1);
    EXPECT_FALSE(read.EndFlag);
}

// The first half pins how P and H are computed, repeated and cleared. The second half saves a set
// of pages and reads it back.
TEST(PagesToPublishTest, FingerprintFollowsThePageAndTheText) {
    const std::unique_ptr<TPageItem> pageItem = NewTestPage();
    TPageItem& page = *pageItem;
    page.Name = "P1";
    TPageTORepublish entry;
    entry.Page = &page;
    entry.ComputeFingerprint("Title");
    EXPECT_FALSE(entry.P.empty());
    // H is the hex MD5 of P, the title and a fixed version suffix, joined by underscores. A change
    // to any of these parts changes H, as the title "Other" shows further down.
    EXPECT_EQ(entry.H, MD5DigestToHex(MD5OfText(entry.P + "_Title_14.0.3-471")));
    const std::string firstH = entry.H;
    entry.ComputeFingerprint("Title");
    EXPECT_EQ(entry.H, firstH);
    entry.ComputeFingerprint("Other");
    EXPECT_NE(entry.H, firstH);
    // Without a page there is nothing to fingerprint: both strings must become empty, and the
    // values from the earlier call must not linger.
    entry.Page = nullptr;
    entry.ComputeFingerprint("Title");
    EXPECT_EQ(entry.P, "");
    EXPECT_EQ(entry.H, "");

    TObjectCollection pages(0);
    // The page still belongs to pageItem, so this list, created with 0, holds only its address and
    // must not free it.
    pages.Add("10", &page);
    TPagesToPublish set;
    set.S = "Title";
    set.AddPages(pages, "Title");
    TPagesToPublish read(true);
    EXPECT_EQ(LoadEncoded(WrittenEncoded(set), read), 0);
    EXPECT_EQ(read.S, "Title");
    ASSERT_EQ(read.Pages().Count(), 1);
    const auto& readEntry = dynamic_cast<const TPageTORepublish&>(*read.Pages().ObjectAt(0));
    // The page pointer does not survive saving. An entry that was read back carries its
    // fingerprint only, which is enough to compare it with a newly computed one.
    EXPECT_EQ(readEntry.Page, nullptr);
    EXPECT_EQ(readEntry.H, dynamic_cast<const TPageTORepublish&>(*set.Pages().ObjectAt(0)).H);
}

} // namespace
} // namespace oxbrow

namespace oxbrow {
namespace {

// On each page the third question lies highest (top 5), and the other two share top 40 with lefts
// 50 and 10. Page 10 therefore gives 13, 12, 11 and page 20 gives 23, 22, 21. Question 99 comes
// from the NG list and follows all page questions.
TEST(SurveyQueriesTest, PageQuestionsComeTopThenLeftAndPagesInLogicOrder) {
    TSurvey survey;
    for (int32_t pageId : {10, 20}) {
        auto page = std::make_unique<TSurveyLogicPage>();
        page->ID = pageId;
        TDrawingItem& item = *page->PageItem();
        item.Rect = {0, 0, 500, 500};
        TopOf(item).Rect = {0, 0, 500, 500};
        AddPageQuestion(TopOf(item), pageId + 1).Rect = {50, 40, 100, 60};
        AddPageQuestion(TopOf(item), pageId + 2).Rect = {10, 40, 40, 60};
        AddPageQuestion(TopOf(item), pageId + 3).Rect = {0, 5, 40, 20};
        survey.LogicTree().ThenList().Add(IntToStr(pageId), page.release());
    }
    survey.QuestionsNG().Add("99", NewTestQuestion(99).release());
    TSurvey::TQuestionSources sources;
    sources.Pages = true;
    sources.NG = true;
    const auto questions = survey.GetQuestionItems(sources);
    std::vector<std::string> keys;
    for (int i = 0; i < questions->Count(); ++i) {
        keys.push_back(questions->KeyAt(i));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"13", "12", "11", "23", "22", "21", "99"}));
}

// A group question's answers belong to its rows: with own answers only it is left out, and the
// rows inside it are not.
TEST(SurveyQueriesTest, OwnAnswersOnlyLeavesOutQuestionsWhoseAnswersAreNotTheirOwn) {
    TSurvey survey;
    auto page = std::make_unique<TSurveyLogicPage>();
    page->ID = 10;
    TDrawingItem& item = *page->PageItem();
    item.Rect = {0, 0, 500, 500};
    TopOf(item).Rect = {0, 0, 500, 500};
    AddPageQuestion(TopOf(item), 1, "TSingleChoiceQuestionItem").Rect = {10, 10, 400, 100};
    TQuestionItem& grid = AddPageQuestion(TopOf(item), 2, "TGroupQuestionItem");
    grid.Rect = {10, 200, 400, 400};
    // Added to the grid and not to the page's container, so it is reached only through its parent.
    // It must still be listed when the grid itself is left out.
    AddPageQuestion(grid, 3, "TSingleChoiceQuestionItem").Rect = {20, 210, 390, 300};
    survey.LogicTree().ThenList().Add("10", page.release());
    // Runs the query with the given flag and joins the keys with commas, so that membership and
    // order are checked in one string.
    const auto keys = [&survey](bool ownAnswersOnly) {
        TSurvey::TQuestionSources sources;
        sources.Pages = true;
        sources.OwnAnswersOnly = ownAnswersOnly;
        const auto questions = survey.GetQuestionItems(sources);
        std::string all;
        for (int i = 0; i < questions->Count(); ++i) {
            all += (i > 0 ? "," : "") + questions->KeyAt(i);
        }
        return all;
    };
    EXPECT_EQ(keys(false), "1,2,3");
    EXPECT_EQ(keys(true), "1,3");
}

TEST(SurveyQueriesTest, InvisibleItemsComeFirstAndBySiblingPosition) {
    // Pictures that are stored with the page but never shown.
    TTopContainerItem root;
    TDrawingItem* visible = &AddTestItem(root, "TTextItem", 0, "");
    TDrawingItem* hidden1 = &AddTestItem(root, "TNonVisibleImageItem", 0, "");
    TDrawingItem* hidden2 = &AddTestItem(root, "TNonVisibleImageItem", 0, "");
    // The visible item was added first and would win by sibling position, so -1 here shows that
    // being invisible counts before position.
    EXPECT_EQ(TSurvey::CompareDrawingItemPosition(*hidden1, *visible), -1);
    EXPECT_EQ(TSurvey::CompareDrawingItemPosition(*visible, *hidden1), 1);
    // Both are invisible, so their order among the siblings decides: hidden2 was added after
    // hidden1. An item compared with itself gives 0, as a sort needs.
    EXPECT_EQ(TSurvey::CompareDrawingItemPosition(*hidden2, *hidden1), 1);
    EXPECT_EQ(TSurvey::CompareDrawingItemPosition(*hidden1, *hidden1), 0);
}

} // namespace
} // namespace oxbrow

#include "items/InputAnswerItems.h"
#include "items/QuestionItem.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/LogRespondentStatus.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {
namespace {

// Answer 3 has top 10 and comes first. Answers 1 and 2 share top 50, so their lefts, 100 and 10,
// put 2 before 1. They are added in the order 1, 2, 3 so that an unsorted result would fail.
TEST(SurveyQueriesTest, SortedAnswersComeTopThenLeft) {
    TQuestionItem question;
    question.Rect = {0, 0, 400, 400};
    const std::vector<std::pair<int32_t, TRect>> answers = {
        {1, {100, 50, 150, 70}}, {2, {10, 50, 60, 70}}, {3, {10, 10, 60, 30}}};
    for (const auto& [id, rect] : answers) {
        auto box = std::make_unique<TTextBoxItem>();
        box->SetAnswerId(id);
        box->Rect = rect;
        question.AddChild(box.release());
    }
    const auto sorted = TSurvey::GetSortedAnswerItems(question, false);
    std::vector<std::string> keys;
    for (int i = 0; i < sorted->Count(); ++i) {
        keys.push_back(sorted->KeyAt(i));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"3", "2", "1"}));
}

TEST(SurveyQueriesTest, LargeResultsFindTheFirstItemOfARepeatedId) {
    // Sixty items, id 5 twice: past fifty a lookup must still find the earlier one.
    TQuestionItem question;
    question.Rect = {0, 0, 400, 400};
    TQuestionCollec questions(0, true, true, false);
    // Owns the questions, while the collection above gets only their addresses.
    std::vector<std::unique_ptr<TQuestionItem>> computed;
    TDrawingItem* firstAnswer = nullptr;
    TDrawingItem* firstQuestion = nullptr;
    for (int32_t n = 0; n < 60; ++n) {
        // The item at 40 repeats id 5, so the ids run from 0 to 59 with 40 missing and 5 present
        // at positions 5 and 40.
        const int32_t id = n == 40 ? 5 : n;
        auto box = std::make_unique<TTextBoxItem>();
        box->SetAnswerId(id);
        // Remembers the box made at position 5 before it is released to the question. The repeat
        // at position 40 does not overwrite it.
        firstAnswer = n == 5 ? box.get() : firstAnswer;
        question.AddChild(box.release());
        computed.push_back(NewTestQuestion(id, "TComputedNumericQuestionItem"));
        firstQuestion = n == 5 ? computed.back().get() : firstQuestion;
        questions.Add(IntToStr(id), computed.back().get());
    }
    // The boxes are given no rectangles, so their place on the page does not tell the two with id
    // 5 apart, and the one added first must be found. Only the pointer is compared, since the
    // result list is a temporary.
    EXPECT_EQ(firstAnswer, TSurvey::GetSortedAnswerItems(question, false)->FindByKey("5"));
    EXPECT_EQ(firstQuestion, TSurvey::GetComputedQuestionItems(questions)->FindByKey("5"));
}

TEST(SurveyQueriesTest, LayoutsArePreparedForEverySurveyLanguageUnlessPagesAreSkipped) {
    // A text block that records the languages it is prepared in.
    class TRecorder : public TTextItem {
    public:
        // Notes the call and ignores the canvas, which is why the test can pass a null one. Each
        // note reads "language/fallback", with "/mail" added for an email layout.
        void PrepareTree(TCanvas*, std::string_view language, std::string_view fallback, bool forEmail,
                         bool) override {
            Calls.push_back(std::string(language) + "/" + std::string(fallback) + (forEmail ? "/mail" : ""));
        }
        std::unique_ptr<TDrawingItem> Clone() const override { return std::make_unique<TRecorder>(); }
        std::vector<std::string> Calls;
    };
    TSurvey survey;
    survey.AddLanguage(1, "en", nullptr, "English");
    survey.AddLanguage(2, "fr", nullptr, "French");
    auto page = std::make_unique<TSurveyLogicPage>();
    // Kept as a raw pointer because the page's container takes the item. It is read only while the
    // survey, and with it the page, exists.
    auto* recorder = new TRecorder;
    TopOf(*page->PageItem()).AddChild(recorder);
    survey.LogicTree().ThenList().Add("10", page.release());
    survey.UpdateItemLayouts(nullptr, true);
    EXPECT_TRUE(recorder->Calls.empty());
    survey.UpdateItemLayouts(nullptr, false);
    // Languages are passed by key, not by ISO code. Each is prepared once with language 1 as the
    // fallback, and language 1 itself is prepared with the same key twice.
    EXPECT_EQ(recorder->Calls, (std::vector<std::string>{"1/1", "2/1"}));
}

// Campaign 77 is not in the survey and campaign 5 is. Both get the same kind of insert entry for
// status 3, so the only difference between them is whether the campaign is found.
TEST(SurveyQueriesTest, StatusLogsReachTheirCampaignsAndOthersAreSkipped) {
    TSurvey survey;
    auto campaign = std::make_unique<TCampaign>();
    campaign->Settings.ID = 5;
    campaign->SetRespondentStatuses(new TCampaignStatuses, true);
    TCampaign& held = *campaign;
    survey.Campaigns().Add("5", campaign.release());

    TLogRespondentStatusCollection logs;
    std::vector<std::unique_ptr<TLogRespondentStatus>> entries;
    for (const char* campaignKey : {"77", "5"}) {
        auto list = std::make_unique<TObjectCollection>(0);
        const int32_t campaignId = std::stoi(campaignKey);
        entries.push_back(TLogRespondentStatus::CreateEntry(40, 3, campaignId, lsmInsert,
                                                            std::make_shared<TRespondentStatus>(3)));
        // The entry stays owned by the entries vector, and the list, created with 0, holds only
        // its address.
        list->Add("3", entries.back().get());
        logs.Add(campaignKey, list.release());
    }
    std::vector<int32_t> inserted;
    survey.ApplyRespondentStatusLogs(
        logs,
        [&](const TRespondentStatus*, std::string_view action, int32_t statusId, int32_t campaignId, int32_t) {
            if (action == "Insert") {
                // Packs campaign and status into one number: campaign 5 with status 3 gives 503.
                // An insert reported for campaign 77 would show up as 7703.
                inserted.push_back(campaignId * 100 + statusId);
            }
        },
        nullptr, nullptr);
    EXPECT_EQ(inserted, std::vector<int32_t>{503});
    // The callback alone is not enough: the status must also have arrived in the campaign's own
    // collection.
    EXPECT_EQ(held.GetRespondentStatuses()->Count(), 1);
}

} // namespace
} // namespace oxbrow
