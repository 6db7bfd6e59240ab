#pragma once
// Whole item trees in the two stream forms, and the record that answer items write before the
// base record.
//
// An item whose class the reader does not know beforehand (a child, a question that another item
// holds, an item of a survey collection) is stored as its class name followed by its own form:
// in the tag form the class name is a coded string, in the fixed-order form a string. The readers
// make the item through CreateDrawingItem and let it read itself; an item whose read fails is
// freed and the error goes to the caller, so no half-read item is handed back.
#include <cstdint>
#include <memory>
#include <string_view>

namespace oxbrow {

class TAnsiDecodeReader;
class TAnsiEncodeWriter;
class TDrawingItem;
class TP_UTF8Reader;
class TP_UTF8Writer;

// ---- Tag form ----
// The class name as a coded string, then the item's tag form with its subtree.
void SaveItemWithClassName(TAnsiEncodeWriter& writer, const TDrawingItem& item);
// Reads what SaveItemWithClassName wrote.
std::unique_ptr<TDrawingItem> LoadItemWithClassName(TAnsiDecodeReader& reader);
// A new item of the class named, filled from its tag form.
std::unique_ptr<TDrawingItem> LoadNewItem(std::string_view className, TAnsiDecodeReader& reader);

// ---- Fixed-order form ----
// The class name as a string, then the item's fixed-order form with its subtree.
void WriteItemWithClassName(TP_UTF8Writer& writer, const TDrawingItem& item);
// Reads what WriteItemWithClassName wrote.
std::unique_ptr<TDrawingItem> ReadItemWithClassName(TP_UTF8Reader& reader);
// A new item of the class named, filled from its fixed-order form.
std::unique_ptr<TDrawingItem> ReadNewItem(std::string_view className, TP_UTF8Reader& reader);

// ---- Answer items ----
// The record an answer item writes before the base record: IA, the answer id. In the fixed-order
// form the answer id is the first integer, before the base part.
void SaveAnswerItemKeys(TAnsiEncodeWriter& writer, int32_t answerId);
// The answer id of that record; 0 when IA is absent or empty.
int32_t LoadAnswerItemKeys(TAnsiDecodeReader& reader);

} // namespace oxbrow
