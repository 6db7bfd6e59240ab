#pragma once
// What the survey document reads of objects it holds whose classes live elsewhere. Each class
// named implements its view; an object that does not implement it counts as having none of what
// the view gives.
//
// The parts of the document stream that the survey makes by class name (template pages,
// dashboards, individual-answers exports) come from installable makers; by default the page item
// factory (CreateDrawingItem "TTemplatePageItem") and the model class registry ("TDashBoard",
// "TIndividualAnswersFile"), whose unknown-name errors they raise while no such class exists.
// Analysis filters, dashboards and exports are saved and read through IEncodedSerializable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oxbrow {

class TDrawingItem;
class TModelObject;
class TObjectCollection;
class TSurvey;

// TCampaign: the respondent statuses attached to it.
class ICampaignStatusesView {
public:
    // The attached statuses keyed by status id, or nullptr while none are attached.
    virtual const TObjectCollection* GetRespondentStatuses() const = 0;

protected:
    ~ICampaignStatusesView() = default;
};

// TCascadingDropdownsQuestionItem: the single-choice combo questions it derives, each added to the
// target under the decimal text of its question id, in order.
class ICascadingDropdownsView {
public:
    virtual void GetSubQuestions(TObjectCollection& target) const = 0;

protected:
    ~ICascadingDropdownsView() = default;
};

// TDashBoard and TIndividualAnswersFile: the id the survey files them under, and the survey they
// belong to (the export ignores it).
class ISurveyPartView {
public:
    virtual int32_t GetPartID() const = 0;
    virtual void SetSurvey(TSurvey* survey) = 0;

protected:
    ~ISurveyPartView() = default;
};

// TDashBoard: the stored images its element tree shows.
class IDashboardImagesView {
public:
    // Points every image element (TDBEImage) and data-view download element
    // (TDBEDownloadDataview) of the tree at the container under its image id (none when absent).
    virtual void LinkImages(const TObjectCollection& images) = 0;
    // Adds the ids of the stored images the tree shows (CollectDashboardImageIds).
    virtual void CollectImageIds(std::vector<std::string>& ids) const = 0;

protected:
    ~IDashboardImagesView() = default;
};

// TDashBoard: its visitors (TReportVisitor) by visitor id, owned (its access settings' list).
class IDashboardVisitorsView {
public:
    virtual TObjectCollection& Visitors() = 0;

protected:
    ~IDashboardVisitorsView() = default;
};

// TEmailQuestionLink: the question item it holds, or nullptr.
class IEmailQuestionLinkView {
public:
    virtual TDrawingItem* GetLinkedQuestion() const = 0;

protected:
    ~IEmailQuestionLinkView() = default;
};

// TAnswerItem and every class derived from it: sets the answer id and its cached decimal text
// (TAnswerItem.SetAnswerId); the id is read through IAnswerIdView (items/ItemFactoryViews.h).
class IAnswerIdSetterView {
public:
    virtual void SetAnswerId(int32_t id) = 0;

protected:
    ~IAnswerIdSetterView() = default;
};

// TDnDRankDropAreaItem and TMultipleImageContainerItem: the item's own id.
class IItemIdView {
public:
    virtual int32_t GetItemId() const = 0;
    virtual void SetItemId(int32_t id) = 0;

protected:
    ~IItemIdView() = default;
};

// TQuestionItem: rebuilds every multiple-image container child, one image item per answer.
class IMultipleImagesOwnerView {
public:
    virtual void RebuildMultipleImages(bool flag) = 0;

protected:
    ~IMultipleImagesOwnerView() = default;
};

struct TSurveyPartMakers {
    // A new template page for the page format (TTemplatePageItem.CreateForFormat).
    std::unique_ptr<TDrawingItem> (*NewTemplatePage)(int32_t pageFormat) = nullptr;
    // A new, empty dashboard (TDashBoard.Create).
    std::unique_ptr<TModelObject> (*NewDashboard)() = nullptr;
    // A new export with the id -2 and without its default field views (TIndividualAnswersFile.Create).
    std::unique_ptr<TModelObject> (*NewIndividualAnswersFile)() = nullptr;
};

// Installs the makers (nullptr: the defaults) and gives the ones installed before; a maker left
// nullptr keeps its default. The makers must outlive their installation.
const TSurveyPartMakers* SetSurveyPartMakers(const TSurveyPartMakers* makers);
std::unique_ptr<TDrawingItem> MakeTemplatePage(int32_t pageFormat);
std::unique_ptr<TModelObject> MakeDashboard();
std::unique_ptr<TModelObject> MakeIndividualAnswersFile();

} // namespace oxbrow
