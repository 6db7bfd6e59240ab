#pragma once
// The property list: the scalar properties of a model object as "tag=value" entries kept sorted
// by tag (case-insensitive), saved as the first part of the object's body in the tag form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oxbrow {

class TAnsiEncodeWriter;
class TAnsiDecodeReader;

// Entries "tag=value" kept sorted by tag, equal tags refused. The tag of an entry is its text
// before the first "=" (blanks around it ignored), the value the text after it. Tags compare
// case-insensitively: other signs before digits, digits before letters, letters alphabetical,
// and a tag before every longer tag that begins with it.
class TOptiStringList {
public:
    // Inserts the entry at its sorted place; Exception "DupError in StringList" when its tag is
    // already present. An entry whose tag sorts after the last one (as in a stored list) is
    // appended after one comparison.
    void AddEntry(std::string entry);
    // Binary search by tag; index is the entry's position, or where it would go.
    bool Find(std::string_view tag, size_t& index) const;
    // The text after the first "=" of the entry with that tag; empty when absent.
    std::string ValueOf(std::string_view tag) const;
    // The same text as a view into the list, valid until the list changes.
    std::string_view ValueView(std::string_view tag) const;

    size_t Count() const { return entries_.size(); }
    const std::string& operator[](size_t index) const { return entries_[index].Text; }

private:
    // An entry with where its tag and value lie, found once when the entry is added.
    struct TEntry {
        std::string Text;
        uint32_t TagStart = 0;
        uint32_t TagLength = 0;
        uint32_t ValueStart = 0; // past the first "="; the text's length without "="

        std::string_view Tag() const { return std::string_view(Text).substr(TagStart, TagLength); }
        std::string_view Value() const { return std::string_view(Text).substr(ValueStart); }
    };
    static TEntry MakeEntry(std::string text);

    std::vector<TEntry> entries_;
};

class TPropertyList {
public:
    // Setters raise Exception "Duplicate TAG in Property List : <tag>" for a tag already present
    // (the first value stays).
    void SetInteger(std::string_view tag, int32_t value);        // decimal text
    void SetBoolean(std::string_view tag, bool value);           // "-1" or "0"
    void SetString(std::string_view tag, std::string_view text); // coded; nothing after "=" when empty

    // Each getter gives the default when the tag is absent or its value empty.
    int32_t GetInteger(std::string_view tag, int32_t fallback) const; // EConvertError
    bool GetBoolean(std::string_view tag, bool fallback) const;       // EConvertError
    // Decoded when the value begins with "$" or "&", otherwise as stored.
    std::string GetString(std::string_view tag, std::string_view fallback) const;
    bool HasTag(std::string_view tag) const;

    // "*", the number of entries, then every entry in sorted order, all plain strings.
    void SaveToWriter(TAnsiEncodeWriter& writer) const;
    // Reads that layout or the older one (a coded count, then coded entries), adding each entry.
    void LoadFromReader(TAnsiDecodeReader& reader);

    const TOptiStringList& List() const { return list_; }

private:
    void Add(std::string_view tag, std::string entry);

    TOptiStringList list_;
};

} // namespace oxbrow
