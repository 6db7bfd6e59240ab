/*
 * Builds the drag-and-drop survey questions and writes the HTML and JavaScript that make them work
 * in the browser. The choice questions own a drop area and draggable answers, and their script
 * methods join what those children return, in child order. A rank question owns its rank rows,
 * while its cards and drop areas stand beside it on the page: the member list names the cards, and
 * a drop area is matched by rank number. The rows' answer lists tie ranks to card options;
 * ApplyToAnswer fills them, and the lookups, scripts and tags read them. Element ids such as
 * DnDRank_50_51 must agree between HTML and scripts.
 */
#include "items/DnDQuestions.h"

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/DnDItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

// The first three go through TQuestionBaseOnly, so a loaded question starts without the designer's
// drop area, answers or rules, and the stream does not add a second set. The names equal what
// ClassName() returns.
const TDrawingItemClassRegistrar registerDnDQuestions{
    {"TDnDSingleChoiceQuestionItem", NewDrawingItemBy<TDnDSingleChoiceQuestionItem, TQuestionBaseOnly>},
    {"TDnDMultipleChoiceQuestionItem", NewDrawingItemBy<TDnDMultipleChoiceQuestionItem, TQuestionBaseOnly>},
    {"TDnDRankSingleChoiceQuestionItem", NewDrawingItemBy<TDnDRankSingleChoiceQuestionItem, TQuestionBaseOnly>},
    {"TDnDRankQuestionItem", NewDrawingItem<TDnDRankQuestionItem>},
    {"TDnDRankAnswerItem", NewDrawingItem<TDnDRankAnswerItem>},
};
// Pairs the same names with a test for the C++ type. A class added above needs its line here too,
// as the code below asks for these classes by name.
const TItemKindRegistrar dndQuestionKinds{
    {"TDnDSingleChoiceQuestionItem", IsItemOf<TDnDSingleChoiceQuestionItem>},
    {"TDnDMultipleChoiceQuestionItem", IsItemOf<TDnDMultipleChoiceQuestionItem>},
    {"TDnDRankSingleChoiceQuestionItem", IsItemOf<TDnDRankSingleChoiceQuestionItem>},
    {"TDnDRankQuestionItem", IsItemOf<TDnDRankQuestionItem>},
    {"TDnDRankAnswerItem", IsItemOf<TDnDRankAnswerItem>},
};

// A new item of the class with "xxx" as the first line of its text.
template <class T> TDrawingItem* NewPlaceholder() {
    // The unique_ptr holds the item while its text is set, so an exception on the way does not
    // leak it.
    auto item = std::make_unique<T>();
    if (auto* text = FindAttr<TTextAttributeBase>(*item, "TTextAttribute")) {
        // T[0] on an empty list would be out of bounds, so a first line is made when there is
        // none; lines after the first are kept.
        if (text->T.empty()) {
            text->T.emplace_back();
        }
        text->T[0] = "xxx";
    }
    // Ownership passes to the caller; the constructors below hand the pointer straight to
    // AddChild.
    return item.release();
}

// Looks at direct children and does not descend. The removal rules compare the result with 1.
int CountChildrenOf(const TDrawingItem& item, std::string_view className) {
    int count = 0;
    for (int i = 0; i < item.ChildCount(); ++i) {
        if (IsItemOfClass(item.GetChild(i), className)) {
            ++count;
        }
    }
    return count;
}

// The drag-and-drop choice questions: no question, no drop area but their own, no answer but
// their own.
bool AcceptsDnDChild(const TDrawingItem& item, std::string_view ownAnswer, std::string_view ownArea) {
    if (IsItemOfClass(&item, "TQuestionItem")) {
        return false;
    }
    // A drop area is settled here by whether it is the question's own kind, so a multiple-choice
    // area is refused by a single-choice question.
    if (IsItemOfClass(&item, "TDnDDropAreaItem")) {
        return IsItemOfClass(&item, ownArea);
    }
    // Anything that is not an answer passes, such as a text item. A TOptionButtonItem is an answer
    // but not the question's own, so it is refused.
    return !IsItemOfClass(&item, "TAnswerItem") || IsItemOfClass(&item, ownAnswer);
}

// Expects item to be a child of question, so the count includes the item itself: with two answers
// 2 > 1 lets one go, with one answer 1 > 1 refuses. Children that are neither answer nor drop
// area, such as a title, can be removed.
bool RemovesDnDChild(const TDrawingItem& question, const TDrawingItem& item, std::string_view ownAnswer,
                     std::string_view ownArea) {
    if (IsItemOfClass(&item, ownArea)) {
        return false;
    }
    return !IsItemOfClass(&item, ownAnswer) || CountChildrenOf(question, ownAnswer) > 1;
}

// Makes the page itself a drop target for elements that carry the dragged class. For q = 50 it
// accepts 'dragged_class_50' and calls DropOn50Delete, so that function must be among the
// question's drop scripts. An element with drag_class_50 alone does not trigger it.
std::string PageDropLine(const std::string& q) {
    return "\r\n      Droppables.add('surveyPage', {overlap: 'vertical', accept: 'dragged_class_" + q +
           "', onDrop: DropOn" + q + "Delete});\r\n";
}

// Passed to the TRankQuestionItem constructor as the maker of its rows. Without layout a row holds
// two attributes, its text and its rank list.
std::unique_ptr<TDrawingItem> NewDnDRankRow() {
    return std::make_unique<TDnDRankAnswerItem>(false);
}

// Gives nullptr for a row without the list, as the factory's default constructor leaves it, so
// callers test the result before use.
const TDnDRankAnswerIDListAttribute* RankListOf(const TDrawingItem& item) {
    return FindAttr<const TDnDRankAnswerIDListAttribute>(item, "TDnDRankAnswerIDListAttribute");
}

} // namespace

// ---- Single choice ----

TDnDSingleChoiceQuestionItem::TDnDSingleChoiceQuestionItem() : TSingleChoiceQuestionItem(TBareQuestion{}, false) {}

// The drop area goes in before the answers, so its Droppables line comes first in GetInitScripts.
// A count of 0 leaves a question with its area and no answers. Attribute order can be seen through
// KeyAt, and the rotation attribute is added last, after the children.
TDnDSingleChoiceQuestionItem::TDnDSingleChoiceQuestionItem(bool withTitle, int count)
    : TSingleChoiceQuestionItem(TBareQuestion{}, withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddChild(new TDnDSingleChoiceDropAreaItem());
    for (int i = 0; i < count; ++i) {
        AddChild(NewPlaceholder<TDnDSingleChoiceAnswerItem>());
    }
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
}

bool TDnDSingleChoiceQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return AcceptsDnDChild(item, "TDnDSingleChoiceAnswerItem", "TDnDSingleChoiceDropAreaItem");
}

bool TDnDSingleChoiceQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return RemovesDnDChild(*this, item, "TDnDSingleChoiceAnswerItem", "TDnDSingleChoiceDropAreaItem");
}

// The copy starts from the default constructor, which adds no drop area or answers. Starting from
// the designer's constructor would give the clone children of its own beside the copied ones.
std::unique_ptr<TDrawingItem> TDnDSingleChoiceQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDnDSingleChoiceQuestionItem>());
}

// Kept apart from GetInitScripts because function definitions and start-up calls go to different
// parts of the page script. Children other than the drop area, such as a title, add nothing.
std::string TDnDSingleChoiceQuestionItem::GetDropScripts() const {
    std::string scripts;
    for (int i = 0; i < ChildCount(); ++i) {
        if (const auto* area = dynamic_cast<const TDnDSingleChoiceDropAreaItem*>(GetChild(i))) {
            scripts += area->GetDropScript();
        }
    }
    return scripts;
}

// Unlike the multiple-choice question, this one writes no page drop line, so its answers have no
// target for being dragged back out.
std::string TDnDSingleChoiceQuestionItem::GetInitScripts() const {
    std::string scripts;
    for (int i = 0; i < ChildCount(); ++i) {
        if (const auto* area = dynamic_cast<const TDnDSingleChoiceDropAreaItem*>(GetChild(i))) {
            scripts += area->GetDroppableScript();
        } else if (const auto* answer = dynamic_cast<const TDnDSingleChoiceAnswerItem*>(GetChild(i))) {
            scripts += answer->GetDraggableScript();
        }
    }
    return scripts;
}

// Both strings are shared by the items of a page, so text is appended and never assigned. The drop
// functions go to functions because the lines in body refer to them by name, as in onDrop:
// DropOn11.
bool TDnDSingleChoiceQuestionItem::AppendStartupScripts(std::string& functions, std::string& body) const {
    functions += GetDropScripts();
    body += GetInitScripts();
    return true;
}

// ---- Multiple choice ----

TDnDMultipleChoiceQuestionItem::TDnDMultipleChoiceQuestionItem()
    : TMultipleChoiceQuestionItem(TBareQuestion{}, false) {}

// Differs from the single-choice constructor by the number of choices, added before the codes, and
// by the exclusive-answer attribute, added after the children and before the rotation.
TDnDMultipleChoiceQuestionItem::TDnDMultipleChoiceQuestionItem(bool withTitle, int count)
    : TMultipleChoiceQuestionItem(TBareQuestion{}, withTitle) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionNbChoiceAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddChild(new TDnDMultipleChoiceDropAreaItem());
    for (int i = 0; i < count; ++i) {
        AddChild(NewPlaceholder<TDnDMultipleChoiceAnswerItem>());
    }
    AddNewAttribute<TmultipleExclusiveChoiceQuestionAttribute>(*this);
    AddNewAttribute<TRandomRotateChildAttribute>(*this);
}

bool TDnDMultipleChoiceQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return AcceptsDnDChild(item, "TDnDMultipleChoiceAnswerItem", "TDnDMultipleChoiceDropAreaItem");
}

bool TDnDMultipleChoiceQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return RemovesDnDChild(*this, item, "TDnDMultipleChoiceAnswerItem", "TDnDMultipleChoiceDropAreaItem");
}

std::unique_ptr<TDrawingItem> TDnDMultipleChoiceQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDnDMultipleChoiceQuestionItem>());
}

std::string TDnDMultipleChoiceQuestionItem::GetDropScripts() const {
    std::string scripts;
    for (int i = 0; i < ChildCount(); ++i) {
        if (const auto* area = dynamic_cast<const TDnDMultipleChoiceDropAreaItem*>(GetChild(i))) {
            scripts += area->GetDropScript();
        }
    }
    return scripts;
}

// The page line comes first and uses the question's own id. For question 12 with answer 62 the
// result is the line for 'surveyPage', then the one for Q12__droparea, then the Draggable line for
// Id_12_62.
std::string TDnDMultipleChoiceQuestionItem::GetInitScripts() const {
    std::string scripts = PageDropLine(GetQuestionIdText());
    for (int i = 0; i < ChildCount(); ++i) {
        if (const auto* area = dynamic_cast<const TDnDMultipleChoiceDropAreaItem*>(GetChild(i))) {
            scripts += area->GetDroppableScript();
        } else if (const auto* answer = dynamic_cast<const TDnDMultipleChoiceAnswerItem*>(GetChild(i))) {
            scripts += answer->GetDraggableScript();
        }
    }
    return scripts;
}

// The functions must include DropOn<id>Delete as well as DropOn<id>, because the page line in the
// body names it. The drop area's script supplies both.
bool TDnDMultipleChoiceQuestionItem::AppendStartupScripts(std::string& functions, std::string& body) const {
    functions += GetDropScripts();
    body += GetInitScripts();
    return true;
}

// ---- Rank cards ----

TDnDRankSingleChoiceQuestionItem::TDnDRankSingleChoiceQuestionItem()
    : TSingleChoiceQuestionItem(TBareQuestion{}, false) {}

// The card's text and picture are attributes of the question itself, not a title child, which is
// why the title is switched off. Each button made here stands for one rank, so count should equal
// the number of ranks of the question that will list the card.
TDnDRankSingleChoiceQuestionItem::TDnDRankSingleChoiceQuestionItem(int count)
    : TSingleChoiceQuestionItem(TBareQuestion{}, false) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TQuestionMustAnswerAttribute>(*this);
    AddNewAttribute<TQuestionCodedAttribute>(*this);
    AddNewAttribute<TQuestionConditionAttribute>(*this);
    AddNewAttribute<TTextAttribute>(*this);
    AddNewAttribute<TTextAttributeHover>(*this);
    AddNewAttribute<TTextAttributeSelected>(*this);
    AddNewAttribute<TBackGroundAttributeHover>(*this);
    AddNewAttribute<TBackGroundAttributeSelected>(*this);
    AddNewAttribute<TBorderAttributeHover>(*this);
    AddNewAttribute<TBorderAttributeSelected>(*this);
    AddNewAttribute<TWeb2AppearanceAttribute>(*this);
    AddNewAttribute<TAlignmentAttribute>(*this);
    AddNewAttribute<TImageAttribute>(*this);
    AddNewAttribute<TFormFieldDisplayTypeAttribute>(*this);
    for (int i = 0; i < count; ++i) {
        AddChild(NewPlaceholder<TDnDRankOptionButtonItem>());
    }
}

// Calls TDrawingItem directly and so bypasses the painting of the single-choice base. Border and
// background come first, or they would cover the text or picture.
void TDnDRankSingleChoiceQuestionItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    dnd::PaintTextOrPicture(*this, canvas, options);
}

void TDnDRankSingleChoiceQuestionItem::PrepareTree(TCanvas* canvas, std::string_view language,
                                                   std::string_view fallbackLanguage, bool forEmail, bool flag) {
    dnd::PrepareTextOrPicture(*this, language, fallbackLanguage, forEmail, flag);
    TSingleChoiceQuestionItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

// The result goes into the card's element ids and drag class, in GetHtml and in GetDraggableScript
// alike. Both read it from here, so the HTML and the script name the same element.
int32_t TDnDRankSingleChoiceQuestionItem::GetRankQuestionId() const {
    return QuestionIdOf(FindGroupQuestion(true));
}

// The base call writes a frame with the markers <#DRAGCLASSNAME>, <#CLASSNAME> and #CONTENT#, and
// the rest of the method works out what belongs in them. Text already in html does not survive the
// call.
void TDnDRankSingleChoiceQuestionItem::GetHtml(bool isStatic, std::string_view title, bool responsive,
                                               bool forEmail, uint8_t mode, int32_t colSpan, int32_t rowSpan,
                                               std::string& html) {
    TSingleChoiceQuestionItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    // Without a frame there is nothing to fill. Going on would return a script for a card that is
    // not on the page.
    if (html.empty()) {
        return;
    }
    // The visible text or picture comes first and the radios follow it inside the same frame. In
    // static output the buttons write no input.
    std::string content = dnd::TextOrPicture(*this, isStatic, forEmail);
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* option = dynamic_cast<TDnDRankOptionButtonItem*>(GetChild(i))) {
            std::string input;
            option->GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, input);
            content += input + "\r\n";
        }
    }
    // A card no rank question lists is written with the rank question id 0.
    const std::string r = IntToStr(GetRankQuestionId());
    // Stays empty when the page has no style engine, and the marker is then replaced by nothing.
    std::string normalClass;
    std::string selectedClass;
    if (TCSSStyleEngine* engine = PageStyleEngine(*this)) {
        const TDrawingItem* parent = GetParent();
        // A card without a parent passes -1 as the parent's style kind.
        engine->GetAnswerClasses(Attributes(), GetStyleKind(), parent != nullptr ? parent->GetStyleKind() : -1,
                                 normalClass, selectedClass, forEmail, "", true, false);
    }
    std::string script;
    if (!isStatic) {
        // Records under the card's id which class its dropped copy takes, for instance
        // dndeffects['DnDRank_50_51']. Static output cannot be dragged and has no such entry.
        script = "\r\n<script type=\"text/javascript\">\r\n  dndeffects['DnDRank_" + r + "_" + GetQuestionIdText() +
                 "'] = '" + dnd::DroppedClass(*this) + "';\r\n</script>\r\n";
    }
    // The class markers are filled before the content goes in, so these two searches run over the
    // frame alone and not over the card's own text.
    ReplaceFirst(html, "<#DRAGCLASSNAME>", "drag_class_" + r);
    ReplaceFirst(html, "<#CLASSNAME>", normalClass);
    ReplaceFirst(html, "#CONTENT#", content);
    // In front of the card, so the browser has run the entry by the time it reaches the markup.
    html = script + html;
}

bool TDnDRankSingleChoiceQuestionItem::CanAcceptChild(const TDrawingItem& item) const {
    return IsItemOfClass(&item, "TDnDRankOptionButtonItem");
}

bool TDnDRankSingleChoiceQuestionItem::CanRemoveChild(const TDrawingItem& item) const {
    return !IsItemOfClass(&item, "TDnDRankOptionButtonItem") ||
           CountChildrenOf(*this, "TDnDRankOptionButtonItem") > 1;
}

std::unique_ptr<TDrawingItem> TDnDRankSingleChoiceQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDnDRankSingleChoiceQuestionItem>());
}

// The id must be the one on the card's frame: card 51 of rank question 50 gives
// DnDRank_50_51__draggable. With revert the card moves back to its place after it is let go.
std::string TDnDRankSingleChoiceQuestionItem::GetDraggableScript() const {
    return "      new Draggable('DnDRank_" + IntToStr(GetRankQuestionId()) + "_" + GetQuestionIdText() +
           "__draggable', {revert: true});\r\n";
}

// The card defines no functions. The drop functions its rank needs come from the rank question's
// own AppendStartupScripts.
bool TDnDRankSingleChoiceQuestionItem::AppendStartupScripts(std::string& /*functions*/, std::string& body) const {
    body += GetDraggableScript();
    return true;
}

// ---- Ranks ----

TDnDRankAnswerItem::TDnDRankAnswerItem(bool withLayout) {
    // Five layout attributes come before the two that a row made here has in any case, so a row
    // holds seven with layout and two without.
    if (withLayout) {
        AddNewAttribute<TAnchorAttribute>(*this);
        AddNewAttribute<TLockAttribute>(*this);
        AddNewAttribute<TBackGroundAttribute>(*this);
        AddNewAttribute<TAlignmentAttribute>(*this);
        AddNewAttribute<TBorderAttribute>(*this);
    }
    AddNewAttribute<TTextAttribute>(*this);
    AddNewAttribute<TDnDRankAnswerIDListAttribute>(*this);
}

// Copies the rank's look onto a card's option and records the option under this rank. Call it once
// per card, in the order of the member list: each call appends an id, and GetInitTags and the drop
// scripts pair entry j with member j.
void TDnDRankAnswerItem::ApplyToAnswer(TAnswerItem* answer) {
    if (answer == nullptr || !answer->IsCode()) {
        return;
    }
    // Attributes that keep the option's own value. The two id lists belong to the item that holds
    // them, and the others are layout.
    static constexpr std::string_view kept[] = {"TAnswerIDListAttribute", "TDnDRankAnswerIDListAttribute",
                                                "TAnchorAttribute",       "TAlignmentAttribute",
                                                "TLockAttribute",         "TBorderAttribute"};
    TAttributeList& target = answer->Attributes();
    for (int i = 0; i < Attributes().Count(); ++i) {
        const std::string& key = Attributes().KeyAt(i);
        if (std::find(std::begin(kept), std::end(kept), key) != std::end(kept)) {
            continue;
        }
        // A clone is handed over, because the row keeps its own attribute and ReplaceAttribute
        // takes ownership of what it gets.
        std::unique_ptr<TAttribute> copy = Attributes().AttributeAt(i)->Clone();
        // The words change but the text id stays the option's. A row text with ID 9 and "first"
        // put on an option with text ID 4 gives ID 4 and "first". An option without a text
        // attribute takes the row's id.
        if (auto* text = dynamic_cast<TTextAttributeBase*>(copy.get()); text != nullptr && key == "TTextAttribute") {
            if (const auto* previous = FindAttr<const TTextAttributeBase>(*answer, "TTextAttribute")) {
                text->ID = previous->ID;
            }
        }
        target.ReplaceAttribute(std::move(copy));
    }
    if (auto* ranks = FindAttr<TDnDRankAnswerIDListAttribute>(*this, "TDnDRankAnswerIDListAttribute")) {
        ranks->L.push_back(answer->GetAnswerIdText());
    }
}

int32_t TDnDRankAnswerItem::GetRank() const {
    const auto* ranks = RankListOf(*this);
    return ranks != nullptr ? ranks->Rank : -1;
}

std::unique_ptr<TDrawingItem> TDnDRankAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TDnDRankAnswerItem>());
}

// ---- Rank question ----

TDnDRankQuestionItem::TDnDRankQuestionItem(bool withTitle, int rankCount)
    : TRankQuestionItem(withTitle, rankCount, NewDnDRankRow) {
    // Looked up by key because the base constructor decides where the attribute stands; the test
    // keeps Delete from getting a negative index.
    const int at = Attributes().IndexOf("TRandomRotateChildAttribute");
    if (at >= 0) {
        Attributes().Delete(at);
    }
}

// The collection is keyed by answer id text and follows child order, so key 1 of a card with
// options 101 and 102 is "102". Other children are left out.
std::unique_ptr<TObjectCollection> TDnDRankQuestionItem::GetMemberAnswers(const TDrawingItem& subQuestion) const {
    if (!IsItemOfClass(&subQuestion, "TDnDRankSingleChoiceQuestionItem")) {
        throw Exception("Cannot add " + subQuestion.ClassName() + " question item type");
    }
    auto options = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < subQuestion.ChildCount(); ++i) {
        if (auto* option = dynamic_cast<TDnDRankOptionButtonItem*>(subQuestion.GetChild(i))) {
            options->Add(option->GetAnswerIdText(), option);
        }
    }
    return options;
}

std::unique_ptr<TDrawingItem> TDnDRankQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TDnDRankQuestionItem>());
}

// Rows are searched in child order and the first hit wins. With rank 2 listing "102" and "202",
// the id "202" gives 2. A row whose rank was never set also gives -1, which callers read as not
// found.
int32_t TDnDRankQuestionItem::GetDropAreaIdOfAnswer(const std::string& answerIdText) const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TDnDRankAnswerItem")) {
            continue;
        }
        if (const auto* ranks = RankListOf(*GetChild(i))) {
            if (std::find(ranks->L.begin(), ranks->L.end(), answerIdText) != ranks->L.end()) {
                return ranks->Rank;
            }
        }
    }
    return -1;
}

// Goes from answer id to rank number through the rows, then from rank number to the sibling whose
// ID equals it. A negative rank stops the search, so an unset rank cannot match an area, and a
// question without a parent has no siblings to search.
const TDrawingItem* TDnDRankQuestionItem::FindDropAreaOfAnswer(const std::string& answerIdText) const {
    const int32_t rank = GetDropAreaIdOfAnswer(answerIdText);
    const TDrawingItem* parent = GetParent();
    if (rank < 0 || parent == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < parent->ChildCount(); ++i) {
        if (const auto* area = dynamic_cast<const TDnDRankDropAreaItem*>(parent->GetChild(i));
            area != nullptr && area->ID == rank) {
            return area;
        }
    }
    return nullptr;
}

// Rows without a rank list are skipped, so a position in the result need not be a child index.
TStringList TDnDRankQuestionItem::GetDropAreaIds() const {
    TStringList ids;
    for (int i = 0; i < ChildCount(); ++i) {
        if (IsItemOfClass(GetChild(i), "TDnDRankAnswerItem")) {
            if (const auto* ranks = RankListOf(*GetChild(i))) {
                ids.push_back(IntToStr(ranks->Rank));
            }
        }
    }
    return ids;
}

// Gathers members and ranks into one structure for the script builders. Position links the two
// lists: with members 51, 52 and rank 2 listing 102, 202, the table ties DnDRank_50_52 to
// Id_52_202.
std::string TDnDRankQuestionItem::GetDropScripts() const {
    TDnDRankQuestion data;
    data.QuestionId = GetQuestionIdText();
    if (const auto* members = FindAttr<const TQuestionIDListAttribute>(*this, "TQuestionIDListAttribute")) {
        data.ItemQuestionIds = members->L;
    }
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TDnDRankAnswerItem")) {
            continue;
        }
        if (const auto* ranks = RankListOf(*GetChild(i))) {
            data.DropAreas.push_back({ranks->Rank, ranks->L});
        }
    }
    const std::string& q = data.QuestionId;
    // The two function builders get the same name parts, which are those of the radios' name, such
    // as TSingleChoiceAnswerItemX51_. Change them together, or placing and removing a card would
    // address different inputs.
    return BuildDnDRankArraysScript(data, false) +
           BuildDnDRankDropOnScript(q, "_", "X", "TSingleChoiceAnswerItem", false) +
           BuildDnDRankDropDeleteScript(q, "_", "X", "TSingleChoiceAnswerItem");
}

std::string TDnDRankQuestionItem::GetInitScripts() const {
    const std::string& q = GetQuestionIdText();
    std::string scripts = PageDropLine(q);
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TDnDRankAnswerItem")) {
            continue;
        }
        if (const auto* ranks = RankListOf(*GetChild(i))) {
            // A rank area takes the dragged class as well as the plain drag class, so a card
            // already placed can be moved to another rank.
            scripts += "      Droppables.add('DnDRank_" + q + "_" + IntToStr(ranks->Rank) +
                       "__droparea', {overlap: 'vertical', accept: ['drag_class_" + q + "', 'dragged_class_" + q +
                       "'], onDrop: DropOn" + q + "});\r\n";
        }
    }
    return scripts + "\r\n";
}

// Written rank by rank, and within a rank in member order. Ranks 1 and 2 over cards 51 and 52 give
// four tags, with answers 101, 201, 102 and 202. Without a member list no card can be named, so
// the result is empty.
std::string TDnDRankQuestionItem::GetInitTags() const {
    const auto* members = FindAttr<const TQuestionIDListAttribute>(*this, "TQuestionIDListAttribute");
    if (members == nullptr) {
        return "";
    }
    const std::string& q = GetQuestionIdText();
    std::string tags;
    for (int i = 0; i < ChildCount(); ++i) {
        if (!IsItemOfClass(GetChild(i), "TDnDRankAnswerItem")) {
            continue;
        }
        const auto* ranks = RankListOf(*GetChild(i));
        if (ranks == nullptr) {
            continue;
        }
        // Entry j of a rank stands for member j; entries without a member have no card.
        for (size_t j = 0; j < ranks->L.size() && j < members->L.size(); ++j) {
            tags += "<#InitDnDRankingQuestion IDQuestion=" + q + " IDAnswer=" + ranks->L[j] + " TagAnswer=DnDRank_" +
                    q + "_" + members->L[j] + " DropArea=" + q + "_" + IntToStr(ranks->Rank) + ">\r\n";
        }
    }
    return tags;
}

bool TDnDRankQuestionItem::AppendStartupScripts(std::string& functions, std::string& body) const {
    functions += GetDropScripts();
    // The tags follow the Droppables lines, so the drop areas are registered before a card is put
    // back on one.
    body += GetInitScripts() + GetInitTags();
    return true;
}

} // namespace oxbrow
