/*
 * Saves and loads the display settings of a question's result: graph, data table, detail keys and
 * data view. Each object writes a list of tagged properties first and its variable-length parts
 * after it, with boolean tags telling the loader which parts follow. Loaders must therefore read
 * the parts in the order in which the savers wrote them. TQuestionComputedResult joins the pieces
 * into one stream, and the larger loaders work on copies so that a failed read changes nothing.
 */
#include "analysis/DisplayProperties.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"

namespace oxbrow {

namespace {

// Links each class name to a function that makes the object, while static objects are being
// initialised. The names are lookup keys, so a renamed class needs its old key for as long as
// anything asks for it.
const TModelClassRegistrar registerDisplayProperties{
    {"TGraphProperties", NewModelObject<TGraphProperties>},
    {"TDataTabProperties", NewModelObject<TDataTabProperties>},
    {"TDetailProperties", NewModelObject<TDetailProperties>},
    {"TQuestionComputedResult", NewModelObject<TQuestionComputedResult>},
};

// A stored entry takes at least its property list ("*" and the count).
constexpr int64_t MinEntrySize = 4;

// Keeps the low eight bits only: 256 becomes 0 and -1 becomes 255. The fallback goes through the
// same cast.
uint8_t Byte(const TPropertyList& properties, std::string_view tag, int32_t fallback) {
    return static_cast<uint8_t>(properties.GetInteger(tag, fallback));
}

// The count is stored as decimal text. CheckCount gets it with the smallest entry size before a
// caller starts to read entries.
int32_t ReadCount(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    reader.Reader().CheckCount(count, MinEntrySize);
    return count;
}

// An empty list still writes its count, "0", so a loader told that the list is there finds
// something to read.
template <class T> void SaveList(TAnsiEncodeWriter& writer, const std::vector<T>& list) {
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(list.size())));
    for (const T& entry : list) {
        entry.SaveToWriter(writer);
    }
}

// The mirror of SaveList; T needs a default constructor. The list is local, so an exception
// halfway through drops the entries read so far and leaves the caller's own list alone.
template <class T> std::vector<T> LoadList(TAnsiDecodeReader& reader) {
    std::vector<T> list;
    const int32_t count = ReadCount(reader);
    for (int32_t i = 0; i < count; ++i) {
        T entry;
        entry.LoadFromReader(reader);
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace

void TGraphColor::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("Z", Z);
    properties.SetInteger("C", C);
    properties.SaveToWriter(writer);
}

void TGraphColor::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read before either field is assigned: if the conversion throws, Z still has its old value.
    const int32_t c = properties.GetInteger("C", 0);
    Z = properties.GetString("Z", "");
    C = c;
}

void TGraphLabel::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("D", D);
    properties.SetString("T", T);
    properties.SaveToWriter(writer);
}

void TGraphLabel::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    D = properties.GetString("D", "");
    T = properties.GetString("T", "");
}

// Fills the caller's property list, to which the derived classes add their own tags. A new tag
// here must differ from theirs, such as "G", "CL" or "LTG".
void TGraphDataProperties::SaveBase(TPropertyList& properties) const {
    properties.SetBoolean("T", T);
    properties.SetBoolean("P", P);
    properties.SetBoolean("PW", PW);
    properties.SetBoolean("N", N);
    properties.SetBoolean("DN", DN);
    properties.SetInteger("LN", LN);
    properties.SetInteger("O", O);
    properties.SetInteger("C", C);
    properties.SetBoolean("QR", QR);
    properties.SetBoolean("QA", QA);
    properties.SetBoolean("CN", CN);
    properties.SetBoolean("CDN", CDN);
    properties.SetInteger("CLN", CLN);
    properties.SetInteger("CO", CO);
    properties.SetInteger("CC", CC);
    properties.SetInteger("GL", GL);
    properties.SetInteger("TF", TF);
    properties.SetBoolean("TC", TC);
    properties.SetString("GT", GT);
}

// Assigns field by field with no way back if a value throws, so the callers run it on a copy.
void TGraphDataProperties::LoadBase(const TPropertyList& properties) {
    T = properties.GetBoolean("T", false);
    P = properties.GetBoolean("P", false);
    PW = properties.GetBoolean("PW", false);
    N = properties.GetBoolean("N", false);
    DN = properties.GetBoolean("DN", false);
    LN = properties.GetInteger("LN", 0);
    O = Byte(properties, "O", 0);
    C = Byte(properties, "C", 0);
    QR = properties.GetBoolean("QR", false);
    QA = properties.GetBoolean("QA", false);
    // These five tags fall back on the field's present value, not on a fixed default. If CLN is 3
    // and the stored list has no "CLN", it stays 3, whereas a missing "LN" resets LN to 0.
    CN = properties.GetBoolean("CN", CN);
    CDN = properties.GetBoolean("CDN", CDN);
    CLN = properties.GetInteger("CLN", CLN);
    CO = Byte(properties, "CO", CO);
    CC = Byte(properties, "CC", CC);
    GL = Byte(properties, "GL", 0);
    TF = Byte(properties, "TF", 0);
    TC = properties.GetBoolean("TC", false);
    GT = properties.GetString("GT", "");
}

// Writes no flags of its own: the caller must already have saved "CL" and "CT" as true in its
// property list.
void TGraphDataProperties::SaveLabels(TAnsiEncodeWriter& writer) const {
    SaveList(writer, FirstLabels);
    SaveList(writer, SecondLabels);
}

void TGraphDataProperties::LoadLabels(TAnsiDecodeReader& reader) {
    std::vector<TGraphLabel> first = LoadList<TGraphLabel>(reader);
    std::vector<TGraphLabel> second = LoadList<TGraphLabel>(reader);
    FirstLabels = std::move(first);
    SecondLabels = std::move(second);
}

void TGraphProperties::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    SaveBase(properties);
    properties.SetInteger("G", G);
    properties.SetInteger("W", W);
    properties.SetInteger("H", H);
    properties.SetBoolean("V", V);
    properties.SetBoolean("B", B);
    properties.SetInteger("GD", GD);
    properties.SetInteger("SC", SC);
    properties.SetInteger("EC", EC);
    properties.SetBoolean("L", L);
    properties.SetInteger("LD", LD);
    properties.SetBoolean("LB", LB);
    properties.SetInteger("LBD", LBD);
    properties.SetInteger("ALD", ALD);
    properties.SetInteger("GC", GC);
    properties.SetInteger("CU", CU);
    properties.SetInteger("GA", GA);
    properties.SetInteger("SN", SN);
    properties.SetInteger("SX", SX);
    properties.SetInteger("SU", SU);
    // Set even when the lists are empty, because their counts are written anyway. "CG" announces
    // Colors, "CL" FirstLabels and "CT" SecondLabels, in that order.
    properties.SetBoolean("CG", true);
    properties.SetBoolean("CL", true);
    properties.SetBoolean("CT", true);
    properties.SaveToWriter(writer);
    SaveList(writer, Colors);
    SaveLabels(writer);
}

void TGraphProperties::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read into a copy: a part or value that does not read leaves the properties as they were.
    TGraphProperties read = *this;
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::vector<TGraphColor> colors;
    // The flag decides whether the reader moves at all. Reading a list that was not written would
    // consume the data of the next part.
    if (properties.GetBoolean("CG", false)) {
        colors = LoadList<TGraphColor>(reader);
    }
    // Without the flag the copy keeps the labels it took from this object; a stored "0" count, by
    // contrast, empties them.
    if (properties.GetBoolean("CL", false)) {
        read.FirstLabels = LoadList<TGraphLabel>(reader);
    }
    if (properties.GetBoolean("CT", false)) {
        read.SecondLabels = LoadList<TGraphLabel>(reader);
    }
    read.LoadBase(properties);
    read.G = Byte(properties, "G", 0);
    // A missing width or height becomes -1, not 0.
    read.W = properties.GetInteger("W", -1);
    read.H = properties.GetInteger("H", -1);
    read.V = properties.GetBoolean("V", false);
    read.B = properties.GetBoolean("B", false);
    read.GD = Byte(properties, "GD", 0);
    read.SC = properties.GetInteger("SC", 0);
    read.EC = properties.GetInteger("EC", 0);
    read.L = properties.GetBoolean("L", false);
    read.LD = Byte(properties, "LD", 0);
    read.LB = properties.GetBoolean("LB", false);
    read.LBD = Byte(properties, "LBD", 0);
    // The fallback of -1 passes through Byte, so a missing tag leaves 255 here.
    read.ALD = Byte(properties, "ALD", -1);
    read.GC = Byte(properties, "GC", 0);
    read.CU = properties.GetInteger("CU", -1);
    read.GA = Byte(properties, "GA", 0);
    read.SN = properties.GetInteger("SN", 0);
    read.SX = properties.GetInteger("SX", 100);
    read.SU = properties.GetInteger("SU", 1);
    // Tested again so that a form without colours keeps the present ones instead of taking the
    // empty local list.
    if (properties.GetBoolean("CG", false)) {
        read.Colors = std::move(colors);
    }
    *this = std::move(read);
}

void TDataTabProperties::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    SaveBase(properties);
    properties.SetBoolean("LTG", LTG);
    // There is no "CG" here, as this class writes no colour list; the two label lists follow the
    // properties directly.
    properties.SetBoolean("CL", true);
    properties.SetBoolean("CT", true);
    properties.SaveToWriter(writer);
    SaveLabels(writer);
}

void TDataTabProperties::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read into a copy: a part or value that does not read leaves the properties as they were.
    TDataTabProperties read = *this;
    // The labels stand in the stream right after the properties, so they are read before any field
    // is set. A missing flag keeps the labels of the copy.
    if (properties.GetBoolean("CL", false)) {
        read.FirstLabels = LoadList<TGraphLabel>(reader);
    }
    if (properties.GetBoolean("CT", false)) {
        read.SecondLabels = LoadList<TGraphLabel>(reader);
    }
    read.LoadBase(properties);
    read.LTG = properties.GetBoolean("LTG", false);
    *this = std::move(read);
}

void TDetailProperties::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Announces the key list that follows the properties; it is set even when Keys is empty.
    properties.SetBoolean("C", true);
    properties.SetString("N", N);
    properties.SetInteger("O", O);
    properties.SetInteger("F", F);
    properties.SaveToWriter(writer);
    // The keys are plain strings without a SaveToWriter, so the count and the entries are written
    // here and not by SaveList.
    writer.WriteCodedString(IntToStr(static_cast<int64_t>(Keys.size())));
    for (const std::string& key : Keys) {
        writer.WriteCodedString(key);
    }
}

void TDetailProperties::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::vector<std::string> keys;
    // Without the flag, keys stays empty and Keys is cleared below, unlike the label lists, which
    // keep their old content.
    if (properties.GetBoolean("C", false)) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // A key is one coded string, not a property list, hence a smallest size of 1 instead of
        // MinEntrySize.
        reader.Reader().CheckCount(count, 1);
        for (int32_t i = 0; i < count; ++i) {
            keys.push_back(reader.ReadCodedString());
        }
    }
    // The numbers are converted before the first assignment, so one that throws leaves all four
    // fields as they were.
    const int32_t o = properties.GetInteger("O", 1);
    const int32_t f = properties.GetInteger("F", 0);
    N = properties.GetString("N", "");
    O = o;
    F = f;
    Keys = std::move(keys);
}

// The class is looked up by name and need not be registered. A null object and one without an
// encoded form both fail the cast and throw; otherwise the caller owns a view that can be saved
// and loaded.
std::unique_ptr<TModelObject> MakeDataView() {
    std::unique_ptr<TModelObject> view = CreateModelObject("TDataView");
    if (dynamic_cast<IEncodedSerializable*>(view.get()) == nullptr) {
        throw Exception("No data view class is installed");
    }
    return view;
}

TQuestionComputedResult::TQuestionComputedResult(TDrawingItem* question) : Question(question) {
    const bool single = question != nullptr && (IsItemOfClass(question, "TSingleChoiceQuestionItem") ||
                                                IsItemOfClass(question, "TSingleChoicePlusOtherQuestionItem"));
    // The two single-choice classes start with 0. Every other question starts with 2, and so does
    // a null one, for which the class checks are skipped.
    Graph.G = single ? 0 : 2;
    // Checked first because MakeDataView may throw: without the class the result is still built,
    // with a null DataView.
    if (FindModelClass("TDataView") != nullptr) {
        DataView = MakeDataView();
    }
}

TQuestionComputedResult::~TQuestionComputedResult() = default;

void TQuestionComputedResult::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("G", true);
    properties.SetBoolean("DT", true);
    // No detail part is written, but the loader still accepts one.
    properties.SetBoolean("D", false);
    // Must agree with the test below, since the loader expects a view exactly when this is true.
    properties.SetBoolean("V", DataView != nullptr);
    properties.SaveToWriter(writer);
    Graph.SaveToWriter(writer);
    DataTab.SaveToWriter(writer);
    if (DataView != nullptr) {
        dynamic_cast<const IEncodedSerializable&>(*DataView).SaveToWriter(writer);
    }
}

void TQuestionComputedResult::LoadFromReader(TAnsiDecodeReader& reader) {
    // Read aside; the result changes only once its whole form was read.
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Starts from the present settings, because the graph loader keeps some of them when their
    // tags are missing, and a form without "G" keeps them all.
    TGraphProperties graph = Graph;
    if (properties.GetBoolean("G", false)) {
        graph.LoadFromReader(reader);
    }
    TDataTabProperties dataTab = DataTab;
    if (properties.GetBoolean("DT", false)) {
        dataTab.LoadFromReader(reader);
    }
    if (properties.GetBoolean("D", false)) {
        // The part has to be read although its content is thrown away: the data view comes after
        // it in the stream.
        TDetailProperties dropped;
        dropped.LoadFromReader(reader);
    }
    std::unique_ptr<TModelObject> view;
    if (properties.GetBoolean("V", false)) {
        // A form that holds a view needs the class to be registered; otherwise this throws, and
        // Graph, DataTab and DataView remain unchanged.
        view = MakeDataView();
        dynamic_cast<IEncodedSerializable&>(*view).LoadFromReader(reader);
    }
    Graph = std::move(graph);
    DataTab = std::move(dataTab);
    // A form without a view leaves the present one in place and does not clear it.
    if (view != nullptr) {
        DataView = std::move(view);
    }
}

} // namespace oxbrow
