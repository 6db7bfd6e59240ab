#include "Commun/PropertyList.h"

#include <algorithm>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringCoding.h"
#include "Commun/ValueStream.h"

namespace oxbrow {

namespace {

// Sort weight of one tag character: other signs, then digits, then letters (either case), then
// characters of code 128 or more.
int Weight(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return 200 + (c - '0');
    }
    if (c >= 'a' && c <= 'z') {
        return 300 + (c - 'a');
    }
    if (c >= 'A' && c <= 'Z') {
        return 300 + (c - 'A');
    }
    return c < 128 ? c : 400 + c;
}

int CompareTags(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const int d = Weight(static_cast<unsigned char>(a[i])) - Weight(static_cast<unsigned char>(b[i]));
        if (d != 0) {
            return d;
        }
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

std::string_view TrimView(std::string_view text) {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') {
        --last;
    }
    return text.substr(first, last - first);
}

// The tag of an entry: the text before its first "=", trimmed; empty without "=".
std::string_view TagOf(std::string_view entry) {
    const size_t eq = entry.find('=');
    return eq == std::string_view::npos ? std::string_view() : TrimView(entry.substr(0, eq));
}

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

bool TOptiStringList::Find(std::string_view tag, size_t& index) const {
    size_t low = 0;
    size_t high = entries_.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const int c = CompareTags(TagOf(entries_[mid]), tag);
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

void TOptiStringList::AddEntry(std::string entry) {
    size_t index = 0;
    if (Find(TagOf(entry), index)) {
        throw Exception("DupError in StringList");
    }
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

std::string TOptiStringList::ValueOf(std::string_view tag) const {
    size_t index = 0;
    if (!Find(TrimView(tag), index)) {
        return std::string();
    }
    const std::string& entry = entries_[index];
    const size_t eq = entry.find('=');
    return eq == std::string::npos ? std::string() : entry.substr(eq + 1);
}

// ------------------------------------------------------------------------------- TPropertyList

void TPropertyList::Add(std::string_view tag, std::string entry) {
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
    Add(tag, std::string(tag) + (value ? "=-1" : "=0"));
}

void TPropertyList::SetString(std::string_view tag, std::string_view text) {
    Add(tag, std::string(tag) + "=" + EncodeTextSafe(text));
}

int32_t TPropertyList::GetInteger(std::string_view tag, int32_t fallback) const {
    const std::string value = list_.ValueOf(tag);
    return value.empty() ? fallback : StrToInt(value);
}

bool TPropertyList::GetBoolean(std::string_view tag, bool fallback) const {
    const std::string value = list_.ValueOf(tag);
    return value.empty() ? fallback : StrToBool(value);
}

std::string TPropertyList::GetString(std::string_view tag, std::string_view fallback) const {
    std::string value = list_.ValueOf(tag);
    if (value.empty()) {
        return std::string(fallback);
    }
    if (value[0] == '$' || value[0] == '&') {
        return DecodeText(value);
    }
    return value;
}

bool TPropertyList::HasTag(std::string_view tag) const {
    size_t index = 0;
    return list_.Find(TrimView(tag), index);
}

void TPropertyList::SaveToWriter(TAnsiEncodeWriter& writer) const {
    writer.WritePlainString("*");
    writer.WritePlainString(IntToStr(static_cast<int64_t>(list_.Count())));
    for (const std::string& entry : list_.Entries()) {
        writer.WritePlainString(entry);
    }
}

void TPropertyList::LoadFromReader(TAnsiDecodeReader& reader) {
    // Every entry takes at least a type byte and a length byte.
    constexpr int64_t MinEntrySize = 2;
    // The first string is read as a coded string; "*" decodes to itself, so it skips the decoding.
    std::string first = reader.ReadPlainString();
    if (first != "*") {
        first = DecodeText(first);
    }
    if (first == "*") {
        const int32_t count = StrToInt(reader.ReadPlainString());
        reader.Reader().CheckCount(count, MinEntrySize);
        for (int32_t i = 0; i < count; ++i) {
            list_.AddEntry(reader.ReadPlainString());
        }
    } else {
        // The older layout: a coded count, then coded entries.
        const int32_t count = StrToInt(first);
        reader.Reader().CheckCount(count, MinEntrySize);
        for (int32_t i = 0; i < count; ++i) {
            list_.AddEntry(reader.ReadCodedString());
        }
    }
}

} // namespace oxbrow
