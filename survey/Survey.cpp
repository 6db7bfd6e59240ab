/*
 * Builds the survey document and frees it, draws its new ids, files analysis filters and answers
 * simple queries on its collections. The constructor fills the owned collections, so the later
 * methods use them without null checks; the answer code table alone may be null until it is handed
 * over. Ids come from counters held in the document, except image ids, which the owner's function
 * supplies. A new analysis filter takes its id first, is then linked and selected, and only then
 * enters the collection. The queries hand out pointers to objects that the survey or its campaigns
 * still own.
 */
#include "survey/Survey.h"

#include <utility>

#include "Commun/GlobalConst.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "analysis/AnalysisFilter.h"
#include "analysis/AnalysisTree.h"
#include "items/DrawingItem.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/ObjectArray.h"
#include "respondents/RespondentStatus.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/LogicPageViews.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// Raises the counter by one, wrapping at the 32-bit limit, and gives the raised value.
int32_t RaiseCounter(int32_t& counter) {
    // The sum is made in unsigned arithmetic because signed overflow is undefined in C++;
    // 2147483647 goes to -2147483648.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + 1u);
    return counter;
}

// The 1 makes the collection own its objects; CountQuestionItems passes 0 for one that only
// borrows them.
std::unique_ptr<TObjectCollection> NewOwningCollection() {
    return std::make_unique<TObjectCollection>(1);
}

// The standard groups under the analysis tree's root, in their order: the name key and the kind.
struct TStandardGroup {
    const char* Name;
    uint8_t Kind;
};

// The constructor draws one id per row, so moving or inserting a row changes the ids that the
// groups of a new document get.
constexpr TStandardGroup StandardGroups[] = {
    {"VDD#9#27", agkDataViews},
    {"FI#9#27", agkIndividualAnswerFiles},
    {"Questions#9#27", agkFrequencyTables},
    {"VP#9#27", agkAnalysisVariables},
    {"ITables#9#27", agkInteractiveTables},
};

} // namespace

TSurvey::TSurvey() : Version(CurrentVersionNumber()) {
    fLanguages = std::make_unique<TSurveyLanguages>();
    fTemplatePages = NewOwningCollection();
    fCampaigns = NewOwningCollection();
    fOldAnalysisFilters = NewOwningCollection();

    // The root branch always takes its then-list.
    fLogicTree = std::make_unique<TSurveyLogicBranch>();
    // ML is read here, not raised: the root gets 1 and the counter stays at 1.
    fLogicTree->ID = ML;
    fLogicTree->Condition().Tokens().Add("", new TAlwaysTrueExpression);

    fImages = std::make_unique<TImageContainerCollec>(1);
    fQuestionsNG = std::make_unique<TQuestionCollec>(1);
    fQuestionsUP = std::make_unique<TQuestionCollec>(1);
    fQuestionsCV = std::make_unique<TQuestionCollec>(1);
    fReports = NewOwningCollection();
    fAnalysisFilters = NewOwningCollection();
    fQuotas = NewOwningCollection();
    fAnalysisItems = NewOwningCollection();
    fAddressBookItems = NewOwningCollection();
    fDiffDataItems = NewOwningCollection();
    fRecodedItems = NewOwningCollection();
    fIndividualAnswersFiles = NewOwningCollection();
    fComputedItems = NewOwningCollection();

    // The ids are drawn in creation order: the root takes 1, the standard groups 2 to 6.
    fAnalysisTree = TAnalysisTreeGroup::CreateNamed(NewAnalysisTreeID(), "Root", agkRoot);
    for (const TStandardGroup& standard : StandardGroups) {
        fAnalysisTree->AddChild(
            TAnalysisTreeGroup::CreateNamed(NewAnalysisTreeID(), standard.Name, standard.Kind));
    }

    fEmailAlerts = NewOwningCollection();
    fDocuments = std::make_unique<TDocumentContainerCollec>(1);
    fDashboards = NewOwningCollection();
}

// The resets fix the order of destruction, which would otherwise be the reverse of the member
// declarations. The held status set and the item tables are not named here, so they go after this
// body, when the statuses and questions they point at are already freed; they must neither own nor
// touch those objects.
TSurvey::~TSurvey() {
    fLanguages.reset();
    fCampaigns.reset();
    fOldAnalysisFilters.reset();
    fLogicTree.reset();
    fTemplatePages.reset();
    fImages.reset();
    fDocuments.reset();
    fQuestionsNG.reset();
    fQuestionsUP.reset();
    fQuestionsCV.reset();
    fReports.reset();
    fAnalysisFilters.reset();
    fQuotas.reset();
    fDashboards.reset();
    fAnalysisItems.reset();
    fAddressBookItems.reset();
    fDiffDataItems.reset();
    fRecodedItems.reset();
    fComputedItems.reset();
    fAnalysisTree.reset();
    fIndividualAnswersFiles.reset();
    fAnswerCodeTable.reset();
    fEmailAlerts.reset();
}

std::string TSurvey::ClassName() const {
    return "TSurvey";
}

// ------------------------------------------------------------------------------------- New ids

int32_t TSurvey::NewTextID() {
    // MT starts at 0 and is raised before use, so the first text id is 1.
    return RaiseCounter(MT);
}

int32_t TSurvey::NewQuestionID() {
    return RaiseCounter(MQ);
}

int32_t TSurvey::NewAnswerID() {
    return RaiseCounter(MA);
}

int32_t TSurvey::NewAnalysisTreeID() {
    // The constructor draws six ids, so the next node of a new document takes 7.
    return RaiseCounter(MAT);
}

int32_t TSurvey::NewLanguageID() {
    return RaiseCounter(MLI);
}

void TSurvey::NewAnalysisFilterID(TAnalysisFilter& filter) {
    // Unlike the other counters, MF holds the next id to give, not the last one given. In a new
    // survey the first filter gets 0, which is also the starting value of CurrentAnalysisFilterID,
    // so that filter is the current one by default.
    filter.Id = MF;
    RaiseCounter(MF);
}

int32_t TSurvey::NewMultipleImageID() const {
    // The survey keeps no counter for image ids, so without the owner's function there is no value
    // to fall back on.
    if (NewMultipleImageIDFunction == nullptr) {
        throw Exception("No function gives new image ids for survey " + IntToStr(ID));
    }
    return NewMultipleImageIDFunction(ID);
}

// ----------------------------------------------------------------------------------- Languages

TSurveyLanguage& TSurvey::AddLanguage(int32_t id, std::string_view isoCode, const TLinguisticOptions* options,
                                      std::string_view name) {
    return fLanguages->AddLanguage(id, isoCode, options, name);
}

void TSurvey::SetAnswerCodeTable(std::unique_ptr<TObjectArray> table) {
    // The previous table is freed here, so pointers obtained earlier from GetAnswerCodeTable end
    // with it; a null table just drops it.
    fAnswerCodeTable = std::move(table);
}

// ---------------------------------------------------------------------------- Analysis filters

TAnalysisFilter& TSurvey::CreateAnalysisFilter(std::string_view name) {
    auto filter = std::make_unique<TAnalysisFilter>();
    // The id must be set before the filter is added, because AddAnalysisFilter uses it as the key.
    NewAnalysisFilterID(*filter);
    filter->Name = std::string(name);
    TAnalysisFilter& added = AddAnalysisFilter(std::move(filter));
    // The next selection recomputes.
    added.NeedsSelection = true;
    return added;
}

TAnalysisFilter& TSurvey::AddAnalysisFilter(std::unique_ptr<TAnalysisFilter> filter) {
    filter->Dynamic = true;
    filter->SetSurvey(this);
    // The selection runs after the survey link is set and before the filter is filed. If it
    // throws, the filter is still held by the unique pointer and is freed, and the collection is
    // unchanged.
    filter->SelectRespondents(nullptr, nullptr, false, false);
    // The reference is taken before release() empties the pointer. The order in which call
    // arguments are evaluated is not fixed, so reading the id through filter in the same call
    // could meet a null pointer.
    TAnalysisFilter& added = *filter;
    fAnalysisFilters->Add(IntToStr(added.Id), filter.release());
    return added;
}

TAnalysisFilter* TSurvey::GetFirstAnalysisFilter() const {
    if (fAnalysisFilters->Count() == 0) {
        return nullptr;
    }
    // An object of another class also gives nullptr, so a filled collection is no promise of a
    // result.
    return dynamic_cast<TAnalysisFilter*>(fAnalysisFilters->ObjectAt(0));
}

TAnalysisFilter* TSurvey::GetCurrentAnalysisFilter() const {
    return dynamic_cast<TAnalysisFilter*>(fAnalysisFilters->FindByKey(IntToStr(CurrentAnalysisFilterID)));
}

// ------------------------------------------------------------------------------------- Queries

bool TSurvey::HasQuotas() const {
    return fQuotas->Count() > 0;
}

std::vector<const TObjectCollection*> TSurvey::RespondentStatusCollections() const {
    std::vector<const TObjectCollection*> collections;
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        // A campaign key may stand without its object; the cast then gives null and the campaign
        // is passed over.
        const auto* campaign = dynamic_cast<const ICampaignStatusesView*>(fCampaigns->ObjectAt(i));
        const TObjectCollection* own = campaign != nullptr ? campaign->GetRespondentStatuses() : nullptr;
        if (own != nullptr) {
            collections.push_back(own);
        }
    }
    return collections;
}

std::vector<TRespondentStatus*> TSurvey::GetAllRespondentStatuses() const {
    const std::vector<const TObjectCollection*> collections = RespondentStatusCollections();
    // The first pass only adds up sizes so that the vector allocates once: campaigns of 300 and
    // 200 entries reserve 500. The sum is an upper limit, since objects that are not statuses are
    // left out below.
    size_t count = 0;
    for (const TObjectCollection* own : collections) {
        count += static_cast<size_t>(own->Count());
    }
    std::vector<TRespondentStatus*> statuses;
    statuses.reserve(count);
    for (const TObjectCollection* own : collections) {
        // A campaign's status collection holds nothing but statuses; other collections are checked.
        const bool onlyStatuses = dynamic_cast<const TCampaignStatuses*>(own) != nullptr;
        for (int s = 0; s < own->Count(); ++s) {
            TModelObject* object = own->ObjectAt(s);
            // This branch saves a runtime check per respondent and rests wholly on
            // TCampaignStatuses holding statuses; the class must keep that rule.
            if (onlyStatuses) {
                statuses.push_back(static_cast<TRespondentStatus*>(object));
            } else if (auto* status = dynamic_cast<TRespondentStatus*>(object)) {
                statuses.push_back(status);
            }
        }
    }
    return statuses;
}

TDrawingItem* TSurvey::GetDiffDataQuestion(int8_t kind) const {
    TModelObject* object = fDiffDataItems->FindByKey(IntToStr(kind));
    if (object == nullptr) {
        return nullptr;
    }
    auto* item = dynamic_cast<TDrawingItem*>(object);
    if (!IsItemOfClass(item, "TDiffDataQuestionItem")) {
        throw EInvalidCast("Invalid class typecast");
    }
    return item;
}

int TSurvey::CountQuestionItems() const {
    int count = 0;
    const std::unique_ptr<TObjectCollection> pages = fLogicTree->GetPages(false, false);
    for (int i = 0; i < pages->Count(); ++i) {
        const auto* page = dynamic_cast<const ILogicPageItem*>(pages->ObjectAt(i));
        if (page == nullptr) {
            continue;
        }
        // A fresh borrowing collection per page keeps the page's questions alive when it goes out
        // of scope, and its count covers that page alone.
        TObjectCollection questions(0);
        page->CollectQuestions(questions, false);
        count += questions.Count();
    }
    // Pages with 4 and 3 questions and side collections of 2, 0 and 1 give 10.
    return count + fQuestionsNG->Count() + fQuestionsUP->Count() + fQuestionsCV->Count();
}

} // namespace oxbrow
