/*
 * Implements a survey question as a container whose children are mostly looked at as answers, and
 * turns it into answer lists, screen painting, HTML and stored records. Nothing about the answers
 * is cached: queries walk the child list when called and hand out pointers to the children.
 * Optional behaviour sits in attributes looked up by class name, and a missing attribute generally
 * means the feature is off. The question id ties the parts together, since group lookups, picture
 * conditions, CSS class names and element ids are built from it. Loading reads the question's own
 * values first, then the base record, and only then applies those values and calls AfterRead.
 */
#include "items/QuestionItem.h"

#include <algorithm>

#include "Commun/CodePage.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/AnswerItems.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlFragments.h"
#include "styling/IdListAttributes.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"

namespace oxbrow {

namespace {

// Both registrars do their work in their constructors during static initialization, so the
// constants are not read again here.
const TDrawingItemClassRegistrar registerQuestionItem{{"TQuestionItem", NewDrawingItem<TQuestionItem>}};
const TItemKindRegistrar questionKinds{{"TQuestionItem", IsItemOf<TQuestionItem>}};

constexpr std::string_view DQ = "\"";
constexpr std::string_view MainBadgeFont = "mainzorvexflatfont";
constexpr std::string_view AltBadgeFont = "altzorvexflatfont";

// The out parameter is set even when the result is false: it is null without the attribute, and
// points to the attribute when its A flag is off. Callers should use it only after a true result.
bool IsActiveRotation(const TDrawingItem& item, TRandomRotateChildAttribute*& rotation) {
    rotation = FindAttr<TRandomRotateChildAttribute>(item, "TRandomRotateChildAttribute");
    return rotation != nullptr && rotation->A;
}

// The filter holds at least one expression (operators and operands; parentheses are no objects).
bool HasExpression(const TFilter& filter) {
    const TObjectCollection& tokens = filter.Tokens();
    for (int i = 0; i < tokens.Count(); ++i) {
        if (tokens.ObjectAt(i) != nullptr) {
            return true;
        }
    }
    return false;
}

// An analysis result item counts as an answer only when it groups analysis answers (its AAI list;
// its OA list only holds its code).
bool CountsAsAnswer(const TDrawingItem* child) {
    if (!IsItemOfClass(child, "TAnswerItem")) {
        return false;
    }
    // This test must follow the one for TAnswerItem: a plain answer counts at once, and only an
    // analysis result goes on to the check of its group.
    if (!IsItemOfClass(child, "TAnalysisAnswerResultItem")) {
        return true;
    }
    const auto* group = FindAttr<const IAnswerGroupView>(*child, "TAnalysisAnswerGroupAttribute");
    return group != nullptr && group->AnalysisAnswerCount() > 0;
}

// A copy of a picture item that shows the same files: each of its picture attributes is linked to
// the container of the source's (a clone alone only keeps the picture's id).
std::unique_ptr<TDrawingItem> CloneWithPictures(const TDrawingItem& image) {
    std::unique_ptr<TDrawingItem> copy = image.Clone();
    const TAttributeList& attributes = image.Attributes();
    // Source and copy are paired by the attribute's class name, not by index. A picture attribute
    // without a container is passed over, so the copy keeps whatever Clone gave it.
    for (int i = 0; i < attributes.Count(); ++i) {
        const auto* source = dynamic_cast<const TImageAttribute*>(attributes.AttributeAt(i));
        if (source == nullptr || source->GetContainer() == nullptr) {
            continue;
        }
        if (auto* target =
                dynamic_cast<TImageAttribute*>(copy->Attributes().FindAttribute(source->ClassName()))) {
            target->SetContainer(source->GetContainer());
        }
    }
    return copy;
}

} // namespace

std::unique_ptr<TDrawingItem> NewPlaceholderText(std::string_view line) {
    auto text = std::make_unique<TTextItem>();
    if (auto* attribute = FindAttr<TTextAttributeBase>(*text, "TTextAttribute")) {
        // The line list may be empty, so a first entry is added before T[0] is written. Further
        // lines, if there are some, stay as they are.
        if (attribute->T.empty()) {
            attribute->T.emplace_back();
        }
        attribute->T[0] = std::string(line);
    }
    return text;
}

// ---- Construction ----

TQuestionItem::TQuestionItem() = default;

TQuestionItem::TQuestionItem(bool withTitle) {
    if (withTitle) {
        AddTitle();
    }
}

void TQuestionItem::AddTitle() {
    // AddChild takes a raw pointer, so release gives up ownership here and the child list takes
    // over.
    AddChild(NewPlaceholderText().release());
}

// Keeps the number and its text form in step. Lookups use the number while CSS names and element
// ids use the text, so the id should be changed only through this method; cloning and both load
// paths do so.
void TQuestionItem::SetQuestionId(int32_t id) {
    QuestionId = id;
    QuestionIdText = IntToStr(id);
}

// ---- Capabilities ----

bool TQuestionItem::SupportsFieldViewType(uint8_t type) const {
    // Types above 31 fail the range test first and never reach FieldViewTypeBit. The mask decides
    // for most types, but 9 and 12 ignore it and depend only on the question being numeric or a
    // date, while 8 needs the mask bit plus a text value on a question that is not open.
    const bool member = type <= 31 && (FieldViewTypes & FieldViewTypeBit(type)) != 0;
    switch (type) {
    case 8:
        return member && HasTextValue() && !IsOpen();
    case 9:
        return IsNumeric();
    case 12:
        return IsDate();
    default:
        return member;
    }
}

// Having the attribute is not enough; it must also report codes.
bool TQuestionItem::IsCoded() const {
    const auto* coded = FindAttr<const TQuestionCodedAttribute>(*this, "TQuestionCodedAttribute");
    return coded != nullptr && coded->HasCodes();
}

bool TQuestionItem::IsComputedVariable() const {
    return IsItemOfClass(this, "TComputedVariableQuestionItem");
}

// ---- Answers and groups ----

std::unique_ptr<TObjectCollection> TQuestionItem::GetAnswers(bool codesOnly) const {
    // The collection is keyed by answer id text and lists the answers in child order. It points at
    // the children themselves, not at copies, so the entries hold only as long as those children
    // exist.
    auto answers = std::make_unique<TObjectCollection>(0);
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        if (!CountsAsAnswer(child)) {
            continue;
        }
        auto* answer = dynamic_cast<TAnswerItem*>(child);
        // With codesOnly, answers that are not codes are left out; without it, IsCode is not asked
        // at all.
        if (answer == nullptr || (codesOnly && !answer->IsCode())) {
            continue;
        }
        answers->Add(answer->GetAnswerIdText(), answer);
    }
    return answers;
}

std::unique_ptr<TObjectCollection> TQuestionItem::GetAnswers() const {
    return GetAnswers(false);
}

// Appends to the target without clearing it, so one collection can gather answers from several
// questions. Unlike GetAnswers, it leaves out analysis result items even when they group answers,
// and it asks each remaining answer whether it is selectable.
void TQuestionItem::CollectSelectableAnswers(TObjectCollection& target) const {
    for (int i = 0; i < ChildCount(); ++i) {
        TDrawingItem* child = GetChild(i);
        auto* answer = dynamic_cast<TAnswerItem*>(child);
        if (answer == nullptr || IsItemOfClass(child, "TAnalysisAnswerResultItem") || !answer->IsSelectable()) {
            continue;
        }
        target.Add(answer->GetAnswerIdText(), answer);
    }
}

std::unique_ptr<TObjectCollection> TQuestionItem::GetSelectableAnswers() const {
    auto answers = std::make_unique<TObjectCollection>(0);
    CollectSelectableAnswers(*answers);
    return answers;
}

// Looks at the children directly instead of through GetAnswers, so an analysis result item without
// grouped answers can match here although GetAnswers would skip it.
bool TQuestionItem::HasAnswer(std::string_view answerIDText) const {
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* answer = dynamic_cast<const TAnswerItem*>(GetChild(i));
        if (answer != nullptr && answer->GetAnswerIdText() == answerIDText) {
            return true;
        }
    }
    return false;
}

// The search starts at the root of the item tree, because the group question that lists this one
// lies outside its own children. The const_cast serves only to call GetRoot. The result is null
// when no group lists this id, which HasGroupQuestion relies on.
TDrawingItem* TQuestionItem::FindGroupQuestion(bool rankOnly) const {
    auto* self = const_cast<TQuestionItem*>(this);
    return FindGroupQuestionFor(self->GetRoot(), QuestionId, false, rankOnly);
}

bool TQuestionItem::HasGroupQuestion(bool rankOnly) const {
    return FindGroupQuestion(rankOnly) != nullptr;
}

// Asks the same question as HasGroupQuestion, but against the list the caller passes instead of
// the whole tree.
bool TQuestionItem::IsInGroupQuestion(const TObjectCollection& questions, bool rankOnly) const {
    return IsListedInGroups(questions, QuestionId, rankOnly);
}

// Returns a copy of the border for a part of the question, keeping a side only where the part
// touches that edge of the question. With a question from 10 to 110 across and a part from 10 to
// 60, Left stays as it was and Right is switched off. The edges must match exactly, and a side
// that was already off is never switched on.
std::unique_ptr<TBorderAttribute> TQuestionItem::GetBorderForRect(const TRect& rect) const {
    const auto* border = FindAttr<const TBorderAttribute>(*this, "TBorderAttribute");
    if (border == nullptr) {
        return nullptr;
    }
    std::unique_ptr<TAttribute> copy = border->Clone();
    // The cast is tested before release, so the first pointer still frees the copy if the cast
    // fails.
    auto* result = dynamic_cast<TBorderAttribute*>(copy.get());
    if (result == nullptr) {
        return nullptr;
    }
    copy.release();
    std::unique_ptr<TBorderAttribute> owned(result);
    const TRect own = GetAbsoluteRectInsideBorder();
    if (own.Top != rect.Top) {
        owned->Top = false;
    }
    if (own.Left != rect.Left) {
        owned->Left = false;
    }
    if (own.Bottom != rect.Bottom) {
        owned->Bottom = false;
    }
    if (own.Right != rect.Right) {
        owned->Right = false;
    }
    return owned;
}

// Returns a script call only for an active attribute with action 1 or 2; other actions give an
// empty string. For control c5 and action 1 the result is NextPageIfEnabled('c5');
std::string TQuestionItem::GetValidatePageScript(std::string_view control) const {
    const auto* action = FindAttr<const IAnswerValidatesPageView>(*this, "TAnswerValidatesPageAttribute");
    if (action == nullptr || !action->IsActive()) {
        return {};
    }
    if (action->GetAction() == 1) {
        return "NextPageIfEnabled('" + std::string(control) + "');";
    }
    if (action->GetAction() == 2) {
        return "CloseSurveyIfEnabled('" + std::string(control) + "');";
    }
    return {};
}

// Gives the zero-based position of the answer among the children whose appearance attribute has S
// or B set. If the first of three children has neither flag and the other two do, the third gets
// 1. The answer is matched by address, so a clone gives -1, as does a child without either flag.
int32_t TQuestionItem::GetAppearanceIndex(const TDrawingItem& answer) const {
    int32_t index = 0;
    for (int i = 0; i < ChildCount(); ++i) {
        const TDrawingItem* child = GetChild(i);
        const auto* appearance = FindAttr<const TWeb2AppearanceAttribute>(*child, "TWeb2AppearanceAttribute");
        if (appearance == nullptr || (!appearance->S && !appearance->B)) {
            continue;
        }
        if (child == &answer) {
            return index;
        }
        ++index;
    }
    return -1;
}

// ---- Rotation and condition pictures ----

void TQuestionItem::RotateAnswers() {
    TRandomRotateChildAttribute* rotation = nullptr;
    if (!IsActiveRotation(*this, rotation)) {
        return;
    }
    const std::unique_ptr<TObjectCollection> answers = GetAnswers(false);
    // Changes the stored attribute: ids that no longer belong to an answer are removed from S for
    // good, not just for this shuffle.
    std::erase_if(rotation->S, [&answers](const std::string& id) { return !answers->ContainsKey(id); });
    // Filled in child order, not in the order of S. Answers not listed in S are not handed to the
    // shuffle.
    TObjectCollection rotating(0);
    for (int i = 0; i < answers->Count(); ++i) {
        const std::string& id = answers->KeyAt(i);
        if (std::find(rotation->S.begin(), rotation->S.end(), id) != rotation->S.end()) {
            rotating.Add(id, answers->ObjectAt(i));
        }
    }
    TRandomRotateChildAttribute::ShuffleItems(rotating, QuestionId);
}

// Rebuilds each picture container so that it holds one picture per answer, in answer order,
// followed by the picture for no answer. Take three answers and three old pictures with
// byPosition: the pictures are kept as 1, 2 and 0, answers one and two take theirs, answer three
// finds no key 3 and gets a new picture, and 0 goes last, which makes four.
void TQuestionItem::RebuildMultipleImages(bool byPosition) {
    // The answers that get a picture: every answer child except the empty-named answers of a combo
    // question and the rating container of a rating question.
    const bool combo = IsItemOfClass(this, "TSingleChoiceComboQuestionItem");
    // Gathered once for all containers: the rebuild replaces only the children of the containers,
    // so these pointers to the question's own children stay valid.
    std::vector<TAnswerItem*> answers;
    for (int i = 0; i < ChildCount(); ++i) {
        auto* answer = dynamic_cast<TAnswerItem*>(GetChild(i));
        // A name may be empty behind the UTF-8 marker.
        if (answer == nullptr || (combo && MarkedToWide(answer->GetName()).empty()) ||
            IsItemOfClass(answer, "TRatingContainerItem")) {
            continue;
        }
        answers.push_back(answer);
    }
    for (int c = 0; c < ChildCount(); ++c) {
        TDrawingItem* container = GetChild(c);
        if (!IsItemOfClass(container, "TMultipleImageContainerItem")) {
            continue;
        }
        // The pictures kept, keyed by the answer their condition names (by position with
        // byPosition), the last one under "0".
        TObjectCollection kept(1);
        const int count = container->ChildCount();
        for (int i = 0; i < count; ++i) {
            const TDrawingItem* image = container->GetChild(i);
            std::string key;
            // Tested first, so the last picture becomes the one for no answer whatever its
            // condition says. In a container with a single picture, that picture is it.
            if (i == count - 1) {
                key = "0";
            } else if (byPosition) {
                key = IntToStr(i + 1);
            } else {
                const auto* condition =
                    FindAttr<const TMultipleImageConditionAttribute>(*image, "TMultipleImageConditionAttribute");
                const TObjectCollection* tokens = condition != nullptr ? &condition->GetFilter().Tokens() : nullptr;
                // Stops at the first answer expression that gives a non-empty id; later ones do
                // not change the key.
                for (int t = 0; tokens != nullptr && t < tokens->Count() && key.empty(); ++t) {
                    if (const auto* expression = dynamic_cast<const TAnswerExpression*>(tokens->ObjectAt(t))) {
                        key = expression->GetAnswerIDText();
                    }
                }
            }
            // The pictures are copied, with their file links, before ClearChildren empties the
            // container; otherwise there would be nothing left to reuse below.
            kept.Add(key, CloneWithPictures(*image).release());
        }
        container->ClearChildren();

        auto conditionOf = [](TDrawingItem& image) -> TMultipleImageConditionAttribute* {
            return FindAttr<TMultipleImageConditionAttribute>(image, "TMultipleImageConditionAttribute");
        };
        // Takes the picture out of the kept collection and passes ownership to the caller, so a
        // picture is used at most once. A key that is not there gives null, which the callers
        // treat as a need for a new picture.
        auto take = [&kept](std::string_view key) -> std::unique_ptr<TDrawingItem> {
            const int at = kept.IndexOf(key);
            if (at < 0) {
                return nullptr;
            }
            return std::unique_ptr<TDrawingItem>(dynamic_cast<TDrawingItem*>(kept.ExtractAt(at)));
        };
        // Drops whatever the filter held and leaves a single expression: this answer of this
        // question is true.
        auto newCondition = [this](TMultipleImageConditionAttribute& condition, int32_t answerId) {
            TObjectCollection& tokens = condition.GetFilter().Tokens();
            tokens.Clear();
            auto expression = std::make_unique<TAnswerBoolExpression>();
            expression->SetQuestionID(QuestionId);
            expression->SetAnswerID(answerId);
            expression->Value = true;
            tokens.Add("", expression.release());
        };
        for (size_t j = 0; j < answers.size(); ++j) {
            TAnswerItem& answer = *answers[j];
            std::unique_ptr<TDrawingItem> image;
            if (byPosition) {
                // A container that held fewer pictures than the question has answers gets a new
                // picture for each answer past them.
                image = take(IntToStr(static_cast<int32_t>(j + 1)));
                if (image != nullptr) {
                    // The answer at this position may have changed since the picture was made, so
                    // an existing first expression is pointed at the current question and answer.
                    // Only when the first token is no answer expression is the whole condition
                    // replaced. Without byPosition this is not needed, since the picture was found
                    // by the answer its condition names.
                    TMultipleImageConditionAttribute* condition = conditionOf(*image);
                    const TObjectCollection* tokens = condition != nullptr ? &condition->GetFilter().Tokens() : nullptr;
                    auto* expression = tokens != nullptr && tokens->Count() > 0
                                           ? dynamic_cast<TAnswerExpression*>(tokens->ObjectAt(0))
                                           : nullptr;
                    if (expression != nullptr) {
                        expression->SetQuestionID(QuestionId);
                        expression->SetAnswerID(answer.GetAnswerId());
                    } else if (condition != nullptr) {
                        newCondition(*condition, answer.GetAnswerId());
                    }
                }
            } else {
                image = take(answer.GetAnswerIdText());
            }
            if (image == nullptr) {
                image = CreateDrawingItem("TMultipleImageItem");
                if (TMultipleImageConditionAttribute* condition = conditionOf(*image)) {
                    newCondition(*condition, answer.GetAnswerId());
                }
            }
            // Set on kept and new pictures alike, so a renamed answer also renames its picture.
            image->Name = answer.GetName();
            container->AddChild(image.release());
        }
        std::unique_ptr<TDrawingItem> none = take("0");
        if (none == nullptr) {
            none = CreateDrawingItem("TMultipleImageItem");
        }
        none->Name = InterfaceText(NoAnswerPictureText);
        // The picture for no answer gets the DI flag whether it was kept or just created, and no
        // answer expression is written for it.
        if (TMultipleImageConditionAttribute* condition = conditionOf(*none)) {
            condition->DI = true;
        }
        container->AddChild(none.release());
    }
}

// ---- Painting ----

void TQuestionItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    // The base class paints first so that the border lies on top of the content. A width of zero
    // draws no border.
    TContainerItem::PaintItem(canvas, options);
    const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
    if (border != nullptr && border->Width > 0) {
        border->Paint(GetAbsoluteRectInsideBorder(), canvas);
    }
}

// The order of the checks is the order on screen: PaintOverlay puts the first badge at the far
// right and the next ones to its left. A feature that is off leaves no gap.
std::vector<TQuestionBadge> TQuestionItem::CollectBadges() const {
    std::vector<TQuestionBadge> badges;
    const auto add = [&badges](TColor colour, uint8_t glyph, std::string_view font) {
        badges.push_back(TQuestionBadge{colour, glyph, std::string(font)});
    };
    if (const auto* rotation = FindAttr<const TRandomRotateChildAttribute>(*this, "TRandomRotateChildAttribute");
        rotation != nullptr && rotation->A) {
        add(0xFF0000, 53, MainBadgeFont);
    }
    // An active condition is not enough for the badge; its filter must also hold an expression, so
    // an empty filter shows nothing.
    if (const auto* condition = FindAttr<const TQuestionConditionAttribute>(*this, "TQuestionConditionAttribute");
        condition != nullptr && condition->A && HasExpression(condition->Filter())) {
        add(92133, 52, MainBadgeFont);
    }
    if (const auto* coded = FindAttr<const TQuestionCodedAttribute>(*this, "TQuestionCodedAttribute");
        coded != nullptr && coded->HasCodes() && coded->Count() > 0) {
        add(65280, 51, MainBadgeFont);
    }
    const auto* mustAnswer = FindAttr<const TQuestionMustAnswerAttribute>(*this, "TQuestionMustAnswerAttribute");
    const auto* choices = FindAttr<const TQuestionNbChoiceAttribute>(*this, "TQuestionNbChoiceAttribute");
    const auto* exclusive =
        FindAttr<const TmultipleExclusiveChoiceQuestionAttribute>(*this, "TmultipleExclusiveChoiceQuestionAttribute");
    // Three kinds of rule share this badge: a required answer, limits in either choice list, and
    // exclusive choices. A question with several of them still shows it once.
    if ((mustAnswer != nullptr && mustAnswer->M) || (choices != nullptr && (!choices->I.empty() || !choices->A.empty())) ||
        (exclusive != nullptr && exclusive->Count() > 0)) {
        add(255, 50, MainBadgeFont);
    }
    if (const auto* validates =
            FindAttr<const TAnswerValidatesPageAttribute>(*this, "TAnswerValidatesPageAttribute");
        validates != nullptr && validates->A) {
        add(0x8000, 109, AltBadgeFont);
    }
    return badges;
}

void TQuestionItem::PaintOverlay(TCanvas& canvas, const TPaintOptions& options) {
    if (!ShowsBadges() || !options.ShowBadges) {
        return;
    }
    const std::vector<TQuestionBadge> badges = CollectBadges();
    const TRect own = GetAbsoluteRectInsideBorder();
    const int32_t right = own.Right - 8;
    // Remembered because each badge sets its own font name, which would otherwise carry over to
    // whatever is drawn next.
    const std::string fontName = canvas.Font.Name;
    for (size_t i = 0; i < badges.size(); ++i) {
        TRect badge;
        // Boxes are 21 wide but step by 20, so neighbours share one column. With the question's
        // right edge at 300, the first box runs from 272 to 293 and the second from 252 to 273.
        // Each is 18 high and starts 6 above the top edge.
        badge.Left = right - 20 * static_cast<int32_t>(i) - 20;
        badge.Right = badge.Left + 21;
        badge.Top = own.Top - 6;
        badge.Bottom = own.Top + 12;
        canvas.Brush.Style = bsSolid;
        canvas.Brush.Color = RGBColor(255, 255, 255);
        canvas.FillRect(badge);
        canvas.Brush.Style = bsClear;
        canvas.Pen.Style = psSolid;
        // Over the white fill this mode gives the pen colour itself: 255 xor 215 is 40, and its
        // inverse is 215 again. The fill must therefore come before the outline, and the mode goes
        // back to pmCopy afterwards.
        canvas.Pen.Mode = pmNotXor;
        canvas.Pen.Color = RGBColor(215, 215, 215);
        canvas.Rectangle(badge);
        canvas.Pen.Mode = pmCopy;
        canvas.Font.Name = badges[i].FontName;
        canvas.Font.Size = 11;
        canvas.Font.Color = RGBColor(189, 189, 189);
        canvas.TextRect(badge, badge.Left + 3, badge.Top + 1, std::string(1, static_cast<char>(badges[i].Glyph)));
    }
    canvas.Font.Name = fontName;
}

// ---- HTML ----

void TQuestionItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                            int32_t colSpan, int32_t rowSpan, std::string& html) {
    // The base class produces the markup with its placeholders, and the rest of the method only
    // fills those in. Empty markup means there is nothing to fill, so no style rules are added
    // either.
    TFreePositionContainerItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    // The text includes a descendant part, so for question 12 the hiding rule selects .QCF_12 div
    // and the colour rule selects .QCF_12 div div and .QCF_12 div span.
    const std::string className = "QCF_" + QuestionIdText + " div";
    const bool dndRankSingle = IsItemOfClass(this, "TDnDRankSingleChoiceQuestionItem");
    const std::string classTag = dndRankSingle ? "<#DRAGCLASSNAME>" : "<#CLASSNAME>";
    const auto* condition = FindAttr<const TQuestionConditionAttribute>(*this, "TQuestionConditionAttribute");
    if (condition != nullptr && condition->A && !isStatic) {
        // Without a style engine only the rules are skipped; the condition tag below is still
        // written.
        if (TCSSStyleEngine* engine = PageStyleEngine(*this)) {
            // Hiding takes precedence: with H set, neither the colour nor the V rule is added,
            // since nothing of the question would be visible. Otherwise the question stays on the
            // page in colour T, and V additionally hides its inputs, images and text areas.
            if (condition->H) {
                engine->AddRule("." + className, " display:none !important; ");
            } else {
                const std::string colour = ColorToHtml(condition->T);
                engine->AddRule("." + className + " div" + ", ." + className + " span",
                                " color:" + colour + " !important; cursor: default !important;");
                if (IsItemOfClass(this, "TRatingQuestionItemBase")) {
                    const std::string rating = ".QCF_" + QuestionIdText + " #rating" + QuestionIdText;
                    engine->AddRule(rating + " .star-off-png:before", " color :" + colour + " !important;");
                    engine->AddRule(rating + " .star-on-png:before", " color :" + colour + " !important;");
                }
                if (condition->V) {
                    engine->AddRule("." + className + " input, ." + className + " img, ." + className + " textarea",
                                    " display:none !important; ");
                }
            }
        }
        // The placeholder is written back in front of the new text, so a later step can still add
        // classes at the same spot. The CondClass tag carries the question id and both class names
        // for that later processing.
        ReplaceFirst(html, classTag,
                     classTag + " <#CondClass IDQuestion=" + QuestionIdText + " ClName=" + className +
                         " ClEnabledName=QCA_> " + ClassName() + " ");
    } else if (!isStatic) {
        // Without an active condition the enabled class QCA_ is written directly. Static output
        // gets neither form and keeps its class placeholder as it was.
        ReplaceFirst(html, classTag, classTag + " QCA_ " + ClassName() + " ");
    }
    if (dndRankSingle) {
        // A draggable item's id names the rank question as well as its own: rank question 7 and
        // question 12 give DnDRank_7_12__draggable. Other questions get the form qid12q.
        const TDrawingItem* rank = FindGroupQuestion(true);
        // Without a rank question listing it, the question keeps no rank part in its id.
        const std::string rankId = rank != nullptr ? IntToStr(QuestionIdOf(rank)) : "0";
        ReplaceFirst(html, "<#AddAttributes>",
                     "id=" + std::string(DQ) + "DnDRank_" + rankId + "_" + QuestionIdText + "__draggable" +
                         std::string(DQ) + " <#AddAttributes>");
    } else {
        ReplaceFirst(html, "<#AddAttributes>",
                     "id=" + std::string(DQ) + "qid" + QuestionIdText + "q" + std::string(DQ) + " <#AddAttributes>");
    }
}

// ---- Clone and streams ----

std::unique_ptr<TDrawingItem> TQuestionItem::CloneInto(std::unique_ptr<TQuestionItem> copy) const {
    // The caller supplies the empty object, so a derived class can pass one of its own type and
    // share this copying. The copy carries the same question id as the source.
    copy->SetQuestionId(QuestionId);
    copy->DataType = DataType;
    Assign(*copy);
    CopyChildren(*copy);
    return copy;
}

std::unique_ptr<TDrawingItem> TQuestionItem::Clone() const {
    return CloneInto(std::make_unique<TQuestionItem>());
}

void TQuestionItem::WriteKeys(TPropertyList& properties) const {
    if (HasCL()) {
        properties.SetBoolean("CL", GetCL());
    }
    properties.SetInteger("IQ", QuestionId);
    properties.SetInteger("DT", DataType);
}

// Reads the values now but changes nothing until the returned function is called, which lets the
// caller do work that may fail in between. The function holds a pointer to this question and must
// not outlive it. DT is cut to its low byte, so 258 becomes 2.
std::function<void()> TQuestionItem::ParseKeys(const TPropertyList& properties) {
    const bool cl = HasCL() && properties.GetBoolean("CL", false);
    const int32_t id = properties.GetInteger("IQ", 0);
    const auto dataType = static_cast<uint8_t>(properties.GetInteger("DT", 0) & 0xFF);
    return [this, cl, id, dataType] {
        if (HasCL()) {
            SetCL(cl);
        }
        SetQuestionId(id);
        DataType = dataType;
    };
}

// Parses and applies in one go, for callers with no step to place between the two.
void TQuestionItem::ReadKeys(const TPropertyList& properties) {
    ParseKeys(properties)();
}

// The question's keys go out ahead of the base record, and LoadFromReader takes them in the same
// order; a change to one needs the same change in the other.
void TQuestionItem::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    WriteKeys(properties);
    properties.SaveToWriter(writer);
    TDrawingItem::SaveToWriter(writer);
}

void TQuestionItem::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Every key is read before the base record is taken, so that a value that does not read
    // leaves the question as it was.
    const std::function<void()> applyKeys = ParseKeys(properties);
    // The keys are applied after the base record is in, and AfterRead comes last so that it sees
    // the complete question.
    TDrawingItem::LoadFromReader(reader);
    applyKeys();
    AfterRead();
}

// The binary form has no key names, so position alone tells the values apart. The CL flag is
// written only when HasCL is true, and the reader must get the same answer from HasCL or the
// following values shift.
void TQuestionItem::WriteBinary(TP_UTF8Writer& writer) const {
    if (HasCL()) {
        writer.WriteBoolean(GetCL());
    }
    writer.WriteInteger(QuestionId);
    writer.WriteInteger(DataType);
    TDrawingItem::WriteBinary(writer);
}

void TQuestionItem::ReadBinary(TP_UTF8Reader& reader) {
    // Values wait in locals until the base record has been read, so a read that throws leaves the
    // id, data type and CL flag unchanged.
    const bool cl = HasCL() ? reader.ReadBoolean() : false;
    const int32_t id = reader.ReadInteger();
    const int32_t dataType = reader.ReadInteger();
    TDrawingItem::ReadBinary(reader);
    if (HasCL()) {
        SetCL(cl);
    }
    SetQuestionId(id);
    DataType = static_cast<uint8_t>(dataType & 0xFF);
    AfterRead();
}

} // namespace oxbrow
