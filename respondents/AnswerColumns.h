#pragma once
// TAnswerColumns: the chosen answers of a campaign's statuses to some questions, one array of
// answer ids per question, parallel to the statuses in their collection order. A walk over many
// statuses (a cross tab placing its respondents) reads these compact arrays in place of every
// status object and its answer array.
//
// The columns are taken from the statuses when first asked for and kept by the status
// collection (TAnswerColumnStore) while no answer of any status changes: any change moves
// AnswerChangeCount on, and the next request takes them again. A status is found in the columns
// by its id and its very object, so a status added, replaced or removed since (or one whose id
// changed) is simply not found there, and its reader goes to the status itself.
#include <climits>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

namespace oxbrow {

class TModelObject;
class TObjectCollection;

class TAnswerColumns {
public:
    // Column values: the status holds no answer of the question, or several (read the status).
    // Any other value is the one answer id it holds for the question.
    static constexpr int32_t NoAnswer = INT32_MIN;
    static constexpr int32_t SeveralAnswers = INT32_MIN + 1;

    int Count() const { return static_cast<int>(fIndex->Statuses.size()); }
    // The position of the status with that id and object; -1 when the columns do not hold it.
    // hint: where it is looked for first; set past the position found, so that a walk in
    // collection order finds each status at once.
    int Locate(int32_t statusId, const TModelObject* status, int& hint) const {
        const TStatusIndex& index = *fIndex;
        const auto at = static_cast<size_t>(hint);
        if (hint >= 0 && at < index.Ids.size() && index.Ids[at] == statusId && index.Statuses[at] == status) {
            return hint++;
        }
        return LocateById(statusId, status, hint);
    }
    // The column of the question (Count() values), or nullptr when it was not taken.
    const int32_t* Column(int32_t questionId) const;
    // AnswerChangeCount when the columns were taken.
    uint64_t ChangeCount() const { return fChangeCount; }

private:
    friend class TAnswerColumnStore;
    // Locate past the hint: by the id, then the very object.
    int LocateById(int32_t statusId, const TModelObject* status, int& hint) const;
    using TColumn = std::shared_ptr<const std::vector<int32_t>>;
    struct TStatusIndex {
        std::vector<int32_t> Ids;
        std::vector<const TModelObject*> Statuses;
        // (status id, position), ordered by id then position.
        std::vector<std::pair<int32_t, int>> ById;
    };

    std::shared_ptr<const TStatusIndex> fIndex;
    // (question id, column), the least recently asked for first.
    std::vector<std::pair<int32_t, TColumn>> fColumns;
    uint64_t fChangeCount = 0;
};

// The answer columns kept for one status collection. Safe to use from several threads.
class TAnswerColumnStore {
public:
    // At most this many columns are kept beyond those of the current request.
    static constexpr size_t KeptColumns = 16;

    // Columns of the questions over the statuses of the collection (objects that are no
    // respondent status are left out), taken again when any answer changed since, completed
    // when a question's column is missing.
    std::shared_ptr<const TAnswerColumns> Get(const TObjectCollection& statuses, std::span<const int32_t> questionIds);
    void Drop();

private:
    std::mutex fLock;
    std::shared_ptr<const TAnswerColumns> fColumns;
};

} // namespace oxbrow
