/*
 * Stores a navigation page as one property list and reads it back, taking both values before it
 * changes the object, so that a failed read leaves the page as it was.
 */
#include "respondents/NavigationPage.h"

#include "Commun/PropertyList.h"

namespace oxbrow {

std::string TNavigationPage::ClassName() const {
    return "TNavigationPage";
}

void TNavigationPage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", PageID);
    properties.SetInteger("N", N);
    properties.SaveToWriter(writer);
}

void TNavigationPage::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t pageId = properties.GetInteger("I", 0);
    const int32_t n = properties.GetInteger("N", 0);
    PageID = pageId;
    // 300 would become 300 - 256 = 44.
    N = static_cast<uint8_t>(n);
}

} // namespace oxbrow
