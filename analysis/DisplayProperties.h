#pragma once
// Display settings for charts and data tables that older survey layouts kept per question and per
// saved cross tab, inside analysis filters. The client keeps them so that a survey is written back
// with them unchanged; only a question's graph type ("G") and three-dimensional flag ("V") are
// read (to choose the chart of its frequency table when an old survey is upgraded).
//
// Save forms: a property list each; the graph and data-table properties follow theirs with their
// colour list (graph only) and two label lists, each as a coded decimal count and the entries; a
// computed result announces its parts with the flags G, DT, D (older layouts: a detail body read
// and dropped) and V (a data view).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TDrawingItem;
class TPropertyList;

struct TGraphColor {
    std::string Z;   // its key
    int32_t C = -1;  // colour; reads 0 when missing
    void SaveToWriter(TAnsiEncodeWriter& writer) const;
    void LoadFromReader(TAnsiDecodeReader& reader);
};

struct TGraphLabel {
    std::string D; // its key
    std::string T;
    void SaveToWriter(TAnsiEncodeWriter& writer) const;
    void LoadFromReader(TAnsiDecodeReader& reader);
};

class TGraphDataProperties : public TModelObject, public IEncodedSerializable {
public:
    bool T = true;
    bool P = true;
    bool PW = false;
    bool N = true;
    bool DN = false;
    int32_t LN = 5;
    uint8_t O = 0;
    uint8_t C = 0;
    bool QR = false;
    bool QA = false;
    bool CN = true;
    bool CDN = false;
    int32_t CLN = 5;
    uint8_t CO = 0;
    uint8_t CC = 0;
    uint8_t GL = 0;
    uint8_t TF = 0;
    bool TC = false;
    std::string GT;
    std::vector<TGraphLabel> FirstLabels;
    std::vector<TGraphLabel> SecondLabels;

protected:
    void SaveBase(TPropertyList& properties) const;
    void LoadBase(const TPropertyList& properties);
    void SaveLabels(TAnsiEncodeWriter& writer) const;
    void LoadLabels(TAnsiDecodeReader& reader);
};

class TGraphProperties : public TGraphDataProperties {
public:
    std::string ClassName() const override { return "TGraphProperties"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    uint8_t G = 0; // graph type: 0 pie, 1 line, 2 bars, 3 horizontal bars
    int32_t W = -1;
    int32_t H = -1;
    bool V = false; // three-dimensional
    bool B = false;
    uint8_t GD = 0;
    int32_t SC = 0xFFFFFF;
    int32_t EC = 0xFF0000;
    bool L = true;
    uint8_t LD = 0;
    bool LB = true;
    uint8_t LBD = 1;
    uint8_t ALD = 0;
    uint8_t GC = 0;
    int32_t CU = -1;
    uint8_t GA = 0;
    int32_t SN = 0;
    int32_t SX = 100;
    int32_t SU = 1;
    std::vector<TGraphColor> Colors;
};

class TDataTabProperties : public TGraphDataProperties {
public:
    std::string ClassName() const override { return "TDataTabProperties"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool LTG = true;
};

// Found only in older layouts; read and dropped.
class TDetailProperties : public TModelObject, public IEncodedSerializable {
public:
    std::string ClassName() const override { return "TDetailProperties"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string N;
    int32_t O = 1;
    int32_t F = -1;
    std::vector<std::string> Keys;
};

// Five numbers given at creation; never stored.
struct TAnswerComputedResult {
    double Values[5] = {0, 0, 0, 0, 0};
};

class TQuestionComputedResult : public TModelObject, public IEncodedSerializable {
public:
    // The graph type starts at 0 for a single-choice question, else 2.
    explicit TQuestionComputedResult(TDrawingItem* question = nullptr);
    ~TQuestionComputedResult() override;
    std::string ClassName() const override { return "TQuestionComputedResult"; }
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TDrawingItem* Question = nullptr; // not owned
    TGraphProperties Graph;
    TDataTabProperties DataTab;
    // The data view (made by class name "TDataView" from the model registry).
    std::unique_ptr<TModelObject> DataView;
    TAnswerComputedResult AnswerResult;
};

// A new TDataView from the model registry; Exception while none is registered.
std::unique_ptr<TModelObject> MakeDataView();

} // namespace oxbrow
