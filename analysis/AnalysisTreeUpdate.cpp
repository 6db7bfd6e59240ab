// Keeping the analysis tree in line with its survey: names taken from the survey's questions and
// answers, analysis answers matched again with their source answers, nodes whose questions are
// gone, and cross tabs rebuilt from their question group or transposition.
#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DynamicCrossTab.h"
#include "items/AnalysisItems.h"
#include "items/AnalysisQuestions.h"
#include "items/GroupQuestions.h"
#include "items/QuestionFamilies.h"
#include "reporting/IndividualAnswersFile.h"
#include "respondents/DataView.h"
#include "styling/AnalysisAttributes.h"
#include "styling/AttributeList.h"
#include "styling/IdListAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// Brings the analysis tree in line with its survey in two ways: a light pass that carries names
// and titles over, and a full update that matches sources and answers. Groups recurse into their
// children, and a true result from a child's update makes the group remove that child. The
// question and answer collections are shared by the nodes visited: a node looks its sources up in
// them, enters its own items for later nodes, and takes entries out before the objects are freed.
// A crossed group table whose group question still exists is rebuilt instead of being reported
// obsolete.
constexpr const char* GroupAttributeClass = "TAnalysisAnswerGroupAttribute";

// Null when the answer carries no such attribute, because the cast passes a failed lookup on as
// null. Callers test the pointer before they read source ids from it.
const TAnalysisAnswerGroupAttribute* GroupOf(const TDrawingItem& answer) {
    return dynamic_cast<const TAnalysisAnswerGroupAttribute*>(answer.Attributes().FindAttribute(GroupAttributeClass));
}

// The analysis questions of the node's cross tab, in element order.
std::vector<TAnalysisQuestionItem*> AnalysisQuestions(const TAnalysisTree& node) {
    // The collection itself is released on return while the pointers stay in use: the questions
    // belong to the node. They are valid until a question is freed or the cross tab is rebuilt,
    // after which the list has to be fetched again.
    std::vector<TAnalysisQuestionItem*> questions;
    if (std::unique_ptr<TObjectCollection> items = node.GetQuestionItems()) {
        for (int i = 0; i < items->Count(); ++i) {
            if (auto* question = dynamic_cast<TAnalysisQuestionItem*>(items->ObjectAt(i))) {
                questions.push_back(question);
            }
        }
    }
    return questions;
}

// The plain analysis answers (no result answers) of a question, in child order.
std::vector<TAnalysisAnswerItem*> PlainAnswers(const TDrawingItem& question) {
    std::vector<TAnalysisAnswerItem*> answers;
    for (int i = 0; i < question.ChildCount(); ++i) {
        auto* answer = dynamic_cast<TAnalysisAnswerItem*>(question.GetChild(i));
        // A result answer can pass the first cast as well, so it takes the second cast to keep it
        // out.
        if (answer != nullptr && dynamic_cast<TAnalysisAnswerResultItem*>(answer) == nullptr) {
            answers.push_back(answer);
        }
    }
    return answers;
}

// An analysis answer whose name follows its source: it has no own name (ON), merges no other
// analysis answers and is no numeric class.
bool NameFollowsSource(const TAnalysisAnswerItem& answer, TNumericClassJudge& judge) {
    // Any one of the three conditions protects the present name. The judge has to be built for the
    // question that holds the answer; callers make one per question and use it for the answers of
    // that question.
    return !answer.NumericClass && !answer.HasSourceAnswers() && !judge.IsNumericClass(&answer);
}

// The chart title of the cross tab follows a name unless it was fixed by hand.
void FollowTitle(TDynCrossTab& crossTab, std::string_view name) {
    // The chart property is consulted only when there is no chart model. A model that does not
    // offer the view interface leaves the title alone and does not fall back to the property.
    if (TModelObject* model = crossTab.ChartModel()) {
        if (auto* view = dynamic_cast<IChartModelView*>(model); view != nullptr && !view->HasCustomTitle()) {
            view->SetTitleText(name);
        }
    } else if (auto* property = dynamic_cast<IChartPropertyView*>(crossTab.ChartProperty())) {
        if (!property->IsTitleFixed()) {
            property->SetTitle(name);
        }
    }
}

// Every entry of the collection that refers to one of the objects is deleted (the collection does
// not own them).
void ForgetObjects(TObjectCollection& collection, const std::unordered_set<const TModelObject*>& objects) {
    if (objects.empty()) {
        return;
    }
    // Walks from the end, so that deleting entry i moves only entries that were already examined.
    for (int i = collection.Count() - 1; i >= 0; --i) {
        if (objects.count(collection.ObjectAt(i)) > 0) {
            collection.Delete(i);
        }
    }
}

// The node's analysis questions and all their children: what freeing the node frees.
std::unordered_set<const TModelObject*> OwnedItems(const TAnalysisTree& node) {
    // Gathers two levels, the questions and their direct children. The set is compared by address,
    // so it has to be taken while the objects are still alive.
    std::unordered_set<const TModelObject*> items;
    if (std::unique_ptr<TObjectCollection> questions = node.GetQuestionItems()) {
        for (int i = 0; i < questions->Count(); ++i) {
            const auto* question = dynamic_cast<const TDrawingItem*>(questions->ObjectAt(i));
            if (question == nullptr) {
                continue;
            }
            items.insert(question);
            for (int c = 0; c < question->ChildCount(); ++c) {
                items.insert(question->GetChild(c));
            }
        }
    }
    return items;
}

// The positions of the collection's entries that refer to one of the objects, in ascending order.
std::vector<int> EntriesReferringTo(const TObjectCollection& collection,
                                    const std::unordered_set<const TModelObject*>& objects) {
    // Positions are kept instead of pointers because the objects may be freed before Repoint runs.
    // They stay right only as long as nothing is inserted into or deleted from the collection in
    // between.
    std::vector<int> positions;
    for (int i = 0; i < collection.Count(); ++i) {
        if (objects.count(collection.ObjectAt(i)) > 0) {
            positions.push_back(i);
        }
    }
    return positions;
}

// After a change that may have freed some of the objects those entries referred to: each entry
// refers again to the item of its key, when there is one, and is deleted otherwise. The entries'
// former objects are not looked at: they may be gone, and a new item may have taken an address.
void Repoint(TObjectCollection& collection, const std::vector<int>& positions,
             const std::unordered_map<std::string, TModelObject*>& byKey) {
    // Handles the highest position first, so a deletion cannot shift a position still to come.
    // With positions 2 and 5 and no item for the key at 5, entry 5 is deleted and position 2 still
    // names the same entry.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        const auto found = byKey.find(collection.KeyAt(*it));
        if (found != byKey.end()) {
            collection.ReplaceAt(*it, found->second);
        } else {
            collection.Delete(*it);
        }
    }
}

// The children of a question that are answers to remove (a result answer or a merged group).
void RemoveAnswer(TAnalysisQuestionItem& question, TAnalysisAnswerItem* answer) {
    // A merged group is dissolved through its question; any other answer is removed as a plain
    // child. The pointer counts as gone afterwards, so callers take it out of the shared
    // collections first.
    if (answer->HasSourceAnswers()) {
        question.UnmergeAnswers(answer);
    } else {
        question.RemoveChild(answer);
    }
}

// The group question's first row whose answer-id list holds the id, or nullptr.
const TDrawingItem* RowListing(const TDrawingItem& group, const std::string& answerId) {
    for (int i = 0; i < group.ChildCount(); ++i) {
        const TDrawingItem* row = group.GetChild(i);
        if (!IsItemOfClass(row, "TGroupAnswerItem")) {
            continue;
        }
        // A row without the id list can match nothing and is passed over. With a first row listing
        // 11 and 21 and a second listing 12 and 22, the id 22 gives the second row.
        const auto* list = dynamic_cast<const TAnswerIDListAttribute*>(
            row->Attributes().FindAttribute("TAnswerIDListAttribute"));
        if (list != nullptr && std::find(list->L.begin(), list->L.end(), answerId) != list->L.end()) {
            return row;
        }
    }
    return nullptr;
}

// The element leaves of an axis, depth first.
std::vector<TDynCrossElement*> ElementLeaves(const TDynCrossTree& axis) {
    std::vector<TDynCrossElement*> elements;
    for (TDynCrossTree* leaf : axis.Leaves()) {
        if (auto* element = dynamic_cast<TDynCrossElement*>(leaf)) {
            elements.push_back(element);
        }
    }
    return elements;
}

} // namespace

// ------------------------------------------------------------------------------------- Texts

void TAnalysisTree::RefreshTexts(const TObjectCollection&, const TObjectCollection&) {}

// This pass only reads the two collections, so one child's refresh leaves nothing behind in them
// for the next child to find.
void TAnalysisTreeGroup::RefreshTexts(const TObjectCollection& questions, const TObjectCollection& answers) {
    for (int i = 0; i < ChildCount(); ++i) {
        if (TAnalysisTree* child = NodeAt(i)) {
            child->RefreshTexts(questions, answers);
        }
    }
}

// Works in three steps: transposed answers and title from the question group, then element names
// and the plain title, then the answers' own names. Nothing is added or removed, and a name whose
// source cannot be found stays as it is.
void TAnalysisTreeCrossTab::RefreshTexts(const TObjectCollection& questions, const TObjectCollection& answers) {
    TDynCrossTab& crossTab = *fCrossTab;
    // A frequency table made from a question group: the transposed answers take the rows' names.
    const TDrawingItem* group = nullptr;
    // A GroupingObjectId of -1 stands for no question group. If the id is set but its question is
    // not in the collection, the group stays null and this whole first part is skipped.
    if (dynamic_cast<const TAnalysisTreeFrequencyTable*>(this) != nullptr && crossTab.GroupingObjectId != -1) {
        group = dynamic_cast<const TDrawingItem*>(questions.FindByKey(IntToStr(crossTab.GroupingObjectId)));
    }
    if (group != nullptr) {
        crossTab.RefreshElementNames();
        TDynCrossElement* transposed = crossTab.YAxis().FindTransposedElement();
        // The transposed element may stand on either axis; the Y axis is searched first and the X
        // axis only when that finds nothing.
        if (transposed == nullptr) {
            transposed = crossTab.XAxis().FindTransposedElement();
        }
        auto* transposedQuestion =
            transposed != nullptr ? dynamic_cast<TAnalysisQuestionItem*>(transposed->QuestionItem()) : nullptr;
        // For a rank question the answers keep their names, but the chart title below still
        // follows the group, since that call stands outside this test.
        if (!IsItemOfClass(group, "TRankQuestionItem") && transposedQuestion != nullptr) {
            const std::unique_ptr<TObjectCollection> shown =
                transposedQuestion->GetAnswersInStates(false, false, false, true);
            for (int a = 0; a < shown->Count(); ++a) {
                auto* answer = dynamic_cast<TDrawingItem*>(shown->ObjectAt(a));
                const TAnalysisAnswerGroupAttribute* sources = answer != nullptr ? GroupOf(*answer) : nullptr;
                if (sources == nullptr || sources->OriginalAnswerCount() == 0) {
                    continue;
                }
                // The first source id stands for the whole answer. If the row "Low" lists 11 and
                // 21, an answer whose first source is 11 becomes "Low"; when no row lists the id,
                // the name stays.
                if (const TDrawingItem* row = RowListing(*group, sources->GetOriginalAnswer(0))) {
                    answer->SetName(row->GetName());
                }
            }
        }
        FollowTitle(crossTab, group->GetName());
    }

    const std::vector<TAnalysisQuestionItem*> own = AnalysisQuestions(*this);
    for (size_t q = 0; q < own.size(); ++q) {
        crossTab.RefreshElementNames();
        // A crossed table or one made from a question group does not take its title here; the
        // group's title was already followed above.
        if (!crossTab.Crossed && crossTab.GroupingObjectId == -1) {
            FollowTitle(crossTab, crossTab.GetName());
        }
    }
    for (TAnalysisQuestionItem* question : own) {
        // The judge belongs to one question, so it is made anew for each question and shared by
        // that question's answers.
        TNumericClassJudge judge(question);
        for (TAnalysisAnswerItem* answer : PlainAnswers(*question)) {
            const TAnalysisAnswerGroupAttribute* sources = GroupOf(*answer);
            if (!NameFollowsSource(*answer, judge) || sources == nullptr ||
                sources->OriginalAnswerCount() == 0) {
                continue;
            }
            // The lookup goes by id in the caller's collection, so the name comes from whatever
            // object stands under that key there. An id that is absent leaves the answer
            // untouched.
            const auto* source = dynamic_cast<const TDrawingItem*>(answers.FindByKey(sources->GetOriginalAnswer(0)));
            if (source == nullptr) {
                continue;
            }
            // A recoded answer passes the name of the answer it stands for, one step and no
            // further. If source 11 is a recoded answer with SourceAnswerId 12, the name of 12 is
            // taken; if 12 is not in the collection, the recoded answer's own name is used.
            if (const auto* recoded = dynamic_cast<const TRecodedAnswerItem*>(source);
                recoded != nullptr && recoded->SourceAnswerId != 0) {
                if (const auto* other =
                        dynamic_cast<const TDrawingItem*>(answers.FindByKey(IntToStr(recoded->SourceAnswerId)))) {
                    source = other;
                }
            }
            answer->SetName(source->GetName());
        }
    }
}

// ----------------------------------------------------------------------------------- Updates

bool TAnalysisTree::UpdateFromSurvey(TSurvey&, TObjectCollection&, bool, const std::function<void()>&, int&, bool,
                                     TObjectCollection&) {
    return false;
}

// Updates the children in turn with the same collections, so a later child finds what an earlier
// one entered. The group itself always returns false: it stays even when it has lost its last
// child.
bool TAnalysisTreeGroup::UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool withLoginAndPassword,
                                          const std::function<void()>& tick, int&, bool order,
                                          TObjectCollection& answers) {
    std::vector<std::pair<int, TAnalysisTree*>> positions;
    // The index is advanced in the body, because after a removal the next child has moved to the
    // same index.
    for (int i = 0; i < ChildCount();) {
        TAnalysisTree* child = NodeAt(i);
        if (tick) {
            tick();
        }
        if (child == nullptr) {
            ++i;
            continue;
        }
        int position = -1;
        // The position starts at -1 for every child and is set only by cross tabs that found their
        // question while ordering. True means the node has lost its basis and is to be removed.
        if (child->UpdateFromSurvey(survey, questions, withLoginAndPassword, tick, position, order, answers)) {
            // The collections must not keep what freeing the child frees.
            const std::unordered_set<const TModelObject*> owned = OwnedItems(*child);
            ForgetObjects(questions, owned);
            ForgetObjects(answers, owned);
            RemoveChild(child);
            continue;
        }
        positions.emplace_back(position, child);
        ++i;
    }
    // Frequency tables are put in the order of their questions. Tables found at positions 1 and 0
    // change places, while a stable sort keeps tables with equal positions in their former order.
    if (Kind == agkFrequencyTables) {
        std::stable_sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) {
            // A negative position counts as the largest int, so tables without a known question go
            // to the end instead of the front.
            return (a.first < 0 ? INT_MAX : a.first) < (b.first < 0 ? INT_MAX : b.first);
        });
        // All children are taken out before the first is added again. The unique pointers hold
        // them in the meantime, so the reordering frees none of them.
        std::vector<std::unique_ptr<TAnalysisTree>> ordered;
        for (const auto& entry : positions) {
            ordered.push_back(ExtractChild(entry.second));
        }
        for (auto& child : ordered) {
            AddChild(std::move(child));
        }
    }
    return false;
}

bool TAnalysisTreeDataView::UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions, bool,
                                             const std::function<void()>&, int&, bool,
                                             TObjectCollection& answers) {
    // Missing columns are removed before the displayed view is built, otherwise the build would
    // start from definitions whose questions or answers are gone. The node stays even if no column
    // is left.
    if (auto* view = dynamic_cast<TDataView*>(fDataView.get())) {
        view->RemoveMissingColumns(questions, answers);
        view->BuildDataViewToDisplay(&survey, &questions, &answers, false);
    }
    return false;
}

bool TAnalysisTreeIndividualAnswerFile::UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions,
                                                         bool withLoginAndPassword, const std::function<void()>&,
                                                         int&, bool, TObjectCollection& answers) {
    // The file is reached through a pointer that may not lead to an individual answers file, in
    // which case nothing happens. Unlike the plain data view, this one hands the login and
    // password choice on to the build.
    if (auto* file = dynamic_cast<TIndividualAnswersFile*>(fFile)) {
        file->DataView().RemoveMissingColumns(questions, answers);
        file->DataView().BuildDataViewToDisplay(&survey, &questions, &answers, withLoginAndPassword);
    }
    return false;
}

// Returns true when the node can no longer be kept. On the way it matches every question with its
// sources, records in changed whether the content moved, and at the end may rebuild the cross tab,
// which can turn an obsolete node into a kept one.
bool TAnalysisTreeCrossTab::UpdateFromSurvey(TSurvey& survey, TObjectCollection& questions,
                                             bool /*withLoginAndPassword*/, const std::function<void()>&,
                                             int& position, bool order, TObjectCollection& answers) {
    const bool frequencyTable = dynamic_cast<const TAnalysisTreeFrequencyTable*>(this) != nullptr;
    const bool analysisVariables = dynamic_cast<const TAnalysisTreeAnalysisVariables*>(this) != nullptr;
    const bool interactive = dynamic_cast<const TAnalysisTreeInteractiveTable*>(this) != nullptr;
    // An interactive table enters its questions but not its answers; CollectQuestions adds those
    // answers when it needs them.
    const bool collectsAnswers = !interactive;
    const bool transposition = fCrossTab->HasTransposedElement();
    bool changed = false;
    bool obsolete = false;
    bool skipFirst = false;
    bool groupExists = false;
    // What is removed from the node while updating leaves the collections before it is freed.
    bool removedAny = false;
    // Has to run before the objects are freed, since it finds the entries by address. It also
    // remembers that something left the node, for the call after the question loop.
    const auto forget = [&](const std::unordered_set<const TModelObject*>& objects) {
        ForgetObjects(questions, objects);
        ForgetObjects(answers, objects);
        removedAny = removedAny || !objects.empty();
    };

    const std::vector<TAnalysisQuestionItem*> own = AnalysisQuestions(*this);

    // A frequency table made from a question group: the group's members against the sources.
    if (frequencyTable && fCrossTab->GroupingObjectId != -1) {
        // The group has to be in the collection even if ordering has blanked its entry: the key
        // stays, so IndexOf still finds it. With ordering, its place becomes the node's position.
        const int at = questions.IndexOf(IntToStr(fCrossTab->GroupingObjectId));
        if (at >= 0) {
            groupExists = true;
            TModelObject* group = questions.ObjectAt(at);
            if (order) {
                position = at;
                questions.ReplaceAt(at, nullptr);
            }
            if (auto* item = dynamic_cast<const TDrawingItem*>(group); IsItemOfClass(item, "TGroupQuestionItem")) {
                const auto* list = dynamic_cast<const TQuestionIDListAttribute*>(
                    item->Attributes().FindAttribute("TQuestionIDListAttribute"));
                // Compared as sets, so the order of the members and a source used twice do not
                // count as a change. A list of 10, 20 against sources of 10 alone does.
                std::set<std::string> listed;
                if (list != nullptr) {
                    listed.insert(list->L.begin(), list->L.end());
                }
                std::set<std::string> sources;
                for (const TAnalysisQuestionItem* question : own) {
                    for (int s = 0; s < question->Sources.Count(); ++s) {
                        sources.insert(question->Sources.KeyAt(s));
                    }
                }
                changed = changed || listed != sources;
            }
        } else {
            // Without its group question the table has no basis. The first question skips the
            // matching below but is still entered in the collection, from which the calling group
            // takes it again.
            obsolete = true;
            skipFirst = true;
        }
    }

    for (size_t q = 0; q < own.size(); ++q) {
        TAnalysisQuestionItem& question = *own[q];
        if (!(skipFirst && q == 0)) {
            // a. The sources and their answers.
            bool sourceMissing = false;
            // Starts as the list of all source answers and shrinks as analysis answers claim them.
            // What is left after the matching is new in the survey.
            TObjectCollection fresh(0);
            for (int s = 0; s < question.Sources.Count() && !sourceMissing; ++s) {
                // A source whose key the survey lacks may be gone: it is not looked at.
                const int at = questions.IndexOf(question.Sources.KeyAt(s));
                auto* source = at >= 0 ? dynamic_cast<TDrawingItem*>(question.Sources.ObjectAt(s)) : nullptr;
                if (source == nullptr) {
                    sourceMissing = true;
                    break;
                }
                if (IsItemOfClass(source, "TComputedVariableQuestionItem")) {
                    // The old attribute goes first and without condition, so one that has been
                    // taken off the source disappears here too. The copy is a clone, as both items
                    // hold their own attributes.
                    question.Attributes().Remove("THideCVErrorsAttribute");
                    if (const TAttribute* hide = source->Attributes().FindAttribute("THideCVErrorsAttribute")) {
                        question.Attributes().AddAttribute(hide->Clone());
                    }
                }
                if (order && (frequencyTable || analysisVariables) && fCrossTab->GroupingObjectId == -1) {
                    // Blanks the entry but keeps its key, so later nodes still find the source by
                    // key. The source pointer used below comes from the question's own list and is
                    // not affected.
                    questions.ReplaceAt(at, nullptr);
                    if (frequencyTable) {
                        position = at;
                    }
                }
                if (auto* analysisSource = dynamic_cast<TAnalysisQuestionItem*>(source)) {
                    // The classes of an analysis source are taken over afresh, and an absence is
                    // taken over as well. This precedes the matching below, which asks the judge
                    // about numeric classes.
                    question.Attributes().Remove("TAnalysisClassAttribute");
                    if (const TAttribute* classes = analysisSource->Attributes().FindAttribute("TAnalysisClassAttribute")) {
                        question.Attributes().AddAttribute(classes->Clone());
                    }
                    // The result answers are collected and forgotten before ClearResultItems takes
                    // them away. Result answers among the source's answers are then made anew in
                    // step d.
                    std::unordered_set<const TModelObject*> results;
                    for (int c = 0; c < question.ChildCount(); ++c) {
                        if (IsItemOfClass(question.GetChild(c), "TAnalysisAnswerResultItem")) {
                            results.insert(question.GetChild(c));
                        }
                    }
                    forget(results);
                    question.ClearResultItems(true);
                    question.CountMode = analysisSource->CountMode;
                }
                if (const auto* sourceQuestion = dynamic_cast<const TQuestionItem*>(source)) {
                    fresh.AddAll(*sourceQuestion->GetAnswers(true));
                }
            }
            if (sourceMissing) {
                obsolete = true;
                changed = true;
            } else {
                // b. No source at all; classes under a transposition.
                if (question.Sources.Count() == 0) {
                    obsolete = true;
                    changed = true;
                }
                // Classes are not carried into an existing transposition piece by piece; marking
                // the node as changed leads to the rebuild at the end.
                if (transposition && question.UsesClasses()) {
                    changed = true;
                }
                // c. The present analysis answers matched with the fresh source answers.
                std::set<std::string> matched;
                // Lost answers are only noted during the loop and removed after it, since removing
                // a child at once would shift the indexes of those that follow.
                std::vector<TAnalysisAnswerItem*> lost;
                // Each answer judged once: nothing in this pass changes the groups or the classes.
                TNumericClassJudge judge(&question);
                for (int c = 0; c < question.ChildCount(); ++c) {
                    auto* answer = dynamic_cast<TAnalysisAnswerItem*>(question.GetChild(c));
                    if (answer == nullptr) {
                        continue;
                    }
                    const bool result = dynamic_cast<const TAnalysisAnswerResultItem*>(answer) != nullptr;
                    // A merged answer has several source ids, and each is checked. One id that
                    // cannot be accounted for is enough to lose the whole answer.
                    const TStringList ids = answer->GetSourceAnswerIds();
                    bool isLost = false;
                    for (const std::string& id : ids) {
                        const int at = fresh.IndexOf(id);
                        if (at >= 0) {
                            const auto* sourceAnswer = dynamic_cast<const TDrawingItem*>(fresh.ObjectAt(at));
                            if (sourceAnswer != nullptr && NameFollowsSource(*answer, judge)) {
                                answer->SetName(sourceAnswer->GetName());
                            }
                            if (const auto* analysisAnswer = dynamic_cast<const TAnalysisAnswerItem*>(sourceAnswer);
                                analysisVariables && analysisAnswer != nullptr && ids.size() <= 1) {
                                // The state is taken only from a single source: with several
                                // sources there would be no one state to follow.
                                answer->State = analysisAnswer->State;
                            }
                            // Strikes the answer off the list of new ones. The id is remembered in
                            // matched, so a second analysis answer with the same source is not
                            // taken for lost.
                            fresh.Delete(at);
                            matched.insert(id);
                            if (collectsAnswers && !answers.ContainsKey(answer->GetAnswerIdText())) {
                                answers.Add(answer->GetAnswerIdText(), answer);
                            }
                        } else if (matched.count(id) == 0 && !result) {
                            // A numeric class may name ids that are not source answers: -1, or an
                            // analysis answer of this same question. Those do not make it lost.
                            // Result answers are never lost here.
                            const bool numericClassAllowed =
                                judge.IsNumericClass(answer) &&
                                (id == "-1" || dynamic_cast<const TAnalysisAnswerItem*>(
                                                   question.GetAnswers(false)->FindByKey(id)) != nullptr);
                            if (!numericClassAllowed) {
                                isLost = true;
                            }
                        }
                    }
                    if (isLost) {
                        lost.push_back(answer);
                        changed = true;
                    }
                }
                for (TAnalysisAnswerItem* answer : lost) {
                    // The entry is dropped while the address is still valid; after RemoveAnswer
                    // the comparison by address could hit another object.
                    forget({answer});
                    RemoveAnswer(question, answer);
                }
                // d. Source answers nobody matched become new analysis answers.
                for (int f = 0; f < fresh.Count(); ++f) {
                    const auto* sourceAnswer = dynamic_cast<const TDrawingItem*>(fresh.ObjectAt(f));
                    if (sourceAnswer == nullptr) {
                        continue;
                    }
                    std::unique_ptr<TAnalysisAnswerItem> added;
                    if (const auto* result = dynamic_cast<const TAnalysisAnswerResultItem*>(sourceAnswer)) {
                        const TAnalysisAnswerGroupAttribute* group = GroupOf(*result);
                        // A result answer is made from its name and the answers it is computed
                        // over, with an empty list when the source has no group attribute. Its
                        // state is copied separately, and it takes no new id from the survey here.
                        added = TAnalysisAnswerResultItem::CreateForCodeWithAnswers(
                            0, result->GetName(), group != nullptr ? group->GetAnalysisAnswers() : TStringList{});
                        added->State = result->State;
                    } else {
                        added = TAnalysisAnswerItem::CreateFromAnswer(*sourceAnswer);
                        // The id has to be assigned before the answer is entered below, because
                        // the collection is keyed by it.
                        survey.AssignNewItemIDs(*added);
                    }
                    // The question takes the answer over with release, so this plain pointer is
                    // what remains for entering it in the collection.
                    TAnalysisAnswerItem* held = added.get();
                    question.AddChild(added.release());
                    changed = true;
                    if (collectsAnswers && !answers.ContainsKey(held->GetAnswerIdText())) {
                        answers.Add(held->GetAnswerIdText(), held);
                    }
                }
                // e. Order like the sources.
                TDrawingItem* first = question.GetSource(0);
                // Runs after removals and additions, because new answers were appended at the end
                // and would otherwise stay there.
                if (analysisVariables &&
                    (IsItemOfClass(first, "TAnalysisQuestionItem") || IsItemOfClass(first, "TRecodedQuestionItem"))) {
                    question.SortAnswersLikeDerivedSource();
                }
                if (transposition && question.Sources.Count() > 1) {
                    question.SortAnswersLikeSource();
                }
            }
        }
        // f. The node's question is one of the survey's questions from now on.
        if (!questions.ContainsKey(question.GetQuestionIdText())) {
            // With ordering, just the key is entered and no object, in the same way as source
            // entries are blanked above. Without it, nodes updated later can use this question as
            // a source.
            questions.Add(question.GetQuestionIdText(), order ? nullptr : &question);
        }
    }
    // Done once after the loop, not per removal, and left out when nothing has been taken from the
    // node.
    if (removedAny) {
        survey.ReleaseItemTables();
    }

    // An obsolete node is about to be freed or rebuilt, so its data view is not worth building
    // here. The view is built for this node's own questions only, and after the loop, when their
    // answers are final.
    if (!obsolete && fDataView != nullptr && (analysisVariables || (frequencyTable && !fCrossTab->Crossed))) {
        if (auto* view = dynamic_cast<TDataView*>(fDataView.get())) {
            const std::unique_ptr<TObjectCollection> selected = GetQuestionItems();
            view->BuildDataViewForQuestion(questions, &answers, &survey, selected.get());
        }
    }
    // A group table is rebuilt even if obsolete, as long as its group exists: a lost member only
    // means fewer elements. Any other transposed table is rebuilt only when its sources are all
    // there.
    if (changed && ((frequencyTable && fCrossTab->Crossed && groupExists) || (!obsolete && transposition))) {
        // The rebuild frees questions and answers of the old cross tab and makes new ones: the
        // entries that referred to them follow their keys.
        const std::unordered_set<const TModelObject*> before = OwnedItems(*this);
        const std::vector<int> questionEntries = EntriesReferringTo(questions, before);
        const std::vector<int> answerEntries = EntriesReferringTo(answers, before);
        RebuildFromSource(survey);
        std::unordered_map<std::string, TModelObject*> questionsByKey;
        std::unordered_map<std::string, TModelObject*> answersByKey;
        // The questions are fetched again, since the list taken at the start may point to freed
        // items after the rebuild. If a key occurs twice, emplace keeps the first item.
        for (TAnalysisQuestionItem* question : AnalysisQuestions(*this)) {
            questionsByKey.emplace(question->GetQuestionIdText(), question);
            for (int c = 0; c < question->ChildCount(); ++c) {
                if (auto* answer = dynamic_cast<TAnswerItem*>(question->GetChild(c))) {
                    answersByKey.emplace(answer->GetAnswerIdText(), answer);
                }
            }
        }
        // An entry whose key no rebuilt item carries is deleted. That is what happens when the
        // rebuild has given its questions and answers new ids.
        Repoint(questions, questionEntries, questionsByKey);
        Repoint(answers, answerEntries, answersByKey);
        survey.ReleaseItemTables();
        BuildDefaultDataView(survey, &answers);
        // The rebuild has replaced what was missing, so the caller must not remove the node.
        obsolete = false;
    }
    return obsolete;
}

// ---------------------------------------------------------------------------------- Rebuilds

void TAnalysisTreeCrossTab::RebuildFromSource(TSurvey& survey) {
    // Two ways: a group question gives an entirely new cross tab that replaces the old one,
    // otherwise the existing cross tab is transposed again in place. If neither applies, nothing
    // is changed. Pointers to the node's questions and answers should be fetched anew afterwards.
    TDynCrossTab& old = *fCrossTab;
    std::unique_ptr<TQuestionCollec> present;
    TDrawingItem* group = nullptr;
    if (old.GroupingObjectId != -1 && dynamic_cast<const TAnalysisTreeFrequencyTable*>(this) != nullptr) {
        // Looked up in a collection taken now from the survey, not in the caller's, whose entries
        // may have been blanked while ordering. It is kept for finding the members below.
        present = survey.GetQuestionItems(TSurvey::AllQuestionSources(false));
        group = dynamic_cast<TDrawingItem*>(present->FindByKey(IntToStr(old.GroupingObjectId)));
    }
    if (IsItemOfClass(group, "TGroupQuestionItem")) {
        const bool rank = IsItemOfClass(group, "TRankQuestionItem");
        auto fresh = std::make_unique<TDynCrossTab>();
        fresh->SetSurvey(&survey);
        const auto* list =
            dynamic_cast<const TQuestionIDListAttribute*>(group->Attributes().FindAttribute("TQuestionIDListAttribute"));
        if (list != nullptr) {
            for (const std::string& id : list->L) {
                auto* member = dynamic_cast<TDrawingItem*>(present->FindByKey(id));
                // A listed member that has left the survey is passed over. With the list 10, 20
                // and question 20 gone, the new table stands over 10 alone.
                if (member == nullptr) {
                    continue;
                }
                std::unique_ptr<TAnalysisQuestionItem> question = TAnalysisQuestionItem::CreateFromQuestion(*member);
                survey.AssignNewItemIDs(*question);
                auto element = std::make_unique<TDynCrossElement>(std::move(question), rank);
                // The id is drawn before the element joins the axis, and the question already has
                // its own ids by the time the element takes it over.
                element->Id = fresh->NextElementId();
                fresh->XAxis().AddChild(std::move(element));
            }
        }
        fresh->GroupingObjectId = old.GroupingObjectId;
        // The chart is copied only between cross tabs of the same kind, both with a chart model or
        // both without. If they differ, the new cross tab keeps the chart it was created with.
        if (old.HasChartModel() && fresh->HasChartModel()) {
            if (const auto* model = dynamic_cast<const IChartModelView*>(old.ChartModel())) {
                fresh->SetChartModel(model->CloneChartModel());
            }
        } else if (!old.HasChartModel() && !fresh->HasChartModel()) {
            if (const auto* property = dynamic_cast<const IChartPropertyView*>(old.ChartProperty())) {
                fresh->SetChartProperty(property->CloneChartProperty());
            }
        }
        if (const auto* table = dynamic_cast<const ITablePropertyView*>(&old.TableProperty())) {
            fresh->SetTableProperty(table->CloneTableProperty());
        }
        fresh->ListOpenAnswers = old.ListOpenAnswers;
        fresh->UseSurveyFilter = old.UseSurveyFilter;
        fresh->FilterId = old.FilterId;
        fresh->Name = group->GetName();
        fresh->Crossed = true;
        fresh->SetGroupingObject(dynamic_cast<IGroupingObjectView*>(group));
        // Comes after the members are on the X axis and the survey and grouping object are set. A
        // rank question gets no transposed question.
        if (!rank) {
            fresh->BuildTransposedQuestion(group);
        }
        // This frees the old cross tab and with it the object that old refers to, so every setting
        // has to be copied before this line.
        fCrossTab = std::move(fresh);
        return;
    }
    // Another node: its transposed element takes the questions of the other axis again.
    TDynCrossElement* target = old.XAxis().FindTransposedElement();
    // Holds the axis opposite the transposed element, so the two are always switched together.
    TDynCrossTree* otherAxis = &old.YAxis();
    if (target == nullptr) {
        target = old.YAxis().FindTransposedElement();
        otherAxis = &old.XAxis();
    }
    if (target == nullptr) {
        return;
    }
    if (old.Survey() == nullptr) {
        old.SetSurvey(&survey);
    }
    // The leaves are copied into a list first, so the transposition does not walk an axis while
    // changing it.
    const std::vector<TDynCrossElement*> elements = ElementLeaves(*otherAxis);
    old.TransposeElements(*target, elements);
}

// Prepares the node for a computation: linked analysis sources first, then the update, then the
// node's own questions. At the end the collections hold the node's questions and all their
// answers.
void TAnalysisTreeCrossTab::CollectQuestions(TSurvey& survey, TObjectCollection& questions,
                                             TObjectCollection& answers) {
    for (TAnalysisQuestionItem* question : AnalysisQuestions(*this)) {
        for (TDrawingItem* source : question->LinkedSources()) {
            if (IsItemOfClass(source, "TAnalysisQuestionItem")) {
                // Analysis sources are computed before the update, because the update copies their
                // result answers and attributes into this node.
                survey.ComputeAnalysisItem(*source, &questions, &answers);
            }
        }
    }
    int position = -1;
    // Neither the result nor the position is used here. Ordering is off, so the entries keep their
    // objects for the computation that follows.
    UpdateFromSurvey(survey, questions, false, {}, position, false, answers);
    // Fetched again and not reused from above, since the update may have rebuilt the cross tab and
    // freed the earlier questions.
    for (TAnalysisQuestionItem* question : AnalysisQuestions(*this)) {
        survey.ComputeAnalysisItem(*question, &questions, &answers);
        if (!questions.ContainsKey(question->GetQuestionIdText())) {
            questions.Add(question->GetQuestionIdText(), question);
        }
        // The update added the question already (and, on an interactive table, none of its
        // answers): the computation that follows needs them all.
        const std::unique_ptr<TObjectCollection> own = question->GetAnswers(false);
        for (int a = 0; a < own->Count(); ++a) {
            if (!answers.ContainsKey(own->KeyAt(a))) {
                answers.Add(own->KeyAt(a), own->ObjectAt(a));
            }
        }
    }
}

} // namespace oxbrow
