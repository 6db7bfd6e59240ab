/*
 * Turns the question and answer pairs of many statuses into one array per question, so that an
 * answer can be read by status position. Get works under a lock: it reuses the held index and
 * columns while the answer change count stands, fills in what is lacking and puts a new set in
 * place of the held one. Column and LocateById read such a finished set without locking.
 */
#include "respondents/AnswerColumns.h"

#include <algorithm>

#include "Commun/ObjectCollection.h"
#include "respondents/AnswerArrays.h"
#include "respondents/RespondentStatus.h"

namespace oxbrow {

int TAnswerColumns::LocateById(int32_t statusId, const TModelObject* status, int& hint) const {
    const TStatusIndex& index = *fIndex;
    // Several statuses can share an id, so the search starts at the first entry of that id,
    // INT_MIN sorting before every position, and walks on until the address matches. hint ends one
    // past the hit and is untouched on a miss.
    auto it = std::lower_bound(index.ById.begin(), index.ById.end(), std::pair<int32_t, int>{statusId, INT_MIN});
    for (; it != index.ById.end() && it->first == statusId; ++it) {
        if (index.Statuses[static_cast<size_t>(it->second)] == status) {
            hint = it->second + 1;
            return it->second;
        }
    }
    return -1;
}

// The array is indexed by the positions LocateById gives and lives no longer than the sets that
// share it. Null means that the set has no such column, not that nobody answered.
const int32_t* TAnswerColumns::Column(int32_t questionId) const {
    for (const auto& [id, column] : fColumns) {
        if (id == questionId) {
            return column->data();
        }
    }
    return nullptr;
}

std::shared_ptr<const TAnswerColumns> TAnswerColumnStore::Get(const TObjectCollection& statuses,
                                                              std::span<const int32_t> questionIds) {
    std::lock_guard<std::mutex> lock(fLock);
    // Read before the build, so a change counted meanwhile makes the next call discard this set.
    const uint64_t changeCount = AnswerChangeCount();
    std::shared_ptr<const TAnswerColumns> held = fColumns;
    if (held != nullptr && held->fChangeCount != changeCount) {
        held.reset();
    }
    auto made = std::make_shared<TAnswerColumns>();
    made->fChangeCount = changeCount;
    if (held != nullptr) {
        // With a current set held, statuses is not looked at, so one store goes with one
        // collection.
        made->fIndex = held->fIndex;
    } else {
        auto index = std::make_shared<TAnswerColumns::TStatusIndex>();
        for (int i = 0; i < statuses.Count(); ++i) {
            if (const auto* status = dynamic_cast<const TRespondentStatus*>(statuses.ObjectAt(i))) {
                // Positions count respondent statuses only and can differ from those in the
                // collection.
                index->ById.emplace_back(status->GetID(), static_cast<int>(index->Statuses.size()));
                index->Ids.push_back(status->GetID());
                index->Statuses.push_back(status);
            }
        }
        std::sort(index->ById.begin(), index->ById.end());
        made->fIndex = std::move(index);
    }

    // The columns asked for go last (kept longest), taken from the statuses when missing.
    std::vector<int32_t> missing;
    std::vector<std::pair<int32_t, TAnswerColumns::TColumn>> asked;
    for (const int32_t questionId : questionIds) {
        const bool listed = std::any_of(asked.begin(), asked.end(), [&](const auto& c) { return c.first == questionId; }) ||
                            std::find(missing.begin(), missing.end(), questionId) != missing.end();
        if (listed) {
            continue;
        }
        TAnswerColumns::TColumn column;
        if (held != nullptr) {
            for (const auto& [id, kept] : held->fColumns) {
                if (id == questionId) {
                    column = kept;
                }
            }
        }
        if (column != nullptr) {
            asked.emplace_back(questionId, std::move(column));
        } else {
            missing.push_back(questionId);
        }
    }
    // A full hit returns the held set as it is, without moving the asked columns last.
    if (held != nullptr && missing.empty()) {
        return held;
    }
    if (!missing.empty()) {
        const std::vector<const TModelObject*>& statusList = made->fIndex->Statuses;
        const size_t count = statusList.size();
        std::vector<std::vector<int32_t>> columns(missing.size(), std::vector<int32_t>(count, TAnswerColumns::NoAnswer));
        for (size_t s = 0; s < count; ++s) {
            const TQuestionAnswerValues& pairs = static_cast<const TRespondentStatus*>(statusList[s])->Answers();
            for (int p = 0; p < pairs.Count(); ++p) {
                const auto [questionId, answerId] = pairs.GetPair(p);
                for (size_t m = 0; m < missing.size(); ++m) {
                    if (missing[m] == questionId) {
                        int32_t& value = columns[m][s];
                        // An answer id that reads as a column mark sends its readers to the status.
                        const bool plain = answerId != TAnswerColumns::NoAnswer && answerId != TAnswerColumns::SeveralAnswers;
                        // Answer 12 turns NoAnswer into 12; a second answer turns 12 into
                        // SeveralAnswers, and any further one leaves it there.
                        value = value == TAnswerColumns::NoAnswer && plain ? answerId : TAnswerColumns::SeveralAnswers;
                    }
                }
            }
        }
        for (size_t m = 0; m < missing.size(); ++m) {
            asked.emplace_back(missing[m], std::make_shared<const std::vector<int32_t>>(std::move(columns[m])));
        }
    }
    if (held != nullptr) {
        // Takes the last KeptColumns columns at most and skips those asked for now, which are
        // added on top without a limit. Columns are shared, not copied.
        const size_t keep = std::min(held->fColumns.size(), KeptColumns);
        for (size_t i = held->fColumns.size() - keep; i < held->fColumns.size(); ++i) {
            const int32_t id = held->fColumns[i].first;
            if (std::none_of(asked.begin(), asked.end(), [id](const auto& c) { return c.first == id; })) {
                made->fColumns.push_back(held->fColumns[i]);
            }
        }
    }
    for (auto& column : asked) {
        made->fColumns.push_back(std::move(column));
    }
    fColumns = made;
    return made;
}

void TAnswerColumnStore::Drop() {
    std::lock_guard<std::mutex> lock(fLock);
    // Sets already handed out stay valid for their holders; the next Get rebuilds the index too.
    fColumns.reset();
}

} // namespace oxbrow
