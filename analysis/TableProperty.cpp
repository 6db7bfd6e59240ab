/*
 * Copies, saves and reloads the five display switches of a table. Saving and loading go through a
 * property list with one short key per switch, and a registrar makes the class creatable by name.
 */
#include "analysis/TableProperty.h"

#include "Commun/PropertyList.h"

namespace oxbrow {

namespace {
const TModelClassRegistrar registerTableProperty{
    {"TTableProperty", NewModelObject<TTableProperty>},
};
} // namespace

std::unique_ptr<TModelObject> TTableProperty::CloneTableProperty() const {
    return Clone();
}

std::unique_ptr<TTableProperty> TTableProperty::Clone() const {
    // Switches are copied one by one, so a new one must be added here as well as in the save and
    // load methods.
    auto copy = std::make_unique<TTableProperty>();
    copy->ShowTotals = ShowTotals;
    copy->ShowSubTotals = ShowSubTotals;
    copy->ShowTotalCells = ShowTotalCells;
    copy->ShowSubTotalCells = ShowSubTotalCells;
    copy->ShowPopulation = ShowPopulation;
    return copy;
}

void TTableProperty::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // These keys are the stored form and must match those read in LoadFromReader; a renamed key
    // would make earlier data read as false.
    properties.SetBoolean("T", ShowTotals);
    properties.SetBoolean("ST", ShowSubTotals);
    properties.SetBoolean("VT", ShowTotalCells);
    properties.SetBoolean("VS", ShowSubTotalCells);
    properties.SetBoolean("VP", ShowPopulation);
    properties.SaveToWriter(writer);
}

void TTableProperty::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A missing key gives false, not the value the object had before. Assignment waits until all
    // five are read, so an exception while reading leaves the object unchanged.
    const bool t = properties.GetBoolean("T", false);
    const bool st = properties.GetBoolean("ST", false);
    const bool vt = properties.GetBoolean("VT", false);
    const bool vs = properties.GetBoolean("VS", false);
    const bool vp = properties.GetBoolean("VP", false);
    ShowTotals = t;
    ShowSubTotals = st;
    ShowTotalCells = vt;
    ShowSubTotalCells = vs;
    ShowPopulation = vp;
}

} // namespace oxbrow
