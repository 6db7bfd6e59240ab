#pragma once
// The drag-and-drop questions. A single- or multiple-choice question whose answers are dragged onto
// its drop area; and a rank question whose members are draggable cards
// (TDnDRankSingleChoiceQuestionItem, one hidden radio per rank) dropped onto the rank drop areas
// beside it, each rank described by a TDnDRankAnswerItem. The hidden inputs post what the plain
// choice questions post; each question adds its drop functions and init lines to the page's
// start-up script.
//
// The default constructors are the item factory's (the question base alone: the stream gives the
// rules and children); the constructors with arguments are the designer's.
#include <memory>
#include <string>

#include "items/GroupQuestions.h"
#include "items/QuestionFamilies.h"
#include "respondents/StatusValueViews.h"

namespace oxbrow {

class TDnDRankDropAreaItem;

class TDnDSingleChoiceQuestionItem : public TSingleChoiceQuestionItem, public IPageStartupScriptItem {
public:
    TDnDSingleChoiceQuestionItem();
    // A plain question's constructor alone (the item factory's).
    explicit TDnDSingleChoiceQuestionItem(TQuestionBaseOnly base) : TSingleChoiceQuestionItem(base) {}
    // Anchor, must-answer, codes and condition; one drop area, count answers "xxx"; rotation.
    TDnDSingleChoiceQuestionItem(bool withTitle, int count);
    std::string ClassName() const override { return "TDnDSingleChoiceQuestionItem"; }
    // No answer but its draggable answers, no drop area but its own, no question.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // Never the drop area; an answer only while more than one remains.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    void Arrange() override { ArrangeChildren(4); }
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The drop function of each drop area.
    std::string GetDropScripts() const;
    // Per child in order: the drop area's Droppables line, each answer's Draggable line.
    std::string GetInitScripts() const;
    bool AppendStartupScripts(std::string& functions, std::string& body) const override;
};

class TDnDMultipleChoiceQuestionItem : public TMultipleChoiceQuestionItem, public IPageStartupScriptItem {
public:
    TDnDMultipleChoiceQuestionItem();
    // A plain question's constructor alone (the item factory's).
    explicit TDnDMultipleChoiceQuestionItem(TQuestionBaseOnly base) : TMultipleChoiceQuestionItem(base) {}
    // Anchor, must-answer, number of choices, codes, condition; one drop area, count answers
    // "xxx"; rotation and exclusive answers.
    TDnDMultipleChoiceQuestionItem(bool withTitle, int count);
    std::string ClassName() const override { return "TDnDMultipleChoiceQuestionItem"; }
    bool CanAcceptChild(const TDrawingItem& item) const override;
    bool CanRemoveChild(const TDrawingItem& item) const override;
    void Arrange() override { ArrangeChildren(4); }
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The drop and drop-on-the-page functions of each drop area.
    std::string GetDropScripts() const;
    // The page as a drop target (dragging an answer back out), then per child in order the drop
    // area's Droppables line and each answer's Draggable line.
    std::string GetInitScripts() const;
    bool AppendStartupScripts(std::string& functions, std::string& body) const override;
};

// One draggable card of a rank question: its text or picture, one hidden radio per rank.
class TDnDRankSingleChoiceQuestionItem : public TSingleChoiceQuestionItem, public IPageStartupScriptItem {
public:
    TDnDRankSingleChoiceQuestionItem();
    // A plain question's constructor alone (the item factory's).
    explicit TDnDRankSingleChoiceQuestionItem(TQuestionBaseOnly base) : TSingleChoiceQuestionItem(base) {}
    // Without title: the question rules, the card's text, hover and selected looks, alignment
    // left and top, picture and display type, then count option buttons "xxx".
    explicit TDnDRankSingleChoiceQuestionItem(int count);
    std::string ClassName() const override { return "TDnDRankSingleChoiceQuestionItem"; }
    // Border, background, then the text or the picture by the display type.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    // The card: its text or picture and its hidden inputs, in the frame with the rank question's
    // drag class; with the class a dropped copy takes.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    // Only its option buttons.
    bool CanAcceptChild(const TDrawingItem& item) const override;
    // An option button only while more than one remains.
    bool CanRemoveChild(const TDrawingItem& item) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The id of the rank question that lists the card; 0 when none does.
    int32_t GetRankQuestionId() const;
    // "      new Draggable('DnDRank_r_q__draggable', {revert: true});" CR LF.
    std::string GetDraggableScript() const;
    bool AppendStartupScripts(std::string& functions, std::string& body) const override;
};

// A rank of a drag-and-drop rank question: its number and, per member card, the option that stands
// for it (TDnDRankAnswerIDListAttribute).
class TDnDRankAnswerItem : public TGroupAnswerItem {
public:
    // The factory's: no attributes.
    TDnDRankAnswerItem() = default;
    // With layout: anchor, lock, background, alignment (left, top), border; always the text and an
    // empty rank list (rank -1).
    explicit TDnDRankAnswerItem(bool withLayout);
    std::string ClassName() const override { return "TDnDRankAnswerItem"; }
    // The rank's look (not its lists, anchor, alignment, lock or border) replaces the option's; the
    // option keeps its text id; the rank lists the option's id. Nothing for nullptr or no code.
    void ApplyToAnswer(TAnswerItem* answer) override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The rank number; -1 without the list.
    int32_t GetRank() const;
};

class TDnDRankQuestionItem : public TRankQuestionItem,
                             public IDnDRankQuestionView,
                             public IPageStartupScriptItem {
public:
    TDnDRankQuestionItem() = default;
    // The rank question with rankCount ranks (rows without layout), without rotation.
    TDnDRankQuestionItem(bool withTitle, int rankCount);
    std::string ClassName() const override { return "TDnDRankQuestionItem"; }
    bool HasOwnAnswers() const override { return false; }
    // The option buttons of a card; Exception "Cannot add <class> question item type" for any
    // other member.
    std::unique_ptr<TObjectCollection> GetMemberAnswers(const TDrawingItem& subQuestion) const override;
    std::unique_ptr<TDrawingItem> Clone() const override;

    // The rank number of the first rank listing the answer id; -1 when none.
    int32_t GetDropAreaIdOfAnswer(const std::string& answerIdText) const;
    // The rank drop area beside the question (a sibling) for that rank; nullptr when none.
    const TDrawingItem* FindDropAreaOfAnswer(const std::string& answerIdText) const override;
    // The rank numbers, in child order.
    TStringList GetDropAreaIds() const;

    // The rank tables and the drop and drop-on-the-page functions.
    std::string GetDropScripts() const;
    // The page as a drop target, then one Droppables line per rank.
    std::string GetInitScripts() const;
    // Per rank and member: the serve-time tag that puts back a card dropped on that rank; empty
    // without a member list.
    std::string GetInitTags() const;
    bool AppendStartupScripts(std::string& functions, std::string& body) const override;
};

} // namespace oxbrow
