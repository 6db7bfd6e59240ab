/*
 * Stores and restores an item with its subtree in the tag form or the fixed-order form, with the
 * class name in front so that the reader knows what to create. The item writes and reads its own
 * content. Each call holds a depth guard while the item works, so nested items add up on the
 * thread until the limit throws.
 */
#include "items/ItemStreams.h"

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "items/ItemStreamDepth.h"

namespace oxbrow {

void SaveItemWithClassName(TAnsiEncodeWriter& writer, const TDrawingItem& item) {
    const TItemDepthGuard<EStreamError> depth;
    writer.WriteCodedString(item.ClassName());
    item.SaveToWriter(writer);
}

std::unique_ptr<TDrawingItem> LoadItemWithClassName(TAnsiDecodeReader& reader) {
    // No guard is taken here, because LoadNewItem takes it; a second one would count the same item
    // twice.
    const std::string className = reader.ReadCodedString();
    return LoadNewItem(className, reader);
}

std::unique_ptr<TDrawingItem> LoadNewItem(std::string_view className, TAnsiDecodeReader& reader) {
    const TItemDepthGuard<EReadError> depth;
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    item->LoadFromReader(reader); // a failure frees the item
    return item;
}

void WriteItemWithClassName(TP_UTF8Writer& writer, const TDrawingItem& item) {
    const TItemDepthGuard<EStreamError> depth;
    writer.WriteString(item.ClassName());
    item.WriteBinary(writer);
}

std::unique_ptr<TDrawingItem> ReadItemWithClassName(TP_UTF8Reader& reader) {
    const std::string className = reader.ReadString();
    return ReadNewItem(className, reader);
}

std::unique_ptr<TDrawingItem> ReadNewItem(std::string_view className, TP_UTF8Reader& reader) {
    // Taken before the item is created, so a tree that is too deep fails without making another
    // object.
    const TItemDepthGuard<EReadError> depth;
    std::unique_ptr<TDrawingItem> item = CreateDrawingItem(className);
    item->ReadBinary(reader); // a failure frees the item
    return item;
}

void SaveAnswerItemKeys(TAnsiEncodeWriter& writer, int32_t answerId) {
    TPropertyList properties;
    properties.SetInteger("IA", answerId);
    properties.SaveToWriter(writer);
}

int32_t LoadAnswerItemKeys(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    // Consumes the whole record, unknown keys included, so the reader then stands at the base
    // record.
    properties.LoadFromReader(reader);
    return properties.GetInteger("IA", 0);
}

} // namespace oxbrow
