#pragma once
// The bodies of the fuzz targets (tests/fuzz/). Most read the input as a stream form into an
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

// The input is the text of a formula's lines (a survey's author writes them). Its evaluation must
// end within the run's limits with a result or a status code: true when it gave a code of 0 to 5,
// no result beside a failure code, and took less than FormulaRunCeilingSeconds (far above what the
// run's budget of steps, work and memory lets a run take); a signal ends the process.
bool FormulaRunsWithinItsBounds(const uint8_t* data, size_t size);
inline constexpr int FormulaRunCeilingSeconds = 60;

} // namespace oxbrow::fuzz
