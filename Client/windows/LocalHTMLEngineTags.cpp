// The survey window's widget tags: merge fields, sorted options, ratings, sliders, drag and drop
// (shown and printed), the web-2 choice pictures and the multiple images.
#include <algorithm>
#include <memory>

#include "Client/windows/LiveReplies.h"
#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/DnDItems.h"
#include "items/DnDQuestions.h"
#include "items/ImageContainers.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/PageItem.h"
#include "items/SliderItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "styling/AttributeList.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"

namespace oxbrow {

namespace {

// Line end of the generated script text, spelled out so that pages carry the same bytes on any
// platform; the tests compare them literally.
const char* const CRLF = "\r\n";

// Items are keyed by their number in decimal text, so 32 is looked up as "32". A null table, or an
// entry that is not a TDrawingItem, gives nullptr, which the callers test for.
TDrawingItem* FindItem(const TObjectCollection* table, int32_t id) {
    return table != nullptr ? dynamic_cast<TDrawingItem*>(table->FindByKey(std::to_string(id))) : nullptr;
}

// The multiple-image container of that number in the page, or nullptr.
const TMultipleImageContainerItem* FindImageContainer(TDrawingItem& page, int32_t number) {
    // The pointer handed back outlives this local list, so the list must merely refer to
    // containers that the page itself keeps.
    TObjectCollection containers(0);
    CollectMultipleImageContainers(page, containers);
    // The first match wins: of two containers with the same number, the one collected earlier is
    // returned.
    for (int i = 0; i < containers.Count(); ++i)
        if (const auto* container = dynamic_cast<const TMultipleImageContainerItem*>(containers.ObjectAt(i));
            container != nullptr && container->ImageNumber == number)
            return container;
    return nullptr;
}

} // namespace

// Expands one widget tag into result. True means that the name belongs to this method, even when
// the text comes out empty; false means that the name is unknown here. Each branch starts from the
// cleared result, so one that finds nothing to show can simply return true.
bool TLocalHTMLEngine::WidgetTag(const TPageTag& tag, std::string& result) {
    std::string_view name = tag.Name;
    result.clear();
    // Asks the respondent's status afresh at each call, so the branches below hold no copy of the
    // choices.
    auto selected = [this](int32_t answerID) { return IsAnswerSelected(TagStatus(), answerID); };
    // Bundles what conditions and merge fields are evaluated against. Questions and Answers are
    // dereferenced here, so both tables must be set before a branch calls this; FindItem, by
    // contrast, accepts a null table.
    auto tables = [this](const TLinguisticOptions* options) {
        return TAnswerTables{*fState.Questions, *fState.Answers, fState.Campaign, fState.LogicRoot, options};
    };

    // Both tags share one rule and differ in the picture names: a chosen answer gives cr.png for
    // the radio tag and ccb.png for the check box tag, an unchosen one ur.png or ucb.png.
    if (name == "RadioImage" || name == "CheckboxImage") {
        const bool radio = name == "RadioImage";
        const int32_t answerID = tag.IntParam("ID");
        // The item is needed just for its web-2 attribute. An answer that is not in the table
        // still gets its state picture.
        const TDrawingItem* answer = FindItem(fState.Answers.get(), answerID);
        const auto* web2 =
            answer != nullptr ? FindAttr<const TWeb2AppearanceAttribute>(*answer, "TWeb2AppearanceAttribute") : nullptr;
        // The page's own closing quote ends the style attribute: the picture is hidden.
        if (web2 != nullptr && web2->B)
            result = "<#Transparent>\" style=\"display: none;";
        else
            result = fState.BaseAddress + "IM?ID=" +
                     (radio ? (selected(answerID) ? "cr.png" : "ur.png") : (selected(answerID) ? "ccb.png" : "ucb.png"));
        return true;
    }
    if (name == "MultipleImage") {
        const int32_t number = tag.IntParam("ID");
        // The number serves the search, while the text as written in the tag goes into the
        // element's id.
        const std::string id = tag.Param("ID");
        // A missing or unreadable limit counts as 0.
        int32_t maxWidth = StrToIntDef(tag.Param("MaxWidth"), 0);
        int32_t maxHeight = StrToIntDef(tag.Param("MaxHeight"), 0);
        // The respondent's current page is searched first, so its own container is preferred when
        // another page uses the same number.
        const TMultipleImageContainerItem* container = nullptr;
        if (fState.Pages != nullptr && fState.Status != nullptr)
            if (auto* page = dynamic_cast<TDrawingItem*>(fState.Pages->FindByKey(std::to_string(fState.Status->CurrentPage))))
                container = FindImageContainer(*page, number);
        // Falls back to all pages in their order and stops at the first container found. The loop
        // does not run at all when the current page had it.
        for (int i = 0; container == nullptr && fState.Pages != nullptr && i < fState.Pages->Count(); ++i)
            if (auto* page = dynamic_cast<TDrawingItem*>(fState.Pages->ObjectAt(i)))
                container = FindImageContainer(*page, number);
        // Stays null without a container or a status, which leads to the placeholder below.
        const TDrawingItem* chosen = nullptr;
        if (container != nullptr && fState.Status != nullptr)
            chosen = ChooseMultipleImage(*container, *fState.Status, tables(RespondentOptions()));
        const auto* picture = chosen != nullptr ? FindAttr<const TImageAttribute>(*chosen, "TImageAttribute") : nullptr;
        // A negative ImageId counts as no picture. The placeholder keeps the id the real picture
        // would have, so the element can be found either way; its source is itself a tag and is
        // left unexpanded here.
        if (picture == nullptr || picture->ImageId < 0) {
            result = "<img border=\"0\" id=\"MultipleImage" + id + "\" src=\"<#Transparent>\" width=\"10\" height=\"10\">";
            return true;
        }
        // Without stretching, the limits are capped at the picture's own size. A 120 by 400
        // picture in a 200 by 100 area gets 120 and 100; with Stretch=1 the limits stay 200 and
        // 100.
        if (tag.Param("Stretch") != "1") {
            maxWidth = std::min(maxWidth, picture->Width);
            maxHeight = std::min(maxHeight, picture->Height);
        }
        result = "<img border=\"0\" id=\"MultipleImage" + id + "\" src=\"" + fState.BaseAddress + "IM?ID=" +
                 std::to_string(picture->ImageId) + "\" style=\"width:100%; max-width:" + std::to_string(maxWidth) +
                 "px; max-height:" + std::to_string(maxHeight) + "px;height:auto;\">";
        return true;
    }
    if (name == "MergeField") {
        // The view type is narrowed to a byte; the other three numbers fall back to 0 when the tag
        // leaves them out.
        TFieldView column(static_cast<uint8_t>(tag.IntParam("FieldViewType")), StrToIntDef(tag.Param("FieldOrderIndex"), 0),
                          StrToIntDef(tag.Param("IDQuestionItem"), 0), StrToIntDef(tag.Param("IDAnswerItem"), 0));
        // A number column may ask for its own separator and decimals: a copy of the options
        // carries them for this tag only.
        const TLinguisticOptions* options = RespondentOptions();
        // Owns the copy until the branch returns. It has to stay in scope past
        // MergeFieldValueHtml, because options points to it.
        std::unique_ptr<TLinguisticOptions> own;
        if (column.Type == fvtNumericValue && options != nullptr) {
            own = std::make_unique<TLinguisticOptions>(*options);
            std::string separator = Trim(tag.Param("NumberSeparator"));
            // Separator code 1 stands for the point and 3 for the comma. Any other text, or none,
            // keeps the separator of the respondent's options.
            if (separator == ".")
                own->SetNumberSeparator(1);
            else if (separator == ",")
                own->SetNumberSeparator(3);
            // The decimal count changes only if the parameter reads as a number, so a tag without
            // it keeps the options' own. With a comma and 2 decimals, 3.14159 is shown as 3,14.
            int32_t decimals = 0;
            if (TryStrToInt(tag.Param("NumberDecimals"), decimals))
                own->SetDecimalCount(decimals);
            options = own.get();
        }
        result = MergeFieldValueHtml(column, fState.BaseAddress, false, fState.Survey, TagStatus(), tables(options));
        return true;
    }
    if (name == "SortedOption") {
        // The question carries the sorted list as an attribute; the tag names just the rank within
        // it.
        const TDrawingItem* question = FindItem(fState.Questions.get(), tag.IntParam("IDQuestion"));
        const auto* sort =
            question != nullptr ? FindAttr<const TSortListByLangAttribute>(*question, "TSortListByLangAttribute") : nullptr;
        // A missing question, or one without the sorted list, leaves the tag empty. The list is
        // read for the respondent's language.
        if (sort != nullptr)
            result = sort->GetOptionHtml(fState.LanguageKey, tag.IntParam("Rank"));
        return true;
    }
    if (name == "selectedRatingElement") {
        // The cast also gives nullptr for a question that is not a rating, and then no value below
        // can match.
        const auto* question =
            dynamic_cast<const TRatingQuestionItemBase*>(FindItem(fState.Questions.get(), tag.IntParam("IDQuestion")));
        // Stands when none of the listed values is chosen, so the place of the tag is never left
        // blank.
        result = "undefined";
        TStringList values;
        std::string all = tag.Param("IDRatingElement");
        // Splits the list at semicolons. The bound includes the end of the text so that the last
        // piece is taken too: "1;2;3" gives 1, 2 and 3, and an empty parameter gives one empty
        // value. After the last piece, start lies one past the end and stops the loop.
        for (size_t start = 0; start <= all.size();) {
            size_t end = all.find(';', start);
            if (end == std::string::npos)
                end = all.size();
            values.push_back(all.substr(start, end - start));
            start = end + 1;
        }
        // The values are tried in the tag's order and the first chosen one wins. With answer 62 of
        // value 2 chosen, "9;2" passes over 9, which has no score, and gives 2.
        for (const auto& value : values) {
            const TDrawingItem* score = question != nullptr ? question->FindRatingAnswer(value, true) : nullptr;
            const auto* view = dynamic_cast<const IAnswerIdView*>(score);
            if (view != nullptr && selected(view->GetAnswerId())) {
                result = value;
                break;
            }
        }
        return true;
    }
    if (name == "SliderInitScript") {
        const std::string slider = tag.Param("IDSlider");
        // A position that is not chosen writes no value call. For slider 8, chosen answer 83 with
        // rank 2 writes InitSlider8Value(2).
        if (selected(tag.IntParam("IDAnswer")))
            result = std::string(CRLF) + "InitSlider" + slider + "Value(" + tag.Param("RankAnswer") + ");" + CRLF;
        const TDrawingItem* question = FindItem(fState.Questions.get(), StrToIntDef(slider, 0));
        // The enabling line hangs on the condition alone, so it is added whether or not this tag's
        // position is the chosen one.
        const auto* condition =
            question != nullptr ? FindAttr<const TQuestionConditionAttribute>(*question, "TQuestionConditionAttribute")
                                : nullptr;
        if (condition != nullptr && condition->A && ConditionDependsOnPage(*condition))
            result.clear(); // the page's own script sets the slider up
        else if (condition != nullptr && condition->A)
            result += "slider" + slider +
                      (QuestionConditionHolds(*question, TagStatus(), tables(RespondentOptions()), false) ? ".setEnabled();"
                                                                                                         : ".setDisabled();") +
                      CRLF;
        return true;
    }
    // The two tags differ in how the drop area is named: question 3 gives Q3, while a ranking tag
    // with DropArea 9_2 gives DnDRank_9_2. An answer that is not chosen gives no call, so its
    // element stays where the page put it.
    if (name == "DndInitScript" || name == "InitDnDRankingQuestion") {
        if (selected(tag.IntParam("IDAnswer"))) {
            const std::string q = tag.Param("IDQuestion");
            const std::string area = name == "DndInitScript" ? "Q" + q : "DnDRank_" + tag.Param("DropArea");
            result = std::string(CRLF) + "      DropOn" + q + "($('" + tag.Param("TagAnswer") + "__draggable'), $('" + area +
                     "__droparea'));" + CRLF;
        }
        return true;
    }
    if (name == "PrintSlider") {
        const auto* slider =
            dynamic_cast<const TSliderQuestionItem*>(FindItem(fState.Questions.get(), tag.IntParam("IDSlider")));
        // Walks the slider's positions to find the chosen one, since this tag names no answer. The
        // third of three positions gives InitSlider8Value(2), as they count from 0; unlike the
        // start-up script, the call has no semicolon or line end.
        for (int i = 0; slider != nullptr && i < slider->ChildCount(); ++i) {
            const auto* answer = dynamic_cast<const TSliderAnswerItem*>(slider->GetChild(i));
            if (answer != nullptr && selected(answer->GetAnswerId())) {
                result = "InitSlider" + tag.Param("IDSlider") + "Value(" +
                         std::to_string(slider->GetAnswerPosition(answer->GetAnswerId())) + ")";
                break;
            }
        }
        return true;
    }
    // Single and multiple choice share one form of call. Both element names are built from the
    // numbers, such as Id_3_32 for answer 32 of question 3.
    if (name == "PrintDnDSingleCall" || name == "PrintDnDMultipleCall") {
        if (selected(tag.IntParam("IDAnswer"))) {
            const std::string q = tag.Param("IDQuestion");
            result = "  DropOn" + q + "($('Id_" + q + "_" + tag.Param("IDAnswer") + "__draggable'), $('Q" + q +
                     "__droparea'));" + CRLF;
        }
        return true;
    }
    if (name == "PrintDnDRankCall") {
        if (selected(tag.IntParam("IDAnswer"))) {
            // Three numbers meet here: the ranking question, the item question being dragged and
            // its answer, which decides the drop area.
            const std::string r = tag.Param("IDRankQuestion");
            const auto* rank = dynamic_cast<const TDnDRankQuestionItem*>(FindItem(fState.Questions.get(), StrToIntDef(r, 0)));
            // Without a ranking question in the table the area is -1, and the call is still
            // written with that number in the area's name.
            const int32_t area = rank != nullptr ? rank->GetDropAreaIdOfAnswer(tag.Param("IDAnswer")) : -1;
            result = "  DropOn" + r + "($('DnDRank_" + r + "_" + tag.Param("IDQuestion") + "__draggable'), $('DnDRank_" +
                     r + "_" + std::to_string(area) + "__droparea'));" + CRLF;
        }
        return true;
    }
    // These tags write the script that defines the drop functions, while the call tags above use
    // them. All three forms share the script element added at the end.
    if (name == "PrintDnDSingleFunction" || name == "PrintDnDMultipleFunction" || name == "PrintDnDRankFunction") {
        const std::string q = tag.Param("IDQuestion");
        const TDrawingItem* question = FindItem(fState.Questions.get(), StrToIntDef(q, 0));
        std::string function;
        if (name == "PrintDnDSingleFunction") {
            function = BuildDnDDropOnScript(q, "TDnDSingleChoiceAnswerItemX" + q + "_", true);
        } else if (name == "PrintDnDMultipleFunction") {
            // Child items that are not answers are left out. A missing question leaves the answer
            // list empty, and the function is still written.
            TDnDMultipleQuestion data;
            data.QuestionId = q;
            for (int i = 0; question != nullptr && i < question->ChildCount(); ++i)
                if (const auto* answer = dynamic_cast<const TAnswerItem*>(question->GetChild(i)))
                    data.Answers.push_back({answer->GetAnswerIdText(), false});
            function = BuildDnDMultipleDropOnScript(data, "TMultipleChoiceAnswerItemX" + q + "_", true);
        } else {
            TDnDRankQuestion data;
            data.QuestionId = q;
            if (question != nullptr) {
                if (const auto* members = FindAttr<const TQuestionIDListAttribute>(*question, "TQuestionIDListAttribute"))
                    data.ItemQuestionIds = members->L;
                // Children carrying a rank list become drop areas, in child order; other children
                // are passed over.
                for (int i = 0; i < question->ChildCount(); ++i)
                    if (const auto* ranks = FindAttr<const TDnDRankAnswerIDListAttribute>(*question->GetChild(i),
                                                                                         "TDnDRankAnswerIDListAttribute"))
                        data.DropAreas.push_back({ranks->Rank, ranks->L});
            }
            // The arrays are placed ahead of the function in the same script element.
            function = BuildDnDRankArraysScript(data, true) +
                       BuildDnDRankDropOnScript(q, "_", "X", "TSingleChoiceAnswerItem", true);
        }
        result = std::string(CRLF) + "<script type=\"text/javascript\">" + CRLF + function + "</script>";
        return true;
    }
    // No name matched, and result is empty.
    return false;
}

} // namespace oxbrow
