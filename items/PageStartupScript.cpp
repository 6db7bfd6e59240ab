// The start-up script at the end of a page document: the page hooks, the drop areas and draggable
// items of the drag-and-drop questions, and the serve-time tags that put back the answers a
// respondent gave already; and the replay tags of the printed copy of recorded answers.
#include "Commun/RunTimeText.h"
#include "items/DnDItems.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "items/PageItem.h"
#include "items/SliderItems.h"

namespace oxbrow {

void AppendItemScripts(std::string& functions, std::string& body, const TDrawingItem& item) {
    // The drag-and-drop questions: their drop functions and init lines, then their items.
    if (const auto* scripted = dynamic_cast<const IPageStartupScriptItem*>(&item)) {
        if (!scripted->AppendStartupScripts(functions, body)) {
            return;
        }
    }
    // The answers whose given value the server puts back.
    if (const auto* slider = dynamic_cast<const TSliderAnswerItem*>(&item)) {
        body += slider->GetInitScriptTag();
        return;
    }
    if (const auto* single = dynamic_cast<const TDnDSingleChoiceAnswerItem*>(&item)) {
        body += single->GetInitTag();
        return;
    }
    if (const auto* multiple = dynamic_cast<const TDnDMultipleChoiceAnswerItem*>(&item)) {
        body += multiple->GetInitTag();
        return;
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        AppendItemScripts(functions, body, *item.GetChild(i));
    }
}

std::string TPageItem::GetInitPageScript(std::string_view extraText) const {
    std::string functions;
    const std::string unload = "    if (typeof(KivoOnUnLoad) == 'function') {window.onunload = KivoOnUnLoad}\r\n"
                               "    else {window.onunload = function(){};}\r\n";
    std::string body = "    window.onload = initPage;\r\n\r\n"
                       "    var Initializing = true;\r\n"
                       "    function initPage(){\r\n"
                       "      manageOverlaps();\r\n"
                       "      if(typeof(KivoOnLoad) == 'function'){ KivoOnLoad(); }\r\n"
                       "      if(typeof(MM_goToURL) == 'function'){ MM_goToURL(); }\r\n";
    for (int i = 0; i < ChildCount(); ++i) {
        AppendItemScripts(functions, body, *GetChild(i));
    }
    body += "\r\n      Initializing = false;\r\n";
    body += extraText;
    body += "    }\r\n";
    return "<script type=\"text/javascript\">\r\n// <![CDATA[\r\n" + body + "\r\n" + unload + "\r\n" + functions +
           "\r\n// ]]>\r\n</script>";
}

namespace {

// The nearest question above the item.
const TDrawingItem* QuestionAbove(const TDrawingItem& item) {
    for (const TDrawingItem* node = item.GetParent(); node != nullptr; node = node->GetParent()) {
        if (IsItemOfClass(node, "TQuestionItem")) {
            return node;
        }
    }
    return nullptr;
}

void AppendDnDCallTags(std::string& tags, const TDrawingItem& item) {
    const bool single = IsItemOfClass(&item, "TDnDSingleChoiceAnswerItem");
    const bool multiple = IsItemOfClass(&item, "TDnDMultipleChoiceAnswerItem");
    const bool rank = IsItemOfClass(&item, "TDnDRankOptionButtonItem");
    if (single || multiple || rank) {
        const auto* answer = dynamic_cast<const IAnswerIdView*>(&item);
        const int32_t answerId = answer != nullptr ? answer->GetAnswerId() : 0;
        const int32_t questionId = QuestionIdOf(QuestionAbove(item));
        const std::string ids = " IDAnswer=" + IntToStr(answerId) + " IDQuestion=" + IntToStr(questionId);
        if (single) {
            tags += "<#PrintDnDSingleCall" + ids + " >\r\n";
        } else if (multiple) {
            tags += "<#PrintDnDMultipleCall" + ids + " >\r\n";
        } else {
            auto& root = const_cast<TDrawingItem&>(item);
            const TDrawingItem* rankQuestion =
                TDrawingItem::FindGroupQuestionFor(root.GetRoot(), questionId, false, true);
            tags += "<#PrintDnDRankCall" + ids + " IDRankQuestion=" + IntToStr(QuestionIdOf(rankQuestion)) + " >\r\n";
        }
        return;
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        AppendDnDCallTags(tags, *item.GetChild(i));
    }
}

} // namespace

std::string GetDnDCallTags(const TDrawingItem& item) {
    std::string tags;
    AppendDnDCallTags(tags, item);
    return tags;
}

} // namespace oxbrow
