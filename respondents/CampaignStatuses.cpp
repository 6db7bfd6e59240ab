/*
 * Keeps respondent statuses in a keyed collection of plain pointers while sharing their ownership.
 * The base collection holds keys and order; fHeld holds, for each object, a shared pointer and the
 * number of pairs that use it. Both must change together, and each change drops the answer
 * columns.
 */
#include "respondents/CampaignStatuses.h"

#include "Commun/Exception.h"
#include "respondents/AnswerColumns.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

TCampaignStatuses::TCampaignStatuses() : TObjectCollection(0), fAnswerColumns(std::make_unique<TAnswerColumnStore>()) {}

TCampaignStatuses::~TCampaignStatuses() {
    Clear();
}

std::string TCampaignStatuses::ClassName() const {
    return "TCampaignStatuses";
}

void TCampaignStatuses::AddStatus(std::string key, std::shared_ptr<TRespondentStatus> status) {
    if (!status)
        throw Exception("A campaign cannot hold an empty respondent status");
    TModelObject* object = status.get();
    Add(std::move(key), object);
    fAnswerColumns->Drop();
    // A status seen for the first time starts at zero pairs. The same status under two keys counts
    // 2 and stays held until both are gone.
    THeld& held = fHeld[object];
    held.Status = std::move(status);
    ++held.Pairs;
}

std::shared_ptr<TRespondentStatus> TCampaignStatuses::FindStatus(std::string_view key) const {
    TModelObject* object = FindByKey(key);
    if (object == nullptr)
        return nullptr;
    auto found = fHeld.find(object);
    return found == fHeld.end() ? nullptr : found->second.Status;
}

std::shared_ptr<TRespondentStatus> TCampaignStatuses::StatusAt(int position) const {
    TModelObject* object = ObjectAt(position);
    auto found = fHeld.find(object);
    return found == fHeld.end() ? nullptr : found->second.Status;
}

std::shared_ptr<TRespondentStatus> TCampaignStatuses::Release(TModelObject* object) {
    auto found = fHeld.find(object);
    if (found == fHeld.end())
        return nullptr;
    // Copied before the erase, so the status outlives its entry and reaches the caller alive.
    std::shared_ptr<TRespondentStatus> status = found->second.Status;
    if (--found->second.Pairs <= 0)
        fHeld.erase(found);
    return status;
}

void TCampaignStatuses::ReplaceStatus(std::string_view key, std::shared_ptr<TRespondentStatus> status) {
    if (!status)
        throw Exception("A campaign cannot hold an empty respondent status");
    const int position = IndexOf(key);
    // An unknown key raises an error and is not added.
    if (position < 0)
        RaiseListIndexError(position);
    TModelObject* old = ObjectAt(position);
    TModelObject* object = status.get();
    ReplaceAt(position, object);
    fAnswerColumns->Drop();
    THeld& held = fHeld[object];
    held.Status = std::move(status);
    ++held.Pairs;
    // Released after the new one is counted: replacing a status by itself goes 1, 2, 1 and never
    // loses the entry.
    Release(old);
}

std::shared_ptr<TRespondentStatus> TCampaignStatuses::ExtractStatus(std::string_view key) {
    const int position = IndexOf(key);
    if (position < 0)
        return nullptr;
    fAnswerColumns->Drop();
    return Release(ExtractAt(position));
}

void TCampaignStatuses::Clear() {
    // The plain pointers go first, while fHeld still keeps their objects alive.
    TObjectCollection::Clear();
    fHeld.clear();
    fAnswerColumns->Drop();
}

} // namespace oxbrow
