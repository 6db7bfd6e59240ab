/*
 * Builds the JavaScript that the local survey server puts into its pages, mostly for select2
 * lists. ComboBoxQuestionScript does the main work: it derives the element id, collects the
 * options, writes the change handler and joins the pieces into one document-ready block. The texts
 * still hold "<#MLText>" and "<#selected>" tags, which a later tag pass must replace. The
 * respondent's status matters only for a level of cascading drop-downs, where earlier answers
 * decide which options are offered.
 */
#include "Client/windows/WidgetScripts.h"

#include <memory>

#include "Commun/CodePage.h"
#include "Commun/IntegerContainers.h"
#include "Commun/ObjectCollection.h"
#include "items/CascadingQuestion.h"
#include "items/InputAnswerItems.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "items/PageScripts.h"
#include "items/QuestionFamilies.h"
#include "respondents/AnswerIntake.h"
#include "respondents/AnswerValues.h"
#include "styling/CascadingOptionsJson.h"
#include "styling/HtmlFragments.h"
#include "styling/IdListAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

// Gives 0 for a null item as well as for an item without an answer id, since the cast of a null
// pointer is null.
int32_t AnswerIDOf(const TDrawingItem* item) {
    const auto* view = dynamic_cast<const IAnswerIdView*>(item);
    return view != nullptr ? view->GetAnswerId() : 0;
}

// The JSON of the options, with the writer option set for the conversion only.
std::string OptionsJson(const TOptionsDTO& options) {
    SetJsonWriterOption(true);
    std::string json;
    try {
        json = ObjectToJsonText(&options);
    } catch (...) {
        // The option outlives this call, so it has to be reset on the failing path too, or later
        // conversions would run with it set.
        SetJsonWriterOption(false);
        throw;
    }
    SetJsonWriterOption(false);
    return json;
}

} // namespace

// Levels without an answer are skipped, not marked, so the result can be shorter than the levels.
// ComboBoxQuestionScript relies on this: with two levels and only the first answered by 12, the
// list is {12}, and its count of 1 against 2 shows that a choice is still open.
TIntegerList GetSelectedComboAnswers(const TObjectCollection& levels, TRespondentStatus& status) {
    TIntegerList chosen;
    for (int i = 0; i < levels.Count(); ++i) {
        auto value = GetQuestionValue(status, QuestionIdOf(dynamic_cast<const TDrawingItem*>(levels.ObjectAt(i))), false);
        if (value != nullptr && value->Values().Count() > 0)
            chosen.Add(std::stoi(value->Values().KeyAt(0)));
    }
    return chosen;
}

std::string GetXMLHttpRequestScript() {
    // Each catch runs only when the constructor before it throws. The closing "-->" stands behind
    // "//" so that the script engine skips it as a comment.
    return "<!--\r\n"
           "function CreateXMLHttpRequest() {\r\n"
           "  var request = null;\r\n"
           "  try { request = new XMLHttpRequest(); } catch (e) {\r\n"
           "    try { request = new ActiveXObject(\"Msxml2.XMLHTTP\"); } catch (e2) {\r\n"
           "      try { request = new ActiveXObject(\"Microsoft.XMLHTTP\"); } catch (e3) { request = null; }\r\n"
           "    }\r\n"
           "  }\r\n"
           "  if (request == null) alert(\"Error initializing XMLHttpRequest!\");\r\n"
           "  return request;\r\n"
           "} // -->\r\n";
}

// Works byte by byte. The bytes of a multi-byte UTF-8 character are all 0x80 or above, match no
// case and pass unchanged. Escaping "/" turns "</script>" into "<\/script>", which cannot end a
// surrounding script element.
std::string EscapeJSONString(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '\b': result += "\\b"; break;
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\f': result += "\\f"; break;
        case '\r': result += "\\r"; break;
        case '"': result += "\\\""; break;
        case '/': result += "\\/"; break;
        case '\\': result += "\\\\"; break;
        default: result += c;
        }
    }
    return result;
}

// The event carries the "select2" namespace, so select2 updates its display while handlers bound
// to plain "change", such as those of Select2OnChangeScript, do not run.
std::string Select2SetValueScript(std::string_view selector, std::string_view value) {
    return "jQuery('" + std::string(selector) + "').val('" + std::string(value) + "').trigger('change.select2');\r\n";
}

std::string Select2OnChangeScript(std::string_view selector, std::string_view code) {
    if (code.empty())
        return "";
    return "jQuery('" + std::string(selector) + "').on('change', function (e) {\r\n" + std::string(code) + "\r\n});\r\n";
}

std::string ComboBoxQuestionScript(const TDrawingItem& question, int32_t comboAnswerID, TRespondentStatus& status,
                                   bool inCascadingDropdowns, bool withChangeEvent) {
    const auto* combo = dynamic_cast<const TSingleChoiceComboQuestionItem*>(&question);
    if (combo == nullptr)
        return "";
    const int32_t questionID = QuestionIdOf(&question);
    // For question 6 with list 601 this is "Id_6_601". The list of later levels below uses the
    // same form, so both must change together.
    const std::string elementID = "Id_" + std::to_string(questionID) + "_" + std::to_string(comboAnswerID);
    const std::string selector = "#" + elementID;
    const auto* placeholder = FindAttr<const TPlaceHolderTextAttribute>(question, "TPlaceHolderTextAttribute");
    // The text itself is not looked up here: text id 44 becomes the tag "<#MLText IDML=44
    // ForJSON=Yes >".
    const std::string placeholderText = placeholder != nullptr ? BuildMLTextTag(placeholder->X, mltForJSON) : "";
    const auto* sort = FindAttr<const TSortListByLangAttribute>(question, "TSortListByLangAttribute");
    const int sorterKind = sort != nullptr ? sort->T : 1;

    const TCascadingDropdownsQuestionItem* cascading = nullptr;
    std::unique_ptr<TObjectCollection> preceding;
    std::unique_ptr<TObjectCollection> following;
    // If the question is no cascading level, or its owner is of another type, all three pointers
    // stay null and the question is treated as a plain combo.
    if (inCascadingDropdowns) {
        if (const auto* level = dynamic_cast<const ICascadingComboQuestionView*>(&question))
            cascading = dynamic_cast<const TCascadingDropdownsQuestionItem*>(level->GetCascadingQuestion());
        if (cascading != nullptr) {
            preceding = cascading->GetPrecedingSubQuestions(questionID);
            following = cascading->GetFollowingSubQuestions(questionID);
        }
    }

    std::string changeCode;
    if (withChangeEvent) {
        // On level 1 of three, with later levels 2 (list 21) and 3 (list 31), the request gets
        // "Id_2_21,Id_3_31". The last level has nothing after it and writes only the refresh.
        if (following != nullptr && following->Count() > 0) {
            std::string lists;
            for (int i = 0; i < following->Count(); ++i) {
                const auto* level = dynamic_cast<const TSingleChoiceComboQuestionItem*>(following->ObjectAt(i));
                if (level == nullptr)
                    continue;
                if (!lists.empty())
                    lists += ",";
                lists += "Id_" + std::to_string(QuestionIdOf(level)) + "_" + std::to_string(AnswerIDOf(level->GetComboBox()));
            }
            changeCode += "  sendCascadingDropdownsQuestionContext(" + std::to_string(questionID) + ", \"" + lists + "\");\r\n";
        }
        changeCode += "  RefreshFields(jQuery('#" + elementID + "'));\r\n";
    }

    TOptionsDTO options;
    auto addOption = [&options](const TDrawingItem& option) {
        const auto* text = FindAttr<const TTextAttributeBase>(option, "TTextAttribute");
        TOptionDTO& dto = options.Add();
        dto.id = AnswerIDOf(&option);
        dto.text = AnsiToWide(BuildMLTextTag(text != nullptr ? text->ID : 0, mltForJSON));
    };
    // A plain combo and the first level of a cascade have no earlier choice to wait for, so they
    // offer their full list.
    if (cascading == nullptr || preceding == nullptr || preceding->Count() == 0) {
        auto all = combo->GetComboOptions();
        for (int i = 0; i < all->Count(); ++i)
            if (const auto* option = dynamic_cast<const TDrawingItem*>(all->ObjectAt(i)))
                addOption(*option);
    } else {
        TIntegerList chosen = GetSelectedComboAnswers(*preceding, status);
        // Filtering needs one answer for each earlier level. With one of two chosen, the options
        // stay empty and the script gets "data : []".
        if (chosen.Count() == preceding->Count()) {
            auto filled = TQuestionOptionsDTO::CreateStandalone();
            cascading->FillQuestionOptions(question, chosen, *filled);
            for (int i = 0; i < filled->options.Count(); ++i) {
                TOptionDTO& dto = options.Add();
                dto.id = filled->options.Items(i).id;
                dto.text = filled->options.Items(i).text;
            }
        }
    }

    // The order matters: select2 first receives its options, because a value can only be selected
    // once its option exists. The handler is already bound when the value is set, but the
    // namespaced event does not start it.
    return WrapDocumentReadyScript(Select2InitScript(selector, OptionsJson(options), AnsiToUtf8(placeholderText), sorterKind) +
                                   Select2OnChangeScript(selector, changeCode) +
                                   Select2SetValueScript(selector, "<#selected IDQuestion=" + std::to_string(questionID) + ">"));
}

} // namespace oxbrow
