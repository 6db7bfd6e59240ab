#pragma once
// What the survey document reads of the campaigns it holds. TCampaign implements the view; the
// survey reads a campaign through it, and a campaign object that does not implement it counts as
// holding no statuses.
namespace oxbrow {

class TObjectCollection;

// TCampaign: the respondent statuses attached to it.
class ICampaignStatusesView {
public:
    // The attached statuses keyed by status id, or nullptr while none are attached.
    virtual const TObjectCollection* GetRespondentStatuses() const = 0;

protected:
    ~ICampaignStatusesView() = default;
};

} // namespace oxbrow
