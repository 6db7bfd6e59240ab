#pragma once
// Report definitions kept in a survey: HTML reports, which the server can publish as dynamic
// reports with access settings, and word-processor reports. A report is a set of rubrics keyed by
// rubric class name (front page, description, questions and variables, and for an HTML report a
// dynamic rubric), with its own settings and the linguistic options of its language. The client
// creates, copies, saves and reads them with the survey document; it does not render them.
//
// Save form of a report: (a word-processor report's own property list with G), the base property
// list (A, I, T, C, H, R, D, Z, U, G, M, L, BC, HP, LO), the rubric count as a coded string, per
// rubric its class name (coded) and save form, the linguistic options when LO, then (an HTML
// report's own property list with BU, read only when HP was true).
//
// Save form of a rubric: the subclass's property list and bodies, then the base property list
// with I and U.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TAuthentication;
class TFilter;
class TLinguisticOptions;
class TObjectCollection;
class TSurvey;

// ------------------------------------------------------------------------------------ Rubrics

class TRubric : public TModelObject, public IEncodedSerializable {
public:
    ~TRubric() override;

    // A new rubric of the same class carrying this one's values.
    virtual std::unique_ptr<TRubric> Clone() const = 0;
    // Fixed per class, not saved.
    virtual std::string AnchorName() const = 0;
    virtual std::string PlaceHolderTag() const = 0;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool I = false; // I
    bool U = true;  // U
    // Not saved.
    std::string Text1;
    std::string Text2;
    std::string Text3;

protected:
    explicit TRubric(bool i);
    TRubric(const TRubric&) = default;
    // The subclass's property list and bodies, written before (read before) the base part.
    virtual void SaveOwnPart(TAnsiEncodeWriter& writer) const = 0;
    virtual void LoadOwnPart(TAnsiDecodeReader& reader) = 0;
    void CopyBaseTo(TRubric& target) const;
};

class TFrontPageRubric : public TRubric {
public:
    TFrontPageRubric();
    std::string ClassName() const override;
    std::unique_ptr<TRubric> Clone() const override;
    std::string AnchorName() const override { return "FrontPageAnchor"; }
    std::string PlaceHolderTag() const override { return "<#TAG_FrontPage>"; }
    static constexpr std::string_view SummaryAnchor = "SummaryAnchor";
    static constexpr std::string_view SummaryPlaceHolder = "<#TAG_Summary>";

    bool Summary = true; // S
    std::string SummaryText; // not saved

protected:
    void SaveOwnPart(TAnsiEncodeWriter& writer) const override;
    void LoadOwnPart(TAnsiDecodeReader& reader) override;
};

class TDescriptionRubric : public TRubric {
public:
    TDescriptionRubric();
    std::string ClassName() const override;
    std::unique_ptr<TRubric> Clone() const override;
    std::string AnchorName() const override { return "DescriptionAnchor"; }
    std::string PlaceHolderTag() const override { return "<#TAG_Description>"; }
    static constexpr std::string_view Comment1Anchor = "Comment1Anchor";
    static constexpr std::string_view Comment2Anchor = "Comment2Anchor";
    static constexpr std::string_view InfoAnchor = "InfoAnchor";

    std::string Comment1;     // C
    bool ShowComment1 = false; // M
    std::string Comment2;     // D
    bool ShowComment2 = false; // N
    bool Information = true;   // Y
    std::string Extra1;        // not saved
    std::string Extra2;        // not saved

protected:
    void SaveOwnPart(TAnsiEncodeWriter& writer) const override;
    void LoadOwnPart(TAnsiDecodeReader& reader) override;
};

class TQuestionVariablesRubric : public TRubric {
public:
    TQuestionVariablesRubric();
    ~TQuestionVariablesRubric() override;
    std::string ClassName() const override;
    std::unique_ptr<TRubric> Clone() const override;
    std::string AnchorName() const override { return "QuestionsVariablesAnchor"; }
    std::string PlaceHolderTag() const override { return "<#TAG_QuestionsVariables>"; }

    bool C = true;   // C
    bool D = true;   // D
    bool S = false;  // S
    bool N = true;   // N
    bool O = false;  // O
    bool CC = false; // CC
    bool TT = false; // TT
    uint8_t P = 0;   // P
    std::string Extra; // not saved

    // The seven id lists, keys only (objects not owned; AT may refer to the node selected, or
    // hold nullptr for a whole group).
    TObjectCollection& QuestionIds() { return *fLists[0]; }          // QC
    TObjectCollection& IndicatorIds() { return *fLists[1]; }         // IC
    TObjectCollection& URLParamIds() { return *fLists[2]; }          // PC
    TObjectCollection& CrossTabIds() { return *fLists[3]; }          // VC
    TObjectCollection& ComputedVariableIds() { return *fLists[4]; }  // CV
    TObjectCollection& AnalysisTreeNodes() { return *fLists[5]; }    // AT
    TObjectCollection& PartlySelectedGroups() { return *fLists[6]; } // ATP
    const TObjectCollection& List(int index) const { return *fLists[index]; }

protected:
    void SaveOwnPart(TAnsiEncodeWriter& writer) const override;
    void LoadOwnPart(TAnsiDecodeReader& reader) override;

private:
    std::unique_ptr<TObjectCollection> fLists[7];
};

class TReportDynRubric : public TRubric {
public:
    TReportDynRubric();
    ~TReportDynRubric() override;
    std::string ClassName() const override;
    std::unique_ptr<TRubric> Clone() const override;
    std::string AnchorName() const override { return ""; }
    std::string PlaceHolderTag() const override { return ""; }

    TAuthentication& Access() { return *fAccess; }
    const TAuthentication& Access() const { return *fAccess; }
    // The condition of the rubric (the access settings' respondent filter), nullptr when none.
    TFilter* GetFilter() const;
    // The filter id (the access settings' visitor filter id).
    int32_t GetFilterId() const;
    void SetFilterId(int32_t id);
    // The visitors (the access settings' list).
    TObjectCollection& Visitors();

    bool W = false; // W

protected:
    void SaveOwnPart(TAnsiEncodeWriter& writer) const override;
    void LoadOwnPart(TAnsiDecodeReader& reader) override;

private:
    std::unique_ptr<TAuthentication> fAccess;
};

// A new rubric of one of the four class names (exact); nullptr for any other name.
std::unique_ptr<TRubric> CreateRubric(std::string_view className);

// ------------------------------------------------------------------------------------ Reports

class TReport : public TModelObject, public IEncodedSerializable {
public:
    ~TReport() override;

    virtual std::unique_ptr<TReport> Clone() const = 0;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    // All or nothing: a failed read leaves the report as it was. A rubric class name other than
    // the four raises EReadError "Unknown rubric class name in report: <name>".
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TSurvey* GetSurvey() const { return fSurvey; }
    void SetSurvey(TSurvey* survey) { fSurvey = survey; }

    // The rubrics, owned, keyed by rubric class name.
    TObjectCollection& Rubrics() { return *fRubrics; }
    const TObjectCollection& Rubrics() const { return *fRubrics; }
    // The rubric under the class name, or nullptr.
    TRubric* FindRubric(std::string_view className) const;
    // The linguistic options, nullptr when the report has none (older documents).
    TLinguisticOptions* Options() const { return fOptions.get(); }
    void SetOptions(std::unique_ptr<TLinguisticOptions> options);

    int32_t ID = 0;            // R
    std::string Name;          // M
    int32_t ImageID = 0;       // C
    int32_t AnalysisFilterID = 0; // I
    std::string A;             // A: kept
    std::string T;             // T: kept
    std::string H;             // H: kept
    std::string U;             // U: kept
    std::string G;             // G: kept, not copied
    std::string L;             // L: kept
    bool D = true;             // D: kept
    bool Z = false;            // Z: kept; true for a word-processor report
    bool HP = true;            // HP: remembered when read
    // Not saved.
    std::string FileBaseName = "Index";
    std::string FileExtension = ".html";

protected:
    TReport();
    // The subclass's parts before and after the base part.
    virtual void SaveHead(TAnsiEncodeWriter&) const {}
    virtual void SaveTail(TAnsiEncodeWriter&) const {}
    virtual void LoadHead(TAnsiDecodeReader&) {}
    virtual void LoadTail(TAnsiDecodeReader&) {}
    // A new empty report of the same class.
    virtual std::unique_ptr<TReport> NewOfSameClass() const = 0;
    // Exchanges every stored value, the rubrics and the options with the other report of the same
    // class (the survey stays).
    virtual void SwapValues(TReport& other);
    void CopyBaseTo(TReport& target) const;

private:
    TSurvey* fSurvey = nullptr;
    std::unique_ptr<TObjectCollection> fRubrics;
    std::unique_ptr<TLinguisticOptions> fOptions;
};

class THTMLReport : public TReport {
public:
    THTMLReport();
    std::string ClassName() const override;
    std::unique_ptr<TReport> Clone() const override;

    // The dynamic rubric, or nullptr.
    TReportDynRubric* DynRubric() const;
    // Adds a dynamic rubric when the report has none.
    void AddDynRubric();

    std::string BU; // BU: the report's own base address

protected:
    void SaveTail(TAnsiEncodeWriter& writer) const override;
    void LoadTail(TAnsiDecodeReader& reader) override;
    std::unique_ptr<TReport> NewOfSameClass() const override;
    void SwapValues(TReport& other) override;
};

class TWReport : public TReport {
public:
    bool GFlag = true; // G of the word-processor report's own list

protected:
    TWReport();
    void SaveHead(TAnsiEncodeWriter& writer) const override;
    void LoadHead(TAnsiDecodeReader& reader) override;
    void SwapValues(TReport& other) override;
};

class TMSWReport : public TWReport {
public:
    TMSWReport();
    std::string ClassName() const override;
    std::unique_ptr<TReport> Clone() const override;

protected:
    std::unique_ptr<TReport> NewOfSameClass() const override;
};

// A new THTMLReport or TMSWReport for the exact class name; nullptr for any other.
std::unique_ptr<TReport> CreateReport(std::string_view className);

} // namespace oxbrow
