/*
 * Implements the reports of a survey and the rubrics they consist of: building, copying, saving
 * and loading them. A report writes an optional head, its property list, its rubrics, its language
 * options and an optional tail; derived classes supply head and tail through virtual methods. Each
 * rubric is written after its class name, from which CreateRubric makes the right object on
 * loading. A report loads into a new object of its own class and then swaps the values in, so a
 * failed read changes nothing. Flags in the property lists announce the optional parts, so the
 * writing and reading methods have to change together.
 */
#include "reporting/Reports.h"

#include <array>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "reporting/Authentication.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Filter.h"

namespace oxbrow {

namespace {

// The position of a tag is also the index of its list in fLists and its place in the saved form,
// so reordering the tags would make saved lists load into the wrong place.
constexpr std::array<const char*, 7> RubricListTags = {"QC", "IC", "PC", "VC", "CV", "AT", "ATP"};

// New report options: defaults with DL 1.
std::unique_ptr<TLinguisticOptions> NewReportOptions(const TLinguisticOptions* source) {
    auto options =
        source != nullptr ? std::make_unique<TLinguisticOptions>(*source) : std::make_unique<TLinguisticOptions>();
    // The preset is applied to a copy too, so a copied report does not simply keep what the source
    // had there.
    options->SetLanguagePreset(1);
    return options;
}

// Copies the object pointers, not the objects, so neither collection may own them. Source and
// target must differ, since the target is emptied first.
void CopyKeys(const TObjectCollection& source, TObjectCollection& target) {
    target.Clear();
    for (int i = 0; i < source.Count(); ++i) {
        target.Add(source.KeyAt(i), source.ObjectAt(i));
    }
}

} // namespace

// ------------------------------------------------------------------------------------- TRubric

TRubric::TRubric(bool i) : I(i) {}

TRubric::~TRubric() = default;

void TRubric::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveOwnPart(writer);
    TPropertyList properties;
    properties.SetBoolean("I", I);
    properties.SetBoolean("U", U);
    properties.SaveToWriter(writer);
}

// The own part is already stored when the second list is read, so a failure there leaves the
// rubric half loaded. TReport loads only newly made rubrics and drops them on an exception.
void TRubric::LoadFromReader(TAnsiDecodeReader& reader) {
    LoadOwnPart(reader);
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool i = properties.GetBoolean("I", false);
    const bool u = properties.GetBoolean("U", false);
    I = i;
    U = u;
}

// Also copies the three texts, which SaveToWriter leaves out: a clone has them, a loaded rubric
// does not.
void TRubric::CopyBaseTo(TRubric& target) const {
    target.I = I;
    target.U = U;
    target.Text1 = Text1;
    target.Text2 = Text2;
    target.Text3 = Text3;
}

// ---------------------------------------------------------------------------- TFrontPageRubric

TFrontPageRubric::TFrontPageRubric() : TRubric(true) {}

std::string TFrontPageRubric::ClassName() const {
    return "TFrontPageRubric";
}

// SummaryText goes into the copy although it is not part of the saved form.
std::unique_ptr<TRubric> TFrontPageRubric::Clone() const {
    auto copy = std::make_unique<TFrontPageRubric>();
    CopyBaseTo(*copy);
    copy->Summary = Summary;
    copy->SummaryText = SummaryText;
    return copy;
}

void TFrontPageRubric::SaveOwnPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("S", Summary);
    properties.SaveToWriter(writer);
}

void TFrontPageRubric::LoadOwnPart(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    Summary = properties.GetBoolean("S", false);
}

// -------------------------------------------------------------------------- TDescriptionRubric

TDescriptionRubric::TDescriptionRubric() : TRubric(true) {}

std::string TDescriptionRubric::ClassName() const {
    return "TDescriptionRubric";
}

std::unique_ptr<TRubric> TDescriptionRubric::Clone() const {
    auto copy = std::make_unique<TDescriptionRubric>();
    CopyBaseTo(*copy);
    copy->Comment1 = Comment1;
    copy->ShowComment1 = ShowComment1;
    copy->Comment2 = Comment2;
    copy->ShowComment2 = ShowComment2;
    copy->Information = Information;
    copy->Extra1 = Extra1;
    copy->Extra2 = Extra2;
    return copy;
}

// Extra1 and Extra2 are not written; only Clone carries them over. Each comment is saved even when
// its show flag is off, so hiding a comment does not lose its text.
void TDescriptionRubric::SaveOwnPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("C", Comment1);
    properties.SetBoolean("M", ShowComment1);
    properties.SetString("D", Comment2);
    properties.SetBoolean("N", ShowComment2);
    properties.SetBoolean("Y", Information);
    properties.SaveToWriter(writer);
}

void TDescriptionRubric::LoadOwnPart(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Everything is read into locals first, so an exception while reading leaves the rubric
    // unchanged.
    std::string comment1 = properties.GetString("C", "");
    const bool show1 = properties.GetBoolean("M", false);
    std::string comment2 = properties.GetString("D", "");
    const bool show2 = properties.GetBoolean("N", false);
    const bool information = properties.GetBoolean("Y", false);
    Comment1 = std::move(comment1);
    ShowComment1 = show1;
    Comment2 = std::move(comment2);
    ShowComment2 = show2;
    Information = information;
}

// -------------------------------------------------------------------- TQuestionVariablesRubric

TQuestionVariablesRubric::TQuestionVariablesRubric() : TRubric(false) {
    for (auto& list : fLists) {
        // Made with 0 because these lists are used for their keys: loaded entries have no object,
        // and CopyKeys shares the pointers between two rubrics.
        list = std::make_unique<TObjectCollection>(0);
    }
}

TQuestionVariablesRubric::~TQuestionVariablesRubric() = default;

std::string TQuestionVariablesRubric::ClassName() const {
    return "TQuestionVariablesRubric";
}

std::unique_ptr<TRubric> TQuestionVariablesRubric::Clone() const {
    auto copy = std::make_unique<TQuestionVariablesRubric>();
    CopyBaseTo(*copy);
    copy->C = C;
    copy->D = D;
    copy->S = S;
    copy->N = N;
    copy->O = O;
    copy->CC = CC;
    copy->TT = TT;
    copy->P = P;
    copy->Extra = Extra;
    for (size_t i = 0; i < RubricListTags.size(); ++i) {
        CopyKeys(*fLists[i], *copy->fLists[i]);
    }
    return copy;
}

// All flags go into the one property list, and the lists follow it in the order of RubricListTags,
// each as a count and its keys. The objects behind the keys and the field Extra are not saved.
void TQuestionVariablesRubric::SaveOwnPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("C", C);
    properties.SetBoolean("D", D);
    properties.SetBoolean("S", S);
    properties.SetBoolean("N", N);
    properties.SetBoolean("O", O);
    properties.SetBoolean("CC", CC);
    properties.SetBoolean("TT", TT);
    for (const char* tag : RubricListTags) {
        // Set even for an empty list, which then follows as a count of 0. That way loading empties
        // the list instead of keeping its old keys.
        properties.SetBoolean(tag, true);
    }
    properties.SetInteger("P", P);
    properties.SaveToWriter(writer);
    for (const auto& list : fLists) {
        WriteRecordCount(writer, list->Count());
        for (int i = 0; i < list->Count(); ++i) {
            writer.WriteCodedString(list->KeyAt(i));
        }
    }
}

void TQuestionVariablesRubric::LoadOwnPart(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    C = properties.GetBoolean("C", false);
    D = properties.GetBoolean("D", false);
    S = properties.GetBoolean("S", false);
    N = properties.GetBoolean("N", false);
    O = properties.GetBoolean("O", false);
    CC = properties.GetBoolean("CC", false);
    TT = properties.GetBoolean("TT", false);
    P = static_cast<uint8_t>(properties.GetInteger("P", 0));
    for (size_t l = 0; l < RubricListTags.size(); ++l) {
        // Without the tag no list follows in the data, so nothing may be read and the present keys
        // stay. If only QC and PC are set, the first list read goes to fLists[0] and the next one
        // to fLists[2].
        if (!properties.GetBoolean(RubricListTags[l], false)) {
            continue;
        }
        TObjectCollection& list = *fLists[l];
        list.Clear();
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            // Only the key was saved, so the entry has no object.
            list.Add(reader.ReadCodedString(), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------- TReportDynRubric

TReportDynRubric::TReportDynRubric() : TRubric(false), fAccess(std::make_unique<TAuthentication>(1)) {}

TReportDynRubric::~TReportDynRubric() = default;

std::string TReportDynRubric::ClassName() const {
    return "TReportDynRubric";
}

std::unique_ptr<TRubric> TReportDynRubric::Clone() const {
    // The base values stay those of a new dynamic rubric.
    auto copy = std::make_unique<TReportDynRubric>();
    copy->W = W;
    // The access settings are copied into the copy's own object, so later changes to one rubric's
    // filter id do not reach the other.
    fAccess->CopyTo(*copy->fAccess);
    return copy;
}

// The filter, its id and the visitors live in the access settings; this rubric only passes them
// on. The returned filter still belongs to those settings.
TFilter* TReportDynRubric::GetFilter() const {
    return fAccess->RespondentFilter();
}

int32_t TReportDynRubric::GetFilterId() const {
    return fAccess->VisitorFilterId;
}

void TReportDynRubric::SetFilterId(int32_t id) {
    fAccess->VisitorFilterId = id;
}

TObjectCollection& TReportDynRubric::Visitors() {
    return fAccess->Visitors();
}

// AO tells the reader that the access settings follow in their own form. LoadOwnPart does not look
// at U when AO is set; without AO, a missing U would count as true.
void TReportDynRubric::SaveOwnPart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("AO", true);
    properties.SetBoolean("W", W);
    properties.SetBoolean("U", false);
    properties.SaveToWriter(writer);
    fAccess->SaveToWriter(writer);
}

void TReportDynRubric::LoadOwnPart(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool w = properties.GetBoolean("W", false);
    if (properties.GetBoolean("AO", false)) {
        // W is stored only after the settings are read, so a failure here does not change it.
        fAccess->LoadFromReader(reader);
        W = w;
        return;
    }
    // The older layout: the access settings stand in this rubric's own list, and U announces the
    // respondent filter.
    const bool filterByVisitor = properties.GetBoolean("F", false);
    const bool loginRequired = properties.GetBoolean("A", false);
    const auto m = static_cast<uint8_t>(properties.GetInteger("M", 0));
    std::string loginPage = properties.GetString("L", "");
    std::string s = properties.GetString("S", "");
    const bool c = properties.GetBoolean("C", false);
    const bool v = properties.GetBoolean("V", false);
    // An absent id becomes -1 here, not 0 as with the other numbers.
    const int32_t visitorFilterId = properties.GetInteger("I", -1);
    std::unique_ptr<TFilter> filter;
    // The default is true: a list that does not mention U is followed by a filter, and skipping it
    // would shift everything read afterwards.
    if (properties.GetBoolean("U", true)) {
        filter = std::make_unique<TFilter>();
        filter->LoadFromReader(reader);
    }
    W = w;
    fAccess->FilterByVisitor = filterByVisitor;
    fAccess->LoginRequired = loginRequired;
    fAccess->M = m;
    fAccess->LoginPage = std::move(loginPage);
    fAccess->S = std::move(s);
    fAccess->C = c;
    fAccess->V = v;
    fAccess->VisitorFilterId = visitorFilterId;
    // With U false, the filter already held by the access settings stays. The visitors are not
    // touched in this layout either.
    if (filter != nullptr) {
        fAccess->SetRespondentFilter(std::move(filter));
    }
}

namespace {

// Gives each rubric class a maker with the same signature, so that the table below can hold them
// as plain function pointers.
template <class T> std::unique_ptr<TRubric> NewRubric() {
    return std::make_unique<T>();
}

struct TRubricClass {
    std::string_view Name;
    std::unique_ptr<TRubric> (*Make)();
};

// The names must match what ClassName() returns, because that is what a report writes before each
// rubric. A rubric class missing here can be saved but not loaded again.
constexpr TRubricClass RubricClasses[] = {
    {"TDescriptionRubric", NewRubric<TDescriptionRubric>},
    {"TFrontPageRubric", NewRubric<TFrontPageRubric>},
    {"TQuestionVariablesRubric", NewRubric<TQuestionVariablesRubric>},
    {"TReportDynRubric", NewRubric<TReportDynRubric>},
};

} // namespace

// The comparison is exact, including case. An unknown name gives nullptr, which
// TReport::LoadFromReader turns into an EReadError.
std::unique_ptr<TRubric> CreateRubric(std::string_view className) {
    for (const TRubricClass& rubricClass : RubricClasses) {
        if (rubricClass.Name == className) {
            return rubricClass.Make();
        }
    }
    return nullptr;
}

// ------------------------------------------------------------------------------------- TReport

TReport::TReport() : fRubrics(std::make_unique<TObjectCollection>(1)), fOptions(NewReportOptions(nullptr)) {
    fRubrics->Add("TFrontPageRubric", new TFrontPageRubric);
    fRubrics->Add("TDescriptionRubric", new TDescriptionRubric);
    fRubrics->Add("TQuestionVariablesRubric", new TQuestionVariablesRubric);
}

TReport::~TReport() = default;

// Gives nullptr if the object found is not a rubric, so callers have to check the result.
TRubric* TReport::FindRubric(std::string_view className) const {
    return dynamic_cast<TRubric*>(fRubrics->FindByKey(className));
}

// Takes ownership and accepts nullptr; the report is then saved with LO false and without options.
void TReport::SetOptions(std::unique_ptr<TLinguisticOptions> options) {
    fOptions = std::move(options);
}

// BC, HP and LO announce the rubrics, the tail and the options. BC and HP are written as true
// whatever the member HP holds, since this method always writes the rubrics and calls SaveTail.
void TReport::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveHead(writer);
    TPropertyList properties;
    properties.SetString("A", A);
    properties.SetInteger("I", AnalysisFilterID);
    properties.SetString("T", T);
    properties.SetInteger("C", ImageID);
    properties.SetString("H", H);
    properties.SetInteger("R", ID);
    properties.SetBoolean("D", D);
    properties.SetBoolean("Z", Z);
    properties.SetString("U", U);
    properties.SetString("G", G);
    properties.SetString("M", Name);
    properties.SetString("L", L);
    properties.SetBoolean("BC", true);
    properties.SetBoolean("HP", true);
    properties.SetBoolean("LO", fOptions != nullptr);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, fRubrics->Count());
    for (int i = 0; i < fRubrics->Count(); ++i) {
        const auto* rubric = dynamic_cast<const TRubric*>(fRubrics->ObjectAt(i));
        if (rubric == nullptr) {
            // The count is already written, so leaving out an entry would make the reader take the
            // next bytes for a rubric.
            throw Exception("Report rubric cannot be stored: " + fRubrics->KeyAt(i));
        }
        // Writes the class name and not the key; after loading, the class name is the key.
        writer.WriteCodedString(rubric->ClassName());
        rubric->SaveToWriter(writer);
    }
    if (fOptions != nullptr) {
        fOptions->SaveToWriter(writer);
    }
    SaveTail(writer);
}

void TReport::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read into a new report of the same class, then take its values.
    std::unique_ptr<TReport> read = NewOfSameClass();
    TReport& r = *read;
    // Must come before the main list, as SaveHead writes it there. The calls go through the new
    // object, which is of the same class and so reads the right head and tail.
    r.LoadHead(reader);
    TPropertyList properties;
    properties.LoadFromReader(reader);
    r.A = properties.GetString("A", "");
    r.AnalysisFilterID = properties.GetInteger("I", 0);
    r.T = properties.GetString("T", "");
    r.ImageID = properties.GetInteger("C", 0);
    r.H = properties.GetString("H", "");
    r.ID = properties.GetInteger("R", 0);
    r.D = properties.GetBoolean("D", false);
    r.Z = properties.GetBoolean("Z", false);
    r.U = properties.GetString("U", "");
    r.G = properties.GetString("G", "");
    r.Name = properties.GetString("M", "");
    r.L = properties.GetString("L", "");
    // Has to be set before LoadTail, which uses it to decide whether a tail can be read.
    r.HP = properties.GetBoolean("HP", false);
    // Without BC the new report's rubrics would stand in for this one's: keep this one's.
    const bool hasRubrics = properties.GetBoolean("BC", false);
    if (hasRubrics) {
        // The new report already has its default rubrics; without this they would stand beside the
        // loaded ones.
        r.fRubrics->Clear();
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        for (int32_t i = 0; i < count; ++i) {
            std::string className = reader.ReadCodedString();
            std::unique_ptr<TRubric> rubric = CreateRubric(className);
            if (rubric == nullptr) {
                throw EReadError("Unknown rubric class name in report: " + className);
            }
            rubric->LoadFromReader(reader);
            r.fRubrics->Add(std::move(className), rubric.release());
        }
    }
    if (properties.GetBoolean("LO", false)) {
        r.fOptions->LoadFromReader(reader);
    } else {
        // A new report starts with options, so they have to be removed for a form that has none.
        r.fOptions.reset();
    }
    r.LoadTail(reader);
    if (!hasRubrics) {
        // Lends this report's rubrics to the new one, so that the swap in SwapValues brings them
        // back. It must stay behind the last read: an exception after it would destroy the rubrics
        // together with the new report.
        std::swap(r.fRubrics, fRubrics);
    }
    SwapValues(r);
}

// Exchanges what the saved form holds. fSurvey and the two file name fields are not saved, so they
// are left alone and a loaded report keeps its own. Derived classes extend this with their own
// fields.
void TReport::SwapValues(TReport& other) {
    std::swap(ID, other.ID);
    std::swap(Name, other.Name);
    std::swap(ImageID, other.ImageID);
    std::swap(AnalysisFilterID, other.AnalysisFilterID);
    std::swap(A, other.A);
    std::swap(T, other.T);
    std::swap(H, other.H);
    std::swap(U, other.U);
    std::swap(G, other.G);
    std::swap(L, other.L);
    std::swap(D, other.D);
    std::swap(Z, other.Z);
    std::swap(HP, other.HP);
    std::swap(fRubrics, other.fRubrics);
    std::swap(fOptions, other.fOptions);
}

// The copy gets the same ID and survey. Its rubrics are replaced by clones, so the ones its
// constructor added do not appear twice, and entries that are not rubrics are left out, where
// saving would throw.
void TReport::CopyBaseTo(TReport& target) const {
    target.ID = ID;
    target.fSurvey = fSurvey;
    target.Name = Name;
    target.ImageID = ImageID;
    target.AnalysisFilterID = AnalysisFilterID;
    target.A = A;
    target.T = T;
    target.H = H;
    target.U = U;
    target.L = L;
    target.D = D;
    target.Z = Z;
    target.HP = HP;
    target.FileBaseName = FileBaseName;
    target.FileExtension = FileExtension;
    target.fRubrics->Clear();
    for (int i = 0; i < fRubrics->Count(); ++i) {
        const auto* rubric = dynamic_cast<const TRubric*>(fRubrics->ObjectAt(i));
        if (rubric != nullptr) {
            target.fRubrics->Add(fRubrics->KeyAt(i), rubric->Clone().release());
        }
    }
    // A source without options gives a copy with default ones, so the copy is saved with LO true
    // although the source is saved with false.
    target.fOptions = NewReportOptions(fOptions.get());
}

// --------------------------------------------------------------------------------- THTMLReport

THTMLReport::THTMLReport() {
    // Runs after the base constructor, so this becomes the fourth rubric, behind the three default
    // ones.
    AddDynRubric();
}

std::string THTMLReport::ClassName() const {
    return "THTMLReport";
}

std::unique_ptr<TReport> THTMLReport::Clone() const {
    auto copy = std::make_unique<THTMLReport>();
    CopyBaseTo(*copy);
    copy->BU = BU;
    return copy;
}

// Can be nullptr: loading replaces the rubric list, and the loaded data need not contain this
// rubric.
TReportDynRubric* THTMLReport::DynRubric() const {
    return dynamic_cast<TReportDynRubric*>(FindRubric("TReportDynRubric"));
}

// Does nothing if the rubric is present, so it can be called again, for example after loading a
// report without one.
void THTMLReport::AddDynRubric() {
    if (DynRubric() == nullptr) {
        Rubrics().Add("TReportDynRubric", new TReportDynRubric);
    }
}

void THTMLReport::SaveTail(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("BU", BU);
    properties.SaveToWriter(writer);
}

void THTMLReport::LoadTail(TAnsiDecodeReader& reader) {
    // Forms without HP end before this list, so reading on would take bytes that belong to
    // something else. BU then keeps the value of a new report.
    if (!HP) {
        return;
    }
    TPropertyList properties;
    properties.LoadFromReader(reader);
    BU = properties.GetString("BU", "");
}

std::unique_ptr<TReport> THTMLReport::NewOfSameClass() const {
    return std::make_unique<THTMLReport>();
}

void THTMLReport::SwapValues(TReport& other) {
    TReport::SwapValues(other);
    // The cast to a reference throws if the other report is of another class; LoadFromReader
    // passes one from NewOfSameClass, so the classes agree.
    std::swap(BU, dynamic_cast<THTMLReport&>(other).BU);
}

// ------------------------------------------------------------------------------------ TWReport

TWReport::TWReport() {
    // Only a starting value: loading replaces Z with the saved one, or with false if it is
    // missing.
    Z = true;
}

void TWReport::SaveHead(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("G", GFlag);
    properties.SaveToWriter(writer);
}

// The head comes before the main list, so no flag can announce it and it is read unconditionally.
// Its G is a boolean in a list of its own, apart from the text G of the main list.
void TWReport::LoadHead(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    GFlag = properties.GetBoolean("G", false);
}

void TWReport::SwapValues(TReport& other) {
    TReport::SwapValues(other);
    std::swap(GFlag, dynamic_cast<TWReport&>(other).GFlag);
}

TMSWReport::TMSWReport() = default;

std::string TMSWReport::ClassName() const {
    return "TMSWReport";
}

std::unique_ptr<TReport> TMSWReport::Clone() const {
    auto copy = std::make_unique<TMSWReport>();
    CopyBaseTo(*copy);
    // CopyBaseTo knows only the fields of TReport, so the flag from TWReport is copied here.
    copy->GFlag = GFlag;
    return copy;
}

std::unique_ptr<TReport> TMSWReport::NewOfSameClass() const {
    return std::make_unique<TMSWReport>();
}

// A report does not write its own class name, unlike its rubrics, so the caller has to know it
// before loading. Unknown names give nullptr.
std::unique_ptr<TReport> CreateReport(std::string_view className) {
    if (className == "THTMLReport") {
        return std::make_unique<THTMLReport>();
    }
    if (className == "TMSWReport") {
        return std::make_unique<TMSWReport>();
    }
    return nullptr;
}

} // namespace oxbrow
