#pragma once
// TNavigationPage: a navigation page named by a campaign or a quota, kept as the server sends it
// and written back unchanged. Lists of them are keyed by the page id in decimal.
//
// Tag form: one property list I, N; absent tags read as 0. N keeps its low 8 bits.
#include <cstdint>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TNavigationPage : public TModelObject, public IEncodedSerializable {
public:
    TNavigationPage() = default;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t PageID = 0; // I
    uint8_t N = 0;      // N
};

} // namespace oxbrow
