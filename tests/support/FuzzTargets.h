#pragma once
// The bodies of the fuzz targets (tests/fuzz/): each reads the input as a stream form into an
// object that already holds something. A reader of outside data changes nothing when it refuses,
// so after a refusal the object's saved forms must be what they were before. Each gives false
// when a refused read changed the object (the fuzz targets then abort); true otherwise. The unit
// tests run them over seed inputs, so that they are built and sound in every checkout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace oxbrow::fuzz {

// The first byte chooses the item class (of those that are registered, in the factory table's
// order) and the form (its lowest bit: 1 the fixed-order form, 0 the tag form); the other bytes
// are read into an item of that class.
bool ItemFormsKeepRefusedItems(const uint8_t* data, size_t size);
// The first byte's lowest bit chooses the form; the other bytes are read into an attribute list
// that holds one attribute.
bool AttributeListFormsKeepRefusedLists(const uint8_t* data, size_t size);
// The first byte chooses a chart model kind, or a question's computed result (their tag form);
// the other bytes are read into one that already holds a title, a series and its settings.
bool ChartFormsKeepRefusedCharts(const uint8_t* data, size_t size);
// The kinds the first byte of ChartFormsKeepRefusedCharts chooses from, in its order.
const std::vector<std::string>& ChartFormClasses();

} // namespace oxbrow::fuzz
