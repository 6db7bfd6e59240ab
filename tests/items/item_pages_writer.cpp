// Writes the HTML of the page items into a folder, for the checks that run outside the unit tests
// (an HTML5 parser, a real browser): one file per fragment ("<class>-<rendering>.html") and one
// page of answer items ("page.html") with its style sheet, as the items leave them: with their
// serve-time tags, which the checking scripts fill as the serving code would.
//
//     item_pages_writer <folder>
#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "items/AnalysisQuestions.h"
#include "items/AnswerImage.h"
#include "items/AnswerItems.h"
#include "items/CascadingItems.h"
#include "items/CascadingQuestion.h"
#include "items/ClassificationItems.h"
#include "items/Containers.h"
#include "items/DateItems.h"
#include "items/DerivedDataQuestions.h"
#include "items/DnDItems.h"
#include "items/DnDQuestions.h"
#include "items/EmailQuestionLink.h"
#include "items/GroupQuestions.h"
#include "items/ImageChoiceQuestions.h"
#include "items/ImageContainers.h"
#include "items/ImageItems.h"
#include "items/InputAnswerItems.h"
#include "items/LinkButtons.h"
#include "items/PageBlocks.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/QuestionItem.h"
#include "items/RatingItems.h"
#include "items/SliderItems.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "items/UploadItems.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/CascadingQuestionIndex.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RatingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"

using namespace oxbrow;

namespace {

// Questions are made by the factory, without the children their constructors add.
TDrawingItem& AddQuestion(TDrawingItem& page, int32_t id, const char* className, TRect rect, int32_t titleId) {
    // Clearing the children makes the title child 0, with the answers after it in the order they
    // are added. Later code counts on that order, for example when BuildWidgets fetches the
    // calendar picture of the date question as child 2.
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    item->ClearChildren();
    // The cast to a reference throws std::bad_cast when the class name stands for an item that is
    // no question, and the handler in main reports it.
    dynamic_cast<TQuestionItem&>(*item).SetQuestionId(id);
    TDrawingItem& question = AddItemTo(page, std::move(item), rect);
    // The title spans the full width of the question, in the question's own coordinates. Question
    // 3, from 10 to 410 across the page, gets a title from 0 to 400 that is 20 high. Answers
    // therefore start at 30 in most questions.
    auto& title = AddItemTo(question, std::make_unique<TTextItem>(), {0, 0, rect.Right - rect.Left, 20});
    Attr<TTextAttributeBase>(title, "TTextAttribute").ID = titleId;
    return question;
}

// Adds an answer item of class T to the question and returns it, so that the caller can set
// further attributes on it. The rectangle is relative to the question, and an empty one serves for
// answers that have no place of their own.
template <class T> T& AddAnswer(TDrawingItem& question, int32_t id, TRect rect, int32_t textId = 0) {
    T& answer = AddItemTo(question, std::make_unique<T>(), rect);
    answer.SetAnswerId(id);
    // Not each answer class has a text attribute, so it is looked up and left alone when missing.
    // Where it does exist, a call without a text id writes 0 into it.
    if (auto* text = dynamic_cast<TTextAttributeBase*>(answer.Attributes().FindAttribute("TTextAttribute"))) {
        text->ID = textId;
    }
    return answer;
}

// The page of the browser check: one question of each answer kind, a picture and a button bar.
void BuildPage(TPageItem& page) {
    page.Rect = {0, 0, 760, 900};
    auto& single = AddQuestion(page, 3, "TSingleChoicePlusOtherQuestionItem", {10, 10, 410, 130}, 300);
    AddAnswer<TOptionButtonItem>(single, 7, {10, 30, 210, 50}, 301);
    AddAnswer<TOptionButtonItem>(single, 8, {10, 60, 210, 80}, 302);
    // The third answer is a text box instead of an option button, which gives the "other" answer
    // of this question. It is added without a text id.
    AddAnswer<TTextBoxItem>(single, 9, {10, 90, 210, 110});

    auto& multiple = AddQuestion(page, 4, "TMultipleChoiceQuestionItem", {10, 140, 410, 260}, 400);
    // The list holds answer ids as text. "13" has to match the id of the last check box added
    // below; change one and the other must follow.
    Attr<TmultipleExclusiveChoiceQuestionAttribute>(multiple, "TmultipleExclusiveChoiceQuestionAttribute").L = {"13"};
    AddAnswer<TCheckBoxItem>(multiple, 11, {10, 30, 210, 50}, 401);
    AddAnswer<TCheckBoxItem>(multiple, 12, {10, 60, 210, 80}, 402);
    AddAnswer<TCheckBoxItem>(multiple, 13, {10, 90, 210, 110}, 403);

    auto& open = AddQuestion(page, 5, "TOpenQuestionItem", {10, 270, 410, 370}, 500);
    auto& area = AddAnswer<TTextBoxItem>(open, 15, {10, 30, 390, 90});
    // Only this box has the flag set. Box 16 of the next question leaves it at its default, so
    // both forms of the text box get written.
    Attr<TInputTextAttribute>(area, "TInputTextAttribute").M = true;
    auto& line = AddQuestion(page, 6, "TOpenQuestionItem", {10, 380, 410, 440}, 600);
    AddAnswer<TTextBoxItem>(line, 16, {10, 30, 390, 50});

    auto& combo = AddQuestion(page, 8, "TCustomQuestionItem", {10, 450, 410, 510}, 800);
    auto& box = AddAnswer<TComboBoxItem>(combo, 20, {10, 30, 210, 52});
    Attr<TAnswerListAttribute>(box, "TAnswerListAttribute").A = {"Red", "Green & <blue>", " Light  blue ", "Print&copy service"};
    AddAnswer<TNonVisibleTextItem>(combo, 21, {});

    auto& choose = AddQuestion(page, 10, "TSingleChoiceComboQuestionItem", {10, 520, 410, 580}, 1000);
    AddAnswer<TComboBoxForSCCQIItem>(choose, 25, {10, 30, 210, 52});

    auto& picture = AddItemTo(page, std::make_unique<TImageItem>(), {420, 10, 620, 110});
    Attr<TImageAttribute>(picture, "TImageAttribute").ImageId = 5;
    Attr<TImageAttribute>(picture, "TImageAttribute").Width = 200;
    Attr<TImageAttribute>(picture, "TImageAttribute").Height = 100;
    // The quotes would end an HTML attribute early if they were written as they stand, and the
    // link below adds quotes and a bare ampersand for the same check.
    Attr<TImageAttribute>(picture, "TImageAttribute").AltText = "A \"sample\" <picture>";
    Attr<TLinkAttribute>(picture, "TLinkAttribute").U = "https://example.invalid/?a=1&b=\"2\"";

    auto& bar = AddItemTo(page, std::make_unique<TNavigationBarItem>(), {10, 600, 610, 640});
    // The three buttons differ in action and picture: action 0 has picture 100, action 1 has 101
    // and action 2 has 102.
    for (int action : {0, 1, 2}) {
        auto& button = AddItemTo(bar, std::make_unique<TButtonItem>());
        Attr<TActionAttribute>(button, "TActionAttribute").A = static_cast<uint8_t>(action);
        auto& image = Attr<TImageAttribute>(button, "TImageAttribute");
        image.ImageId = 100 + action;
        image.Width = 120;
        image.Height = 30;
    }
    // This runs after the loop, when the bar already holds its three buttons, which were added
    // without a rectangle. The values repeat those given to AddItemTo, so the two must be changed
    // together.
    bar.SetAbsoluteRect({10, 600, 610, 640});
    auto& text = AddItemTo(page, std::make_unique<TTextItem>(), {420, 120, 620, 160});
    Attr<TTextAttributeBase>(text, "TTextAttribute").ID = 900;

    // A matrix with a text row and a picture row.
    auto& group = AddQuestion(page, 11, "TGroupQuestionItem", {420, 170, 620, 270}, 1100);
    auto& textRow = AddItemTo(group, std::make_unique<TGroupAnswerItem>(true), {10, 30, 190, 50});
    textRow.SetAnswerId(30);
    Attr<TTextAttributeBase>(textRow, "TTextAttribute").ID = 1101;
    auto& pictureRow = AddItemTo(group, std::make_unique<TGroupAnswerItem>(true), {10, 60, 190, 90});
    pictureRow.SetAnswerId(31);
    Attr<TTextAttributeBase>(pictureRow, "TTextAttribute").ID = 1102;
    // This display type together with a picture id makes the row a picture row; the text row above
    // sets neither. The download button with a picture in BuildWidgets uses the same value.
    Attr<TFormFieldDisplayTypeAttribute>(pictureRow, "TFormFieldDisplayTypeAttribute").DT = 1;
    Attr<TImageAttribute>(pictureRow, "TImageAttribute").ImageId = 7;
    Attr<TImageAttribute>(pictureRow, "TImageAttribute").AltText = "Row \"two\" <b>";
}

// The page of the widgets: a slider, drag-and-drop questions, a date question with its picker,
// rating widgets, an upload answer, link buttons, a blank item and a picture area.
void BuildWidgets(TPageItem& page) {
    page.Rect = {0, 0, 760, 1200};
    auto& slider = AddQuestion(page, 20, "TSliderQuestionItem", {10, 10, 410, 110}, 2000);
    AddItemTo(slider, std::make_unique<TSliderItem>(), {0, 30, 300, 60});
    // The slider question carries three hidden picture holders, with pictures 60 to 62, besides
    // the slider itself.
    for (int i = 0; i < 3; ++i) {
        auto& holder = AddItemTo(slider, std::make_unique<TNonVisibleImageItem>());
        Attr<TImageAttribute>(holder, "TImageAttribute").ImageId = 60 + i;
    }
    // Five answers with ids 201 to 205 and texts 2010 to 2014. They have empty rectangles, as the
    // slider item takes up the visible area.
    for (int i = 0; i < 5; ++i) {
        AddAnswer<TSliderAnswerItem>(slider, 201 + i, {}, 2010 + i);
    }

    auto& single = AddQuestion(page, 21, "TDnDSingleChoiceQuestionItem", {10, 120, 410, 240}, 2100);
    Attr<TTextAttributeBase>(AddItemTo(single, std::make_unique<TDnDSingleChoiceDropAreaItem>(), {10, 30, 190, 110}),
                             "TTextAttribute")
        .ID = 2101;
    AddAnswer<TDnDSingleChoiceAnswerItem>(single, 211, {220, 30, 380, 60}, 2111);
    AddAnswer<TDnDSingleChoiceAnswerItem>(single, 212, {220, 70, 380, 100}, 2112);

    auto& multiple = AddQuestion(page, 26, "TDnDMultipleChoiceQuestionItem", {10, 250, 410, 370}, 2600);
    Attr<TTextAttributeBase>(AddItemTo(multiple, std::make_unique<TDnDMultipleChoiceDropAreaItem>(),
                                       {10, 30, 190, 110}),
                             "TTextAttribute")
        .ID = 2601;
    AddAnswer<TDnDMultipleChoiceAnswerItem>(multiple, 261, {220, 30, 380, 60}, 2611);
    AddAnswer<TDnDMultipleChoiceAnswerItem>(multiple, 262, {220, 70, 380, 100}, 2612);

    // A drag-and-drop rank: two cards (51, 52) with one hidden option per rank, two ranks and their
    // drop areas beside the rank question.
    auto& rank = AddItemTo(page, std::make_unique<TDnDRankQuestionItem>(false, 2), {10, 520, 410, 550});
    // This question is not made by AddQuestion, because that would clear the children. The two
    // rank rows that the constructor adds are needed below, where they are fetched as children 0
    // and 1; the title is therefore added after them.
    rank.SetQuestionId(50);
    // The ids as text of the two card questions, which get 51 and 52 in the loop below. The list
    // and the loop have to agree.
    Attr<TQuestionIDListAttribute>(rank, "TQuestionIDListAttribute").L = {"51", "52"};
    Attr<TTextAttributeBase>(AddItemTo(rank, std::make_unique<TTextItem>(), {0, 0, 400, 20}), "TTextAttribute").ID =
        5000;
    TDnDRankSingleChoiceQuestionItem* cards[2] = {};
    for (int i = 0; i < 2; ++i) {
        // Each card is a question of its own on the page, beside the rank question and not inside
        // it. The cards are stacked 50 apart: the first from 560 to 590, the second from 610 to
        // 640.
        auto& card = AddItemTo(page, std::make_unique<TDnDRankSingleChoiceQuestionItem>(2),
                               {10, 560 + 50 * i, 200, 590 + 50 * i});
        card.SetQuestionId(51 + i);
        Attr<TTextAttributeBase>(card, "TTextAttribute").ID = 5100 + 100 * i;
        for (int k = 0; k < 2; ++k) {
            // The card's constructor has already made one option per rank, so only the ids are
            // set. Card 51 gets 511 and 512, card 52 gets 521 and 522; the last digit is the rank.
            dynamic_cast<TAnswerItem&>(*card.GetChild(k)).SetAnswerId(10 * (51 + i) + k + 1);
        }
        cards[i] = &card;
    }
    // Needs the finished cards from the loop above. Row k is tied to option k of every card: row 0
    // to answers 511 and 521, row 1 to 512 and 522.
    for (int k = 0; k < 2; ++k) {
        auto& row = dynamic_cast<TDnDRankAnswerItem&>(*rank.GetChild(k));
        // The rank counts from 1 while k counts from 0. It is set before the row is applied to the
        // answers, so that the row is complete by then.
        Attr<TDnDRankAnswerIDListAttribute>(row, "TDnDRankAnswerIDListAttribute").Rank = k + 1;
        for (TDnDRankSingleChoiceQuestionItem* card : cards) {
            row.ApplyToAnswer(dynamic_cast<TAnswerItem*>(card->GetChild(k)));
        }
        auto& area = AddItemTo(page, std::make_unique<TDnDRankDropAreaItem>(), {220, 560 + 50 * k, 400, 600 + 50 * k});
        // The drop area has the same number as the rank of its row, 1 or 2.
        area.ID = k + 1;
        Attr<TTextAttributeBase>(area, "TTextAttribute").ID = 5010 + k;
    }

    // Picture choices: a single and a multiple image question and a matrix of picture rows.
    static TImageContainer choicePictures[2];
    // The questions below are given pointers to these two pictures, and the page is still used
    // after this function has returned. Static storage keeps the addresses valid. Each build of
    // the page writes the same ids again, so repeated calls do not disturb one another.
    choicePictures[0].ImageId = 81;
    choicePictures[1].ImageId = 82;
    const std::vector<TImageContainer*> images{&choicePictures[0], &choicePictures[1]};
    const TStringList names{"first", "second"};
    auto& singleImage = AddItemTo(page, std::make_unique<TSingleChoiceImageQuestionItem>(false, 2, images, &names, true),
                                  {420, 240, 740, 340});
    auto& multipleImage = AddItemTo(
        page, std::make_unique<TMultipleChoiceImageQuestionItem>(false, 2, images, nullptr, false), {420, 350, 740, 450});
    auto& groupImage =
        AddItemTo(page, std::make_unique<TGroupImageQuestionItem>(false, 2, images, &names, false), {420, 460, 740, 560});
    int32_t questionId = 27;
    // The three image questions have different classes and are handled through their common base.
    // They get the ids 27, 28 and 29, and their constructors have already made the two answers, so
    // these are fetched and not added.
    for (TQuestionItem* question : std::initializer_list<TQuestionItem*>{&singleImage, &multipleImage, &groupImage}) {
        question->SetQuestionId(questionId);
        for (int i = 0; i < 2; ++i) {
            auto& answer = dynamic_cast<TAnswerItem&>(*question->GetChild(i));
            answer.SetAnswerId(10 * questionId + i + 1);
            // The first picture lies from 10 to 150 and the second from 160 to 300. The width of
            // 140 and the height of 80 set below match this rectangle and should change with it.
            answer.Rect = {10 + 150 * i, 10, 150 + 150 * i, 90};
            Attr<TImageAttribute>(answer, "TImageAttribute").Width = 140;
            Attr<TImageAttribute>(answer, "TImageAttribute").Height = 80;
        }
        ++questionId;
    }

    // Questions that are never shown: derived data, address book, analysis, recoded and
    // classification questions.
    int32_t hiddenId = 40;
    // The five questions get the ids 40 to 44 in this order. Each is 4 high and 5 below the one
    // before: question 40 runs from 570 to 574, question 44 from 590 to 594.
    for (const char* className : {"TDiffDataQuestionItem", "TABQuestionItem", "TAnalysisQuestionItem",
                                  "TRecodedQuestionItem", "TClassificationQuestionItem"}) {
        AddQuestion(page, hiddenId, className, {420, 570 + 5 * (hiddenId - 40), 620, 574 + 5 * (hiddenId - 40)},
                    100 * hiddenId);
        ++hiddenId;
    }
    // The last child of the page is the classification question only because it is the last name
    // in the loop above. Adding an item in between, or reordering the names, would put this answer
    // into another question.
    AddAnswer<TClassificationAnswerItem>(*page.GetChild(page.ChildCount() - 1), 441, {});

    // The e-mail link of a single-choice question: its answer pictures in a table.
    auto linked = std::make_unique<TSingleChoiceQuestionItem>(false, 0);
    linked->SetQuestionId(45);
    // The answers have to be added before the question is moved into the link below, since the
    // pointer is null after the move. The question never becomes a child of the page; the link
    // takes it over.
    for (int i = 0; i < 2; ++i) {
        AddAnswer<TOptionButtonItem>(*linked, 451 + i, {10, 30 + 30 * i, 210, 50 + 30 * i}, 4510 + i);
    }
    auto& link = AddItemTo(page, std::make_unique<TEmailQuestionLink>(std::move(linked)), {420, 610, 740, 680});
    for (int i = 0; i < 2; ++i) {
        auto answerImage = std::make_unique<TAnswerImage>();
        // A picture is tied to its answer by id, so 451 and 452 repeat the ids given to the option
        // buttons above.
        answerImage->AnswerId = 451 + i;
        auto image = std::make_unique<TImageAttribute>();
        image->ImageId = 83 + i;
        image->Width = 60;
        image->Height = 40;
        answerImage->SetImage(std::move(image));
        link.AddAnswerImage(std::move(answerImage));
    }

    auto& date = AddQuestion(page, 22, "TOpenDateQuestionItem", {10, 380, 410, 440}, 2200);
    auto& box = AddAnswer<TTextBoxItem>(date, 221, {10, 30, 150, 50});
    Attr<TInputTextAttribute>(box, "TInputTextAttribute").F = "jj/mm/aaaa";
    Attr<TImageAttribute>(AddItemTo(date, std::make_unique<TCalendarImageItem>(), {160, 30, 180, 50}),
                          "TImageAttribute")
        .ImageId = 70;
    // These 21 texts, with the ids 2220 to 2240, follow the title, the text box and the calendar
    // picture, so they are children 3 to 23 of the question.
    for (int i = 0; i < 21; ++i) {
        Attr<TTextAttributeBase>(AddItemTo(date, std::make_unique<TCalendarTextItem>()), "TTextAttribute").ID =
            2220 + i;
    }

    auto& upload = AddQuestion(page, 25, "TUploadQuestionItem", {10, 450, 410, 510}, 2500);
    AddAnswer<TUploadAnswerItem>(upload, 251, {10, 30, 310, 50});

    auto& download = AddItemTo(page, std::make_unique<TDownloadDocumentItem>(), {420, 10, 620, 40});
    Attr<TTextAttributeBase>(download, "TTextAttribute").ID = 2700;
    Attr<TDocumentAttribute>(download, "TDocumentAttribute").DocumentId = 12;
    auto& pictureButton = AddItemTo(page, std::make_unique<TDownloadDocumentItem>(), {420, 50, 620, 90});
    Attr<TFormFieldDisplayTypeAttribute>(pictureButton, "TFormFieldDisplayTypeAttribute").DT = 1;
    Attr<TImageAttribute>(pictureButton, "TImageAttribute").ImageId = 71;
    Attr<TDocumentAttribute>(pictureButton, "TDocumentAttribute").DocumentId = 13;
    AddItemTo(page, std::make_unique<TBlankItem>(), {420, 100, 620, 120});
    auto& pictures = AddItemTo(page, std::make_unique<TMultipleImageContainerItem>(true), {420, 130, 620, 230});
    // The area is told to hold two pictures, but only the first one is given a picture id.
    pictures.ImageNumber = 2;
    Attr<TImageAttribute>(*pictures.GetFirstImage(), "TImageAttribute").ImageId = 72;
    // Runs once all items are on the page, so that each is prepared with its children and
    // attributes in place. An item added after this loop would be left out. Of the three builders
    // only this one makes the call.
    for (int i = 0; i < page.ChildCount(); ++i) {
        page.GetChild(i)->PrepareTree(nullptr, "en", "en", false, false);
    }
    // Pictures without a stored picture keep a size of their own.
    auto& calendar = Attr<TImageAttribute>(*date.GetChild(2), "TImageAttribute");
    // Child 2 is the calendar picture, after the title and the text box. The size is set after the
    // preparation, so nothing done there to picture sizes can replace it; 20 by 20 equals the
    // rectangle given above.
    calendar.Width = calendar.Height = 20;
}

// The rating widgets, on a page of their own: their script library is not the other pages' one.
void BuildRatings(TPageItem& page) {
    page.Rect = {0, 0, 760, 400};
    // The container is added before the two questions, although it lies below them, because it has
    // to be the first child of the page for the cascading question inside it to be found.
    auto& top = AddItemTo(page, std::make_unique<TTopContainerItem>(), {0, 230, 760, 300});
    auto& stars = AddQuestion(page, 23, "TStarRatingQuestionItem", {10, 10, 410, 110}, 2300);
    // One item for each star, with the ids 231 to 235 and no rectangle. The container added after
    // them holds the visible area.
    for (int i = 1; i <= 5; ++i) {
        auto& answer = AddItemTo(stars, std::make_unique<TStarAnswerItem>(i));
        answer.SetAnswerId(230 + i);
    }
    AddAnswer<TStarsContainerItem>(stars, 239, {10, 30, 310, 80});
    auto& digital = AddQuestion(page, 24, "TDigitalQuestionItem", {10, 120, 410, 220}, 2400);
    // Both ends are included, which gives eleven answers with the ids 240 to 250. The container's
    // id 259 stays clear of them.
    for (int i = 0; i <= 10; ++i) {
        auto& answer = AddItemTo(digital, std::make_unique<TDigitalAnswerItem>(i));
        answer.SetAnswerId(240 + i);
    }
    auto& cells = AddAnswer<TDigitalContainerItem>(digital, 259, {10, 30, 390, 80});
    Attr<TDigitalQuestionAttribute>(cells, "TDigitalQuestionAttribute").IZ = true;

    // Cascading drop-downs (question 30) in the page's top container (its first child), where the
    // page looks for them: level 31 offers 11 and 12; 11 allows 21 and 23 of level 32, 12 allows 22.
    auto& cascading = AddItemTo(top, std::make_unique<TCascadingDropdownsQuestionItem>(false, 2, 0),
                                {10, 0, 410, 60});
    cascading.SetQuestionId(30);
    Attr<TTextAttributeBase>(AddItemTo(cascading, std::make_unique<TTextItem>(), {0, 0, 400, 20}), "TTextAttribute")
        .ID = 3000;
    cascading.GetComboContainer()->Rect = {0, 20, 400, 60};
    // The two level questions already exist, made by the constructor of the cascading question,
    // and are only filled in here. The returned collection belongs to this function, which frees
    // it at its end.
    const std::unique_ptr<TObjectCollection> levels = cascading.GetSubQuestions();
    for (int i = 0; i < 2; ++i) {
        auto& level = dynamic_cast<TSingleChoiceCascadingComboQuestionItem&>(*levels->ObjectAt(i));
        const int32_t id = 31 + i;
        level.SetQuestionId(id);
        level.Rect = {200 * i, 0, 200 * i + 200, 40};
        level.GetComboBox()->SetAnswerId(10 * id);
        level.GetComboBox()->Rect = {0, 0, 200, 30};
        for (int32_t option : i == 0 ? std::vector<int32_t>{11, 12} : std::vector<int32_t>{21, 22, 23}) {
            // The text id is built from the level's question id and the last digit of the option.
            // Option 12 of level 31 gets text 3102, option 23 of level 32 gets 3203.
            AddAnswer<TNonVisibleComboOptionItem>(level, option, {}, 100 * id + option % 10);
        }
    }
    auto entry = std::make_unique<TQuestionIndex>();
    for (const auto& [key, values] :
         std::vector<std::pair<int32_t, std::vector<int32_t>>>{{11, {21, 23}}, {12, {22}}}) {
        // One list for each option of the first level, holding the options of the second level
        // that it allows.
        auto list = std::make_unique<TIntegerArrayList>(true, false);
        for (int32_t v : values) {
            list->Add(v);
        }
        // After the release nothing here frees the list any more; it is handed to the entries as a
        // plain pointer.
        entry->Entries().Add(key, list.release(), false);
    }
    // The entry is stored under 32, the level whose options are being filtered, and not under 31,
    // where the choice is made, or 30, the cascading question itself.
    Attr<TCascadingQuestionAttribute>(cascading, "TCascadingQuestionAttribute").Index().AddQuestion(32, std::move(entry));
}

// What the page server sends for the cascading question: the options of its first level (the
// combo tag's data) and the reply to the filter request of the first level once 11 is chosen.
void WriteCascadingReplies(TPageItem& page, const std::string& folder,
                           void (*write)(const std::string&, const std::string&, const std::string&)) {
    // Expects a page from BuildRatings, the one builder that adds a cascading question; the first
    // question found is the one used.
    TObjectCollection found(0);
    page.GetCascadingQuestions(found);
    auto* cascading = dynamic_cast<TCascadingDropdownsQuestionItem*>(found.ObjectAt(0));
    const std::unique_ptr<TObjectCollection> levels = cascading->GetSubQuestions();
    auto& first = dynamic_cast<TSingleChoiceComboQuestionItem&>(*levels->ObjectAt(0));
    TOptionsDTO options;
    const std::unique_ptr<TObjectCollection> offered = first.GetComboOptions();
    for (int i = 0; i < offered->Count(); ++i) {
        auto& option = options.Add();
        // The collection is keyed by the option's id as decimal text. A key that is no number
        // makes stoi throw, which ends the run through the handler in main.
        option.id = std::stoi(offered->KeyAt(i));
        const auto& text = Attr<TTextAttributeBase>(*dynamic_cast<TDrawingItem*>(offered->ObjectAt(i)), "TTextAttribute");
        // The label is not written out but left as a serve-time tag with the text id, 3101 for
        // option 11, marked as going into JSON. The checking script fills it in.
        option.text = u"<#MLText IDML=" + AnsiToWide(std::to_string(text.ID)) + u" ForJSON=Yes >";
    }
    write(folder, "cascade-first.json", ObjectToJsonText(&options));
    TCascadingQuestionResultDTO reply;
    TIntegerList chosen;
    // Option 11 of level 31 counts as chosen. The index built in BuildRatings allows 21 and 23 for
    // it, so option 22 is the one to look for as missing from the reply.
    chosen.Add(11);
    cascading->FillQuestionOptions(*dynamic_cast<TDrawingItem*>(levels->ObjectAt(1)), chosen,
                                   TQuestionOptionsDTO::Create(reply.questionsOptions));
    // The 31 in the file name is the level in which the choice was made; the options inside are
    // those of level 32.
    write(folder, "cascade-31", ObjectToJsonText(&reply));
}

// The start-up script of the widgets page, as the page collects it: the drop functions, and the
// registration of the drop areas and draggable items (with the replay tags) once the page has
// loaded.
std::string WidgetsScript(TPageItem& page) {
    std::string functions;
    std::string init;
    for (int i = 0; i < page.ChildCount(); ++i) {
        // Each item can add to both texts: to the functions, which stay at the top level of the
        // script, and to the start-up statements, which end up in the body of InitWidgets.
        AppendItemScripts(functions, init, *page.GetChild(i));
    }
    // The shared helper functions come first, then those of the items. The start-up statements are
    // only wrapped in a function here, so the page that loads the script has to call InitWidgets
    // once its elements exist.
    return GetClientTimeScript() + GetIDFromDropAreaScript() + GetShowHideElementsScript() +
           GetShowHideElementsContentScript() + functions + "\r\nfunction InitWidgets() {\r\n" + init + "}\r\n";
}

void Write(const std::string& folder, const std::string& name, const std::string& text) {
    // Binary mode keeps the line ends as they are in the text on every platform. The folder has to
    // exist already, as opening a file does not create it. A file of the same name is overwritten.
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out << text;
    // A failed open leaves the stream in its fail state and the output does nothing, so this one
    // test reports a missing folder as well.
    if (!out) {
        throw std::runtime_error("cannot write " + name);
    }
}

} // namespace

// The exit code tells the calling script what happened: 0 when the files were written, 1 when an
// exception stopped the run, 2 when the folder argument is missing or there are too many.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: item_pages_writer <folder>\n";
        return 2;
    }
    const std::string folder = argv[1];
    try {
        // Every item of the page in each rendering, one fragment each.
        struct Rendering {
            // The name goes into the file name, and the other three are passed to GetHtml in this
            // order. The print rendering differs from the page rendering in the mode alone.
            const char* Name;
            bool Static;
            bool ForEmail;
            uint8_t Mode;
        };
        for (const Rendering& r : {Rendering{"page", false, false, 0}, Rendering{"static", true, false, 0},
                                   Rendering{"print", false, false, 1}, Rendering{"email", false, true, 0}})
        for (void (*build)(TPageItem&) : {BuildPage, BuildWidgets, BuildRatings}) {
            // Each pair of rendering and builder starts from a newly built page, so nothing that
            // one rendering leaves behind in the items or the style engine reaches the next.
            TPageItem page;
            build(page);
            // The prefix keeps the pages apart, as the child index starts at 0 on each of them:
            // child 0 is "0" for the first page, "w0" for the widgets and "r0" for the ratings.
            const std::string pageName = build == BuildPage ? "" : build == BuildWidgets ? "w" : "r";
            // Widgets and their hidden inputs do not go into e-mails (a question shows there
            // through its e-mail link).
            if (r.ForEmail && build != BuildPage) {
                continue;
            }
            for (int i = 0; i < page.ChildCount(); ++i) {
                TDrawingItem& item = *page.GetChild(i);
                // In e-mails the page's table layout places the items; a container's own cell
                // never holds its children's cells.
                if (!r.ForEmail || !IsItemOfClass(&item, "TContainerItem"))
                Write(folder, "fragment-" + pageName + std::to_string(i) + "-" + item.ClassName() + "-" + r.Name + ".html",
                      item.GetHtml(r.Static, r.ForEmail, r.Mode));
                // The children of an item that is never written are never written either.
                for (int j = 0; item.IsRendered() && j < item.ChildCount(); ++j) {
                    // Only direct children get a file of their own; deeper items show up inside
                    // their parents. The children of a container are written for e-mail too, even
                    // though the container itself is skipped.
                    TDrawingItem& child = *item.GetChild(j);
                    Write(folder,
                          "fragment-" + pageName + std::to_string(i) + "-" + std::to_string(j) + "-" +
                              child.ClassName() + "-" +
                              r.Name + ".html",
                          child.GetHtml(r.Static, r.ForEmail, r.Mode));
                }
            }
        }
        // The page body as an e-mail table, with border cells on every side, and a progress bar on
        // a coloured background, as a page and as a stored static page.
        {
            TPageItem page;
            page.Rect = {0, 0, 760, 400};
            auto& top = AddItemTo(page, std::make_unique<TTopContainerItem>(), {0, 0, 400, 100});
            auto& border = Attr<TBorderAttribute>(top, "TBorderAttribute");
            // All four sides are switched on so that the e-mail table needs border cells all
            // round; the picture inside gives it content to place.
            border.Top = border.Left = border.Bottom = border.Right = true;
            border.Width = 2;
            border.Color = 0x000000FF;
            AddItemTo(top, std::make_unique<TImageItem>(), {10, 10, 60, 40});
            Write(folder, "fragment-blocks-0-TTopContainerItem-emailtable.html", top.GetHtml(false, true, 0));
            auto& bar = AddItemTo(page, std::make_unique<TProgressBarItem>(), {10, 300, 310, 330});
            Attr<TProgressColorAttribute>(bar, "TProgressColorAttribute").PC = 0x0000FF00;
            auto& background = Attr<TBackGroundAttribute>(bar, "TBackGroundAttribute");
            background.Transparent = false;
            background.Color = 0x00FFFFFF;
            Write(folder, "fragment-blocks-1-TProgressBarItem-page.html", bar.GetHtml(false, false, 0));
            // The same bar is written twice, and only the first argument, the static flag, differs
            // from the call above.
            Write(folder, "fragment-blocks-1-TProgressBarItem-static.html", bar.GetHtml(true, false, 0));
        }
        // The pages themselves: the items in reading order inside the form, with their style sheet.
        for (void (*build)(TPageItem&) : {BuildPage, BuildWidgets, BuildRatings}) {
            TPageItem page;
            build(page);
            const std::string name = build == BuildPage ? "page" : build == BuildWidgets ? "widgets" : "ratings";
            std::vector<std::pair<int64_t, std::string>> ordered;
            for (int i = 0; i < page.ChildCount(); ++i) {
                TDrawingItem& item = *page.GetChild(i);
                // The HTML is produced here, in child order, and only the finished pieces are
                // sorted. The order of the sort thus has no influence on what the items do while
                // they render.
                ordered.emplace_back(TFreePositionContainerItem::GetReadingOrderKey(item),
                                     item.GetHtml(false, false, 0));
            }
            // Only the keys are compared. Items with equal keys keep the order in which they were
            // added, so the page comes out the same on every run.
            std::stable_sort(ordered.begin(), ordered.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::string body;
            for (const auto& entry : ordered) {
                body += entry.second;
            }
            Write(folder, name + "-body.html", body);
            // Asked for after every item has given its HTML, so that any rule an item adds to the
            // style engine while rendering is in the sheet.
            Write(folder, name + "-style.css", page.GetStyleEngine().GetStyleSheet(false, false));
            if (build == BuildWidgets) {
                Write(folder, "widgets-script.js", WidgetsScript(page));
            }
            if (build == BuildRatings) {
                // The cascading question exists on the ratings page alone, so its script and the
                // server replies are written only there.
                Write(folder, "ratings-script.js", page.GetCascadingDropdownsScript());
                WriteCascadingReplies(page, folder, Write);
            }
        }
    } catch (const std::exception& e) {
        // Files written before the error stay in the folder, so a script should go by the exit
        // code and not by which files it finds.
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
