#pragma once
// TTableProperty: which totals a cross tab's unfolded trees make visible and which cells and lines
// its consumers show. Save form: a property list of T, ST, VT, VS, VP; a missing tag reads false.
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "analysis/CrossTabViews.h"

namespace oxbrow {

class TTableProperty : public TModelObject, public IEncodedSerializable, public ITablePropertyView {
public:
    std::string ClassName() const override { return "TTableProperty"; }
    std::unique_ptr<TModelObject> CloneTableProperty() const override;
    std::unique_ptr<TTableProperty> Clone() const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    bool ShowTotals = false;         // T: total nodes are visible
    bool ShowSubTotals = false;      // ST: sub-total nodes are visible
    bool ShowTotalCells = false;     // VT
    bool ShowSubTotalCells = false;  // VS
    bool ShowPopulation = true;      // VP
};

} // namespace oxbrow
