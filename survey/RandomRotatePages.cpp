/*
 * Stores groups of page ids, reads them back and copies them. A collection can be saved in two
 * ways: SaveToWriter puts a flag B in front and then calls SaveGroups, while SaveGroups alone
 * writes just the count, keys and bodies. Reading mirrors this, with LoadFromReader calling
 * LoadGroups when B is set, so a caller must pair each save method with its own load method.
 */
#include "survey/RandomRotatePages.h"

#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// A group takes at least its key (one string) and its property list ("*" and the count).
constexpr int64_t MinGroupSize = 6;

// Links the class names to factories when the program's static objects are set up. The names are
// the same texts that the ClassName methods return, so a change to one needs the same change to
// the other.
const TModelClassRegistrar registerRotationGroups{
    {"TRandomRotatePages", NewModelObject<TRandomRotatePages>},
    {"TRandomRotatePagesCollec", NewModelObject<TRandomRotatePagesCollec>},
};

} // namespace

// ---------------------------------------------------------------------------------- a group

std::string TRandomRotatePages::ClassName() const {
    return "TRandomRotatePages";
}

std::unique_ptr<TRandomRotatePages> TRandomRotatePages::Copy() const {
    auto copy = std::make_unique<TRandomRotatePages>();
    copy->Name = Name;
    copy->TemplateIDs = TemplateIDs;
    return copy;
}

void TRandomRotatePages::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("N", Name);
    properties.SetString("T", GetCommaText(TemplateIDs));
    properties.SetString("S", GetCommaText(ShuffledIDs));
    properties.SaveToWriter(writer);
}

// The lists are parsed into locals first, so an error in reading or parsing leaves the group with
// its former name and ids.
void TRandomRotatePages::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string name = properties.GetString("N", "");
    TStringList templateIDs = ParseCommaText(properties.GetString("T", ""));
    TStringList shuffledIDs = ParseCommaText(properties.GetString("S", ""));
    Name = std::move(name);
    TemplateIDs = std::move(templateIDs);
    ShuffledIDs = std::move(shuffledIDs);
}

// ---------------------------------------------------------------------------------- the groups

TRandomRotatePagesCollec::TRandomRotatePagesCollec() : TObjectCollection(1) {}

std::string TRandomRotatePagesCollec::ClassName() const {
    return "TRandomRotatePagesCollec";
}

// The result is null when the object at the position is missing or not a group; SaveGroups and
// CopyRandomRotatePagesCollec both allow for that.
TRandomRotatePages* TRandomRotatePagesCollec::GroupAt(int position) const {
    return dynamic_cast<TRandomRotatePages*>(ObjectAt(position));
}

void TRandomRotatePagesCollec::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("B", true);
    properties.SaveToWriter(writer);
    SaveGroups(writer);
}

void TRandomRotatePagesCollec::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    if (properties.GetBoolean("B", false)) {
        LoadGroups(reader);
    }
}

void TRandomRotatePagesCollec::SaveGroups(TAnsiEncodeWriter& writer) const {
    writer.WriteCodedString(IntToStr(Count()));
    // Written in place of a null group, so that the number of bodies agrees with the count.
    const TRandomRotatePages empty;
    for (int i = 0; i < Count(); ++i) {
        writer.WriteCodedString(KeyAt(i));
        const TRandomRotatePages* group = GroupAt(i);
        (group != nullptr ? *group : empty).SaveToWriter(writer);
    }
}

void TRandomRotatePagesCollec::LoadGroups(TAnsiDecodeReader& reader) {
    const int32_t count = StrToInt(reader.ReadCodedString());
    // The count is checked before the loop builds anything: 100 groups, for example, need at least
    // 600 bytes still to read.
    reader.Reader().CheckCount(count, MinGroupSize);
    std::vector<std::pair<std::string, std::unique_ptr<TRandomRotatePages>>> groups;
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto group = std::make_unique<TRandomRotatePages>();
        group->LoadFromReader(reader);
        groups.emplace_back(std::move(key), std::move(group));
    }
    // The old groups go only once all the new ones have been read. From here each group is
    // released to the collection, which owns it.
    Clear();
    for (auto& [key, group] : groups) {
        Add(std::move(key), group.release());
    }
}

std::unique_ptr<TRandomRotatePagesCollec>
CopyRandomRotatePagesCollec(const TRandomRotatePagesCollec& collection) {
    auto copy = std::make_unique<TRandomRotatePagesCollec>();
    for (int i = 0; i < collection.Count(); ++i) {
        const TRandomRotatePages* group = collection.GroupAt(i);
        // A null group stays null under its key, so positions in the copy match those in the
        // source.
        copy->Add(collection.KeyAt(i), group != nullptr ? group->Copy().release() : nullptr);
    }
    return copy;
}

} // namespace oxbrow
