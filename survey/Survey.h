#pragma once
// TSurvey: the survey document. One object holds everything that defines a survey and everything
// the client computes on its collected data: its languages, the logic tree whose page nodes hold
// the pages, template pages, campaigns, images and documents, the question items that do not sit
// on pages, reports, analysis filters, quotas, the analysis tree, e-mail alerts, dashboards,
// individual-answers exports and the personal-data settings. It is the unit that the
// synchronisation downloads, caches, upgrades and saves.
//
// The document also hands out the ids of new texts, questions, answers, analysis filters,
// analysis-tree nodes and languages from counters that travel with it. A pre-increment draw raises
// the counter and gives the raised value; a post-increment draw gives the current value and raises
// the counter afterwards. Counters wrap around at the 32-bit limit.
//
// Every owned collection owns its objects and is keyed by decimal texts unless said otherwise.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"
#include "analysis/CrossTabViews.h"
#include "respondents/Campaign.h"

namespace oxbrow {

class TAnalysisFilter;
class TCampaignStatuses;
class TCanvas;
class TLogRespondentStatusCollection;
class TCampaignRSArray;
class TDynCrossElement;
class TDynCrossTab;
class TRespondentStatus;
class TAnalysisTreeGroup;
class TDocumentContainerCollec;
class TDrawingItem;
class TExpressionContext;
class TImageContainer;
class TIntegerMap;
class TImageContainerCollec;
class TLinguisticOptions;
class TLogReportVisitorCollection;
class TMultilingualRepository;
class TObjectArray;
class TObjectCollection;
class TQuestionCollec;
class TSurveyLanguage;
class TSurveyLanguages;
class TSurveyLogicBranch;

// An object that is not of the class it is taken for.
class EInvalidCast : public Exception {
public:
    using Exception::Exception;
};

// The personal-data settings of a survey; the survey stream carries them under their own tags.
struct TRGPDSurveyProperties {
    int32_t DRP = 0;   // DRP: retention period in months, taken by the campaigns' new statuses
    std::string DAD;   // DAD: personal-data text (field-view personal-data field 2)
    std::string DU;    // DU: personal-data text (field 5)
    std::string DARP;  // DARP: personal-data text (field 1)
    std::string ARS;   // ARS: personal-data text (field 3)
    bool RGPD = false; // RGPD: personal-data handling switched on
};

// Gives a new image id for a survey id; set by the survey's owner.
using TNewMultipleImageIDFunction = int32_t (*)(int32_t surveyID);

class TSurvey : public TModelObject, public IEncodedSerializable, public ICrossTabSurveyView {
public:
    // The empty document: counters at their start values, no language, a root logic branch that
    // always takes its then-list, empty collections and the analysis tree's root with its five
    // standard groups.
    TSurvey();
    // Frees every owned child, the campaigns (and through them their statuses) included.
    ~TSurvey() override;
    TSurvey(const TSurvey&) = delete;
    TSurvey& operator=(const TSurvey&) = delete;

    std::string ClassName() const override;

    // ---- Document stream ----
    // The property list (60 entries: the scalars and the 21 section flags, all written true), then
    // the sections in their order: SL, BL, TP, BC, AL, IC, NG, UP, CV, RC, ND, AB, DD, LV, CQ, AC,
    // QC, DC, EA, DB, IAC. The campaign objects and the bytes of pictures and documents are not
    // part of it.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Reads the stream into the survey: absent tags take their read defaults, and a section whose
    // flag is absent or false keeps what the survey held. All or nothing: everything is read into a
    // new document first, so a stream that is cut short or damaged raises the read error and
    // changes nothing. The model upgrade is the owner's matter.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // A new repository with a clone of the languages and the texts and documents of the pages
    // (navigation pages included) and then the template pages, or of the one page given, as their
    // items' attributes hold them (AddItemTexts, survey/MultilingualRepository.h).
    std::unique_ptr<TMultilingualRepository> BuildMultilingualRepository(const TDrawingItem* page) const;

    // ---- Respondent weighting ----
    // The id of the first quota of QC whose campaign list holds the campaign id; -1 when none.
    int32_t GetQuotaIDOfCampaign(std::string_view campaignId) const;
    // The weighting pair of the respondent the context evaluates (its campaign and status) for
    // the kind 1 to 4: false, both 0, unless the campaign under the key weights by quotas (PQ)
    // and its quota is active and names a weighting criterion; then the pair of the last element
    // of that criterion whose condition holds (both 0 when none does) and true.
    bool GetRespondentWeight(std::string_view campaignKey, const TExpressionContext& context, int kind,
                             double& first, double& second) const;

    // ---- Respondent selection ----
    // The respondents that pass every analysis filter of the sequence (analysis filters keyed by
    // id; other objects are passed over): each filter selects (again only when it needs to), a
    // filter without a selection is passed over, and the smallest selection is checked against
    // the others. With no selection at all, every status of every campaign. When a filter counts
    // unseen answers as empty (DF) and a question id is given, only respondents who were shown
    // the question stay: the analysis question given, else the survey's question of that id (no
    // check when there is none). A new set owned by the caller, not owning the statuses.
    std::unique_ptr<TCampaignRSArray> SelectRespondentArray(const TObjectCollection& sequence, int32_t questionId,
                                                            const TDrawingItem* analysisQuestion);
    // The same over the filters' selections, keyed by the campaign id, "_" and the status id; the
    // result keeps a sorted key index.
    std::unique_ptr<TObjectCollection> SelectRespondents(const TObjectCollection& filters, int32_t questionId,
                                                         const TDrawingItem* analysisQuestion);
    // SelectRespondents over the survey's filters of those ids (unknown ids passed over), then
    // the extra filter under "-1" when given.
    std::unique_ptr<TObjectCollection> SelectRespondentsByFilterIDs(const std::vector<int32_t>& ids,
                                                                    int32_t questionId, TAnalysisFilter* extraFilter,
                                                                    const TDrawingItem* analysisQuestion);
    // The number of respondents a cross tab is computed on, over the filter sequence of the
    // filter id (the survey's current one when -1 and the cross tab uses the survey filter), the
    // cross tab's own filter, the element's filter, the dynamic filter id when dynamic and the
    // extra filter. Without a cross tab: the respondents of the current filter. A crossed table
    // whose survey or own filter counts unseen answers as empty, asked without an element,
    // counts the respondents that both its rows and its columns hold (all of one axis when the
    // other holds none).
    int CountCrossTabRespondents(const TDynCrossTab* crossTab, const TDynCrossElement* element,
                                 TModelObject* extraFilter, int32_t dynamicFilterId, bool dynamic, int32_t filterId);

    // ---- The survey as cross tabs read it ----
    bool FindAnalysisFilter(int32_t id, TAnalysisFilterFlags& flags) const override;
    bool FindCurrentAnalysisFilter(TAnalysisFilterFlags& flags) const override;
    std::unique_ptr<TCampaignRSArray> SelectElementRespondents(const TDynCrossTab& crossTab,
                                                               const TDynCrossElement& element,
                                                               const TCrossTabSelection& selection,
                                                               int32_t questionId,
                                                               const TDrawingItem* questionItem) override;
    int CountCrossTabRespondents(const TDynCrossTab& crossTab, const TCrossTabSelection& selection) override;
    void RefreshClassifications(const TObjectCollection& classificationQuestions) override;
    void HoldAllStatusesSelection(bool hold) override;
    std::unique_ptr<TDrawingItem> CreateAnalysisQuestion(const TDrawingItem& question) override;
    std::unique_ptr<TDrawingItem> MergeIntoAnalysisQuestion(const TObjectCollection& questions,
                                                            TIntegerMap& answerIds) override;
    void AssignNewItemIDs(TDrawingItem& subtree) override;
    void CollectAnalysisItems(TObjectCollection& questions, TObjectCollection& answers) const override;
    TModelObject* FindCampaign(int32_t campaignId) const override;
    bool GetRespondentNumericValue(const TRespondentStatus& status, const TDrawingItem& item, bool displayedOnly,
                                   const TModelObject* campaign, double& value, int& code) const override;
    bool GetRespondentText(const TRespondentStatus& status, const TDrawingItem& item, bool displayedOnly,
                           const TModelObject* campaign, std::string& text) const override;
    TObjectCollection* GetCampaigns() const override { return fCampaigns.get(); }
    void GetRespondentWeight(int32_t campaignId, const TRespondentStatus& status, uint8_t scope, double& first,
                             double& second) const override;

    // The question items of every source (the analysis tree's included) and their answers, kept
    // for the respondent values and weights that cross tabs read while they compute; made on first
    // use and again whenever a cross tab collects the survey's items. Dropped by
    // ReleaseItemTables, which whoever removes items from the survey calls.
    void ReleaseItemTables() const;

    // ---- Analysis items ----
    // The value text of a derived-data kind for a respondent of the campaign, as analysis items
    // collect them: dates through CompactToDisplay ("-" when empty after trimming), line feeds and
    // carriage returns removed. Kinds with no value of their own give the empty text.
    std::string GetDerivedDataValue(int kind, const TCampaign& campaign, const TRespondentStatus& status) const;
    // Where an analysis item takes its values from: the last of its source questions (those of an
    // analysis question among them looked into) decides. 255 and "-1" stand for none.
    struct TAnalysisSourceKind {
        uint8_t DerivedDataKind = 255;  // a derived-data item's kind
        uint8_t AddressBookField = 255; // an address-book item's field number
        std::string QuestionId = "-1";  // any other question's id; a computed variable gives none
    };
    static TAnalysisSourceKind GetSourceKind(const TDrawingItem& item);
    // The id of the last answer of the question that is no numeric class; -1 when none is.
    static int32_t LastNonNumericAnswerID(const TDrawingItem& question);
    // Rebuilds the computed result answers of an open analysis question whose results are to
    // rebuild: one per distinct value the respondents of every campaign gave (values a remaining
    // result answer groups left out), or, for a date question classed by period, the periods
    // before and after its classes that the respondents' dates reach. The question and answer
    // items are built when not given. Anything else is left unchanged.
    void ComputeAnalysisItem(TDrawingItem& item, const TObjectCollection* questions,
                             const TObjectCollection* answers);
    // ComputeAnalysisItem for every ND item and, unless ndOnly, for every question of the analysis
    // tree (whose computed results are always rebuilt), with the thread texts of the default
    // language. start gets two captions and the number of items, step (1, 0) per item, done one
    // call at the end.
    void ComputeAnalysisItems(bool ndOnly, const std::function<void()>& done,
                              const std::function<void(const std::string&, const std::string&, int)>& start,
                              const std::function<void(int, int)>& step);

    // ---- Item ids ----
    // New question and answer ids for the item and its subtree (depth first, the item before its
    // children) from MQ and MA, recording old -> new in the maps when given, with the rewrites of
    // the attributes that name the old ids (coded answers, mandatory fields, rotation, exclusive
    // choices, sort-by-language lists, cascading indexes); the multiple-image containers of a
    // single-choice question take new ids from NewMultipleImageID and are rebuilt with the flag.
    void AssignNewItemIDs(TDrawingItem& item, TIntegerMap* questionIds, bool multipleImages,
                          TIntegerMap* answerIds);
    // New text ids from MT for every text-bearing attribute of the item and its subtree; a
    // sort-by-language attribute rewrites the text ids of its entries through its children's map.
    void AssignNewTextIDs(TDrawingItem& item);
    // The nearest ancestor that is a cascading drop-downs question, or nullptr.
    static TDrawingItem* FindCascadingDropdownsAncestor(const TDrawingItem& item);

    // ---- Survey-wide queries and edits ----
    // The sources GetQuestionItems assembles, in this order.
    struct TQuestionSources {
        bool Pages = false;
        bool NG = false;
        bool UP = false;
        bool CV = false;
        bool OwnAnswersOnly = false; // passed to the pages' collection
        bool AB = false;
        bool DD = false;
        bool ND = false;
        bool AnalysisTree = false;
        bool LV = false;
        bool CQ = false;
    };
    static TQuestionSources AllQuestionSources(bool withAnalysisTree);
    // A new collection, not owning, with its sorted key index (a lookup finds the first pair of a
    // key): the pages' questions (each page's sorted by CompareDrawingItemPosition, pages in logic
    // order, navigation pages apart), NG, UP, CV, AB and DD (under the items' question ids), ND, LV,
    // CQ, then the analysis tree's questions.
    std::unique_ptr<TQuestionCollec> GetQuestionItems(const TQuestionSources& sources) const;
    // The answers of each question in order (TQuestionItem.GetAnswers), stopping at the first
    // entry without object; a new collection, not owning, with its sorted key index.
    static std::unique_ptr<TObjectCollection> GetAnswerItemsOfQuestions(const TObjectCollection& questions);
    std::unique_ptr<TObjectCollection> GetAllAnswerItems(bool withAnalysisTree) const;
    // The first answer with the id among the direct children of the questions, in order; nullptr.
    static TDrawingItem* FindAnswerItemByID(const TObjectCollection& questions, int32_t answerId);
    // The computed-numeric, computed-variable and URL-parameter questions of the collection.
    static std::unique_ptr<TObjectCollection> GetComputedQuestionItems(const TObjectCollection& questions);
    // Position order on a page: visible items by top then left of their rectangle inside the
    // border, invisible ones before visible ones, two invisible ones by their positions under a
    // common parent (or as their parents compare).
    static int CompareDrawingItemPosition(const TDrawingItem& a, const TDrawingItem& b);
    // Re-points the sources of the ND items (a missing key is deleted unless keepMissing), of the
    // LV items (a missing key keeps no object unless keepMissing) and of the analysis tree at the
    // current question items.
    void RelinkQuestionReferences(bool keepMissing);
    // The numeric codes of the pages' coded questions by answer id (and by minus the question id
    // for a question's own code), handed to every campaign with the survey.
    void BuildAnswerCodeTable();
    // The analysis question items the analysis tree holds (not owned by the collection).
    std::unique_ptr<TObjectCollection> GetAnalysisTreeQuestions() const;
    // The analysis-tree nodes of the chosen kinds, depth first, each node before its children,
    // keyed by the decimal node id (not owned by the collection).
    std::unique_ptr<TObjectCollection> CollectAnalysisTreeNodes(bool dataViews, bool frequencyTables,
                                                                bool analysisVariables,
                                                                bool interactiveTables) const;
    // The question's answers (GetAnswers with codesOnly) sorted by CompareDrawingItemPosition; a
    // new collection, not owning, keyed by answer id.
    static std::unique_ptr<TObjectCollection> GetSortedAnswerItems(const TDrawingItem& question, bool codesOnly);
    // Unless skipPages, every page (navigation pages included) prepares its tree for each survey
    // language, the default language as fallback; then the logic tree refreshes the pages'
    // progress flags, and each campaign's three e-mail bodies prepare theirs for "xx".
    void UpdateItemLayouts(TCanvas* canvas, bool skipPages);
    // Hands each campaign list of a downloaded status log to the campaign of its key
    // (TCampaign::ApplyRespondentStatusChanges); lists of campaigns the survey lacks are skipped.
    void ApplyRespondentStatusLogs(const TLogRespondentStatusCollection& logs,
                                   const TStatusInsertDeleteCallback& onInsertDelete,
                                   const TStatusChangeCallback& onChange, TCampaignStatuses* replaced);
    // Applies each entry of a downloaded report-visitor log to the visitor list of its target: the
    // report of that id (its dynamic rubric's list), else the dashboard of that id; entries of
    // neither are skipped. An insert adds the entry's visitor under its id when absent; an update
    // replaces the visitor present under its id; a delete removes it. The survey takes over the
    // records it files; the others stay with the log, which frees them.
    void ApplyReportVisitorLogs(TLogReportVisitorCollection& log);

    // ---- Model upgrade ----
    // Brings a document read from an older model version up to the current one: group 1, group 2,
    // group 3 when asked, then V := the current version. The start callback, when given, receives
    // the two captions and the estimated number of ticks (with the thread texts of the interface
    // language); the tick callback one call per step; the done callback one call at the end. An
    // exception of a step ends the upgrade and V keeps its old value.
    void UpgradeToCurrentModel(std::string_view languageCode, std::string_view firstFilterName,
                               bool& olderThan423, bool runGroup3, const std::function<void()>& done,
                               const std::function<void()>& tick,
                               const std::function<void(const std::string&, const std::string&, int)>& start,
                               const TLinguisticOptions* options, bool migrateDates,
                               std::string_view campaignBaseAddress);
    void RunUpgradeGroup1(std::string_view languageCode, std::string_view firstFilterName,
                          const std::function<void()>& tick);
    void RunUpgradeGroup2(const std::function<void()>& tick);
    void RunUpgradeGroup3(bool& olderThan423, const std::function<void()>& tick, const TLinguisticOptions* options,
                          bool migrateDates, std::string_view campaignBaseAddress);
    // The number of ticks the upgrade announces.
    int UpgradeProgressTotal() const;

    // The steps (each does nothing when V is at least its version, unless it has no guard).
    // When the survey has no language: D and one new language (French for "fr", else English),
    // whose key (the decimal text of a new language id) is also the key under which every text
    // attribute of the pages (or a hint's inner one) gets its two single-language line lists, each
    // text attribute taking a new text id.
    void InitDefaultLanguage(std::string_view languageCode);
    void MoveAnalysisFilters(int32_t version);
    void NameFirstAnalysisFilter(std::string_view name);
    void AddDynamicRubrics();
    void MoveReportFiltersToAnalysisFilters(int32_t version);
    void SetCampaignBaseAddress(int32_t version, std::string_view address);
    // Below 610: languages without options take their key as ISO code, that code's name and new
    // options of its preset (then DL 1); reports without options take a copy of the options given
    // with the interface language's label language (then DL 1); the status-field date columns
    // (fields 1, 3, 7, 8) of the pages' merge fields and of the campaigns' data views become date
    // columns on the derived-data items of kinds 2, 7, 8, 5, as do merge fields on an open date
    // question's text or on the derived-data items of kinds 1, 3, 7, 8; cross-tab nodes whose
    // table has D 1 get D -1.
    void ConvertStatusFieldViews(int32_t version, const TLinguisticOptions* options);
    // Below 200: the must-answer, mandatory-fields and number-of-choices messages and the four
    // input-text messages of the pages that have no text id take one, their text becoming the
    // default language's line.
    void MoveAttributeTextsToLanguage(int32_t version);
    // Below 703: the text and hint attributes of every campaign's three e-mail bodies are numbered
    // again from the e-mail's counter.
    void RenumberEmailTexts(int32_t version);
    // The date questions (input type 2 with a date format) of the question given, or of the pages,
    // NG, UP and CV, lose their formats; for the whole survey only when all formats are French and
    // its only language is "fr", all English and it is "en", or ConfirmDateMigration agrees. True
    // when something was migrated (DatesMigrated is then set).
    bool MigrateDateQuestions(TDrawingItem* question);
    // Asked, with the question text, before a whole survey's date questions are migrated against
    // its language; none: they are not migrated.
    std::function<bool(const std::string&)> ConfirmDateMigration;
    // Below 423: the respondent, campaign and status-field columns of the computed variables'
    // formulas become question columns on the standard items (their tags replaced in the lines);
    // the quotas' address-book variables become question variables on the address-book item at
    // position field + 3.
    void UpgradeFieldReferences(int32_t version);
    // Below 523: the computed results of every analysis filter are cleared.
    void ClearFilterComputedResults(int32_t version);
    // Below 640: every frequency table with a question builds its default data view.
    void BuildFrequencyTableViews(int32_t version);
    // Below 621: each element of the interactive tables whose analysis question has a first source
    // keeps its own name (H) exactly when the trimmed names of the question and the source differ.
    void FlagCustomElementLabels(int32_t version);

    // The standard field items: every missing address-book item (fields 0 to 107) and derived-data
    // item (kinds 11, 0, 1, 5, 30, 27, 28, 29, 6, 8, 2, 3, 7, 4, 9, 10, 12 to 18, 20, 31, 19, 21 to 24,
    // 26, 25, 32, 33, 34, in this order).
    void CreateStandardFieldItems();
    // A new address-book item for the field, named by the field's header, with new ids, when AB
    // lacks its key.
    void AddAddressBookItem(int field);
    // A new derived-data item of the kind (for kind 11 one answer per campaign), named by the
    // kind's header, with new ids, when DD lacks its key; kind 24 then gets its device pictures.
    void AddDiffDataItem(int8_t kind);
    // The answers of answer kinds 8, 9 and 10 of the device item show the built-in desktop, tablet
    // and smartphone pictures (containers of IC). Nothing while the owner has set no function for
    // new image ids.
    void SetDeviceImages(TDrawingItem& deviceItem);
    // Below 512, when AB and DD are both empty: CreateStandardFieldItems.
    void CreateStandardItemsIfMissing(int32_t version);
    // Below 563: the derived-data item of kind 12 when missing.
    void AddDerivedDataKind12(int32_t version);
    // Below 504: every analysis question of ND and of the analysis tree shows its numeric classes
    // exactly when it uses classes.
    void RefreshNumericClasses(int32_t version);
    // Below 507: of two question items with the same id (pages, NG, UP, CV, AB, DD, ND, the analysis
    // tree, in that order), the later one when it is an address-book or derived-data item, else the
    // earlier one when it is, takes new ids.
    void RenumberDuplicateQuestions(int32_t version);
    // Below 510: each answer with id 0 of a single-choice combo question (pages, NG, UP, CV) takes
    // new ids.
    void NumberComboAnswers(int32_t version);
    // Below 830: every drag-and-drop multiple-choice question of the pages gets a number-of-choices
    // attribute when missing (new text ids when its text id is 0); the derived-data item of kind
    // 13 without answers gets a "Date" answer (answer kind 2, value -1) with new ids.
    void AddDragAndDropChoiceCounts(int32_t version);

    // ---- Images and documents ----
    // Points every image attribute of the pages (navigation pages included), template pages,
    // campaign e-mail bodies, dashboards, derived-data items and analysis-tree questions at the
    // container under its image id (none when IC lacks it).
    void LinkImages();
    // The linking of one item subtree: the input-image attributes (normal, hover, selected), the
    // image attribute, the flash and background-image attributes, an e-mail question link's
    // question; then the children.
    static void LinkItemImages(const TObjectCollection& images, TDrawingItem& item);
    // Gives the multilingual document of every document attribute of the pages (navigation pages
    // included) and template pages the content bytes of the survey's document containers.
    void LinkDocuments();
    static void LinkItemDocuments(const TObjectCollection& documents, TDrawingItem& item);
    // Every image container decodes its picture from its bytes in memory, by its MIME type
    // ("image/png", "image/x-png", "image/jpeg", "image/jpg", "image/pjpeg", "image/bmp",
    // "image/x-ms-bmp"); a flash container takes the placeholder picture file. A container whose
    // type is another or whose bytes do not decode keeps no picture.
    void LoadImagePictures(const std::string& placeholderFile);
    // The container of a built-in picture: an existing container with the same bytes, else a new
    // one with an id from NewMultipleImageID, added to IC.
    TImageContainer& AddImageFromResource(const std::string& resourceName);
    // The ids of every image in use, in walk order (not sorted).
    TStringList GetUsedImageIDs() const;
    // The ids of every document used by the pages (navigation pages included) and template pages.
    TStringList GetUsedDocumentIDs() const;
    // Deletes the containers whose key is not a used id.
    void RemoveUnusedImages();
    // Deletes every container whose image id was met at an earlier position.
    void RemoveDuplicateImages();
    // Deletes the document containers whose key is not a used id; the ids deleted, in order.
    std::vector<int32_t> RemoveUnusedDocuments();

    // ---- New ids ----
    int32_t NewTextID();         // MT, pre-increment
    int32_t NewQuestionID();     // MQ, pre-increment
    int32_t NewAnswerID();       // MA, pre-increment
    int32_t NewAnalysisTreeID(); // MAT, pre-increment
    int32_t NewLanguageID();     // MLI, pre-increment
    // Gives the filter the id MF, then raises MF (post-increment).
    void NewAnalysisFilterID(TAnalysisFilter& filter);
    // The new-multiple-image-id function applied to the survey id. Exception when the owner has
    // set no function.
    int32_t NewMultipleImageID() const;

    // ---- Languages (SL) ----
    TSurveyLanguages& Languages() { return *fLanguages; }
    const TSurveyLanguages& Languages() const { return *fLanguages; }
    // TSurveyLanguages::AddLanguage on the survey's languages.
    TSurveyLanguage& AddLanguage(int32_t id, std::string_view isoCode, const TLinguisticOptions* options,
                                 std::string_view name);

    // ---- Logic tree and pages ----
    // BL: the root branch; its page nodes hold the survey's pages.
    TSurveyLogicBranch& LogicTree() { return *fLogicTree; }
    const TSurveyLogicBranch& LogicTree() const { return *fLogicTree; }
    // TP: template pages (TTemplatePageItem), keyed by the page item's D value.
    TObjectCollection& TemplatePages() { return *fTemplatePages; }
    const TObjectCollection& TemplatePages() const { return *fTemplatePages; }

    // ---- Owned collections ----
    // BC: the campaigns (TCampaign) by campaign id; a key may stand without its object until the
    // local store attaches the campaign.
    TObjectCollection& Campaigns() { return *fCampaigns; }
    const TObjectCollection& Campaigns() const { return *fCampaigns; }
    // AL: analysis filters of an older layout, without keys; the model upgrade moves them into AC.
    TObjectCollection& OldAnalysisFilters() { return *fOldAnalysisFilters; }
    const TObjectCollection& OldAnalysisFilters() const { return *fOldAnalysisFilters; }
    // IC: image containers (TImageContainer) by image id.
    TImageContainerCollec& Images() { return *fImages; }
    const TImageContainerCollec& Images() const { return *fImages; }
    // Document containers (TDocumentContainer) by document id; not part of the document stream.
    TDocumentContainerCollec& Documents() { return *fDocuments; }
    const TDocumentContainerCollec& Documents() const { return *fDocuments; }
    // NG, UP, CV: question items that do not sit on pages, by question id.
    TQuestionCollec& QuestionsNG() { return *fQuestionsNG; }
    const TQuestionCollec& QuestionsNG() const { return *fQuestionsNG; }
    TQuestionCollec& QuestionsUP() { return *fQuestionsUP; }
    const TQuestionCollec& QuestionsUP() const { return *fQuestionsUP; }
    TQuestionCollec& QuestionsCV() { return *fQuestionsCV; }
    const TQuestionCollec& QuestionsCV() const { return *fQuestionsCV; }
    // RC: reports (THTMLReport, TMSWReport) by report id.
    TObjectCollection& Reports() { return *fReports; }
    const TObjectCollection& Reports() const { return *fReports; }
    // AC: analysis filters (TAnalysisFilter) by filter id.
    TObjectCollection& AnalysisFilters() { return *fAnalysisFilters; }
    const TObjectCollection& AnalysisFilters() const { return *fAnalysisFilters; }
    // QC: quotas (TQuota) by quota id.
    TObjectCollection& Quotas() { return *fQuotas; }
    const TObjectCollection& Quotas() const { return *fQuotas; }
    // DC: the root group of the analysis tree.
    TAnalysisTreeGroup& AnalysisTree() { return *fAnalysisTree; }
    const TAnalysisTreeGroup& AnalysisTree() const { return *fAnalysisTree; }
    // ND: analysis question items (TAnalysisQuestionItem) by question id.
    TObjectCollection& AnalysisItems() { return *fAnalysisItems; }
    const TObjectCollection& AnalysisItems() const { return *fAnalysisItems; }
    // AB: address-book field questions (TABQuestionItem) by field number, "0" to "107".
    TObjectCollection& AddressBookItems() { return *fAddressBookItems; }
    const TObjectCollection& AddressBookItems() const { return *fAddressBookItems; }
    // DD: derived-data questions (TDiffDataQuestionItem) by kind, a signed 8-bit value in decimal.
    TObjectCollection& DiffDataItems() { return *fDiffDataItems; }
    const TObjectCollection& DiffDataItems() const { return *fDiffDataItems; }
    // LV: recoded questions (TRecodedQuestionItem) by question id.
    TObjectCollection& RecodedItems() { return *fRecodedItems; }
    const TObjectCollection& RecodedItems() const { return *fRecodedItems; }
    // CQ: computed questions by question id.
    TObjectCollection& ComputedItems() { return *fComputedItems; }
    const TObjectCollection& ComputedItems() const { return *fComputedItems; }
    // EA: e-mail alerts (TEmailAlert) by alert id.
    TObjectCollection& EmailAlerts() { return *fEmailAlerts; }
    const TObjectCollection& EmailAlerts() const { return *fEmailAlerts; }
    // DB: dashboards (TDashBoard) by dashboard id.
    TObjectCollection& Dashboards() { return *fDashboards; }
    const TObjectCollection& Dashboards() const { return *fDashboards; }
    // IAC: individual-answers exports (TIndividualAnswersFile) by export id.
    TObjectCollection& IndividualAnswersFiles() { return *fIndividualAnswersFiles; }
    const TObjectCollection& IndividualAnswersFiles() const { return *fIndividualAnswersFiles; }

    // The table of numeric answer codes (boxed numbers by answer id, and by minus the question id
    // for a question's own code), or nullptr until it is built. Not stored.
    TObjectArray* GetAnswerCodeTable() const { return fAnswerCodeTable.get(); }
    void SetAnswerCodeTable(std::unique_ptr<TObjectArray> table);

    // ---- Analysis filters ----
    // A new filter with an id from NewAnalysisFilterID and the name, added by AddAnalysisFilter,
    // then marked as needing a selection. Gives the filter, which the survey owns.
    TAnalysisFilter& CreateAnalysisFilter(std::string_view name);
    // Sets the filter's dynamic flag (DY), links it to the survey, has it select its respondents
    // and adds it to AC under its id. Gives the filter, which the survey owns.
    TAnalysisFilter& AddAnalysisFilter(std::unique_ptr<TAnalysisFilter> filter);
    // The first filter of AC, or nullptr.
    TAnalysisFilter* GetFirstAnalysisFilter() const;
    // The filter of AC under the id AF, or nullptr.
    TAnalysisFilter* GetCurrentAnalysisFilter() const;

    // ---- Queries ----
    // QC holds at least one quota.
    bool HasQuotas() const;
    // The respondent statuses of every campaign, in campaign order and each campaign's own order
    // (not owned).
    std::vector<TRespondentStatus*> GetAllRespondentStatuses() const override;
    // The status collections of every campaign that has one, in campaign order (not owned).
    std::vector<const TObjectCollection*> RespondentStatusCollections() const;
    // The DD item of the kind, or nullptr. EInvalidCast when the object under the kind's key is not
    // a TDiffDataQuestionItem.
    TDrawingItem* GetDiffDataQuestion(int8_t kind) const;
    // The number of question items of the pages (navigation pages apart) and of NG, UP and CV.
    int CountQuestionItems() const;

    // ---- Identity and settings ----
    int32_t ID = 0;                      // I: the server's survey id
    int32_t IDUA = 0;                    // IDUA: the owning user account
    std::string Name;                    // N
    std::string Title;                   // T
    int32_t Version;                     // V: the model version, 1403 for "14.0.3"
    int32_t PageFormat = 0;              // P: page format of the template pages
    bool W = false;                      // W: copied by the survey header
    bool TT = false;                     // TT: copied by the survey header
    bool Responsive = false;             // RW: responsive pages
    bool MNC = true;                     // MNC
    int32_t CurrentAnalysisFilterID = 0; // AF: 0 or the id of a filter of AC
    uint8_t Cs = 0;                      // Cs: copied by the survey header
    int32_t DFE = 0;                     // DFE
    std::string MSD;                     // MSD: copied by the survey header
    std::string PD;                      // PD: copied by the survey header
    std::string CSD;                     // CSD: copied by the survey header
    TStringList DI;                      // DI

    // ---- Id counters (all stored) ----
    int32_t MT = 0;  // text ids
    int32_t ML = 1;  // logic-tree node ids; the root branch takes the value at creation
    int32_t MQ = 0;  // question ids
    int32_t MA = 0;  // answer ids (answer items and drag-and-drop rank drop areas)
    int32_t MF = 0;  // analysis-filter ids
    int32_t MAT = 0; // analysis-tree node ids; 6 once the standard groups are made
    int32_t MLI = 0; // survey-language ids
    int32_t MC = 0;  // further counters, stored and read back only
    int32_t MD = 0;
    int32_t MM = 0;
    int32_t MR = 0;
    int32_t MO = 0;
    int32_t ME = 0;
    int32_t MB = 0;
    int32_t MIA = 0;
    int32_t MLID = 0;

    TRGPDSurveyProperties RGPDProperties; // personal-data settings

    // ---- Not stored ----
    bool DatesMigrated = false; // the date questions were migrated
    TNewMultipleImageIDFunction NewMultipleImageIDFunction = nullptr;

private:
    std::unique_ptr<TSurveyLanguages> fLanguages;
    std::unique_ptr<TObjectCollection> fCampaigns;
    std::unique_ptr<TObjectCollection> fOldAnalysisFilters;
    std::unique_ptr<TSurveyLogicBranch> fLogicTree;
    std::unique_ptr<TObjectCollection> fTemplatePages;
    std::unique_ptr<TImageContainerCollec> fImages;
    std::unique_ptr<TDocumentContainerCollec> fDocuments;
    std::unique_ptr<TQuestionCollec> fQuestionsNG;
    std::unique_ptr<TQuestionCollec> fQuestionsUP;
    std::unique_ptr<TQuestionCollec> fQuestionsCV;
    std::unique_ptr<TObjectCollection> fReports;
    std::unique_ptr<TObjectCollection> fAnalysisFilters;
    std::unique_ptr<TObjectCollection> fQuotas;
    std::unique_ptr<TObjectCollection> fDashboards;
    std::unique_ptr<TObjectCollection> fAnalysisItems;
    std::unique_ptr<TObjectCollection> fAddressBookItems;
    std::unique_ptr<TObjectCollection> fDiffDataItems;
    std::unique_ptr<TObjectCollection> fRecodedItems;
    std::unique_ptr<TObjectCollection> fComputedItems;
    std::unique_ptr<TAnalysisTreeGroup> fAnalysisTree;
    std::unique_ptr<TObjectCollection> fIndividualAnswersFiles;
    std::unique_ptr<TObjectArray> fAnswerCodeTable;
    std::unique_ptr<TObjectCollection> fEmailAlerts;
    // The set of every status while a cross tab's selection holds it.
    int fAllStatusesHolds = 0;
    std::unique_ptr<TCampaignRSArray> fAllStatuses;
    // See ReleaseItemTables.
    mutable std::unique_ptr<TQuestionCollec> fItemTableQuestions;
    mutable std::unique_ptr<TObjectCollection> fItemTableAnswers;
    void MakeItemTables() const;
};

} // namespace oxbrow
