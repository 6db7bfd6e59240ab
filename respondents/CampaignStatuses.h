#pragma once
// TCampaignStatuses: the respondent statuses attached to a campaign, keyed by status id in
// decimal. Each status is held through a std::shared_ptr, so that a pending change log entry can
// share the very status object of the campaign and keep it alive after the campaign drops it.
//
// Seen as a TObjectCollection it only refers to the statuses (ownership 0); add, take and remove
// statuses through the methods below, which keep the shared pointers. The base class's own
// Add, Replace and Delete are not to be used on it.
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Commun/ObjectCollection.h"

namespace oxbrow {

class TAnswerColumnStore;
class TRespondentStatus;

class TCampaignStatuses : public TObjectCollection {
public:
    TCampaignStatuses();
    ~TCampaignStatuses() override;

    std::string ClassName() const override;

    // Adds the status under the key; a null status raises Exception.
    void AddStatus(std::string key, std::shared_ptr<TRespondentStatus> status);
    // The status under the key (the first pair), or null.
    std::shared_ptr<TRespondentStatus> FindStatus(std::string_view key) const;
    // The status at a position (EListError out of range).
    std::shared_ptr<TRespondentStatus> StatusAt(int position) const;
    // Puts another status in place of the one under the key (the old one is dropped here); an
    // absent key raises the list-index error.
    void ReplaceStatus(std::string_view key, std::shared_ptr<TRespondentStatus> status);
    // Removes the pair under the key and hands back its status; null for an absent key.
    std::shared_ptr<TRespondentStatus> ExtractStatus(std::string_view key);
    // Drops every pair.
    void Clear() override;

    // The answer columns kept for these statuses (respondents/AnswerColumns.h).
    TAnswerColumnStore& AnswerColumns() const { return *fAnswerColumns; }

private:
    std::shared_ptr<TRespondentStatus> Release(TModelObject* object);

    // The shared pointers behind the objects of the pairs, with how many pairs hold each.
    struct THeld {
        std::shared_ptr<TRespondentStatus> Status;
        int Pairs = 0;
    };
    std::unordered_map<const TModelObject*, THeld> fHeld;
    std::unique_ptr<TAnswerColumnStore> fAnswerColumns;
};

} // namespace oxbrow
