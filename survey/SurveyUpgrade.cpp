// The survey model upgrade: the driver, its three step groups and the steps it runs.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/GlobalConst.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ResourceTexts.h"
#include "Commun/RunTimeText.h"
#include "Commun/StoredText.h"
#include "Commun/StringFunctions.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "analysis/CrossTabTrees.h"
#include "analysis/CrossTabViews.h"
#include "analysis/DisplayProperties.h"
#include "analysis/DynamicCrossTab.h"
#include "analysis/SavedCrossTab.h"
#include "items/AnswerItems.h"
#include "items/DerivedDataItems.h"
#include "items/DrawingItem.h"
#include "items/QuestionItem.h"
#include "reporting/Reports.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignMessages.h"
#include "respondents/DataView.h"
#include "respondents/FieldView.h"
#include "respondents/Quotas.h"
#include "styling/AttributeList.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/Filter.h"
#include "survey/Formula.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyModelUpgrade.h"

namespace oxbrow {

namespace {

// The question asked before date questions whose formats do not fit the survey's language lose
// them.
constexpr const char* DateMigrationQuestion =
    "\"Date\" questions in this survey must be migrated. Migrate them now?";

// Every item of the trees, depth first, each item before its children.
template <class Visit> void WalkItems(const std::vector<TDrawingItem*>& roots, Visit&& visit) {
    // Works with an explicit stack. Children are pushed from last to first so that they are popped
    // in their own order: for children A and B, B is pushed first and A is visited first with its
    // whole subtree. They are read after the visit, so children that the visit adds are walked
    // too. The visit must not delete the item, which is still used afterwards.
    for (TDrawingItem* root : roots) {
        std::vector<TDrawingItem*> stack{root};
        while (!stack.empty()) {
            TDrawingItem* item = stack.back();
            stack.pop_back();
            visit(*item);
            for (int i = item->ChildCount() - 1; i >= 0; --i) {
                stack.push_back(item->GetChild(i));
            }
        }
    }
}

// Adds a default attribute of the named class and leaves an existing one as it is, so running a
// step twice does not overwrite settings. An unknown class name throws. As Version is set at the
// very end of the upgrade, it then still holds the old number, although earlier steps have already
// changed the survey.
void AddWhenMissing(TDrawingItem& item, const char* className) {
    if (item.Attributes().FindAttribute(className) != nullptr) {
        return;
    }
    std::unique_ptr<TAttribute> attribute = CreateAttribute(className);
    if (attribute == nullptr) {
        throw Exception("No attribute class to add: " + std::string(className));
    }
    item.Attributes().AddAttribute(std::move(attribute));
}

// Documents of that age kept the chart settings of the filters' saved cross tabs and computed
// results with their "P" flag set; a saved cross tab made today starts with it cleared.
void ResetAnalysisFilterResultFlags(TObjectCollection& filters) {
    for (int i = 0; i < filters.Count(); ++i) {
        auto* filter = dynamic_cast<TAnalysisFilter*>(filters.ObjectAt(i));
        if (filter == nullptr) {
            continue;
        }
        // Both kinds of result are cleared in place. The loop runs after MoveAnalysisFilters, so
        // it also reaches filters that have just come from the older list.
        for (int j = 0; j < filter->CrossTabs().Count(); ++j) {
            if (auto* crossTab = dynamic_cast<TCrossTab*>(filter->CrossTabs().ObjectAt(j))) {
                crossTab->Graph.P = false;
            }
        }
        for (int j = 0; j < filter->ComputedResults().Count(); ++j) {
            if (auto* result = dynamic_cast<TQuestionComputedResult*>(filter->ComputedResults().ObjectAt(j))) {
                result->Graph.P = false;
            }
        }
    }
}

bool IsAnyOf(const TDrawingItem& item, std::initializer_list<const char*> classNames) {
    for (const char* name : classNames) {
        if (IsItemOfClass(&item, name)) {
            return true;
        }
    }
    return false;
}

} // namespace

// ------------------------------------------------------------------------------ Item trees

namespace {

// Says which trees a step covers besides the ordinary pages. Callers fill it by position: {} means
// ordinary pages alone, {true, false, true, false} adds navigation pages and e-mail bodies.
// Reordering the fields would silently change the reach of the steps.
struct TTreeChoice {
    bool Navigation = false;
    bool Templates = false;
    bool Emails = false;
    bool RootsOnly = false;
};

std::vector<TDrawingItem*> Trees(TSurveyLogicBranch& logic, const TObjectCollection& templates,
                                 const TObjectCollection& campaigns, TTreeChoice choice) {
    // Collects the roots in a fixed order: logic-tree pages, then template pages, then e-mail
    // bodies. The pointers are borrowed from the survey. The list returned by GetPages is
    // destroyed on return, but the pages outlive it. A step must not remove pages while it walks
    // the result.
    std::vector<TDrawingItem*> roots;
    const std::unique_ptr<TObjectCollection> pages = logic.GetPages(choice.Navigation, false);
    for (int i = 0; i < pages->Count(); ++i) {
        if (auto* page = dynamic_cast<TDrawingItem*>(pages->ObjectAt(i))) {
            roots.push_back(page);
        }
    }
    if (choice.Templates) {
        for (int i = 0; i < templates.Count(); ++i) {
            if (auto* page = dynamic_cast<TDrawingItem*>(templates.ObjectAt(i))) {
                roots.push_back(page);
            }
        }
    }
    if (choice.Emails) {
        for (int i = 0; i < campaigns.Count(); ++i) {
            const auto* campaign = dynamic_cast<const TCampaign*>(campaigns.ObjectAt(i));
            // A campaign has three mails, kinds 0 to 2, and a mail without a body page is left
            // out. The null test sits in the loop condition, so an entry without a campaign object
            // runs no iteration.
            for (int kind = 0; campaign != nullptr && kind < 3; ++kind) {
                if (TDrawingItem* body = campaign->EMail(kind).BodyPage()) {
                    roots.push_back(body);
                }
            }
        }
    }
    return roots;
}

// Declared ahead because the first step group calls it before its definition, which stands further
// down beside its helpers.
void ConvertTextsToFormattedText(const std::vector<TDrawingItem*>& trees, const std::string& defaultKey);

} // namespace

// ---------------------------------------------------------------------------------- Driver

int TSurvey::UpgradeProgressTotal() const {
    // The size given to the start callback. With 10 question items, 4 in fQuestionsNG, 1 in
    // fQuestionsCV and a first filter holding 2 cross tabs and 3 data views, it is 10 + 4 + 1 + 20
    // + 5 = 40. Without a filter, the last part is left out.
    int total = CountQuestionItems() + fQuestionsNG->Count() + fQuestionsCV->Count() + 20;
    if (TAnalysisFilter* first = GetFirstAnalysisFilter()) {
        total += first->CrossTabs().Count() + first->DataViews().Count();
    }
    return total;
}

void TSurvey::UpgradeToCurrentModel(std::string_view languageCode, std::string_view firstFilterName,
                                    bool& olderThan423, bool runGroup3, const std::function<void()>& done,
                                    const std::function<void()>& tick,
                                    const std::function<void(const std::string&, const std::string&, int)>& start,
                                    const TLinguisticOptions* options, bool migrateDates,
                                    std::string_view campaignBaseAddress) {
    // The language switch lives just for this block, so it covers the two texts fetched for the
    // start callback and has ended before the groups run.
    if (start) {
        TThreadLanguageSwitch interfaceTexts(InterfaceLanguageCode());
        start(ThreadTextA(56), ThreadTextA(57), UpgradeProgressTotal());
    }
    // Set here so that the caller gets a defined answer when the third group is left out. That
    // group alone can turn it to true.
    olderThan423 = false;
    RunUpgradeGroup1(languageCode, firstFilterName, tick);
    RunUpgradeGroup2(tick);
    if (runGroup3) {
        RunUpgradeGroup3(olderThan423, tick, options, migrateDates, campaignBaseAddress);
    }
    // The steps compare their thresholds with the old number, so this has to come after the
    // groups: set earlier, it would make the version-bound steps skip themselves. It is also set
    // when the third group was left out, so a later call that includes the group finds its
    // version-bound steps already behind.
    Version = CurrentVersionNumber();
    if (done) {
        done();
    }
}

void TSurvey::RunUpgradeGroup1(std::string_view languageCode, std::string_view firstFilterName,
                               const std::function<void()>& tick) {
    const auto step = [&] {
        if (tick) {
            tick();
        }
    };
    const TObjectCollection& campaigns = *fCampaigns;
    // Comes first because later steps file texts under the default language key:
    // MoveAttributeTextsToLanguage and ConvertTextsToFormattedText both take
    // fLanguages->DefaultKey. MoveAnalysisFilters also stands early, since the flag reset below
    // works on the newer filter list.
    InitDefaultLanguage(languageCode);
    MoveAnalysisFilters(320);
    MoveAttributeTextsToLanguage(200);
    // The inclusive form is the same test as Version < 200. Text items in e-mail bodies are
    // covered by the first walk, while the question conditions concern ordinary pages.
    if (Version <= 199) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {false, false, true, false}), [](TDrawingItem& item) {
            if (IsItemOfClass(&item, "TTextItem")) {
                AddWhenMissing(item, "TMergeFieldAttribute");
            }
        });
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            if (IsAnyOf(item, {"TSingleChoiceQuestionItem", "TMultipleChoiceQuestionItem",
                               "TSingleChoiceComboQuestionItem", "TOpenQuestionItem", "TCustomQuestionItem"})) {
                AddWhenMissing(item, "TQuestionConditionAttribute");
            }
        });
    }
    NameFirstAnalysisFilter(firstFilterName);
    if (Version <= 209) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {true, false, true, false}), [](TDrawingItem& item) {
            // Pages and top containers get the lock attribute but no anchor. The other items get
            // both.
            if (!IsAnyOf(item, {"TPageItem", "TTopContainerItem"})) {
                AddWhenMissing(item, "TAnchorAttribute");
            }
            AddWhenMissing(item, "TLockAttribute");
        });
    }
    step();
    if (Version < 320) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            if (IsItemOfClass(&item, "TQuestionItem")) {
                AddWhenMissing(item, "TQuestionConditionAttribute");
            }
            // The image attribute is tied to the missing display type: a button that already has a
            // display type is left as it is, even without an image attribute.
            if (IsAnyOf(item, {"TCheckBoxItem", "TOptionButtonItem"}) &&
                item.Attributes().FindAttribute("TFormFieldDisplayTypeAttribute") == nullptr) {
                AddWhenMissing(item, "TFormFieldDisplayTypeAttribute");
                AddWhenMissing(item, "TImageAttribute");
            }
        });
        // The script attributes belong to the page as a whole, so the loop touches the roots and
        // does not walk down to their children.
        for (TDrawingItem* root : Trees(*fLogicTree, *fTemplatePages, campaigns, {false, true, true, false})) {
            AddWhenMissing(*root, "THeadScriptAttribute");
            AddWhenMissing(*root, "TBodyScriptAttribute");
        }
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {false, true, false, false}), [](TDrawingItem& item) {
            if (IsAnyOf(item, {"TTopContainerItem", "TSingleChoiceQuestionItem", "TMultipleChoiceQuestionItem",
                               "TSingleChoiceComboQuestionItem"})) {
                AddWhenMissing(item, "TRandomRotateChildAttribute");
            }
        });
    }
    step();
    if (Version < 320) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {false, true, false, false}), [](TDrawingItem& item) {
            if (IsItemOfClass(&item, "TPrintButtonItem") && item.Attributes().FindAttribute("TActionAttribute") == nullptr) {
                // Built directly because the attribute needs the constructor value 3, which
                // AddWhenMissing has no way to pass.
                item.Attributes().AddAttribute(std::make_unique<TActionAttribute>(3));
            }
        });
        ResetAnalysisFilterResultFlags(*fAnalysisFilters);
    }
    // Runs at any version and has to come before MoveReportFiltersToAnalysisFilters, which reads
    // the rubric of each HTML report and passes over a report that has none.
    AddDynamicRubrics();
    step();
    if (Version < 320) {
        for (TDrawingItem* root : Trees(*fLogicTree, *fTemplatePages, campaigns, {true, true, true, false})) {
            AddWhenMissing(*root, "TPageTypeAttribute");
        }
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            if (IsItemOfClass(&item, "TMultipleChoiceQuestionItem")) {
                AddWhenMissing(item, "TmultipleExclusiveChoiceQuestionAttribute");
            }
        });
    }
    if (Version < 720) {
        // InitDefaultLanguage may just have moved the old single-language texts into the
        // multilingual ones. This conversion reads the multilingual texts, so it must come later.
        // It covers navigation and template pages but not e-mail bodies.
        ConvertTextsToFormattedText(Trees(*fLogicTree, *fTemplatePages, campaigns, {true, true, false, false}),
                                    fLanguages->DefaultKey);
    }
    step();
    MoveReportFiltersToAnalysisFilters(640);
    step();
    // Not bound to a version. The later groups look up address-book items and derived-data
    // questions, so the standard ones have to be there before those groups start.
    CreateStandardFieldItems();
    if (Version <= 1299) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            // The combo item is just the marker: its parent receives the attribute. An item
            // without a parent is passed over.
            if (IsItemOfClass(&item, "TComboBoxForSCCQIItem") && item.GetParent() != nullptr) {
                AddWhenMissing(*item.GetParent(), "TInputStyleTextAttribute");
            }
        });
    }
}

void TSurvey::RunUpgradeGroup2(const std::function<void()>& tick) {
    const auto step = [&] {
        if (tick) {
            tick();
        }
    };
    const TObjectCollection& campaigns = *fCampaigns;
    // Gives option buttons and check boxes the attributes for their hover and selected states. The
    // items are changed one by one, each independent of the others, so a button that already has
    // some of the attributes gets just those it lacks.
    if (Version < 450) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            if (!IsAnyOf(item, {"TOptionButtonItem", "TCheckBoxItem"})) {
                return;
            }
            for (const char* name : {"TWeb2AppearanceAttribute", "TTextAttributeHover", "TTextAttributeSelected"}) {
                AddWhenMissing(item, name);
            }
            // The hover and selected borders start as copies of the item's border.
            const TAttribute* border = item.Attributes().FindAttribute("TBorderAttribute");
            for (const char* name : {"TBorderAttributeHover", "TBorderAttributeSelected"}) {
                // A border that is already there keeps its own settings: the copy is made into one
                // added just now. If the item has no border of its own, the added one keeps its
                // defaults.
                if (item.Attributes().FindAttribute(name) != nullptr) {
                    continue;
                }
                AddWhenMissing(item, name);
                auto* added = dynamic_cast<TBorderAttributeBase*>(item.Attributes().FindAttribute(name));
                const auto* source = dynamic_cast<const TBorderAttributeBase*>(border);
                if (added != nullptr && source != nullptr) {
                    source->CopyTo(*added);
                }
            }
            for (const char* name : {"TBackGroundAttributeHover", "TBackGroundAttributeSelected",
                                     "TWeb2InputImageNormalAttribute", "TWeb2InputImageHoverAttribute",
                                     "TWeb2InputImageSelectedAttribute"}) {
                AddWhenMissing(item, name);
            }
        });
    }
    step();
    if (Version < 501) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {}), [](TDrawingItem& item) {
            if (IsAnyOf(item, {"TDnDMultipleChoiceQuestionItem", "TDnDSingleChoiceQuestionItem"})) {
                AddWhenMissing(item, "TRandomRotateChildAttribute");
            }
            if (IsItemOfClass(&item, "TDnDMultipleChoiceQuestionItem")) {
                AddWhenMissing(item, "TmultipleExclusiveChoiceQuestionAttribute");
            }
        });
    }
    step();
    NumberComboAnswers(510);
    step();
    // Has no version test, so drop areas lose this attribute at each upgrade run, whatever the age
    // of the document. Navigation pages are included, template pages are not.
    WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {true, false, false, false}), [](TDrawingItem& item) {
        if (IsItemOfClass(&item, "TDnDDropAreaItem")) {
            if (item.Attributes().FindAttribute("TQuestionConditionAttribute") != nullptr) {
                item.Attributes().Remove("TQuestionConditionAttribute");
            }
        }
    });
    step();
    AddDragAndDropChoiceCounts(830);
    step();
    if (Version < 1100) {
        WalkItems(Trees(*fLogicTree, *fTemplatePages, campaigns, {true, false, false, false}), [](TDrawingItem& item) {
            // Unlike the button step of the first group, the two attributes are tested separately
            // here, so a group answer that has the display type can still gain the image
            // attribute.
            if (IsItemOfClass(&item, "TGroupAnswerItem")) {
                AddWhenMissing(item, "TFormFieldDisplayTypeAttribute");
                AddWhenMissing(item, "TImageAttribute");
            }
        });
    }
    step();
}

void TSurvey::RunUpgradeGroup3(bool& olderThan423, const std::function<void()>& tick, const TLinguisticOptions* options,
                               bool migrateDates, std::string_view campaignBaseAddress) {
    const auto step = [&] {
        if (tick) {
            tick();
        }
    };
    // Comes first because UpgradeFieldReferences and ConvertStatusFieldViews replace field numbers
    // by the question ids of the standard items. An item that cannot be found yields the id 0 in
    // both.
    CreateStandardItemsIfMissing(512);
    step();
    UpgradeSurveyModel(*this, 423, tick);
    step();
    UpgradeFieldReferences(423);
    step();
    RefreshNumericClasses(504);
    step();
    RenumberDuplicateQuestions(507);
    step();
    // Version still holds the document's old number here, so 422 gives true and 423 gives false.
    // The caller learns it through the reference after the upgrade has moved Version on.
    olderThan423 = Version < 423;
    ClearFilterComputedResults(523);
    step();
    AddDerivedDataKind12(563);
    step();
    ConvertStatusFieldViews(610, options);
    step();
    // Depends on the caller's choice and not on a version. The null question means the whole
    // survey, and the outcome is kept in DatesMigrated, so the return value is not needed.
    if (migrateDates) {
        MigrateDateQuestions(nullptr);
    }
    step();
    FlagCustomElementLabels(621);
    step();
    BuildFrequencyTableViews(640);
    step();
    RenumberEmailTexts(703);
    step();
    SetCampaignBaseAddress(550, campaignBaseAddress);
    step();
}

void TSurvey::ConvertStatusFieldViews(int32_t version, const TLinguisticOptions* options) {
    // Does four jobs for older documents: it gives languages and reports their own linguistic
    // options, turns date status fields into date columns in merge fields and campaign views, and
    // changes one decimals setting in the analysis tree. The options come first, but the later
    // parts do not read them.
    if (Version >= version) {
        return;
    }
    // "fr" gives 2, "de" 7 and "it" 8. Any other code, "es" for example, gives 3, the same as
    // "en".
    const auto presetOf = [](std::string_view code) -> uint8_t {
        return code == "fr" ? 2 : code == "de" ? 7 : code == "it" ? 8 : 3;
    };
    for (int i = 0; i < fLanguages->Languages().Count(); ++i) {
        TSurveyLanguage& language = fLanguages->LanguageAt(i);
        // A language that already has options is left untouched, name and code included. For the
        // others the key serves as the language code.
        if (language.Options() != nullptr) {
            continue;
        }
        language.ISOCode = language.Key;
        language.Name = LanguageNameOf(language.Key);
        auto own = std::make_unique<TLinguisticOptions>();
        // The order matters: the preset of the language is chosen, its values are applied, and
        // then the preset number is set to 1 with no further ApplyPresets. If the 1 were set
        // before, its values would be applied instead of, say, those of 2 for French.
        own->SetLanguagePreset(presetOf(language.Key));
        own->ApplyPresets();
        own->SetLanguagePreset(1);
        language.SetOptions(std::move(own));
    }
    for (int i = 0; i < fReports->Count(); ++i) {
        auto* report = dynamic_cast<TReport*>(fReports->ObjectAt(i));
        if (report == nullptr || report->Options() != nullptr) {
            continue;
        }
        auto own = options != nullptr ? std::make_unique<TLinguisticOptions>(*options)
                                      : std::make_unique<TLinguisticOptions>();
        // Reports get a copy of the caller's options, or default ones when none were passed. The
        // label language follows the interface language, not the languages of the survey.
        own->SetLabelLanguage(presetOf(InterfaceLanguageCode()));
        own->SetLanguagePreset(1);
        report->SetOptions(std::move(own));
    }
    // Status-field columns of the dates become date columns on the derived-data items.
    const std::unique_ptr<TQuestionCollec> surveyQuestions = GetQuestionItems(AllQuestionSources(false));
    // Turns a derived-data kind into the id of its question. A missing question gives 0, which the
    // columns then carry as having no question.
    const auto diffDataId = [this](int8_t kind) {
        const auto* item = dynamic_cast<const TQuestionItem*>(GetDiffDataQuestion(kind));
        return item != nullptr ? item->GetQuestionId() : 0;
    };
    const auto convertStatusColumn = [&](TFieldView& view) {
        static constexpr std::pair<int32_t, int8_t> DateFields[] = {{1, 2}, {3, 7}, {7, 8}, {8, 5}};
        if (view.Type != fvtRespondentStatus) {
            return false;
        }
        // Pairs a status field with a derived-data kind. A column on status field 3, for example,
        // becomes a date column on the question of kind 7, with its field index reset to 0. A
        // status field outside the table stays as it is and the lambda returns false, which
        // callers use to know whether the column was changed.
        for (const auto& [field, kind] : DateFields) {
            if (view.FieldOrderIndex == field) {
                view.Type = fvtDateValue;
                view.FieldOrderIndex = 0;
                view.QuestionID = diffDataId(kind);
                return true;
            }
        }
        return false;
    };
    WalkItems(Trees(*fLogicTree, *fTemplatePages, *fCampaigns, {true, false, false, false}), [&](TDrawingItem& item) {
        auto* merge = dynamic_cast<TMergeFieldAttribute*>(item.Attributes().FindAttribute("TMergeFieldAttribute"));
        auto* view = merge != nullptr ? dynamic_cast<TFieldView*>(&merge->FieldView()) : nullptr;
        // The test converts as well as asks: a status column handled by the lambda is finished
        // here. What remains is looked at for answers that are dates themselves.
        if (view == nullptr || convertStatusColumn(*view)) {
            return;
        }
        const auto* question = view->QuestionID != 0
                                   ? dynamic_cast<const TDrawingItem*>(surveyQuestions->FindByKey(IntToStr(view->QuestionID)))
                                   : nullptr;
        // The answer text of an open date question becomes a date value. The question id stays, as
        // the column already points at the right question.
        if (view->Type == fvtAnswerText && IsItemOfClass(question, "TOpenDateQuestionItem")) {
            view->Type = fvtDateValue;
            view->FieldOrderIndex = 0;
            return;
        }
        for (int8_t kind : {1, 3, 7, 8}) {
            if (view->QuestionID != 0 && view->QuestionID == diffDataId(kind)) {
                view->Type = fvtDateValue;
                return;
            }
        }
    });
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->ObjectAt(i));
        if (campaign == nullptr) {
            continue;
        }
        TDataView& view = campaign->DataView();
        bool changed = false;
        for (int c = 0; c < view.Definitions.Count(); ++c) {
            if (auto* column = dynamic_cast<TFieldView*>(view.Definitions.ObjectAt(c))) {
                // The conversion stands left of the || on purpose. With the operands swapped, the
                // first converted column would short-circuit the rest and leave them unconverted.
                changed = convertStatusColumn(*column) || changed;
            }
        }
        // The displayed form of the view is derived from its definitions, so it is rebuilt once,
        // after the columns are done, and just when one of them changed.
        if (changed) {
            view.BuildDataViewToDisplay(this, nullptr, nullptr, false);
        }
    }
    // Every cross-tab node of the tree, plain ones included; data-view nodes are not entered.
    std::vector<TAnalysisTree*> pending{fAnalysisTree.get()};
    while (!pending.empty()) {
        TAnalysisTree* node = pending.back();
        pending.pop_back();
        // The continue also keeps the children of a data-view node from being pushed, so its whole
        // subtree is left out.
        if (dynamic_cast<TAnalysisTreeDataView*>(node) != nullptr) {
            continue;
        }
        if (auto* crossTab = dynamic_cast<TAnalysisTreeCrossTab*>(node)) {
            // Just the value 1 is replaced. A cross tab set to 0 or 2 decimals keeps its choice.
            if (crossTab->CrossTab().Decimals == 1) {
                crossTab->CrossTab().Decimals = -1;
            }
        }
        for (int i = node->ChildCount() - 1; i >= 0; --i) {
            if (TAnalysisTree* child = node->NodeAt(i)) {
                pending.push_back(child);
            }
        }
    }
}

void TSurvey::ClearFilterComputedResults(int32_t version) {
    if (Version >= version) {
        return;
    }
    for (int i = 0; i < fAnalysisFilters->Count(); ++i) {
        if (auto* filter = dynamic_cast<TAnalysisFilter*>(fAnalysisFilters->ObjectAt(i))) {
            // The results are dropped and not converted. This also covers those whose flags the
            // first group reset in very old documents.
            filter->ComputedResults().Clear();
        }
    }
}

void TSurvey::BuildFrequencyTableViews(int32_t version) {
    if (Version >= version) {
        return;
    }
    const std::unique_ptr<TObjectCollection> nodes = CollectAnalysisTreeNodes(false, true, false, false);
    for (int i = 0; i < nodes->Count(); ++i) {
        auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(nodes->ObjectAt(i));
        // A node without question items has nothing to build a view from and is passed over. The
        // node list is temporary, but the nodes changed belong to the survey's tree.
        if (node != nullptr && node->GetQuestionItems()->Count() > 0) {
            node->BuildDefaultDataView(*this, nullptr);
        }
    }
}

void TSurvey::FlagCustomElementLabels(int32_t version) {
    if (Version >= version) {
        return;
    }
    const std::unique_ptr<TObjectCollection> nodes = CollectAnalysisTreeNodes(false, false, false, true);
    for (int i = 0; i < nodes->Count(); ++i) {
        auto* node = dynamic_cast<TAnalysisTreeCrossTab*>(nodes->ObjectAt(i));
        if (node == nullptr) {
            continue;
        }
        // Sets KeepName on the elements of both axes when their name differs from that of their
        // source question. With the source "Age", an element named "Age " gives false, as the
        // names are trimmed, and "Age group" gives true.
        for (TDynCrossAxis* axis : {&node->CrossTab().XAxis(), &node->CrossTab().YAxis()}) {
            for (TDynCrossTree* tree : axis->Nodes()) {
                auto* element = dynamic_cast<TDynCrossElement*>(tree);
                const IAnalysisVariableView* variable = element != nullptr ? element->VariableView() : nullptr;
                // An element needs a variable with at least one source that is not null, since the
                // first source supplies the name to compare with. The others keep their flag as it
                // was.
                if (variable == nullptr || variable->SourceCount() == 0 || variable->GetSource(0) == nullptr) {
                    continue;
                }
                // The names are compared as texts, whichever of them is stored marked.
                element->KeepName = Trim(MarkedToUTF8(element->QuestionItem()->GetName())) !=
                                    Trim(MarkedToUTF8(variable->GetSource(0)->GetName()));
            }
        }
    }
}

// ----------------------------------------------------------------------------------- Steps

void TSurvey::InitDefaultLanguage(std::string_view languageCode) {
    // A survey that has a language is left alone. This is also what keeps the walk below from
    // running a second time and replacing moved texts with the emptied ones.
    if (fLanguages->Languages().Count() > 0) {
        return;
    }
    // Any code other than "fr" makes the survey English: "de" gives "en" too. The name is written
    // as two adjacent literals because the hex escape would otherwise take the following a as
    // another digit.
    const bool french = languageCode == "fr";
    TSurveyLanguage& language =
        fLanguages->AddLanguage(NewLanguageID(), french ? "fr" : "en", nullptr, french ? "Fran\xE7" "ais" : "English");
    // The texts of the pages are keyed by the language key, as every text of the survey is.
    const std::string key = language.Key;
    fLanguages->DefaultKey = key;
    WalkItems(Trees(*fLogicTree, *fTemplatePages, *fCampaigns, {true, false, false, false}), [&](TDrawingItem& item) {
        auto* text = dynamic_cast<TTextAttributeBase*>(item.Attributes().FindAttribute("TTextAttribute"));
        // The text inside a hint is looked at just when the item has no text attribute, so an item
        // with both has its own text moved and the hint left.
        if (text == nullptr) {
            if (auto* hint = dynamic_cast<THintAttribute*>(item.Attributes().FindAttribute("THintAttribute"))) {
                text = dynamic_cast<TTextAttributeBase*>(&hint->Text());
            }
        }
        if (text == nullptr) {
            return;
        }
        text->ID = NewTextID();
        text->PlainText().mSetStringList(key, text->T);
        text->HtmlText().mSetStringList(key, text->W);
        // The old single-language lines are emptied once they are filed under the key, so that the
        // text is held in one place.
        text->T.clear();
        text->W.clear();
    });
}

void TSurvey::MoveAnalysisFilters(int32_t version) {
    // A filter list that is already filled is not mixed with the old one: the older filters then
    // stay where they are.
    if (Version >= version || fAnalysisFilters->Count() > 0) {
        return;
    }
    std::vector<TModelObject*> filters;
    for (const auto& [key, filter] : fOldAnalysisFilters->ExtractAll()) {
        filters.push_back(filter);
    }
    for (TModelObject* object : filters) {
        // ExtractAll has taken the objects out of the old list, so they need an owner here. An
        // entry that is not an analysis filter is destroyed with this pointer. A filter is
        // released just before the newer list receives it.
        std::unique_ptr<TModelObject> owned(object);
        auto* filter = dynamic_cast<TAnalysisFilter*>(object);
        if (filter == nullptr) {
            continue;
        }
        owned.release();
        // The new id has to be assigned before the filter is added, because the list key is made
        // from it.
        NewAnalysisFilterID(*filter);
        fAnalysisFilters->Add(IntToStr(filter->Id), filter);
    }
}

void TSurvey::NameFirstAnalysisFilter(std::string_view name) {
    // The name is replaced, not just filled in when empty: at version 202 the first filter loses
    // its old name, at 203 it keeps it. A survey without filters is left as it is.
    if (Version >= 203) {
        return;
    }
    if (TAnalysisFilter* first = GetFirstAnalysisFilter()) {
        first->Name = std::string(name);
    }
}

void TSurvey::AddDynamicRubrics() {
    for (int i = 0; i < fReports->Count(); ++i) {
        if (auto* report = dynamic_cast<THTMLReport*>(fReports->ObjectAt(i))) {
            report->AddDynRubric();
        }
    }
}

namespace {

// The paragraph alignment of the last horizontal switch set (left, centre, right, justify), or
// none when no switch is set.
std::optional<uint8_t> ParagraphAlignmentOf(const TAlignmentAttribute& alignment) {
    // The tests run in a fixed order and a later switch overrides an earlier one: with Left and
    // Right both set the result is right, and Justify wins over the other three.
    std::optional<uint8_t> result;
    if (alignment.Left) {
        result = paLeft;
    }
    if (alignment.Center) {
        result = paCenter;
    }
    if (alignment.Right) {
        result = paRight;
    }
    if (alignment.Justify) {
        result = paJustify;
    }
    return result;
}

// The lines without the blanks and line breaks that end them.
TStringList TrimmedTrailingLines(TStringList lines) {
    // Blank lines are taken from the end, then the last remaining line loses its trailing blanks:
    // {"a ", "b  ", "", " "} becomes {"a ", "b"}. Blanks ending an inner line stay. Text that is
    // blank throughout gives an empty list, so back() must not be called then.
    while (!lines.empty() && IsBlank(lines.back())) {
        lines.pop_back();
    }
    if (!lines.empty()) {
        lines.back() = TrimRightText(lines.back());
    }
    return lines;
}

// Each text attribute of the trees (or a hint's inner one) takes its paragraph alignment from the
// item's (or the hint's) alignment, loses the trailing blanks and line breaks of its plain lines and
// has its formatted text rebuilt from them, with its HTML lines as the older lines; the item then
// prepares its text again for each language of the HTML lines (the default one when there is none).
void ConvertTextsToFormattedText(const std::vector<TDrawingItem*>& trees, const std::string& defaultKey) {
    WalkItems(trees, [&](TDrawingItem& item) {
        TAttributeList& attributes = item.Attributes();
        auto* text = dynamic_cast<TTextAttributeBase*>(attributes.FindAttribute("TTextAttribute"));
        TAlignmentAttribute* alignment = nullptr;
        if (text != nullptr) {
            alignment = dynamic_cast<TAlignmentAttribute*>(attributes.FindAttribute("TAlignmentAttribute"));
        } else if (auto* hint = dynamic_cast<THintAttribute*>(attributes.FindAttribute("THintAttribute"))) {
            text = dynamic_cast<TTextAttributeBase*>(&hint->Text());
            alignment = &hint->Alignment();
            // A hint set both to the left and centred is justified.
            if (alignment->Left && alignment->Center) {
                // The other switches are cleared too, so the stored alignment itself has a single
                // horizontal switch set afterwards, not just the paragraph derived from it.
                alignment->Left = alignment->Center = alignment->Right = false;
                alignment->Justify = true;
            }
        }
        if (text == nullptr) {
            return;
        }
        if (alignment != nullptr) {
            // With no switch set, the paragraph defaults keep their alignment and the mask bit is
            // not raised, so the alignment is not marked as chosen.
            if (const std::optional<uint8_t> paragraph = ParagraphAlignmentOf(*alignment)) {
                text->ParagraphDefaults().Alignment = *paragraph;
                text->ParagraphDefaults().SetMask |= AttributeBit(pabAlignment);
            }
        }
        TMultiLingualText& plain = text->PlainText();
        for (const std::string& language : plain.Languages()) {
            plain.mSetStringList(language, TrimmedTrailingLines(plain.mGetStringList(language)));
        }
        // Has to follow the trimming, as the formatted text is built from the plain lines: done
        // before, it would keep the trailing blanks just removed.
        text->FormattedText().LoadFromMultiLingualText(plain, &text->HtmlText(), &text->ParagraphDefaults(),
                                                       &text->CharacterDefaults());
        // The language list is copied before PrepareText runs, so that the loop does not depend on
        // the HTML text while the item prepares its text again.
        const TStringList languages = text->HtmlText().Languages();
        if (languages.empty()) {
            item.PrepareText(false, false, defaultKey, defaultKey);
        }
        for (const std::string& language : languages) {
            item.PrepareText(false, false, language, defaultKey);
        }
    });
}

} // namespace

void TSurvey::MoveReportFiltersToAnalysisFilters(int32_t version) {
    if (Version >= version) {
        return;
    }
    for (int i = 0; i < fReports->Count(); ++i) {
        auto* report = dynamic_cast<THTMLReport*>(fReports->ObjectAt(i));
        TReportDynRubric* rubric = report != nullptr ? report->DynRubric() : nullptr;
        TFilter* condition = rubric != nullptr ? rubric->GetFilter() : nullptr;
        // A report without a rubric, a filter or a token has no condition to move and gets no new
        // analysis filter.
        if (condition == nullptr || condition->Tokens().Count() == 0) {
            continue;
        }
        TAnalysisFilter& filter =
            CreateAnalysisFilter(JoinStoredTexts({report->Name, " : ", ResourceTexts().AnalysisFilterTexts[0]}));
        const auto* reportFilter = dynamic_cast<const TAnalysisFilter*>(
            fAnalysisFilters->FindByKey(IntToStr(report->AnalysisFilterID)));
        // The report may name an id that no filter had until the filter created above took it. The
        // lookup then returns that new filter, and copying from it would mean copying onto itself,
        // so the fixed defaults below are used, as they are when nothing is found.
        if (reportFilter != nullptr && reportFilter != &filter) {
            filter.DisplayedOnly = reportFilter->DisplayedOnly;
            filter.IncludeOutOfQuota = reportFilter->IncludeOutOfQuota;
            filter.Scope = reportFilter->Scope;
        } else {
            filter.DisplayedOnly = false;
            filter.IncludeOutOfQuota = true;
            filter.Scope = 4;
        }
        // From here on the rubric refers to the new filter. The condition's tokens are taken from
        // a clone, and the filter's own tokens are cleared first so that just the report's
        // condition remains in it.
        rubric->SetFilterId(filter.Id);
        std::unique_ptr<TFilter> copy = condition->Clone();
        filter.Expression().Tokens().Clear();
        filter.Expression().Tokens().TakeAll(copy->Tokens());
        // Emptying the tokens and the tree leaves the condition in the analysis filter alone. It
        // also means that a repeated run finds a count of 0 and makes no second filter.
        condition->Tokens().Clear();
        condition->ClearTree();
    }
}

void TSurvey::SetCampaignBaseAddress(int32_t version, std::string_view address) {
    if (Version >= version) {
        return;
    }
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        if (auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->ObjectAt(i))) {
            // Replaces whatever address the campaign had, and an empty argument is written too.
            // The caller must therefore pass the address it wants whenever documents older than
            // the threshold are upgraded.
            campaign->Settings.BaseUrl = std::string(address);
        }
    }
}

void TSurvey::AddDragAndDropChoiceCounts(int32_t version) {
    if (Version >= version) {
        return;
    }
    WalkItems(Trees(*fLogicTree, *fTemplatePages, *fCampaigns, {true, false, false, false}), [this](TDrawingItem& item) {
        if (!IsItemOfClass(&item, "TDnDMultipleChoiceQuestionItem")) {
            return;
        }
        AddWhenMissing(item, "TQuestionNbChoiceAttribute");
        const auto* count =
            dynamic_cast<const TQuestionNbChoiceAttribute*>(item.Attributes().FindAttribute("TQuestionNbChoiceAttribute"));
        // D is the text id of the attribute's message, and 0 means that none was given, as for an
        // attribute just added. The renumbering is asked for the whole item, not just for that
        // message.
        if (count != nullptr && count->D == 0) {
            AssignNewTextIDs(item);
        }
    });
    if (TDrawingItem* followUp = GetDiffDataQuestion(13)) {
        const auto* question = dynamic_cast<const TQuestionItem*>(followUp);
        // The answer is added just when the question has none, so a repeated run does not add a
        // second. It gets its ids while it is still owned here, and is then released to the
        // question.
        if (question != nullptr && question->GetAnswers(false)->Count() == 0) {
            std::unique_ptr<TDrawingItem> answer = TDiffDataAnswerItem::CreateForKind(2, "Date", -1);
            AssignNewItemIDs(*answer, nullptr, false, nullptr);
            followUp->AddChild(answer.release());
        }
    }
}

void TSurvey::NumberComboAnswers(int32_t version) {
    if (Version >= version) {
        return;
    }
    TQuestionSources sources;
    // The combos are looked for in the pages and in the three separate question lists, so
    // questions that stand on no page are numbered too.
    sources.Pages = sources.NG = sources.UP = sources.CV = true;
    const std::unique_ptr<TQuestionCollec> questions = GetQuestionItems(sources);
    for (int i = 0; i < questions->Count(); ++i) {
        const auto* combo = dynamic_cast<const TQuestionItem*>(questions->ObjectAt(i));
        if (combo == nullptr || !IsItemOfClass(combo, "TSingleChoiceComboQuestionItem")) {
            continue;
        }
        const std::unique_ptr<TObjectCollection> answers = combo->GetAnswers(false);
        for (int a = 0; a < answers->Count(); ++a) {
            auto* answer = dynamic_cast<TAnswerItem*>(answers->ObjectAt(a));
            // An id of 0 means not numbered yet. Answers that have an id keep it, since other
            // parts of the survey may refer to them by that number.
            if (answer != nullptr && answer->GetAnswerId() == 0) {
                AssignNewItemIDs(*answer, nullptr, false, nullptr);
            }
        }
    }
}

// ------------------------------------------------------------------------ Later-added steps

void TSurvey::MoveAttributeTextsToLanguage(int32_t version) {
    if (Version >= version) {
        return;
    }
    // The default key exists by now because InitDefaultLanguage runs first in the group.
    const std::string key = fLanguages->DefaultKey;
    // A message without a text id takes one, and its text becomes the default language's line.
    const auto move = [&](int32_t& id, const std::string& text, TMultiLingualText& target) {
        // An id other than 0 shows that the message already has a multilingual text, which must
        // not be overwritten with the old single line.
        if (id != 0) {
            return;
        }
        id = NewTextID();
        target.mSetStringList(key, TStringList{text});
    };
    WalkItems(Trees(*fLogicTree, *fTemplatePages, *fCampaigns, {}), [&](TDrawingItem& item) {
        TAttributeList& list = item.Attributes();
        if (auto* must = dynamic_cast<TQuestionMustAnswerAttribute*>(list.FindAttribute("TQuestionMustAnswerAttribute"))) {
            move(must->I, must->E, must->Message());
        }
        if (auto* fields = dynamic_cast<TQuestionMandatoryFieldsAttribute*>(
                list.FindAttribute("TQuestionMandatoryFieldsAttribute"))) {
            move(fields->I, fields->E, fields->Message());
        }
        if (auto* count = dynamic_cast<TQuestionNbChoiceAttribute*>(list.FindAttribute("TQuestionNbChoiceAttribute"))) {
            move(count->D, count->E, count->Message());
        }
        if (auto* input = dynamic_cast<TInputTextAttribute*>(list.FindAttribute("TInputTextAttribute"))) {
            // This attribute carries four messages, each with its own id, so some of them can be
            // moved while others already have an id and stay.
            move(input->ICN, input->CN, input->Message(TInputTextAttribute::mkCN));
            move(input->IFN, input->FN, input->Message(TInputTextAttribute::mkFN));
            move(input->ICD, input->CD, input->Message(TInputTextAttribute::mkCD));
            move(input->IFD, input->FD, input->Message(TInputTextAttribute::mkFD));
        }
    });
}

void TSurvey::RenumberEmailTexts(int32_t version) {
    if (Version >= version) {
        return;
    }
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        auto* campaign = dynamic_cast<TCampaign*>(fCampaigns->ObjectAt(i));
        for (int kind = 0; campaign != nullptr && kind < 3; ++kind) {
            TEMail& mail = campaign->EMail(kind);
            // Just the body page is renumbered, together with the mail it belongs to. A mail
            // without a body page is passed over.
            if (TDrawingItem* body = mail.BodyPage()) {
                RenumberTextAttributes(mail, *body);
            }
        }
    }
}

namespace {

// The input-text attributes that make the item a date question (input type 2 with a date format):
// its own, or, when it has none, those of its children looked into in turn; the children of an
// open numeric question lose their formats instead.
void FindDateInputs(TDrawingItem& item, std::vector<TInputTextAttribute*>& found) {
    // An item with an input attribute of its own ends the search there, whether it is a date or
    // not, so its children are not looked at. The search in the found list keeps an attribute from
    // being entered twice when the questions examined include both an item and one of its
    // descendants.
    if (auto* input = dynamic_cast<TInputTextAttribute*>(item.Attributes().FindAttribute("TInputTextAttribute"))) {
        if (input->I == TInputTextAttribute::InputDate && !input->F.empty() &&
            std::find(found.begin(), found.end(), input) == found.end()) {
            found.push_back(input);
        }
        return;
    }
    const bool numeric = IsItemOfClass(&item, "TOpenNumericQuestionItem");
    for (int i = 0; i < item.ChildCount(); ++i) {
        TDrawingItem& child = *item.GetChild(i);
        if (numeric) {
            // The formats are cleared while searching, in the direct children alone, and do not
            // wait for the confirmation asked later. These inputs are not added to the found list.
            if (auto* input = dynamic_cast<TInputTextAttribute*>(child.Attributes().FindAttribute("TInputTextAttribute"))) {
                input->F.clear();
            }
        } else {
            FindDateInputs(child, found);
        }
    }
}

} // namespace

bool TSurvey::MigrateDateQuestions(TDrawingItem* question) {
    std::vector<TInputTextAttribute*> inputs;
    // With a question given, just that question is searched and no confirmation is asked. With
    // null, the whole survey is searched and the user may have to agree first. The result is true
    // when at least one date format was cleared.
    if (question != nullptr) {
        FindDateInputs(*question, inputs);
    } else {
        TQuestionSources sources;
        sources.Pages = sources.NG = sources.UP = sources.CV = true;
        const std::unique_ptr<TQuestionCollec> questions = GetQuestionItems(sources);
        for (int i = 0; i < questions->Count(); ++i) {
            if (auto* item = dynamic_cast<TDrawingItem*>(questions->ObjectAt(i))) {
                FindDateInputs(*item, inputs);
            }
        }
        if (inputs.empty()) {
            return false;
        }
        // std::all_of is true for an empty range, so the early return above is needed: without it
        // a survey with no date input could count as matching.
        const auto all = [&inputs](std::string_view format) {
            return std::all_of(inputs.begin(), inputs.end(), [format](const TInputTextAttribute* input) {
                return input->F == format;
            });
        };
        const std::string onlyLanguage =
            fLanguages->Languages().Count() == 1 ? fLanguages->LanguageAt(0).GetISOCode() : std::string();
        // No question is asked when all the formats agree and suit the one language of the survey:
        // all "jj/mm/aaaa" in French or all "mm/dd/yyyy" in English. One differing format, or a
        // second language, leads to the question.
        const bool matches = (all("jj/mm/aaaa") && onlyLanguage == "fr") || (all("mm/dd/yyyy") && onlyLanguage == "en");
        // If no confirmation callback is set, this counts as a refusal and the found date inputs
        // keep their formats.
        if (!matches && !(ConfirmDateMigration && ConfirmDateMigration(DateMigrationQuestion))) {
            return false;
        }
    }
    if (inputs.empty()) {
        return false;
    }
    for (TInputTextAttribute* input : inputs) {
        input->F.clear();
    }
    DatesMigrated = true;
    return true;
}

void TSurvey::UpgradeFieldReferences(int32_t version) {
    if (Version >= version) {
        return;
    }
    // The formulas of the computed variables name the standard field items instead of the fields.
    for (int i = 0; i < fQuestionsCV->Count(); ++i) {
        auto* item = dynamic_cast<TDrawingItem*>(fQuestionsCV->ObjectAt(i));
        auto* attribute = item != nullptr ? dynamic_cast<TFormulaAttribute*>(
                                                item->Attributes().FindAttribute("TFormulaAttribute"))
                                          : nullptr;
        auto* formula = attribute != nullptr ? dynamic_cast<TFormula*>(&attribute->Formula()) : nullptr;
        if (formula == nullptr) {
            continue;
        }
        for (int c = 0; c < formula->Columns().Count(); ++c) {
            auto* column = dynamic_cast<TFieldView*>(formula->Columns().ObjectAt(c));
            // Just columns on respondent, campaign or respondent-status fields are rewritten. The
            // others already have a form that needs no change here.
            if (column == nullptr ||
                (column->Type != fvtRespondent && column->Type != fvtCampaign && column->Type != fvtRespondentStatus)) {
                continue;
            }
            // The tag is made from the column's type and numbers, so the old one must be taken
            // before the column is changed and the new one after. The formula lines refer to the
            // column by this tag, and both have to change together for them to match.
            const std::string oldTag = MergeFieldTag(*column);
            const TModelObject* target =
                column->Type == fvtRespondent ? fAddressBookItems->FindByKey(IntToStr(column->FieldOrderIndex))
                : column->Type == fvtCampaign ? GetDiffDataQuestion(11)
                                              : GetDiffDataQuestion(static_cast<int8_t>(column->FieldOrderIndex));
            const auto* question = dynamic_cast<const TQuestionItem*>(target);
            // When the standard item is missing the column still becomes a question column, with
            // the id 0.
            column->QuestionID = question != nullptr ? question->GetQuestionId() : 0;
            column->Type = fvtQuestion;
            column->FieldOrderIndex = 0;
            const std::string newTag = MergeFieldTag(*column);
            for (std::string& line : formula->F) {
                line = StringReplaceAll(line, oldTag, newTag);
            }
        }
    }
    // The quota variables on address-book fields become variables on the standard items.
    const auto addressBookItemAt = [this](int32_t position) -> const TQuestionItem* {
        // Looks up by position in the list, not by key as the formula columns above do. A position
        // outside the list gives null, which the callers turn into the id 0.
        return position >= 0 && position < fAddressBookItems->Count()
                   ? dynamic_cast<const TQuestionItem*>(fAddressBookItems->ObjectAt(position))
                   : nullptr;
    };
    for (int q = 0; q < fQuotas->Count(); ++q) {
        auto* quota = dynamic_cast<TQuota*>(fQuotas->ObjectAt(q));
        for (int c = 0; quota != nullptr && c < quota->Criteria().Count(); ++c) {
            TCriteria& criterion = quota->CriterionAt(c);
            for (int v = 0; v < criterion.Variables().Count(); ++v) {
                auto* old = dynamic_cast<TABVariable*>(criterion.Variables().ObjectAt(v));
                // Variables of other classes stay in place, so a criterion may mix them with
                // converted ones.
                if (old == nullptr) {
                    continue;
                }
                auto fresh = std::make_unique<TQuestionVariable>();
                fresh->Label = old->Label;
                fresh->IP = old->IP;
                fresh->V = 1;
                // The old variable counts its fields from a start three places into the standard
                // list: field 0 is the item at position 3, field 4 the one at position 7. The
                // modalities use the same offset, so the two must be changed together.
                const TQuestionItem* field = addressBookItemAt(old->FieldNumber + 3);
                fresh->QuestionID = field != nullptr ? field->GetQuestionId() : 0;
                for (int m = 0; m < old->Modalities().Count(); ++m) {
                    TQuotaModalite& modality = old->ModaliteAt(m);
                    const TQuestionItem* item = addressBookItemAt(modality.F + 3);
                    modality.QuestionID = item != nullptr ? item->GetQuestionId() : 0;
                    // An empty list stands in when there is no item, so that the count below can
                    // be taken in either case. The modality points at the first answer of the
                    // item, or at 0 when there is none.
                    const std::unique_ptr<TObjectCollection> answers =
                        item != nullptr ? item->GetAnswers(false) : std::make_unique<TObjectCollection>(0);
                    const auto* first = answers->Count() > 0 ? dynamic_cast<const TAnswerItem*>(answers->ObjectAt(0))
                                                             : nullptr;
                    modality.AnswerID = first != nullptr ? first->GetAnswerId() : 0;
                    // The clone is made after the new ids are set on the old modality, so it
                    // carries them. The new variable then has modalities of its own, independent
                    // of the variable it replaces.
                    fresh->AddModalite(modality.Clone());
                }
                // Replacing at the same index keeps the order and the number of variables, so the
                // loop can simply go on to the next one.
                criterion.Variables().ReplaceAt(v, fresh.release());
            }
        }
    }
}

} // namespace oxbrow
