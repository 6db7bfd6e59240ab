/*
 * Holds the id lists that survey items carry as attributes and moves them to and from two stored
 * forms, a property record with optional strings after it and a plain binary sequence. In both
 * forms the reading method must take the parts in the order the writing method put them. Simple
 * lists travel as one comma text; the per-language lists hold name=value lines, whose value joins
 * an answer id and a text id with an underscore, and can be turned into HTML options. The
 * cascading attribute leaves its storage to an index object. The registrar at the end pairs the
 * strings returned by ClassName with factory functions, so the two have to change together.
 */
#include "styling/IdListAttributes.h"

#include <algorithm>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/IntegerContainers.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "styling/CascadingQuestionIndex.h"

namespace oxbrow {

namespace {

// The least a stored string takes: its type byte and its length byte.
constexpr int64_t MinStringSize = 2;

// ---- The id-list body ----

void SetIdListRecord(TPropertyList& properties, const TStringList& ids) {
    properties.SetString("L", GetCommaText(ids));
}

// The list that an id-list body holds: "L", or the explicit list of the older layout that follows
// the record when "I" is true.
TStringList ReadIdListBody(TAnsiDecodeReader& reader, const TPropertyList& properties) {
    TStringList ids = ParseCommaText(properties.GetString("L", ""));
    // The older list sits directly behind the record, so the record must already have been read
    // from the same reader. SaveIdList never sets "I", which means what it writes comes back
    // through "L" alone.
    if (properties.GetBoolean("I", false)) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // The count comes from the stream, so it is checked before the loop runs on it; with two
        // bytes as the least size of a string, a count of 10 stands for at least 20 bytes.
        reader.Reader().CheckCount(count, MinStringSize);
        // The explicit list replaces whatever "L" held; without the clear the two would be joined.
        ids.clear();
        for (int32_t i = 0; i < count; ++i) {
            ids.push_back(reader.ReadCodedString());
        }
    }
    return ids;
}

void SaveIdList(TAnsiEncodeWriter& writer, const TStringList& ids) {
    TPropertyList properties;
    SetIdListRecord(properties, ids);
    properties.SaveToWriter(writer);
}

TStringList LoadIdList(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return ReadIdListBody(reader, properties);
}

// ---- Name=value entries ----

std::string_view NameOf(std::string_view entry) {
    // Without an equals sign find returns npos and the whole entry is the name, so "5" is named 5
    // and has an empty value.
    return entry.substr(0, entry.find('='));
}

std::string_view ValueOf(std::string_view entry) {
    // Only the first equals sign divides the entry: "a=b=c" has the value "b=c". The result is a
    // view into the entry and ends with it.
    const size_t eq = entry.find('=');
    return eq == std::string_view::npos ? std::string_view() : entry.substr(eq + 1);
}

// The value of the first entry named so; empty when none is.
std::string_view ValueOfName(const TStringList& lines, std::string_view name) {
    for (const std::string& entry : lines) {
        if (NameOf(entry) == name) {
            return ValueOf(entry);
        }
    }
    return std::string_view();
}

// The decimal new id that the map holds for the old id text, or "0".
std::string MappedId(const TIntegerMap& map, std::string_view oldId) {
    // Ids are looked up as text, exactly as they stand in the entry. An id the map lacks becomes
    // "0" and is not kept, so no old id survives a remap.
    return map.ContainsKey(oldId) ? IntToStr(map.ValueOf(oldId)) : std::string("0");
}

TLanguageOptionList* OptionListAt(const TObjectCollection& lists, int position) {
    // The cast is unchecked and relies on each Add to these collections passing a
    // TLanguageOptionList; an object of another type would break the methods that read Lines.
    return static_cast<TLanguageOptionList*>(lists.ObjectAt(position));
}

// Rewrites the value of every entry of every language, keeping the names.
template <class Rewrite> void RewriteValues(const TObjectCollection& lists, const Rewrite& rewrite) {
    for (int i = 0; i < lists.Count(); ++i) {
        for (std::string& entry : OptionListAt(lists, i)->Lines) {
            // The rewritten value is built as its own string before the entry is assigned, because
            // ValueOf and NameOf return views into that same entry. An entry "5" without a value
            // comes out of either remap as "5=0".
            const std::string value = rewrite(ValueOf(entry));
            entry = std::string(NameOf(entry)) + "=" + value;
        }
    }
}

using TPendingLists = std::vector<std::pair<std::string, TStringList>>;

} // namespace

// ----------------------------------------------------------- TmultipleExclusiveChoiceQuestionAttribute

std::string TmultipleExclusiveChoiceQuestionAttribute::ClassName() const {
    return "TmultipleExclusiveChoiceQuestionAttribute";
}

void TmultipleExclusiveChoiceQuestionAttribute::ReplaceAnswerID(int32_t oldId, int32_t newId) {
    // Only the first match is replaced, and the new id goes to the end, so the order changes:
    // replacing 3 by 9 in 1,3,5 gives 1,5,9. If the old id is absent, nothing is added.
    const auto found = std::find(L.begin(), L.end(), IntToStr(oldId));
    if (found != L.end()) {
        L.erase(found);
        L.push_back(IntToStr(newId));
    }
}

bool TmultipleExclusiveChoiceQuestionAttribute::IsExclusive(std::string_view answerId) const {
    // Ids are compared as text, so "03" does not match a stored "3".
    return std::find(L.begin(), L.end(), answerId) != L.end();
}

void TmultipleExclusiveChoiceQuestionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIdList(writer, L);
}

void TmultipleExclusiveChoiceQuestionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    L = LoadIdList(reader);
}

void TmultipleExclusiveChoiceQuestionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // The binary form is the bare comma text with no property record around it, so it cannot be
    // read by LoadFromReader.
    writer.WriteString(GetCommaText(L));
}

void TmultipleExclusiveChoiceQuestionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    L = ParseCommaText(reader.ReadString());
}

std::unique_ptr<TAttribute> TmultipleExclusiveChoiceQuestionAttribute::Clone() const {
    return std::make_unique<TmultipleExclusiveChoiceQuestionAttribute>(*this);
}

// ---------------------------------------------------------------------------- TIDListAttribute

void TIDListAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveIdList(writer, L);
}

void TIDListAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    L = LoadIdList(reader);
}

void TIDListAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(GetCommaText(L));
}

void TIDListAttribute::ReadBinary(TP_UTF8Reader& reader) {
    L = ParseCommaText(reader.ReadString());
}

std::string TAnswerIDListAttribute::ClassName() const {
    return "TAnswerIDListAttribute";
}

std::unique_ptr<TAttribute> TAnswerIDListAttribute::Clone() const {
    // The copy is made with the concrete class, so it keeps its own ClassName and with it the name
    // it is registered under.
    return std::make_unique<TAnswerIDListAttribute>(*this);
}

std::string TQuestionIDListAttribute::ClassName() const {
    return "TQuestionIDListAttribute";
}

std::unique_ptr<TAttribute> TQuestionIDListAttribute::Clone() const {
    return std::make_unique<TQuestionIDListAttribute>(*this);
}

// --------------------------------------------------------------- TDnDRankAnswerIDListAttribute

std::string TDnDRankAnswerIDListAttribute::ClassName() const {
    return "TDnDRankAnswerIDListAttribute";
}

void TDnDRankAnswerIDListAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    SetIdListRecord(properties, L);
    // Rank shares the record with the ids and has to be stored under the same name that
    // LoadFromReader asks for.
    properties.SetInteger("", Rank);
    properties.SaveToWriter(writer);
}

void TDnDRankAnswerIDListAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Rank is held in a local until the ids are in, so if reading an older list throws, both
    // fields keep their former values.
    const int32_t rank = properties.GetInteger("", 0);
    L = ReadIdListBody(reader, properties);
    Rank = rank;
}

void TDnDRankAnswerIDListAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(GetCommaText(L));
    writer.WriteInteger(Rank);
}

void TDnDRankAnswerIDListAttribute::ReadBinary(TP_UTF8Reader& reader) {
    // The ids come first in the stream but are assigned last: a throw while reading the rank then
    // leaves L and Rank as they were.
    TStringList ids = ParseCommaText(reader.ReadString());
    Rank = reader.ReadInteger();
    L = std::move(ids);
}

std::unique_ptr<TAttribute> TDnDRankAnswerIDListAttribute::Clone() const {
    return std::make_unique<TDnDRankAnswerIDListAttribute>(*this);
}

// ------------------------------------------------------------------------ TAnswerListAttribute

std::string TAnswerListAttribute::ClassName() const {
    return "TAnswerListAttribute";
}

void TAnswerListAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // This list is stored under "A", not "L", and its loading does not go through ReadIdListBody,
    // so the older explicit layout does not apply to it.
    properties.SetString("A", GetCommaText(A));
    properties.SaveToWriter(writer);
}

void TAnswerListAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    A = ParseCommaText(properties.GetString("A", ""));
}

void TAnswerListAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteString(GetCommaText(A));
}

void TAnswerListAttribute::ReadBinary(TP_UTF8Reader& reader) {
    A = ParseCommaText(reader.ReadString());
}

std::unique_ptr<TAttribute> TAnswerListAttribute::Clone() const {
    return std::make_unique<TAnswerListAttribute>(*this);
}

// -------------------------------------------------------------------- TSortListByLangAttribute

std::string TLanguageOptionList::ClassName() const {
    // The reported name differs from the C++ type, and the table at the end has no entry for it:
    // these lists are created directly by the attribute that holds them.
    return "TStringList";
}

TSortListByLangAttribute::TSortListByLangAttribute() : fLists(1, false, true, false) {}

TSortListByLangAttribute::~TSortListByLangAttribute() = default;

std::string TSortListByLangAttribute::ClassName() const {
    return "TSortListByLangAttribute";
}

const TStringList* TSortListByLangAttribute::LanguageList(std::string_view language) const {
    // The pointer leads into the stored list, not to a copy. SetLanguageList for the same language
    // changes the lines behind it, and a load that clears fLists ends its validity. An unknown
    // language gives null.
    const auto* list = static_cast<const TLanguageOptionList*>(fLists.FindByKey(language));
    return list != nullptr ? &list->Lines : nullptr;
}

void TSortListByLangAttribute::SetLanguageList(std::string_view language, TStringList lines) {
    if (auto* list = static_cast<TLanguageOptionList*>(fLists.FindByKey(language))) {
        list->Lines = std::move(lines);
        return;
    }
    auto list = std::make_unique<TLanguageOptionList>(std::move(lines));
    fLists.Add(std::string(language), list.get());
    // Released only after Add has returned: if Add throws, the unique_ptr still deletes the list,
    // and without the release the pointer kept in fLists would dangle.
    list.release();
}

void TSortListByLangAttribute::RemapAnswerIDs(const TIntegerMap& answerIds) {
    RewriteValues(fLists, [&](std::string_view value) {
        // Only the part before the first underscore is mapped, and the rest is copied with the
        // underscore: with 12 mapped to 70, "5=12_345" becomes "5=70_345". A value without an
        // underscore is replaced by "0" as a whole.
        const size_t us = value.find('_');
        if (us == std::string_view::npos) {
            return std::string("0");
        }
        return MappedId(answerIds, value.substr(0, us)) + std::string(value.substr(us));
    });
}

void TSortListByLangAttribute::RemapTextIDs(const TIntegerMap& textIds) {
    RewriteValues(fLists, [&](std::string_view value) {
        const size_t us = value.find('_');
        if (us == std::string_view::npos) {
            return std::string("0");
        }
        // The counterpart for the second half: with 345 mapped to 900, "12_345" becomes "12_900",
        // and if 345 is not in the map, "12_0".
        return std::string(value.substr(0, us + 1)) + MappedId(textIds, value.substr(us + 1));
    });
}

bool TSortListByLangAttribute::HasLanguage(std::string_view language) const {
    return fLists.ContainsKey(language);
}

bool TSortListByLangAttribute::AllLanguagesHaveAnswer(int32_t answerId) const {
    // With no languages the loop below would find nothing missing and answer true, so the empty
    // case is settled here.
    if (fLists.Count() == 0) {
        return false;
    }
    const std::string name = IntToStr(answerId);
    for (int i = 0; i < fLists.Count(); ++i) {
        // An entry that is present but has an empty value counts as missing too. A value remapped
        // to "0" is not empty and still counts as present.
        if (ValueOfName(OptionListAt(fLists, i)->Lines, name).empty()) {
            return false;
        }
    }
    return true;
}

std::string TSortListByLangAttribute::GetOptionHtml(std::string_view language, int32_t answerId) const {
    const TStringList* lines = LanguageList(language);
    // One language lacking the answer suppresses the option for all of them, so the languages
    // offer the same set of answers.
    if (lines == nullptr || !AllLanguagesHaveAnswer(answerId)) {
        return std::string();
    }
    const std::string_view value = ValueOfName(*lines, IntToStr(answerId));
    const size_t us = value.find('_');
    // Without an underscore the length is npos, so the whole value is taken as the answer id and
    // the text id stays empty.
    const std::string_view answer = value.substr(0, us);
    const std::string_view text = us == std::string_view::npos ? std::string_view() : value.substr(us + 1);
    std::string html = "<option <#selected ID=";
    // For the value "12_345", 12 goes into both the selected tag and the Value attribute, and 345
    // into the MLText tag. The first closing bracket ends the selected tag, the next one the
    // option's start tag.
    html.append(answer).append("> Value=").append(answer).append("><#MLText IDML=");
    html.append(text).append("></option>\r\n");
    return html;
}

void TSortListByLangAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // "L" announces that a count and the language lists follow the record; LoadFromReader reads on
    // only when it is set.
    properties.SetBoolean("L", true);
    properties.SetInteger("T", T);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(IntToStr(fLists.Count()));
    for (int i = 0; i < fLists.Count(); ++i) {
        writer.WriteCodedString(fLists.KeyAt(i));
        writer.WriteCodedString(GetCommaText(OptionListAt(fLists, i)->Lines));
    }
}

void TSortListByLangAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const auto kind = static_cast<uint8_t>(properties.GetInteger("T", 0));
    // When "L" is not set, nothing more is read: the present lists stay and only T is taken over.
    if (properties.GetBoolean("L", false)) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        // Each language takes two strings, its key and its lines, hence twice the least size: 3
        // languages stand for at least 12 bytes.
        reader.Reader().CheckCount(count, 2 * MinStringSize);
        TPendingLists read;
        for (int32_t i = 0; i < count; ++i) {
            std::string language = reader.ReadCodedString();
            read.emplace_back(std::move(language), ParseCommaText(reader.ReadCodedString()));
        }
        // The old lists are dropped only now, after everything has been read into the pending
        // list, so a throw during reading leaves the attribute as it was.
        fLists.Clear();
        for (auto& [language, lines] : read) {
            auto list = std::make_unique<TLanguageOptionList>(std::move(lines));
            fLists.Add(std::move(language), list.get());
            list.release();
        }
    }
    T = kind;
}

void TSortListByLangAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    // T leads here, then the count, then a key and a comma text for each language. ReadBinary
    // expects this order, with plain integers where the other form writes the count as a string.
    writer.WriteInteger(T);
    writer.WriteInteger(fLists.Count());
    for (int i = 0; i < fLists.Count(); ++i) {
        writer.WriteString(fLists.KeyAt(i));
        writer.WriteString(GetCommaText(OptionListAt(fLists, i)->Lines));
    }
}

void TSortListByLangAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const auto kind = static_cast<uint8_t>(reader.ReadInteger());
    const int32_t count = reader.ReadInteger();
    reader.CheckCount(count, 2 * MinStringSize);
    TPendingLists read;
    for (int32_t i = 0; i < count; ++i) {
        std::string language = reader.ReadString();
        read.emplace_back(std::move(language), ParseCommaText(reader.ReadString()));
    }
    for (auto& [language, lines] : read) {
        auto list = std::make_unique<TLanguageOptionList>(std::move(lines));
        fLists.Add(std::move(language), list.get());
        list.release();
    }
    T = kind;
}

std::unique_ptr<TAttribute> TSortListByLangAttribute::Clone() const {
    // Each language gets a new list object with its own copy of the lines, so later changes to one
    // attribute do not reach the other. Members are carried over one by one, so a field added to
    // the class must be added here as well.
    auto clone = std::make_unique<TSortListByLangAttribute>();
    clone->T = T;
    for (int i = 0; i < fLists.Count(); ++i) {
        auto list = std::make_unique<TLanguageOptionList>(OptionListAt(fLists, i)->Lines);
        clone->fLists.Add(fLists.KeyAt(i), list.get());
        list.release();
    }
    return clone;
}

// ----------------------------------------------------------------- TCascadingQuestionAttribute

TCascadingQuestionAttribute::TCascadingQuestionAttribute()
    : fIndex(std::make_unique<TCascadingQuestionIndex>()) {}

// Defined here because the index header makes the type complete, which deleting an owned object
// requires.
TCascadingQuestionAttribute::~TCascadingQuestionAttribute() = default;

std::string TCascadingQuestionAttribute::ClassName() const {
    return "TCascadingQuestionAttribute";
}

void TCascadingQuestionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    // The index writes the entire content; the attribute adds no record of its own, so the stored
    // layout is decided by the index alone.
    fIndex->SaveToWriter(writer);
}

void TCascadingQuestionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    // Used without a null check, as the constructor creates an index right away. Code that
    // replaces fIndex has to keep it non-null.
    fIndex->LoadFromReader(reader);
}

void TCascadingQuestionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    fIndex->WriteBinary(writer);
}

void TCascadingQuestionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    fIndex->ReadBinary(reader);
}

std::unique_ptr<TAttribute> TCascadingQuestionAttribute::Clone() const {
    auto clone = std::make_unique<TCascadingQuestionAttribute>();
    // The empty index made by the constructor is discarded for a copy, so the clone and the
    // original do not share one index.
    clone->fIndex = fIndex->Clone();
    return clone;
}

// ---------------------------------------------------------------------------------- Registration

const TModelClassRegistrar registerIdListAttributes{
    {"TmultipleExclusiveChoiceQuestionAttribute", NewModelObject<TmultipleExclusiveChoiceQuestionAttribute>},
    {"TAnswerIDListAttribute", NewModelObject<TAnswerIDListAttribute>},
    {"TQuestionIDListAttribute", NewModelObject<TQuestionIDListAttribute>},
    {"TDnDRankAnswerIDListAttribute", NewModelObject<TDnDRankAnswerIDListAttribute>},
    {"TAnswerListAttribute", NewModelObject<TAnswerListAttribute>},
    {"TSortListByLangAttribute", NewModelObject<TSortListByLangAttribute>},
    {"TCascadingQuestionAttribute", NewModelObject<TCascadingQuestionAttribute>},
};

} // namespace oxbrow
