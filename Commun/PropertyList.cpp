/*
 * Stores scalar properties as "tag=value" texts in one sorted vector and converts them to and from
 * typed values on access. Setters build the text and hand it to the list, which cuts out the tag
 * once, refuses a duplicate and inserts at the sorted place; getters find the entry by binary
 * search and convert its value part. The binary search holds only while storing, inserting and
 * looking up use the same tag order and the same trimming. Values stay in their coded form inside
 * the list, so saving writes the entries out as they are, and loading puts each one through the
 * same insertion.
 */
#include "Commun/PropertyList.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Sort weight of one tag character: other signs, then digits, then letters (either case), then
// characters of code 128 or more.
constexpr std::array<uint16_t, 256> MakeWeights() {
    // The bands must not overlap: other signs weigh 0 to 127, digits 200 to 209, letters 300 to
    // 325 and codes from 128 up 528 to 655. The largest weight does not fit in a byte, hence
    // uint16_t.
    std::array<uint16_t, 256> weights{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') {
            weights[c] = static_cast<uint16_t>(200 + (c - '0'));
        } else if (c >= 'a' && c <= 'z') {
            weights[c] = static_cast<uint16_t>(300 + (c - 'a'));
        } else if (c >= 'A' && c <= 'Z') {
            // The same weight as the lower-case letter: "a" and "A" both get 300, which is what
            // makes tags case-insensitive.
            weights[c] = static_cast<uint16_t>(300 + (c - 'A'));
        } else {
            // Below 128 the code is its own weight, for example 95 for "_", under every digit.
            // Code 128 gives 528, above the 325 of "z".
            weights[c] = static_cast<uint16_t>(c < 128 ? c : 400 + c);
        }
    }
    return weights;
}

// Computed at compile time, so it is ready before any static object that might build a list.
constexpr std::array<uint16_t, 256> Weights = MakeWeights();

// Negative, zero or positive as a sorts before, with or after b. Digits are compared one by one
// and not as numbers: in "B10" and "B2" the second characters weigh 201 and 202, so "B10" comes
// first.
int CompareTags(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // The casts keep characters of code 128 or more from becoming negative indexes where char
        // is signed. The weights are promoted to int, so the difference can be negative.
        const int d = Weights[static_cast<unsigned char>(a[i])] - Weights[static_cast<unsigned char>(b[i])];
        if (d != 0) {
            return d;
        }
    }
    // Reached when the shorter tag is a prefix of the longer one; the shorter goes first, and only
    // tags of equal length count as equal here.
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// The result is a view into the same characters, which MakeEntry relies on to work out the tag's
// offset. Everything up to code 32 is cut, so tabs and line breaks go as well as spaces.
std::string_view TrimView(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    // Without the cast, accented letters would be negative where char is signed and would be
    // trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    // Comparing with first, not 0, ends the loop for a text of blanks alone, which gives an empty
    // view.
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return text.substr(first, last - first);
}

// Numbers are tried first: 0 is false and any other number true. After that only the words True
// and False are accepted, in either case.
bool StrToBool(const std::string& text) {
    double number = 0;
    if (TryStrToFloat(text, number)) {
        return number != 0;
    }
    if (SameText(text, "True")) {
        return true;
    }
    if (SameText(text, "False")) {
        return false;
    }
    throw EConvertError("'" + text + "' is not a valid boolean value");
}

} // namespace

// ----------------------------------------------------------------------------- TOptiStringList

// The tag of an entry: the text before its first "=", trimmed; empty without "=".
TOptiStringList::TEntry TOptiStringList::MakeEntry(std::string text) {
    TEntry entry;
    const size_t eq = text.find('=');
    if (eq == std::string::npos) {
        // A value start at the very end makes Value() an empty view, and the tag fields keep their
        // zeros, so the tag is empty too.
        entry.ValueStart = static_cast<uint32_t>(text.size());
    } else {
        // Views into text are usable only until text is moved into the entry below.
        const std::string_view whole(text);
        const std::string_view tag = TrimView(whole.substr(0, eq));
        // Offsets are kept instead of views because the characters of a short string can change
        // address when the entry is moved, as happens when the vector grows or inserts. For " ab
        // =5" the "=" is at 4, so the tag starts at 1 with length 2 and the value starts at 5.
        entry.TagStart = static_cast<uint32_t>(tag.data() - whole.data());
        entry.TagLength = static_cast<uint32_t>(tag.size());
        // At most the text's length: for "E=" this is 2, and the value is empty. Later "=" signs
        // belong to the value.
        entry.ValueStart = static_cast<uint32_t>(eq + 1);
    }
    // Must come after the offsets are taken, since tag and whole still point into text until here.
    entry.Text = std::move(text);
    return entry;
}

// Searches the half-open range from low to high: entries before low sort before the tag, entries
// from high on sort after it. The tag is compared as given, while stored tags are trimmed, so
// callers that take a tag from outside trim it first.
bool TOptiStringList::Find(std::string_view tag, size_t& index) const {
    size_t low = 0;
    size_t high = entries_.size();
    while (low < high) {
        // Halving the distance avoids the overflow that low + high could have.
        const size_t mid = low + (high - low) / 2;
        const int c = CompareTags(entries_[mid].Tag(), tag);
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    index = low;
    return false;
}

void TOptiStringList::AddEntry(std::string text) {
    // MakeEntry narrows its offsets to 32 bits; with this limit even the offset past the last
    // character fits.
    if (text.size() > UINT32_MAX) {
        throw Exception("Property list entry too long");
    }
    TEntry entry = MakeEntry(std::move(text));
    // The strict comparison matters: a tag equal to the last one must not be appended, so it falls
    // through to Find, which reports it as a duplicate. This path makes loading a sorted list
    // cheap, as nothing has to be searched or shifted.
    if (entries_.empty() || CompareTags(entries_.back().Tag(), entry.Tag()) < 0) {
        entries_.push_back(std::move(entry));
        return;
    }
    size_t index = 0;
    // Entries without "=" all have the empty tag, so a list can hold only one of them; a second is
    // refused here.
    if (Find(entry.Tag(), index)) {
        throw Exception("DupError in StringList");
    }
    // Find has left in index the place that keeps the order; the entries behind it move up by one.
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

// An absent tag and an entry with an empty value both give an empty view; HasTag tells them apart.
std::string_view TOptiStringList::ValueView(std::string_view tag) const {
    size_t index = 0;
    if (!Find(TrimView(tag), index)) {
        return {};
    }
    return entries_[index].Value();
}

// The copy stays usable after the list changes, unlike the view.
std::string TOptiStringList::ValueOf(std::string_view tag) const {
    return std::string(ValueView(tag));
}

// ------------------------------------------------------------------------------- TPropertyList

void TPropertyList::Add(std::string_view tag, std::string entry) {
    // AddEntry's own message does not name the tag. The setters therefore go through here, where
    // the message gets the tag as the caller spelled it; loading calls AddEntry directly and keeps
    // the short message.
    try {
        list_.AddEntry(std::move(entry));
    } catch (const Exception&) {
        throw Exception("Duplicate TAG in Property List : " + std::string(tag));
    }
}

void TPropertyList::SetInteger(std::string_view tag, int32_t value) {
    Add(tag, std::string(tag) + "=" + IntToStr(value));
}

void TPropertyList::SetBoolean(std::string_view tag, bool value) {
    // These are the two texts that GetBoolean recognises without a conversion.
    Add(tag, std::string(tag) + (value ? "=-1" : "=0"));
}

void TPropertyList::SetString(std::string_view tag, std::string_view text) {
    // The coded text carries its own mark: "Home" is stored as "$Home" and "a&b" as "&a&38;b".
    // GetString decodes by that first character.
    Add(tag, std::string(tag) + "=" + EncodeTextSafe(text));
}

int32_t TPropertyList::GetInteger(std::string_view tag, int32_t fallback) const {
    const std::string_view value = list_.ValueView(tag);
    // Only an absent or empty value gives the default; a text that is not a number raises the
    // conversion error instead.
    return value.empty() ? fallback : StrToInt(value);
}

bool TPropertyList::GetBoolean(std::string_view tag, bool fallback) const {
    const std::string_view value = list_.ValueView(tag);
    if (value.empty()) {
        return fallback;
    }
    // The two values the writer gives, without the general conversion.
    if (value == "-1") {
        return true;
    }
    if (value == "0") {
        return false;
    }
    // Other spellings, such as "1" or "tRUE" in a loaded list, are converted here and raise
    // EConvertError when they are neither a number nor a truth word.
    return StrToBool(std::string(value));
}

std::string TPropertyList::GetString(std::string_view tag, std::string_view fallback) const {
    const std::string_view value = list_.ValueView(tag);
    if (value.empty()) {
        return std::string(fallback);
    }
    // Reading the first character needs the empty value to have been dealt with above. A value
    // without either mark is plain text and is returned unchanged.
    if (value[0] == '$' || value[0] == '&') {
        return DecodeText(value);
    }
    return std::string(value);
}

// True for an entry whose value is empty as well, where the getters would answer with their
// default.
bool TPropertyList::HasTag(std::string_view tag) const {
    size_t index = 0;
    return list_.Find(TrimView(tag), index);
}

void TPropertyList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WritePlainString("*");
    // The reader needs the count to know where the list ends, because it does not read up to the
    // end of the data.
    writer.WritePlainString(IntToStr(static_cast<int64_t>(list_.Count())));
    for (size_t i = 0; i < list_.Count(); ++i) {
        // Sorted order lets the loading side append each entry after one comparison. The values
        // are already coded, so they are written without further coding.
        writer.WritePlainString(list_[i]);
    }
}

// Entries are added to those already in the list; nothing is cleared first. When an entry is
// refused or the data ends early, the ones added before it stay.
void TPropertyList::LoadFromReader(TAnsiDecodeReader& reader) {
    // Every entry takes at least a type byte and a length byte.
    constexpr int64_t MinEntrySize = 2;
    // The first string is read as a coded string; "*" decodes to itself, so it skips the decoding.
    std::string first = reader.ReadPlainString();
    // Text other than a bare "*" is decoded before the layout is chosen, so a coded marker such as
    // "$*" still selects the current layout. In the older layout this string is the count.
    if (first != "*") {
        first = DecodeText(first);
    }
    if (first == "*") {
        const int32_t count = StrToInt(reader.ReadPlainString());
        // Checks the count against the data left before the loop starts, so a damaged count such
        // as 2000000000 raises the read error at once.
        reader.Reader().CheckCount(count, MinEntrySize);
        for (int32_t i = 0; i < count; ++i) {
            // Stored as read, with the value still coded; GetString decodes it when it is asked
            // for.
            list_.AddEntry(reader.ReadPlainString());
        }
    } else {
        // The older layout: a coded count, then coded entries.
        const int32_t count = StrToInt(first);
        reader.Reader().CheckCount(count, MinEntrySize);
        for (int32_t i = 0; i < count; ++i) {
            // Here the coding covers the whole entry, tag included: "$S=$x" enters the list as
            // "S=$x". GetString then decodes the value once more and gives "x".
            list_.AddEntry(reader.ReadCodedString());
        }
    }
}

} // namespace oxbrow
