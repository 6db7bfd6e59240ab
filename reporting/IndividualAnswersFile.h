#pragma once
// TIndividualAnswersFile: the definition of a per-respondent export, a named data view whose
// columns may be interleaved with titles, a template id and three switches. The survey keeps its
// files under their ids; a dashboard element owns one.
//
// Save form: a property list ("IDT", "IT", "ID", "N", "DFE", "HEL", "UQL"), the data view's save
// form, the coded title count and each title's property list ("TT", "TID").
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/ObjectCollection.h"
#include "Commun/Serializable.h"
#include "analysis/AnalysisTreeViews.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TDataView;

class TIndividualAnswerTitle : public TModelObject {
public:
    std::string ClassName() const override { return "TIndividualAnswerTitle"; }
    int32_t TitleId = -1; // TID
    std::string Text;     // TT
};

class TIndividualAnswersFile : public TModelObject,
                               public IEncodedSerializable,
                               public ISurveyPartView,
                               public IIndividualAnswersFileView {
public:
    // Id -2 and no default columns: what the survey reads its files into.
    TIndividualAnswersFile();
    // With default columns: two titles ("Contact properties", "Questions and Variables") and the
    // all-respondent-fields and all-questions columns, each followed by an empty column.
    TIndividualAnswersFile(int32_t id, bool defaultColumns);
    ~TIndividualAnswersFile() override;

    std::string ClassName() const override { return "TIndividualAnswersFile"; }
    std::unique_ptr<TIndividualAnswersFile> Clone() const;
    int32_t NextTitleID() { return fNextTitleId++; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // All or nothing.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t GetPartID() const override { return ID; }
    void SetSurvey(TSurvey*) override {}
    // The name an analysis-tree node shows for the export.
    std::string GetName() const override { return Name; }
    void SetName(std::string_view name) override { Name = std::string(name); }

    TDataView& DataView() { return *fDataView; }
    const TDataView& DataView() const { return *fDataView; }
    // TIndividualAnswerTitle under the decimal title id, owned.
    TObjectCollection& Titles() { return *fTitles; }
    const TObjectCollection& Titles() const { return *fTitles; }
    int32_t NextTitleId() const { return fNextTitleId; }

    int32_t ID = -2;                                              // ID
    std::string Name;                                             // N
    std::string TemplateId = "03e7be88-3c14-4ea8-98d3-14d7aaf4852a"; // IT
    bool DFE = true;                                              // DFE
    bool HEL = true;                                              // HEL
    bool UQL = true;                                              // UQL

private:
    void AddTitle(const std::string& text);

    int32_t fNextTitleId = 0; // IDT
    std::unique_ptr<TDataView> fDataView;
    std::unique_ptr<TObjectCollection> fTitles;
};

} // namespace oxbrow
