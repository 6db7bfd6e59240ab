#pragma once
// The quotas of a survey. A quota applies to a list of campaigns and splits their respondents into
// cells by criteria: a criterion combines quota variables (a question, or in older surveys an
// address-book field, each with its modalities) into cartesian elements, and each element carries
// the condition that selects its respondents and four pairs of weighting numbers. The server
// defines quotas; the client reads and writes them with the survey, clones variables when it
// upgrades a survey, and weights respondents in cross tabs by the elements of a quota's weighting
// criterion.
//
// Reading is whole or nothing at every level: an object that fails to read keeps what it held.
// Counts in the stream are checked against the data left before anything is made for them.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TFilter;
class TObjectCollection;
class TPropertyList;
class TSurvey;

// One value a quota variable takes. Tag form: one property list L, Q, A, F, E, T.
class TQuotaModalite : public TModelObject, public IEncodedSerializable {
public:
    TQuotaModalite() = default;

    std::string ClassName() const override;

    // A new modality with all six fields copied.
    std::unique_ptr<TQuotaModalite> Clone() const;

    // Absent tags read as empty, 0, 0, 0, empty and 0 (Q, A and F differ from a new modality's).
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Label;       // L
    int32_t QuestionID = -1; // Q: question of the value
    int32_t AnswerID = -1;   // A: answer of the value
    int32_t F = -1;          // F: in older surveys, the address-book custom field number of the value
    std::string E;           // E: set by the server
    uint8_t T = 0;           // T: set by the server; keeps its low 8 bits
};

// The base of the two variable kinds.
//
// Tag form: a property list L, M (always true), V, IP; the number of modalities as a coded string
// and each modality; then a second property list of the kind's own tags. Reading takes the
// modalities, replacing those held, only when M is true; V keeps its low 8 bits.
class TQuotaVariable : public TModelObject, public IEncodedSerializable {
public:
    TQuotaVariable();
    ~TQuotaVariable() override;
    TQuotaVariable(const TQuotaVariable&) = delete;
    TQuotaVariable& operator=(const TQuotaVariable&) = delete;

    // A new variable of the same kind with the label, V, IP and the kind's own field copied and a
    // copy of each modality.
    virtual std::unique_ptr<TQuotaVariable> Clone() const = 0;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    // TQuotaModalite objects, owned, without keys.
    TObjectCollection& Modalities() { return *fModalities; }
    const TObjectCollection& Modalities() const { return *fModalities; }
    // Exception when the object at the position is not a TQuotaModalite.
    TQuotaModalite& ModaliteAt(int position) const;
    // Appends a modality, taking it over.
    void AddModalite(std::unique_ptr<TQuotaModalite> modalite);

    std::string Label; // L
    uint8_t V = 0;     // V: set by the server; the survey upgrade sets 1 on the variables it converts
    int32_t IP = 0;    // IP: set by the server

protected:
    // The kind's own tags, written in the second property list.
    virtual void SaveOwnProperties(TPropertyList& properties) const = 0;
    // Takes the kind's own tags from the second property list; changes nothing when it raises.
    virtual void LoadOwnProperties(const TPropertyList& properties) = 0;
    // Copies the label, V, IP and the modalities into a new variable.
    void CopyBaseTo(TQuotaVariable& copy) const;

private:
    std::unique_ptr<TObjectCollection> fModalities;
};

// A variable on a question: own tag Q, the question id (0 when absent).
class TQuestionVariable : public TQuotaVariable {
public:
    std::string ClassName() const override;
    std::unique_ptr<TQuotaVariable> Clone() const override;

    int32_t QuestionID = 0; // Q

protected:
    void SaveOwnProperties(TPropertyList& properties) const override;
    void LoadOwnProperties(const TPropertyList& properties) override;
};

// A variable on an address-book custom field, found in older surveys: own tag A, the field
// number (0 when absent), whose standard address-book item stands at position A + 3 of the
// survey's address-book items.
class TABVariable : public TQuotaVariable {
public:
    std::string ClassName() const override;
    std::unique_ptr<TQuotaVariable> Clone() const override;

    int32_t FieldNumber = 0; // A

protected:
    void SaveOwnProperties(TPropertyList& properties) const override;
    void LoadOwnProperties(const TPropertyList& properties) override;
};

// One cell of a criterion.
//
// Tag form: a property list T (always true), M, N, then the condition's tag form, read only when
// T is true. The weights are not stored: they keep the values of a new element, and nothing
// changes them.
class TCriteriaCartesianElement : public TModelObject, public IEncodedSerializable {
public:
    // A new, empty condition (an empty filter is true); weights 1.0 and 1.0 for kind 1, 0.0 and
    // 0.0 for kinds 2 to 4.
    TCriteriaCartesianElement();
    ~TCriteriaCartesianElement() override;
    TCriteriaCartesianElement(const TCriteriaCartesianElement&) = delete;
    TCriteriaCartesianElement& operator=(const TCriteriaCartesianElement&) = delete;

    std::string ClassName() const override;

    // T: selects the respondents of the cell. A condition read replaces the one held, so a
    // reference to the old one does not outlive the read.
    TFilter& Condition() { return *fCondition; }
    const TFilter& Condition() const { return *fCondition; }

    // The pair of weighting numbers for a weighting kind 1 to 4; false, and both left as they
    // were, for any other kind.
    bool GetWeights(int kind, double& first, double& second) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t M = 0;    // M: set by the server
    std::string Name; // N

private:
    std::unique_ptr<TFilter> fCondition;
    std::array<std::pair<double, double>, 4> fWeights{{{1.0, 1.0}, {0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}}};
};

// A criterion of a quota.
//
// Tag form: a property list CC (always true), N, VC (always true), I, HR; the number of elements as
// a coded string and each element; the number of variables as a coded string and, for each, its
// class name as a coded string ("TQuestionVariable" or "TABVariable") and its form. Reading appends
// the elements when CC is true and the variables when VC is true, to what the criterion holds; a
// variable stored under any other class name cannot be read (EReadError).
class TCriteria : public TModelObject, public IEncodedSerializable {
public:
    TCriteria();
    ~TCriteria() override;
    TCriteria(const TCriteria&) = delete;
    TCriteria& operator=(const TCriteria&) = delete;

    std::string ClassName() const override;

    // TCriteriaCartesianElement objects, owned, without keys, in order.
    TObjectCollection& Elements() { return *fElements; }
    const TObjectCollection& Elements() const { return *fElements; }
    // TQuestionVariable and TABVariable objects, owned, without keys, in order.
    TObjectCollection& Variables() { return *fVariables; }
    const TObjectCollection& Variables() const { return *fVariables; }
    // Exception when the object at the position is not of the kind.
    TCriteriaCartesianElement& ElementAt(int position) const;
    TQuotaVariable& VariableAt(int position) const;
    // Append, taking the object over.
    void AddElement(std::unique_ptr<TCriteriaCartesianElement> element);
    void AddVariable(std::unique_ptr<TQuotaVariable> variable);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string Name;           // N
    int32_t ID = 0;             // I
    bool WeightingMark = false; // HR: set on the quota's weighting criterion

private:
    std::unique_ptr<TObjectCollection> fElements;
    std::unique_ptr<TObjectCollection> fVariables;
};

// A quota of a survey.
//
// Tag form: a property list A, CA, CR, CP (all three always true), E, I, N, Q, AO, MC, RI; the
// number of campaigns as a coded string and each campaign key; the number of criteria and, for
// each, its key and its form; the number of navigation pages and each page. Reading takes each
// list, replacing what the quota held, only when its flag is true. The weighting marks are those
// read with the criteria: RI is not applied again.
class TQuota : public TModelObject, public IEncodedSerializable {
public:
    // Q 3, RI -1, everything else empty, 0 or false.
    TQuota();
    ~TQuota() override;
    TQuota(const TQuota&) = delete;
    TQuota& operator=(const TQuota&) = delete;

    std::string ClassName() const override;

    // The ids (decimal text) of the campaigns the quota applies to, as keys without objects.
    TObjectCollection& Campaigns() { return *fCampaigns; }
    const TObjectCollection& Campaigns() const { return *fCampaigns; }
    // TCriteria objects, owned, keyed by the criterion id in decimal.
    TObjectCollection& Criteria() { return *fCriteria; }
    const TObjectCollection& Criteria() const { return *fCriteria; }
    // TNavigationPage objects, owned, keyed by the page id in decimal.
    TObjectCollection& NavigationPages() { return *fNavigationPages; }
    const TObjectCollection& NavigationPages() const { return *fNavigationPages; }

    // Exception when the object at the position is not a TCriteria.
    TCriteria& CriterionAt(int position) const;
    // The criterion under the id's decimal text, or nullptr.
    TCriteria* FindCriterion(int32_t id) const;

    // RI: the id of the criterion whose elements weight respondents; -1 for none.
    int32_t GetWeightingCriterion() const { return fWeightingCriterion; }
    // Clears every weighting mark, sets RI and, unless the id is -1, marks the criterion under
    // that id. Exception, and no change, when no criterion stands under the id.
    void SetWeightingCriterion(int32_t id);
    void ClearWeightingMarks();

    // The survey that holds the quota, linked by the survey after reading; not owned.
    TSurvey* GetSurvey() const { return fSurvey; }
    void SetSurvey(TSurvey* survey) { fSurvey = survey; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // Absent tags read as false, 0, empty, Q 0 and RI -1.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool Active = false; // A: the quota applies (weighting uses only active quotas)
    int32_t E = 0;       // E: set by the server
    int32_t ID = 0;      // I: the quota id, the survey's key
    std::string Name;    // N
    uint8_t Q = 3;       // Q: set by the server; keeps its low 8 bits
    bool AO = false;     // AO: set by the server
    int32_t MC = 0;      // MC: set by the server

private:
    std::unique_ptr<TObjectCollection> fCampaigns;
    std::unique_ptr<TObjectCollection> fCriteria;
    std::unique_ptr<TObjectCollection> fNavigationPages;
    int32_t fWeightingCriterion = -1;
    TSurvey* fSurvey = nullptr;
};

} // namespace oxbrow
