// The page-level operations the local server calls besides the page document: the scripts it
// serves with a page, the collections of the page's questions, answers, merge fields and
// condition-dependent questions, and the random rotation applied before a page is written.
#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/HintItem.h"
#include "items/ItemSupport.h"
#include "items/AnalysisItems.h"
#include "items/AnswerItems.h"
#include "items/PageItem.h"
#include "items/PageScripts.h"
#include "items/QuestionItem.h"
#include "respondents/FieldView.h"
#include "styling/FormattedText.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

bool IsQuestion(const TDrawingItem& item) {
    return IsItemOfClass(&item, "TQuestionItem");
}

// Walks the subtree in pre-order, so a match lands in the target before the matches nested inside
// it, and the walk goes on below a match. The const_cast is needed because the collection stores
// mutable objects. The items still belong to the page's tree, so the target must not own them.
void CollectOfClass(const TDrawingItem& item, TObjectCollection& target, std::string_view className) {
    if (IsItemOfClass(&item, className)) {
        target.Add(IntToStr(QuestionIdOf(&item)), const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectOfClass(*item.GetChild(i), target, className);
    }
}

// Uses an empty key where CollectOfClass uses a question id, because the caller needs just the
// containers and their number. Nothing can be looked up by key in such a collection.
void CollectMultipleImages(const TDrawingItem& item, TObjectCollection& target) {
    if (IsItemOfClass(&item, "TMultipleImageContainerItem")) {
        target.Add("", const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectMultipleImages(*item.GetChild(i), target);
    }
}

// "web2effects[id] = [];" per question, the walk stopping at each question.
void AppendEffectArrays(const TDrawingItem& item, std::string& script) {
    // Looks at the children and never at the starting item, so a caller whose root may itself be a
    // question has to write that array itself, as GetPageScript does.
    for (int i = 0; i < item.ChildCount(); ++i) {
        const TDrawingItem& child = *item.GetChild(i);
        if (IsQuestion(child)) {
            // Assigning an empty array per question id lets later script code index web2effects by
            // id without testing whether the entry exists. A question nested in another question
            // gets no entry here, since the walk does not enter a question.
            script += "    web2effects[" + IntToStr(QuestionIdOf(&child)) + "] = [];\r\n";
        } else {
            AppendEffectArrays(child, script);
        }
    }
}

} // namespace

// ---- Collections ----

void TPageItem::CollectQuestions(const TDrawingItem& item, TObjectCollection& target, bool ownAnswersOnly) {
    if (IsQuestion(item)) {
        const auto* question = dynamic_cast<const TQuestionItem*>(&item);
        // An item that passes the class test but does not cast to TQuestionItem cannot be asked
        // about its answers, so it is kept rather than dropped, even with ownAnswersOnly.
        if (!ownAnswersOnly || question == nullptr || question->HasOwnAnswers()) {
            target.Add(IntToStr(QuestionIdOf(&item)), const_cast<TDrawingItem*>(&item));
        }
    }
    // The descent is outside the test above, so the sub-questions of a question left out by
    // ownAnswersOnly are still examined. Parents come before their sub-questions, which gives the
    // page order that the rotation relies on.
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectQuestions(*item.GetChild(i), target, ownAnswersOnly);
    }
}

void TPageItem::CollectQuestions(TObjectCollection& target, bool ownAnswersOnly) const {
    CollectQuestions(*this, target, ownAnswersOnly);
}

void TPageItem::CollectRankQuestions(const TDrawingItem& item, TObjectCollection& target) {
    CollectOfClass(item, target, "TRankQuestionItem");
}

void TPageItem::CollectActionItems(const TDrawingItem& item, TObjectCollection& target, int32_t action) {
    const auto* attribute = FindAttr<const TActionAttribute>(item, "TActionAttribute");
    // The attribute has to be present and carry exactly this code. An item without the attribute
    // is passed over, but its children are still searched.
    if (attribute != nullptr && attribute->A == action) {
        target.Add("", const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectActionItems(*item.GetChild(i), target, action);
    }
}

void TPageItem::CollectActionItems(TObjectCollection& target, int32_t actionCode) const {
    CollectActionItems(*this, target, actionCode);
}

void TPageItem::CollectMultipleImageContainers(TObjectCollection& target) const {
    CollectMultipleImages(*this, target);
}

void TPageItem::GetCascadingQuestions(TObjectCollection& target) const {
    const TDrawingItem* top = TopContainer();
    if (top == nullptr) {
        return;
    }
    // Shared by both loops below, so that a direct child and a container's child are tested and
    // keyed in the same way.
    const auto add = [&target](const TDrawingItem* item) {
        if (IsItemOfClass(item, "TCascadingDropdownsQuestionItem")) {
            target.Add(IntToStr(QuestionIdOf(item)), const_cast<TDrawingItem*>(item));
        }
    };
    for (int i = 0; i < top->ChildCount(); ++i) {
        const TDrawingItem* child = top->GetChild(i);
        add(child);
        // The search goes one container deep: a question in a container on the top container is
        // found, while one in a container inside that container is not. Widening it to a full walk
        // would change which questions get the filter script.
        if (IsItemOfClass(child, "TContainerItem")) {
            for (int j = 0; j < child->ChildCount(); ++j) {
                add(child->GetChild(j));
            }
        }
    }
}

void TPageItem::CollectAllAnswers(TObjectCollection& target) const {
    TObjectCollection questions(0);
    // Nested questions are in this list in their own right, so reading the direct children of each
    // entry is enough. Descending further below would add the answers of sub-questions twice.
    CollectQuestions(*this, questions, false);
    for (int i = 0; i < questions.Count(); ++i) {
        const auto* question = dynamic_cast<const TDrawingItem*>(questions.ObjectAt(i));
        // The null test sits in the loop condition, so an entry that does not cast simply
        // contributes no answers.
        for (int j = 0; question != nullptr && j < question->ChildCount(); ++j) {
            const auto* answer = dynamic_cast<const TAnswerItem*>(question->GetChild(j));
            if (answer == nullptr) {
                continue;
            }
            // An analysis result counts as an answer by type, but one without source answers is
            // left out, so it gets no place in the form parameters built from this collection.
            if (const auto* result = dynamic_cast<const TAnalysisAnswerResultItem*>(answer);
                result != nullptr && !result->HasSourceAnswers()) {
                continue;
            }
            target.Add(answer->GetAnswerIdText(), const_cast<TAnswerItem*>(answer));
        }
    }
}

namespace {

// The merge token "(ID:" digits "-t", "-n" or "-d" ")#" at the position of the text: the field
// view type (4, 9 or 12) and the question id, or type 0.
std::pair<uint8_t, int32_t> MergeTokenAt(const std::u16string& text, size_t at) {
    // Skips the four characters of "(ID:". For "(ID:57-t)#" at position 0 the digits start at 4
    // and end at 6, and the four characters "-t)#" at 6 to 9 complete the token, giving type 4 and
    // id 57.
    size_t pos = at + 4;
    int64_t id = 0;
    const size_t digits = pos;
    // At most nine digits are read, so the id is at most 999999999 and fits an int32_t. With a
    // tenth digit the loop stops on a digit where "-" is expected, and the token is refused.
    while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9' && pos - digits < 9) {
        id = id * 10 + (text[pos] - u'0');
        ++pos;
    }
    // The length test must stay ahead of the character tests: it guarantees that the four
    // characters from pos exist before they are read. No digits at all, as in "(ID:-t)#", is
    // refused first.
    if (pos == digits || pos + 4 > text.size() || text[pos] != u'-' || text[pos + 2] != u')' || text[pos + 3] != u'#') {
        return {0, 0};
    }
    switch (text[pos + 1]) {
    case u't':
        return {4, static_cast<int32_t>(id)};
    case u'n':
        return {9, static_cast<int32_t>(id)};
    case u'd':
        return {12, static_cast<int32_t>(id)};
    default:
        return {0, 0};
    }
}

// The first merge token from the start position on; an "(ID:" that is not one is passed over.
std::pair<uint8_t, int32_t> FindMergeToken(const std::u16string& text, size_t from) {
    // Restarting one character after a failed "(ID:" means that a valid token further on is still
    // found: in "(ID:x (ID:8-n)#" the first is rejected and the second gives type 9 and id 8. A
    // start beyond the end of the text finds nothing.
    for (size_t at = text.find(u"(ID:", from); at != std::u16string::npos; at = text.find(u"(ID:", at + 1)) {
        if (const auto token = MergeTokenAt(text, at); token.first != 0) {
            return token;
        }
    }
    return {0, 0};
}

// The merge fields marked in the runs of an item's text.
void CollectTextMergeFields(const TDrawingItem& item, const TTextAttributeBase& text, TObjectCollection& target,
                            std::string_view language, std::string_view fallbackLanguage) {
    // The plain text decides the language, and the formatted text is then looked up under that
    // same language. The two must not be chosen separately, because the run positions of one index
    // into the other.
    const std::string_view used = text.PlainText().HasLanguage(language) ? language : fallbackLanguage;
    const TFormattedText* formatted = text.FormattedText().FindText(used);
    if (formatted == nullptr) {
        return;
    }
    // The plain text is read only for a marked run, and a text without plain lines of that
    // language has no token to find. Each stored line is converted on its own (any of them may
    // be marked), then joined, as the formatted text's plain text is built: the runs' positions
    // count in that text.
    std::optional<std::u16string> plainText;
    const auto plain = [&]() -> const std::u16string& {
        if (!plainText) {
            std::string joined;
            if (text.PlainText().HasLanguage(used)) {
                for (const std::string& line : MarkedListToUTF8List(text.PlainText().mGetStringList(used))) {
                    // Each line end counts as two characters, the last line's included. With the
                    // lines "Name" and "(ID:5-t)#", the token starts at position 6, and a run on
                    // the second line has to start there to match.
                    joined += line;
                    joined += "\r\n";
                }
            }
            // Run positions count wide characters, so the search needs the converted text. In
            // UTF-8 an accented letter takes two bytes and would shift every position after it.
            plainText = Utf8ToWide(joined);
        }
        return *plainText;
    };
    const TRect inside = item.GetAbsoluteRectInsideBorder();
    // The top's digits followed by the left's; -1 where that number does not fit.
    const std::string topLeft = IntToStr(inside.Top) + IntToStr(inside.Left);
    // A top of 120 and a left of 45 give the text "12045" and so the number 12045. The digits are
    // joined, not added.
    int64_t position = -1;
    // Ten characters at most keeps std::stoll within its range, where a longer text could make it
    // throw. Ten digits can still exceed 32 bits, which the next test catches: 2147483648 becomes
    // -1.
    if (topLeft.size() <= 10) {
        position = std::stoll(topLeft);
    }
    const int32_t pos2 = position >= INT32_MIN && position <= INT32_MAX ? static_cast<int32_t>(position) : -1;
    for (int p = 0; p < formatted->ParagraphCount(); ++p) {
        const TParagraph& paragraph = formatted->ParagraphAt(p);
        for (int r = 0; r < paragraph.RunCount(); ++r) {
            const TTextRun& run = paragraph.RunAt(r);
            const TRawTextAttributes& attributes = run.Attributes();
            // The mask bit says that the run sets the merge-field attribute and the flag gives its
            // value, so both are needed. A negative start is refused because the cast to size_t
            // below would turn it into a huge position.
            if ((attributes.SetMask & AttributeBit(tabMergeField)) == 0 || !attributes.MergeField || run.Start < 0) {
                continue;
            }
            // The first marked run reached triggers the building of the plain text through
            // plain(), and later runs reuse it. A text without marked runs never pays for the
            // conversion.
            const auto [type, questionId] = FindMergeToken(plain(), static_cast<size_t>(run.Start));
            if (type == 0) {
                continue;
            }
            auto field = std::make_unique<TMergeFieldAttribute>();
            // The view's type is checked at run time. If it is not a TFieldView, the field is
            // still added, with the view left as it was constructed.
            if (auto* view = dynamic_cast<TFieldView*>(&field->FieldView())) {
                view->Type = type;
                view->FieldOrderIndex = 0;
                view->QuestionID = questionId;
                view->AnswerID = 0;
            }
            field->A = true;
            // Here Pos1 is the run's start in the text and Pos2 the joined corner number, whereas
            // CollectMergeFields stores the left and top edges for an attribute of the item
            // itself. Code that reads the positions has to know which kind of field it holds.
            field->Pos1 = run.Start;
            field->Pos2 = pos2;
            // release() hands the new field over to the target. With a target that does not own
            // its objects, nobody would delete it.
            target.Add("", field.release());
        }
    }
}

} // namespace

void TPageItem::CollectMergeFields(const TDrawingItem& item, TObjectCollection& target, std::string_view language,
                                   std::string_view fallbackLanguage) {
    const auto* merge = FindAttr<const TMergeFieldAttribute>(item, "TMergeFieldAttribute");
    // An active merge-field attribute takes precedence, and the item's text is then not searched
    // for tokens. An inactive one counts as absent, so the text is still searched.
    if (merge != nullptr && merge->A) {
        // The positions are written to a clone, which keeps the page's own attribute unchanged.
        // The unique_ptr holds the clone until release(), so it is freed if the reference cast
        // throws.
        std::unique_ptr<TAttribute> copy = merge->Clone();
        auto& field = dynamic_cast<TMergeFieldAttribute&>(*copy);
        const TRect inside = item.GetAbsoluteRectInsideBorder();
        field.Pos1 = inside.Left;
        field.Pos2 = inside.Top;
        target.Add("", copy.release());
    } else if (const auto* text = FindAttr<const TTextAttributeBase>(item, "TTextAttribute")) {
        CollectTextMergeFields(item, *text, target, language, fallbackLanguage);
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectMergeFields(*item.GetChild(i), target, language, fallbackLanguage);
    }
}

namespace {

// The recursive part takes the page's questions as a parameter, so that they are collected once
// and not again for each item visited.
void CollectConditionDependents(const TDrawingItem& item, TObjectCollection& target, const TObjectCollection& pageQuestions,
                                const TObjectCollection* extraQuestions) {
    const auto* condition = FindAttr<const TQuestionConditionAttribute>(item, "TQuestionConditionAttribute");
    if (condition != nullptr && condition->A &&
        (condition->ReferencesAnyQuestion(&pageQuestions) || condition->ReferencesAnyQuestion(extraQuestions))) {
        target.Add("", const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectConditionDependents(*item.GetChild(i), target, pageQuestions, extraQuestions);
    }
}

} // namespace

void TPageItem::CollectConditionDependentQuestions(const TDrawingItem& item, TObjectCollection& target,
                                                   const TObjectCollection* extraQuestions) {
    TObjectCollection pageQuestions(0);
    const TDrawingItem* page = item.GetPage();
    // The questions come from the whole page even when the walk covers a smaller subtree, because
    // a condition may name a question elsewhere on the page. An item without a page falls back to
    // its own subtree.
    CollectQuestions(page != nullptr ? *page : item, pageQuestions, false);
    CollectConditionDependents(item, target, pageQuestions, extraQuestions);
}

// ---- Scripts ----

std::string TPageItem::GetPageScript() const {
    std::string script = "\r\n    var web2effects = [];\r\n"
                         "    var dndeffects = [];\r\n"
                         "    var lastHECall = 0;\r\n"
                         "    var minHECall = 500;\r\n";
    // AppendEffectArrays starts with the children, so the case where the root is itself a question
    // is handled here.
    if (IsQuestion(*this)) {
        script += "    web2effects[" + IntToStr(QuestionIdOf(this)) + "] = [];\r\n";
    } else {
        AppendEffectArrays(*this, script);
    }
    script += "\r\n\r\n";
    script += GetUpdateQuestionScript();
    script += GetCheckAnswerScript();
    script += GetCheckAnswerLiteScript();
    script += GetShowHideElementsContentScript();
    script += GetShowHideElementsScript();
    script += GetIDFromDropAreaScript();
    script += GetClientTimeScript();
    script += GetDisableEnterKeyScript();
    script += GetLimitTypedTextScript();
    return script;
}

namespace {

// Ends with the body of RefreshFields still open. GetRefreshFieldsScript adds the rank reset
// inside it and then the closing brace and the end of the comment, so a brace added or removed
// here must be matched there.
constexpr std::string_view LocalRefreshScript = "<!--\r\n"
                                                "var request = CreateXMLHttpRequest();\r\n"
                                                "function RefreshFields(itemName) {\r\n"
                                                "  if ((itemName != '') && (itemName != 'KBUP')) {\r\n"
                                                "    try {\r\n"
                                                "      refresh(itemName);\r\n"
                                                "    } catch(e) {} \r\n"
                                                "  }\r\n"
                                                "  if (itemName == 'KBUP') {\r\n"
                                                "     var url=\"<#KBUPURL>\"; \r\n"
                                                "     request.open(\"POST\", url, true);  \r\n"
                                                "     request.send('UP');  \r\n"
                                                "  }\r\n";

// Leaves two blocks open, the function and the else of the "KBUP" test, so what is appended runs
// for every call but the keep-alive style post of "UP". UpdatePage evaluates the reply as script
// once the request is complete.
constexpr std::string_view ServerRefreshScript = "<!--\r\n"
                                                 "var request = CreateXMLHttpRequest();\r\n"
                                                 "function UpdatePage() {\r\n"
                                                 " if (request.readyState == 4){\r\n"
                                                 "\t    window.eval(request.responseText);\r\n"
                                                 "\t}\r\n"
                                                 "}\r\n"
                                                 "\r\n"
                                                 "function RefreshFields(itemName) {\r\n"
                                                 "  if ((itemName != '') && (itemName != 'KBUP')){\r\n"
                                                 "    try {\r\n"
                                                 "      refresh(itemName);\r\n"
                                                 "    } catch(e) {} \r\n"
                                                 "  }\r\n"
                                                 "  if (itemName == 'KBUP') {\r\n"
                                                 "     var url=\"<#KBUPURL>\"; \r\n"
                                                 "     request.open(\"POST\", url, true);  \r\n"
                                                 "     request.send('UP');  \r\n"
                                                 "  } else {\r\n";

} // namespace

std::string TPageItem::GetRefreshFieldsScript(bool noServerRefresh, const TObjectCollection* extraQuestions,
                                              std::string_view language, std::string_view fallbackLanguage) const {
    // This collection must own its objects, which are clones and newly made fields. The
    // collections below borrow items that belong to the page.
    TObjectCollection mergeFields(1);
    CollectMergeFields(*this, mergeFields, language, fallbackLanguage);
    TObjectCollection dependents(0);
    CollectConditionDependentQuestions(*this, dependents, extraQuestions);
    TObjectCollection rankQuestions(0);
    CollectRankQuestions(*this, rankQuestions);
    TObjectCollection images(0);
    CollectMultipleImageContainers(images);
    TObjectCollection answers(0);
    CollectAllAnswers(answers);

    // Choosing a rank in one combo of a ranking clears the combo that held the same rank.
    std::string rankReset;
    if (rankQuestions.Count() > 0) {
        // A vector searched linearly keeps the groups in the order of their answers, so the same
        // page gives the same script. A map keyed by pointer would order them by address.
        std::vector<std::pair<const TDrawingItem*, std::vector<std::string>>> groups;
        auto* root = const_cast<TPageItem*>(this);
        for (int i = 0; i < answers.Count(); ++i) {
            const auto* answer = dynamic_cast<const TAnswerItem*>(answers.ObjectAt(i));
            if (answer == nullptr || !IsItemOfClass(answer, "TComboBoxForSCCQIItem")) {
                continue;
            }
            const int32_t questionId = QuestionIdOf(ParentQuestion(*answer));
            // The combos of one ranking sit in separate sub-questions, so the group question found
            // for the sub-question's id is what ties them together. An answer without such a group
            // takes no part in the reset.
            const TDrawingItem* group = FindGroupQuestionFor(root, questionId, false, false);
            if (group == nullptr) {
                continue;
            }
            const std::string selector = "jQuery(\"#" + GetItemElementID(questionId, answer->GetAnswerId()) + "\")";
            auto at = std::find_if(groups.begin(), groups.end(), [group](const auto& entry) { return entry.first == group; });
            if (at == groups.end()) {
                groups.push_back({group, {}});
                at = groups.end() - 1;
            }
            at->second.push_back(selector);
        }
        for (const auto& [group, selectors] : groups) {
            // RefreshFields also receives plain names, and the string test keeps those out: the
            // code below calls prop() on itemName, which a string does not have. For selectors A
            // and B the condition tests A.is(itemName) or B.is(itemName).
            rankReset += "if (typeof itemName !== \"string\" && (";
            for (size_t k = 0; k < selectors.size(); ++k) {
                rankReset += (k == 0 ? " (" : " ||  (") + selectors[k] + ".is(itemName))";
            }
            rankReset += ")){\r\n";
            for (const std::string& selector : selectors) {
                // Ranks are compared by their index in the list, so the combos of a group must
                // offer the same ranks in the same order. If A changes to index 2 while B is at 2,
                // B is emptied. The namespaced event lets Select2 redraw B without running change
                // handlers that jQuery bound outside that namespace.
                rankReset += "  if (!" + selector + ".is(itemName)){\r\n"
                             "    if (itemName.prop(\"selectedIndex\") == " + selector + ".prop(\"selectedIndex\")){\r\n"
                             "      " + selector + ".val(\"\").trigger(\"change.select2\");\r\n"
                             "    }\r\n"
                             "  }\r\n";
            }
            rankReset += "}\r\n";
        }
    }

    // A round trip is made just when the server could have something to update: merge fields,
    // dependent items or multiple images. Rankings alone do not count, since their reset runs in
    // the browser.
    if (noServerRefresh || (mergeFields.Count() == 0 && dependents.Count() == 0 && images.Count() == 0)) {
        return std::string(LocalRefreshScript) + rankReset + "\r\n} // -->\r\n";
    }
    // The order matters: url and the form parameters have to be set before open() and send() use
    // them. Without answers the request sends null in place of Params. The closing text ends the
    // else block and then the function.
    return std::string(ServerRefreshScript) + rankReset + "var url=\"<#RefreshMergeFieldsURL>\";\r\n" +
           BuildFormParamsScript(answers) +
           "     request.open(\"POST\", url, true);\r\n     request.onreadystatechange = UpdatePage;\r\n" +
           (answers.Count() > 0 ? "     request.send(Params);" : "     request.send(null);") + "\r\n   }\r\n}// -->\r\n";
}

std::string TPageItem::GetCascadingDropdownsScript() const {
    TObjectCollection cascading(0);
    GetCascadingQuestions(cascading);
    if (cascading.Count() == 0) {
        return {};
    }
    // The answers of the whole page are posted, not just those of the cascading questions.
    TObjectCollection answers(0);
    CollectAllAnswers(answers);
    // The following lists are emptied before the request goes out, so no outdated option can be
    // chosen while it runs. The request has its own object, which keeps it from disturbing the one
    // RefreshFields reuses. The lists are filled again when the reply reports success.
    return "function sendCascadingDropdownsQuestionContext(idCascadingSubQuestionSender, tagIdNextSiblings) {\r\n"
           "  var arr_tagIdNextSiblings = tagIdNextSiblings.split(',');\r\n"
           "  for(var i = 0; i < arr_tagIdNextSiblings.length; i++) {\r\n"
           "    jQuery('#' + arr_tagIdNextSiblings[i]).empty();\r\n"
           "  }\r\n"
           "  var requestFilter = CreateXMLHttpRequest();\r\n"
           "  var url = '<#FilterCascadingQuestionURL>' + idCascadingSubQuestionSender;\r\n" +
           BuildFormParamsScript(answers) +
           "  requestFilter.open(\"POST\", url, true);\r\n"
           "  requestFilter.onload = function () {\r\n"
           "    if (this.readyState == 4 && this.status == 200) {\r\n"
           "      var data = JSON.parse(this.responseText);\r\n"
           "      if(data.success) {\r\n"
           "        jQuery.each(data.questionsOptions, function(i, item) {\r\n"
           "          var selector = '#' + item.tagIDQuestion;\r\n"
           "          jQuery(selector).empty().select2({width : '100%', data : item.options, placeholder : "
           "item.placeholder, sorter : " +
           Select2SorterScript(1) +
           " });\r\n"
           "          jQuery(selector).val(null).trigger(\"change.select2\");\r\n"
           "        });\r\n"
           "      }\r\n"
           "      else {\r\n"
           "        console.log('error during filtering cascading question: ' + data.errorInfo);\r\n"
           "      }\r\n"
           "    }\r\n"
           "  }\r\n"
           "  requestFilter.send(Params);\r\n"
           "}\r\n";
}

std::string TPageItem::GetHintScript() const {
    return THintItem::PageHasHint(*this) ? THintItem::GetHintScript() + "\r\n" : std::string();
}

// ---- Rotation ----

void TPageItem::ApplyRandomRotation() {
    TDrawingItem* top = TopContainer();
    if (top == nullptr) {
        return;
    }
    // Stays on for the whole rotation and is switched off in the last line, so a return added in
    // between would leave the top container in this mode.
    top->SetAnchoredMode(true);
    auto* rotation = FindAttr<TRandomRotateChildAttribute>(*top, "TRandomRotateChildAttribute");
    if (rotation != nullptr && rotation->A) {
        TObjectCollection questions(0);
        CollectQuestions(*this, questions, false);
        TStringList listed;
        for (const std::string& id : rotation->S) {
            // Ids that no question of the page has are dropped, and the shortened list is written
            // back to the attribute. With 12, 99 and 15 stored and no question 99, the page keeps
            // 12 and 15 from then on.
            if (questions.ContainsKey(id)) {
                listed.push_back(id);
            }
        }
        rotation->S = listed;
        // Each question of the page once, in page order, however often the list names it.
        TObjectCollection rotating(0);
        for (int i = 0; i < questions.Count(); ++i) {
            // Walking the questions and not the list is what removes duplicates: a list of 15, 12,
            // 15 on a page ordered 12, 15 gives 12 and 15.
            if (std::find(listed.begin(), listed.end(), questions.KeyAt(i)) != listed.end()) {
                rotating.Add(questions.KeyAt(i), questions.ObjectAt(i));
            }
        }
        TRandomRotateChildAttribute::ShuffleItems(rotating, rotating.Count());
    }
    // Every question rotates its own answers (a combo question its options).
    TObjectCollection questions(0);
    // Collected afresh, after any shuffle and regardless of whether the top container has an
    // active rotation attribute, so answers can rotate on a page whose questions stay in place.
    CollectQuestions(*this, questions, false);
    for (int i = 0; i < questions.Count(); ++i) {
        if (auto* question = dynamic_cast<TQuestionItem*>(questions.ObjectAt(i))) {
            question->RotateAnswers();
        }
    }
    top->SetAnchoredMode(false);
}

} // namespace oxbrow
