// The page-level operations the local server calls besides the page document: the scripts it
// serves with a page, the collections of the page's questions, answers, merge fields and
// condition-dependent questions, and the random rotation applied before a page is written.
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/HintItem.h"
#include "items/ItemSupport.h"
#include "items/PageItem.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

bool IsQuestion(const TDrawingItem& item) {
    return IsItemOfClass(&item, "TQuestionItem");
}

void CollectOfClass(const TDrawingItem& item, TObjectCollection& target, std::string_view className) {
    if (IsItemOfClass(&item, className)) {
        target.Add(IntToStr(QuestionIdOf(&item)), const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectOfClass(*item.GetChild(i), target, className);
    }
}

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
    for (int i = 0; i < item.ChildCount(); ++i) {
        const TDrawingItem& child = *item.GetChild(i);
        if (IsQuestion(child)) {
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
        (void)ownAnswersOnly;
        target.Add(IntToStr(QuestionIdOf(&item)), const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectQuestions(*item.GetChild(i), target, ownAnswersOnly);
    }
}

void TPageItem::CollectQuestions(TObjectCollection& target) const {
    CollectQuestions(*this, target, false);
}

void TPageItem::CollectRankQuestions(const TDrawingItem& item, TObjectCollection& target) {
    CollectOfClass(item, target, "TRankQuestionItem");
}

void TPageItem::CollectActionItems(const TDrawingItem& item, TObjectCollection& target, int32_t action) {
    const auto* attribute = FindAttr<const TActionAttribute>(item, "TActionAttribute");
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
    const auto add = [&target](const TDrawingItem* item) {
        if (IsItemOfClass(item, "TCascadingDropdownsQuestionItem")) {
            target.Add(IntToStr(QuestionIdOf(item)), const_cast<TDrawingItem*>(item));
        }
    };
    for (int i = 0; i < top->ChildCount(); ++i) {
        const TDrawingItem* child = top->GetChild(i);
        add(child);
        if (IsItemOfClass(child, "TContainerItem")) {
            for (int j = 0; j < child->ChildCount(); ++j) {
                add(child->GetChild(j));
            }
        }
    }
}

// ---- Scripts ----

std::string TPageItem::GetPageScript() const {
    std::string script = "\r\n    var web2effects = [];\r\n"
                         "    var dndeffects = [];\r\n"
                         "    var lastHECall = 0;\r\n"
                         "    var minHECall = 500;\r\n";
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
    return script;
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
    top->SetAnchoredMode(true);
    auto* rotation = FindAttr<TRandomRotateChildAttribute>(*top, "TRandomRotateChildAttribute");
    if (rotation != nullptr && rotation->A) {
        TObjectCollection questions(0);
        CollectQuestions(*this, questions, false);
        TStringList listed;
        for (const std::string& id : rotation->S) {
            if (questions.ContainsKey(id)) {
                listed.push_back(id);
            }
        }
        rotation->S = listed;
        TObjectCollection rotating(0);
        for (const std::string& id : listed) {
            rotating.Add(id, questions.FindByKey(id));
        }
        TRandomRotateChildAttribute::ShuffleItems(rotating, rotating.Count());
    }
    top->SetAnchoredMode(false);
}

} // namespace oxbrow
