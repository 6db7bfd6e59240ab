#pragma once
// The index of a cascading drop-downs question: for each of its sub-questions, which of the
// sub-question's own answers each answer of the chain allows. The index arrives with the survey;
// the client only loads, saves, copies, renumbers and queries it.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "respondents/ObjectArray.h"

namespace oxbrow {

class TIntegerList;

// One sub-question's part of the index: answer id (of any level of the chain) -> the sub-question's
// answer ids that it allows, as a TIntegerArrayList. Keys ascend; each key is meant to be held once.
class TQuestionIndex : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TQuestionIndex();
    std::string ClassName() const override;

    // The answer ids of the sub-question that every given answer id allows, ascending, without
    // repeats; empty when no ids are given or one of them is not a key.
    std::unique_ptr<TIntegerList> Intersect(const TIntegerList& answerIds);
    // A new index with a clone of every list under the same key.
    std::unique_ptr<TQuestionIndex> Clone() const;
    // Replaces oldId by newId in every list and re-keys the entry keyed oldId (which moves to its
    // sorted place under newId). Nothing when both are equal. Exception "Duplicate value in index
    // key <oldId>" when two entries are keyed oldId, and "Duplicate value in index key <newId>" when
    // entries are keyed both oldId and newId (re-keying would key two entries newId); the index is
    // then left unchanged.
    void ReplaceAnswerID(int32_t oldId, int32_t newId);
    // Exception as ReplaceAnswerID when two entries are keyed id.
    void CheckSingleKey(int32_t id) const;
    // The exceptions of ReplaceAnswerID, raised before anything changes.
    void CheckReplace(int32_t oldId, int32_t newId) const;

    // The entries, for reading and for building an index by hand (the array owns the lists).
    TObjectArray& Entries() { return fEntries; }
    const TObjectArray& Entries() const { return fEntries; }

    // Tag form: the number of keys as a coded decimal text, then per key the answer id as a coded
    // decimal text and the list's tag form. Binary form: the same, with the texts as string values
    // and each list in its binary form. Reading adds to the entries: all of them once the whole
    // body was read, none when it fails.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    TObjectArray fEntries; // sorted, owning its TIntegerArrayList objects
};

// The whole index: sub-question id (decimal text) -> its TQuestionIndex, in the order added or read.
class TCascadingQuestionIndex : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TCascadingQuestionIndex();
    std::string ClassName() const override;

    // The answer ids of the sub-question that every given answer id allows (ascending); nullptr when
    // the sub-question is not indexed.
    std::unique_ptr<TIntegerList> FindRows(int32_t questionId, const TIntegerList& answerIds);
    // A new index with a clone of every entry under the same key, in the same order.
    std::unique_ptr<TCascadingQuestionIndex> Clone() const;
    // TQuestionIndex::ReplaceAnswerID on every entry; on a duplicate key nothing changes.
    void ReplaceAnswerID(int32_t oldId, int32_t newId);
    // Moves the entry of oldId to newId, at the end of the order. Exception "Cannot change question
    // ID in index. Question ID <newId> already exist" when newId is present (nothing changes);
    // nothing when oldId is absent.
    void ChangeQuestionID(int32_t oldId, int32_t newId);

    // The entries (owned TQuestionIndex objects), for reading and for building an index by hand.
    TObjectCollection& Entries() { return fEntries; }
    const TObjectCollection& Entries() const { return fEntries; }
    // The entry of the sub-question, or nullptr.
    TQuestionIndex* FindQuestion(int32_t questionId) const;
    // Appends an entry for the sub-question; the index takes it.
    TQuestionIndex* AddQuestion(int32_t questionId, std::unique_ptr<TQuestionIndex> entry);

    // Tag form: the number of entries as a coded decimal text, then per entry its key as a coded
    // text and the entry's tag form. Binary form: the same order with string values. Reading appends
    // to the entries (all of them, or none when the body fails); a count or key that is not a
    // decimal integer raises EConvertError.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

private:
    TObjectCollection fEntries; // owning
};

} // namespace oxbrow
