/*
 * Turns the answers a browser posts while a survey page is open into the scripts and data that
 * bring the page up to date. The posted text becomes decoded field lines, these are written into a
 * respondent status, and the replies are computed from that status: merge field texts, the state
 * of condition-dependent questions, conditional images and the options of cascading drop-downs.
 * The refresh and cascading builders apply the fields themselves, while the image script reads the
 * status as it is given. Element ids in the scripts are built from question and answer ids and
 * have to agree with those in the page.
 */
#include "Client/windows/LiveReplies.h"

#include <algorithm>
#include <map>
#include <optional>

#include "Client/windows/WidgetScripts.h"
#include "Commun/CodePage.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/IntegerContainers.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "items/CascadingQuestion.h"
#include "items/DnDQuestions.h"
#include "items/GroupQuestions.h"
#include "items/ImageContainers.h"
#include "items/InputAnswerItems.h"
#include "items/ItemSupport.h"
#include "items/LaterQuestions.h"
#include "items/PageItem.h"
#include "items/QuestionFamilies.h"
#include "items/RatingItems.h"
#include "items/UploadItems.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerIntakeViews.h"
#include "respondents/FieldView.h"
#include "respondents/RespondentStatus.h"
#include "respondents/StatusExpressionContext.h"
#include "respondents/StatusValues.h"
#include "styling/AttributeList.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/HtmlFragments.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Filter.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "survey/SurveyLanguages.h"

namespace oxbrow {

namespace {

const char* const CRLF = "\r\n";

// Gives -1 for a character that is no hexadecimal digit, which UrlDecode turns into an exception.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes form encoding: a plus sign becomes a space, and "%41" becomes 4 * 16 + 1 = 65, the
// letter A. A broken escape throws instead of being copied through, so one malformed field fails
// the whole post.
std::string UrlDecode(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            result += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text. For "%4" the size is 2 and i is 0, so 0 + 2 is
            // not below 2, both digits count as -1 and the escape is rejected.
            int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                throw EConvertError("Malformed percent escape in a posted field: " + std::string(text));
            result += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

// The tables are keyed by the decimal text of the id. An object that is no drawing item gives
// null, so a caller has to test the result before using it.
TDrawingItem* FindItem(const TObjectCollection& table, int32_t id) {
    return dynamic_cast<TDrawingItem*>(table.FindByKey(std::to_string(id)));
}

bool IsUpload(const TDrawingItem* question) { return IsItemOfClass(question, "TUploadQuestionItem"); }

// Gives null both for a missing condition and for one whose A flag is off, so that callers need a
// single test.
TQuestionConditionAttribute* EnabledCondition(const TDrawingItem& item) {
    auto* condition = FindAttr<TQuestionConditionAttribute>(item, "TQuestionConditionAttribute");
    return condition != nullptr && condition->A ? condition : nullptr;
}

// The filter is parsed on every call before it is evaluated, which is why it cannot be const. The
// answers it sees are those of the status passed in, so posted fields must have been applied to
// that status first.
bool FilterHolds(TFilter& filter, const TRespondentStatus& status, const TAnswerTables& tables) {
    filter.Parse();
    TRespondentStatusContext context(tables.Campaign, &status, tables.Questions, tables.Answers);
    return filter.Evaluate(context);
}

// The parts of a text between its line feeds, empty ones included.
TStringList SplitAtLineFeeds(std::string_view text) {
    TStringList parts;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n', start)) {
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    // What follows the last line feed is a part too: "a" with a line feed after it gives "a" and
    // an empty part, and an empty text gives one empty part. The list is therefore never empty.
    parts.emplace_back(text.substr(start));
    return parts;
}

// A line that is exactly the tag of an answer label (BuildMLTextTag of a text id, no options).
bool IsAnswerLabelTag(std::string_view line) {
    const std::string_view head = "<#MLText IDML=";
    // The three extra characters are the two that close the tag and at least one for the id, so
    // that id.front() below has a character to read.
    if (line.size() < head.size() + 3 || line.substr(0, head.size()) != head || line.substr(line.size() - 2) != " >")
        return false;
    std::string_view id = line.substr(head.size(), line.size() - head.size() - 2);
    // One leading minus is accepted, as ids may be negative; a lone "-" leaves nothing and is
    // refused by the test for an empty id.
    if (id.front() == '-')
        id.remove_prefix(1);
    return !id.empty() && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Gives 0 for a null item and for one that has no answer id.
int32_t AnswerIDOf(const TDrawingItem* item) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(item);
    return view != nullptr ? view->GetAnswerId() : 0;
}

// The open text of a text box (or an upload's file name) as the page posts it.
void StoreOpenText(TRespondentStatus& status, int32_t questionID, const TDrawingItem& answer, std::string_view value,
                   const TAnswerTables& tables) {
    std::string text = MarkUTF8(value);
    if (const auto* input = FindAttr<const TInputTextAttribute>(answer, "TInputTextAttribute")) {
        // A decimal comma is stored as a point: "3,5" becomes "3.5".
        if (input->I == TInputTextAttribute::InputNumeric)
            text = StringReplaceAll(text, ",", ".");
        const auto* question = dynamic_cast<const IAnswerIntakeQuestionView*>(FindItem(tables.Questions, questionID));
        if (question != nullptr && question->IsDateQuestion()) {
            // The format of the text box itself comes first; the survey options supply one when it
            // has none.
            std::string format = input->F;
            if (format.empty() && tables.Options != nullptr)
                format = tables.Options->InputDateFormat();
            TDateTime date = 0;
            // The check reads the value as posted, not the text whose commas were replaced above.
            // A date that fits the format is stored in compact form; one that does not fit stays
            // in the status as text rather than being dropped.
            if (CheckDateFormat(Utf8ToAnsi(value), format, date))
                text = DateTimeToCompact(date);
        }
    }
    SetOpenAnswer(status, questionID, AnswerIDOf(&answer), text);
}

// The element of a condition-dependent question and its class swap.
std::string ClassSwap(const std::string& element, int32_t ownerID, bool on) {
    // For owner 12, switching on replaces "QCF_12" by "QCA_" and switching off does the reverse.
    // Where the class name lacks the text to be replaced it stays as it is, so sending the same
    // state twice changes nothing. The try block in the script lets the rest of the reply run when
    // the element is absent from the page.
    std::string off = "QCF_" + std::to_string(ownerID);
    return "try{ tmp = document.getElementById(\"" + element + "\"); tmp.className = tmp.className.replace(\"" +
           (on ? off : std::string("QCA_")) + "\", \"" + (on ? std::string("QCA_") : off) + "\"); } catch(e){}" + CRLF;
}

// Builds the script that enables (on) or disables the answer elements directly below a question.
// Group questions yield nothing, and options of a non-visible combo and rating answers are passed
// over; the refresh reply switches ratings through their own widget call. The null test in the
// script tolerates answers that have no element in the page.
std::string DisableAnswers(const TDrawingItem& question, bool on) {
    std::string script;
    if (dynamic_cast<const TGroupQuestionItem*>(&question) != nullptr)
        return script;
    const int32_t questionID = QuestionIdOf(&question);
    for (int i = 0; i < question.ChildCount(); ++i) {
        const TDrawingItem* child = question.GetChild(i);
        if (dynamic_cast<const TAnswerItem*>(child) == nullptr ||
            dynamic_cast<const TNonVisibleComboOptionItem*>(child) != nullptr ||
            dynamic_cast<const TRatingAnswerItemBase*>(child) != nullptr)
            continue;
        script += "tmp = document.getElementById(\"" + GetItemElementID(questionID, AnswerIDOf(child)) +
                  "\"); if(tmp != null ){ tmp.disabled = " + (on ? "false" : "true") + "; }" + CRLF;
    }
    return script;
}

} // namespace

// Splits the form text at "&" and keeps the decoded fields whose names begin with "Id_", in posted
// order. Splitting comes before decoding, because an "&" inside a value arrives as "%26" and would
// cut the value in two if it were decoded first.
TStringList ReadPostedFieldValues(std::string_view formParams) {
    TStringList fields;
    size_t start = 0;
    // A start equal to the size still runs one round with an empty piece, which is skipped; end +
    // 1 then passes the size and ends the loop. This is what happens after a trailing "&" and for
    // an empty text.
    while (start <= formParams.size()) {
        size_t end = formParams.find('&', start);
        if (end == std::string_view::npos)
            end = formParams.size();
        std::string_view piece = formParams.substr(start, end - start);
        if (!piece.empty()) {
            std::string decoded = UrlDecode(piece);
            if (decoded.compare(0, 3, "Id_") == 0)
                fields.push_back(std::move(decoded));
        }
        start = end + 1;
    }
    return fields;
}

// Works in two passes: the first clears the questions named by the fields, the second stores the
// new answers. They cannot be merged, since a multiple choice question may post several fields and
// clearing at the second one would lose the answer set by the first. A question without any field
// keeps its former answers.
void ApplyPostedFieldValues(TRespondentStatus& status, const TStringList& fields, const TAnswerTables& tables) {
    auto split = [](const std::string& line, int32_t& questionID, int32_t& answerID, std::string& value) {
        // The first equal sign divides name and value, so a value "a=b" survives whole. A line
        // without one is all name and has an empty value.
        size_t equal = line.find('=');
        ParseElementIDs(std::string_view(line).substr(0, equal), questionID, answerID);
        value = equal == std::string::npos ? std::string() : line.substr(equal + 1);
    };
    int32_t questionID = 0, answerID = 0;
    std::string value;
    for (const auto& line : fields) {
        split(line, questionID, answerID, value);
        // An upload keeps its stored file name here; it is cleared in the second pass, and then
        // only when a new name was posted.
        if (!IsUpload(FindItem(tables.Questions, questionID)))
            ClearQuestion(status, questionID);
    }
    for (const auto& line : fields) {
        split(line, questionID, answerID, value);
        const TDrawingItem* answer = FindItem(tables.Answers, answerID);
        if (answer == nullptr)
            continue;
        if (dynamic_cast<const TUploadAnswerItem*>(answer) != nullptr) {
            // Any folder is cut off whichever slash it uses: "C:/docs/a.pdf" becomes
            // "C:\docs\a.pdf" and then "a.pdf". A value ending in a slash leaves no name and
            // changes nothing.
            std::string name = StringReplaceAll(value, "/", "\\");
            size_t slash = name.rfind('\\');
            if (slash != std::string::npos)
                name = name.substr(slash + 1);
            if (!name.empty()) {
                ClearQuestion(status, questionID);
                StoreOpenText(status, questionID, *answer, name, tables);
            }
        } else if (dynamic_cast<const TSingleChoiceAnswerItem*>(answer) != nullptr ||
                   dynamic_cast<const TMultipleChoiceAnswerItem*>(answer) != nullptr) {
            // Any value other than "false" selects the answer, an empty one included. An
            // unselected choice needs no action, because the first pass has already cleared the
            // question.
            if (!SameText(value, "false"))
                SetAnswer(status, questionID, answerID);
        } else if (dynamic_cast<const TComboBoxForSCCQIItem*>(answer) != nullptr) {
            // -1: the list has no option chosen.
            if (!value.empty() && value != "-1")
                SetAnswer(status, questionID, StrToInt(value));
        } else if (dynamic_cast<const TRatingContainerItem*>(answer) != nullptr) {
            // The posted value is looked up among the scores of the rating, and the answer stored
            // is the score found, not the container whose id the field carries. An unknown value
            // stores nothing.
            const auto* rating = dynamic_cast<const TRatingQuestionItemBase*>(FindItem(tables.Questions, questionID));
            if (!value.empty() && rating != nullptr)
                if (const TDrawingItem* score = rating->FindRatingAnswer(value, true))
                    SetAnswer(status, questionID, AnswerIDOf(score));
        } else if (dynamic_cast<const TComboBoxItem*>(answer) != nullptr) {
            // This list posts the text of the option rather than an id, so its entities are
            // decoded and it is kept as an open answer.
            if (!value.empty())
                SetOpenAnswer(status, questionID, answerID, MarkUTF8(HtmlEntitiesToText(value)));
        } else if (dynamic_cast<const TTextBoxItem*>(answer) != nullptr) {
            if (!value.empty())
                StoreOpenText(status, questionID, *answer, value, tables);
        }
    }
}

// Renders one merge field for a page element or, with forScript, for a value inside a script. The
// status is read through the column, so it must hold the posted answers by then.
std::string MergeFieldValueHtml(const TFieldView& column, std::string_view baseAddress, bool forScript,
                                const TSurvey* survey, TRespondentStatus& status, const TAnswerTables& tables) {
    // The answer labels come as whole lines, each the tag of one of the survey's own texts, which
    // the next pass expands; every other line is the respondent's text (or a value made from it)
    // and is shown as text, never read for tags. A line the respondent typed in the form of a label
    // tag is told apart by the column's text with the labels' names in place of their tags, where
    // only the respondent's lines can still have that form.
    // A computed variable with its HTML flag is the author's markup: the respondent's texts its
    // formula reads go into it encoded.
    const auto* computed =
        dynamic_cast<const TComputedVariableQuestionItem*>(FindItem(tables.Questions, column.QuestionID));
    const bool asHtml = column.Type == fvtQuestion && computed != nullptr && computed->UH;
    TStringList lines;
    std::map<std::string, int> labelsLeft; // per tag: the lines of that form that are labels
    {
        // Lives until the end of the block and so covers both renderings below; it is created only
        // for a column whose result is markup.
        std::optional<TFormulaHtmlValues> htmlValues;
        if (asHtml)
            htmlValues.emplace();
        // Values are rendered in the survey's language, or in English without options; the switch
        // also ends with this block.
        TThreadLanguageSwitch useLanguage(tables.Options != nullptr ? tables.Options->LanguageCode("en")
                                                                    : std::string("en"));
        // Renders the column and cuts it into lines, with answer labels either as tags or as
        // names. The type reported by GetValues steers the formatting, which is left out when
        // there are no options.
        auto displayLines = [&](bool labelsAsTags) {
            uint8_t valueType = vtText;
            std::u16string wide = column.GetValues(tables.Campaign, &status, tables.Questions, tables.Answers,
                                                   dmSurveyPage, valueType, survey, labelsAsTags, false, true);
            if (tables.Options != nullptr)
                wide = FormatAnswerValue(WideToMarkedUTF8(wide), valueType, *tables.Options, -1);
            return SplitAtLineFeeds(WideToUtf8(wide));
        };
        lines = displayLines(true);
        for (const std::string& line : lines)
            if (IsAnswerLabelTag(line))
                ++labelsLeft[line];
        // If three lines have the form of one tag in the first rendering and one still has it
        // here, that one was typed by the respondent and the count drops to 3 - 1 = 2 labels. The
        // second rendering is needed only when the first had such lines.
        if (!labelsLeft.empty())
            for (const std::string& line : displayLines(false))
                if (IsAnswerLabelTag(line))
                    --labelsLeft[line];
    }
    // The options are inserted right behind the tag's name and the id stays at the end. They have
    // to be added after the lines were classified, as IsAnswerLabelTag accepts no options.
    const std::string labelTag =
        std::string("<#MLText ReplaceSpaceChar=Yes StripHTMLTags=Yes") + (forScript ? " ForJS=Yes" : "");
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        const std::string& line = lines[i];
        // Each line expanded as a label uses up one of its count; at zero, further lines of that
        // form are treated as text. The form is tested first, so the count is not touched for
        // ordinary lines.
        if (IsAnswerLabelTag(line) && labelsLeft[line]-- > 0)
            text += StringReplaceAll(line, "<#MLText", labelTag);
        else
            text += asHtml ? NormalizeNbsp(line) : EncodeHtmlEntities(NormalizeNbsp(line));
    }
    // These two types return their text even when it is blank; the other types put a one-pixel
    // image in place of a blank text and plain spaces in place of non-breaking ones.
    if (column.Type == fvtQuestion || column.Type == fvtAnswerLabels)
        return text;
    if (Trim(text).empty())
        return "<img src=\"" + std::string(baseAddress) + "t.gif\" width=\"1\" height=\"1\">";
    return ReplaceNbsp(text, " ");
}

// Picks the first child, in child order, whose condition holds, so that order is the priority
// among images. Children without a condition or without an image are passed over, and the result
// is null when nothing fits and there is no default.
const TDrawingItem* ChooseMultipleImage(const TDrawingItem& container, const TRespondentStatus& status,
                                        const TAnswerTables& tables) {
    const TDrawingItem* fallback = nullptr;
    for (int i = 0; i < container.ChildCount(); ++i) {
        const TDrawingItem* child = container.GetChild(i);
        if (dynamic_cast<const TMultipleImageItem*>(child) == nullptr)
            continue;
        auto* condition = FindAttr<TMultipleImageConditionAttribute>(*child, "TMultipleImageConditionAttribute");
        if (condition == nullptr || FindAttr<const TImageAttribute>(*child, "TImageAttribute") == nullptr)
            continue;
        // The default image is only remembered here, its filter unread, because a later child may
        // still match. Of several defaults the last one counts.
        if (condition->DI)
            fallback = child;
        else if (FilterHolds(condition->GetFilter(), status, tables))
            return child;
    }
    return fallback;
}

// Builds the script sent back after an answer changed: new contents for the merge fields, then the
// state of the condition-dependent questions, and last the overlap handling. The status passed in
// is modified, which is why callers hand over a copy.
std::string BuildRefreshFieldsReply(TPageItem& page, TRespondentStatus& copy, const TStringList& fields,
                                    const TSurvey* survey, std::string_view languageKey, std::string_view baseAddress,
                                    const TAnswerTables& tables) {
    // Has to come first, since the merge fields and the filters below are computed from this
    // status.
    ApplyPostedFieldValues(copy, fields, tables);
    std::string reply;

    std::string language, fallback;
    if (survey != nullptr) {
        auto& languages = const_cast<TSurvey*>(survey)->Languages();
        fallback = languages.GetDefaultLanguageKey();
        language = std::string(languageKey);
    }
    TObjectCollection mergeFields(1);
    TPageItem::CollectMergeFields(page, mergeFields, language, fallback);
    for (int i = 0; i < mergeFields.Count(); ++i) {
        const auto* field = dynamic_cast<const TMergeFieldAttribute*>(mergeFields.ObjectAt(i));
        const auto* column = field != nullptr ? dynamic_cast<const TFieldView*>(&field->FieldView()) : nullptr;
        if (column == nullptr)
            continue;
        // The element id is made from the field's position and its column; if it differs from the
        // one in the page, the null test in the script skips the update without an error.
        TMergeFieldIds ids{column->Type, column->FieldOrderIndex, column->QuestionID, column->AnswerID};
        std::string value = MergeFieldValueHtml(*column, baseAddress, true, survey, copy, tables);
        reply += "tmp = document.getElementById(\"" + GetMergeFieldElementID(field->Pos1, field->Pos2, ids) +
                 "\"); if(tmp != null ){  tmp.innerHTML = \"" + EscapeJavaScript(value) + "\"};" + CRLF;
    }

    auto computed = TSurvey::GetComputedQuestionItems(tables.Questions);
    TObjectCollection dependents(0);
    TPageItem::CollectConditionDependentQuestions(page, dependents, computed.get());
    for (int i = 0; i < dependents.Count(); ++i) {
        auto* question = dynamic_cast<TDrawingItem*>(dependents.ObjectAt(i));
        TQuestionConditionAttribute* condition = question != nullptr ? EnabledCondition(*question) : nullptr;
        if (condition == nullptr)
            continue;
        const bool on = FilterHolds(condition->GetFilter(), copy, tables);
        const int32_t questionID = QuestionIdOf(question);
        const auto* dndRank = dynamic_cast<const TDnDRankSingleChoiceQuestionItem*>(question);
        // A question ranked by drag and drop is shown as a draggable element named after its group
        // and itself: question 12 in group 5 gives "DnDRank_5_12__draggable". Any other question
        // 12 is "qid12q".
        const auto* rank = dndRank != nullptr ? dynamic_cast<const TDnDRankQuestionItem*>(
                                                    static_cast<const TQuestionItem*>(dndRank)->FindGroupQuestion(true))
                                              : nullptr;
        std::string element = rank != nullptr ? "DnDRank_" + std::to_string(QuestionIdOf(rank)) + "_" +
                                                    std::to_string(questionID) + "__draggable"
                                              : "qid" + std::to_string(questionID) + "q";
        reply += ClassSwap(element, questionID, on);
        if (const auto* cascading = dynamic_cast<const TCascadingDropdownsQuestionItem*>(question)) {
            // DisableAnswers looks at direct children only, so the drop-downs of a cascading
            // question are reached through its sub-questions.
            auto levels = cascading->GetSubQuestions();
            for (int j = 0; j < levels->Count(); ++j)
                if (const auto* level = dynamic_cast<const TDrawingItem*>(levels->ObjectAt(j)))
                    reply += DisableAnswers(*level, on);
        } else {
            reply += DisableAnswers(*question, on);
        }
        if (dynamic_cast<const TRatingQuestionItemBase*>(question) != nullptr)
            reply += "jQuery(\"#rating" + std::to_string(questionID) + "\").raty(\"readOnly\", " + (on ? "false" : "true") +
                     ");";
        if (dynamic_cast<const TSliderQuestionItem*>(question) != nullptr) {
            // Two script objects are switched together: for question 12 these are slider12 and
            // slider12i.
            const std::string call = on ? ".setEnabled(); " : ".setDisabled(); ";
            reply += "slider" + std::to_string(questionID) + call + "slider" + std::to_string(questionID) + "i" + call;
        }
        if (rank != nullptr) {
            // The drop areas belong to the ranking group, so their class carries the group's id
            // and not that of the dependent question.
            const std::string rankID = std::to_string(QuestionIdOf(rank));
            for (const auto& area : rank->GetDropAreaIds())
                reply += ClassSwap("DnDRank_" + rankID + "_" + area + "__droparea", QuestionIdOf(rank), on);
        }
    }
    // Comes after the changes above, as new texts may alter the size of elements, and is sent even
    // when there were none.
    reply += "manageOverlaps();";
    return reply;
}

// Writes, for each image container of the page, the script that shows the image chosen for the
// given status.
std::string BuildMultipleImagesScript(TPageItem& page, const TRespondentStatus& copy, std::string_view transparentImage,
                                      std::string_view baseAddress, const TAnswerTables& tables) {
    TObjectCollection containers(0);
    CollectMultipleImageContainers(page, containers);
    std::string script;
    for (int i = 0; i < containers.Count(); ++i) {
        const auto* container = dynamic_cast<const TMultipleImageContainerItem*>(containers.ObjectAt(i));
        if (container == nullptr)
            continue;
        const std::string element = "document.getElementById('MultipleImage" + std::to_string(container->ImageNumber) + "')";
        const TDrawingItem* chosen = ChooseMultipleImage(*container, copy, tables);
        const auto* picture = chosen != nullptr ? FindAttr<const TImageAttribute>(*chosen, "TImageAttribute") : nullptr;
        if (picture == nullptr || picture->ImageId < 0) {
            // With no image to show, the element gets the transparent picture at 10 by 10 pixels.
            // Backslashes in its path become slashes, because a backslash starts an escape inside
            // a script string.
            script += element + ".src = '" + StringReplaceAll(transparentImage, "\\", "/") + "'; " + element +
                      ".style.width = '10px'; " + element + ".style.height = '10px'; ";
            continue;
        }
        TRect inside = container->GetAbsoluteRectInsideBorder();
        int32_t width = inside.Right - inside.Left;
        int32_t height = inside.Bottom - inside.Top;
        if (const auto* border = FindAttr<const TBorderAttributeBase>(*container, "TBorderAttribute")) {
            // Only the sides that have a border take up room: 200 pixels with a left and a right
            // border of 2 leave 196.
            width -= (border->Left ? border->Width : 0) + (border->Right ? border->Width : 0);
            height -= (border->Top ? border->Width : 0) + (border->Bottom ? border->Width : 0);
        }
        const auto* own = FindAttr<const TImageAttribute>(*container, "TImageAttribute");
        const bool stretch = own != nullptr && own->Stretch;
        // Without stretching a picture is not enlarged: in 196 pixels a picture 150 wide is
        // limited to 150 and one 300 wide to 196. With stretching the limit is 196 for both.
        const int32_t maxWidth = stretch || width < picture->Width ? width : picture->Width;
        const int32_t maxHeight = stretch || height < picture->Height ? height : picture->Height;
        auto set = [&](const std::string& property, const std::string& value) {
            script += element + ".style." + property + " = '" + value + "'; ";
        };
        // Width and height are set again so that the 10 pixels of an earlier transparent picture
        // do not remain. The automatic height keeps the proportions while the two limits bound the
        // size.
        script += element + ".src = '" + std::string(baseAddress) + "IM?ID=" + std::to_string(picture->ImageId) + "'; ";
        set("width", "100%");
        set("maxWidth", std::to_string(maxWidth) + "px");
        set("maxHeight", std::to_string(maxHeight) + "px");
        set("height", "auto");
    }
    return script;
}

// Answers a change in one drop-down of a cascading question: the next one gets options that fit
// the choices made so far, and those behind it are reset to their placeholder. A sender outside a
// cascading question throws, whereas the last drop-down returns a result carrying an error text.
std::unique_ptr<TCascadingQuestionResultDTO> FilterCascadingQuestion(TRespondentStatus& copy,
                                                                     const TStringList& fields,
                                                                     const TDrawingItem& sender,
                                                                     const TAnswerTables& tables) {
    auto result = std::make_unique<TCascadingQuestionResultDTO>();
    const auto* level = dynamic_cast<const ICascadingComboQuestionView*>(&sender);
    const auto* cascading =
        level != nullptr ? dynamic_cast<const TCascadingDropdownsQuestionItem*>(level->GetCascadingQuestion()) : nullptr;
    if (cascading == nullptr)
        throw Exception("IDNotFound");
    const TDrawingItem* next = cascading->GetNextSubQuestion(QuestionIdOf(&sender));
    if (next == nullptr) {
        result->SetError("No next sibling found");
        return result;
    }
    // Follows the checks above, so the status is unchanged when the sender is refused or has no
    // successor.
    ApplyPostedFieldValues(copy, fields, tables);
    const int32_t nextID = QuestionIdOf(next);
    auto preceding = cascading->GetPrecedingSubQuestions(nextID);
    // The options depend on the choices in the drop-downs before the next one, read after the
    // posted fields were applied.
    TIntegerList chosen = GetSelectedComboAnswers(*preceding, copy);
    cascading->FillQuestionOptions(*next, chosen, TQuestionOptionsDTO::Create(result->questionsOptions));
    auto following = cascading->GetFollowingSubQuestions(nextID);
    for (int i = 0; i < following->Count(); ++i) {
        const auto* later = dynamic_cast<const TSingleChoiceComboQuestionItem*>(following->ObjectAt(i));
        if (later == nullptr)
            continue;
        // These entries carry just the element id and a placeholder, without options, since their
        // choices depend on a selection still to be made.
        TQuestionOptionsDTO& entry = TQuestionOptionsDTO::Create(result->questionsOptions);
        entry.tagIDQuestion = GetItemElementID(QuestionIdOf(later), AnswerIDOf(later->GetComboBox()));
        const auto* placeholder = FindAttr<const TPlaceHolderTextAttribute>(*later, "TPlaceHolderTextAttribute");
        // A question without a placeholder attribute shows its own name instead.
        entry.placeholder = placeholder != nullptr ? BuildMLTextTag(placeholder->X, mltForJSON) : later->GetName();
    }
    return result;
}

} // namespace oxbrow
