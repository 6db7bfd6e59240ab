/*
 * Implements the settings objects that survey items carry: they write themselves in a tagged form
 * and a fixed-order form, read both back and clone themselves. The tagged form puts a property
 * list first, and a filter or formula follows it where the class has one; the fixed-order form has
 * no names, so its reader must mirror its writer call for call. Id lists travel as comma text in
 * both forms and in clones. The rotation code also reseeds the process-wide random generator,
 * draws without replacement, and checks that the listed children have equal sizes. Renumbering an
 * id edits the stored lists in place.
 */
#include "styling/LogicAttributes.h"

#include <algorithm>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/DateTime.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/Random.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "respondents/AnswerIntakeViews.h"
#include "styling/ModelPartHolder.h"
#include "styling/StoredFloat.h"
#include "survey/ExpressionContext.h"
#include "survey/Filter.h"

// Every reader below reads the whole body into locals (and new parts) first and changes the
// attribute only once all of it has been read, so that a body that fails half-way leaves the
// attribute as it was.

namespace oxbrow {

namespace {

// Registration happens as a side effect of building this constant during static initialization. A
// name here has to equal the text its class returns from ClassName(), and a new attribute class
// needs its own entry to be created by name.
const TModelClassRegistrar registerLogicAttributes{
    {"TQuestionCodedAttribute", NewModelObject<TQuestionCodedAttribute>},
    {"TQuestionConditionAttribute", NewModelObject<TQuestionConditionAttribute>},
    {"TMultipleImageConditionAttribute", NewModelObject<TMultipleImageConditionAttribute>},
    {"TQuestionComputedNumericAttribute", NewModelObject<TQuestionComputedNumericAttribute>},
    {"TFormulaAttribute", NewModelObject<TFormulaAttribute>},
    {"TRandomRotateChildAttribute", NewModelObject<TRandomRotateChildAttribute>},
    {"TGotoPageAttribute", NewModelObject<TGotoPageAttribute>},
};

// Consumes just the property list, which leaves the reader at whatever the writer put next.
// Classes with a filter or formula rely on this and read that part straight afterwards from the
// same reader.
TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

// The new filter reaches the caller only after its load has returned. If the load throws, the
// unique_ptr frees the partly read filter and the attribute keeps its old one.
std::unique_ptr<TFilter> ReadFilter(TAnsiDecodeReader& reader) {
    auto filter = std::make_unique<TFilter>();
    filter->LoadFromReader(reader);
    return filter;
}

// ---- Random rotation ----

// Reseeds the process-wide generator from the caller's seed and the clock: seed times the
// milliseconds since the start of the current hour, as a 32-bit product.
void ReseedForRotation(int32_t seed) {
    uint16_t hour = 0;
    uint16_t minute = 0;
    uint16_t second = 0;
    uint16_t millisecond = 0;
    DecodeTime(Now(), hour, minute, second, millisecond);
    // At most 3,599,999. At two minutes, 3 seconds and 4 milliseconds past the hour it is (2 * 60
    // + 3) * 1000 + 4 = 123004, so a seed of 10 gives 1230040.
    const uint32_t sinceHour = (static_cast<uint32_t>(minute) * 60U + second) * 1000U + millisecond;
    // Both factors are unsigned so that a negative seed or a large product wraps modulo 2^32
    // instead of overflowing a signed integer. Wrapping can start at a seed of 1194 late in the
    // hour.
    SetRandSeed(static_cast<uint32_t>(seed) * sinceHour);
}

// The cast gives null for an object that is no drawing item, so such an id is treated like one
// without an item.
const TDrawingItem* ItemOf(const TObjectCollection& items, std::string_view key) {
    return dynamic_cast<const TDrawingItem*>(items.FindByKey(key));
}

// Whether the listed items all have the size of their predecessor in the list; ids without an
// item are passed over.
bool SameSizes(const TStringList& ids, const TObjectCollection& items) {
    // Equality carries along the chain, so comparing neighbours is enough to prove that the found
    // items all share one size. With no item or a single one there is nothing to compare and the
    // result is true.
    const TDrawingItem* previous = nullptr;
    for (const std::string& id : ids) {
        const TDrawingItem* item = ItemOf(items, id);
        if (item == nullptr) {
            continue;
        }
        if (previous != nullptr) {
            const TRect a = previous->GetAbsoluteRect();
            const TRect b = item->GetAbsoluteRect();
            // Only width and height count; two items at different positions still match.
            // Rectangles of 10 to 60 and 200 to 250 are both 50 wide.
            if (a.Right - a.Left != b.Right - b.Left || a.Bottom - a.Top != b.Bottom - b.Top) {
                return false;
            }
        }
        previous = item;
    }
    return true;
}

// The ids of the list that name an item of the collection, in the list's order.
TStringList ListedIn(const TStringList& ids, const TObjectCollection& items) {
    TStringList kept;
    for (const std::string& id : ids) {
        if (items.ContainsKey(id)) {
            kept.push_back(id);
        }
    }
    return kept;
}

// Walks depth first, adding an item before its children. The walk goes on below a question too, so
// questions nested inside questions are collected as well.
void CollectQuestionTree(const TDrawingItem& item, TObjectCollection& target) {
    if (const auto* question = dynamic_cast<const IConditionQuestionItem*>(&item)) {
        // The collection takes non-const pointers, hence the cast. The callers in this unit only
        // look up and measure the items through it.
        target.Add(IntToStr(question->GetQuestionID()), const_cast<TDrawingItem*>(&item));
    }
    for (int i = 0; i < item.ChildCount(); ++i) {
        CollectQuestionTree(*item.GetChild(i), target);
    }
}

// The questions of a page keyed by their id text: the page's own collection, or, for an item that
// is no page, every question of its subtree.
void CollectPageQuestions(const TDrawingItem& pageItem, TObjectCollection& target) {
    if (const auto* page = dynamic_cast<const ILogicPageItem*>(&pageItem)) {
        page->CollectQuestions(target, false);
    } else {
        CollectQuestionTree(pageItem, target);
    }
}

// A question that lacks the intake view adds nothing to the target. The rotation checks then find
// no listed answer, report equal sizes, and the non-const one also empties S.
void CollectOfferedAnswers(const TDrawingItem& question, TObjectCollection& target) {
    if (const auto* view = dynamic_cast<const IAnswerIntakeQuestionView*>(&question)) {
        view->CollectSelectableAnswers(target);
    }
}

} // namespace

// ---- TQuestionCodedAttribute ---------------------------------------------------------------

std::string TQuestionCodedAttribute::ClassName() const {
    return "TQuestionCodedAttribute";
}

void TQuestionCodedAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("C", GetCommaText(Codes));
    properties.SetBoolean("AA", AA);
    properties.SaveToWriter(writer);
}

void TQuestionCodedAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    TStringList codes = ParseCommaText(properties.GetString("C", ""));
    // The fallback equals the member's initial value, so a list saved without "AA" loads like a
    // new attribute.
    const bool aa = properties.GetBoolean("AA", true);
    Codes = std::move(codes);
    AA = aa;
}

void TQuestionCodedAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(AA);
    writer.WriteString(GetCommaText(Codes));
}

// Reads in the order WriteBinary writes, the flag before the codes; the values carry no names that
// could reveal a swap.
void TQuestionCodedAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool aa = reader.ReadBoolean();
    TStringList codes = ParseCommaText(reader.ReadString());
    AA = aa;
    Codes = std::move(codes);
}

std::unique_ptr<TAttribute> TQuestionCodedAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionCodedAttribute>();
    // Goes through the comma text, so the clone holds the list that a save and reload would
    // produce.
    clone->Codes = ParseCommaText(GetCommaText(Codes));
    clone->AA = AA;
    return clone;
}

// Returns the first match. An entry such as "12=" yields the same empty text as a missing one,
// which is why HasCode and GetCode treat both as having no code.
std::string TQuestionCodedAttribute::ValueOf(int32_t id) const {
    const std::string name = IntToStr(id);
    for (const std::string& entry : Codes) {
        const size_t equals = entry.find('=');
        // The length test makes the whole name match, not just a prefix. For id 12, "12=3.5" has
        // its sign at 2 and matches, while "120=1" has it at 3 and does not.
        if (equals != std::string::npos && entry.compare(0, equals, name) == 0 && equals == name.size()) {
            return entry.substr(equals + 1);
        }
    }
    return {};
}

void TQuestionCodedAttribute::SetCode(int32_t id, double code) {
    const std::string name = IntToStr(id);
    std::string entry = name + "=" + StoredFloatToText(code);
    for (std::string& existing : Codes) {
        const size_t equals = existing.find('=');
        // An entry without a sign gives npos, which never equals the name's length, so it is
        // passed over and left as it is.
        if (equals == name.size() && existing.compare(0, equals, name) == 0) {
            existing = std::move(entry);
            return;
        }
    }
    Codes.push_back(std::move(entry));
}

bool TQuestionCodedAttribute::HasCode(int32_t id) const {
    return !ValueOf(id).empty();
}

// Throws in exactly the cases where HasCode returns false, so callers that expect gaps should ask
// HasCode first.
double TQuestionCodedAttribute::GetCode(int32_t id) const {
    const std::string value = ValueOf(id);
    if (value.empty()) {
        throw Exception("Unexpected IDAnswerItem in TQuestionCodedAttribute.GetCode");
    }
    return StoredTextToFloat(value);
}

void TQuestionCodedAttribute::ReplaceAnswerID(int32_t oldId, int32_t newId) {
    // Copied out before the erase below, because the entry that holds the text is about to
    // disappear.
    const std::string value = ValueOf(oldId);
    if (value.empty()) {
        return;
    }
    const std::string name = IntToStr(oldId);
    // Removes every entry with the old name, although only the first one's value is carried over.
    std::erase_if(Codes, [&name](const std::string& entry) {
        const size_t equals = entry.find('=');
        return equals == name.size() && entry.compare(0, equals, name) == 0;
    });
    double code = 0;
    // Going through SetCode means an existing entry for the new id is overwritten in place,
    // otherwise one is appended. Renumbering 7 to 9 turns "7=2","8=1" into "8=1","9=2".
    if (TryStoredTextToFloat(value, code)) {
        SetCode(newId, code);
    }
}

// ---- TQuestionConditionAttribute -----------------------------------------------------------

TQuestionConditionAttribute::TQuestionConditionAttribute() : fFilter(std::make_unique<TFilter>()) {}

// Defined here because the header only forward-declares TFilter, and unique_ptr needs the complete
// type to delete it. The other destructors in this unit that hold a forward-declared part are
// placed here for the same reason.
TQuestionConditionAttribute::~TQuestionConditionAttribute() = default;

std::string TQuestionConditionAttribute::ClassName() const {
    return "TQuestionConditionAttribute";
}

void TQuestionConditionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", A);
    properties.SetBoolean("H", H);
    properties.SetInteger("T", T);
    properties.SetBoolean("V", V);
    // Announces the filter written right after the list. The constructor makes a filter, so there
    // is one to write; the reader skips that part when the tag is absent.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    fFilter->SaveToWriter(writer);
}

void TQuestionConditionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const bool a = properties.GetBoolean("A", false);
    const bool h = properties.GetBoolean("H", false);
    const int32_t t = properties.GetInteger("T", 0);
    const bool v = properties.GetBoolean("V", false);
    std::unique_ptr<TFilter> filter;
    // The tag has to be checked before reading on: without it no filter follows, and reading one
    // would consume data that belongs to the next object.
    if (properties.GetBoolean("C", false)) {
        filter = ReadFilter(reader);
    }
    A = a;
    H = h;
    T = t;
    V = v;
    // With no filter in the stream the attribute keeps its current one, so fFilter does not become
    // null and GetFilter can go on dereferencing it.
    if (filter != nullptr) {
        fFilter = std::move(filter);
    }
}

void TQuestionConditionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(A);
    writer.WriteBoolean(H);
    writer.WriteInteger(T);
    writer.WriteBoolean(V);
    // The filter has only its tag form, so an encoder is layered over the same writer and its
    // output follows the four fixed values directly. No presence flag is written, and ReadBinary
    // accordingly expects a filter.
    TAnsiEncodeWriter encoder(writer);
    fFilter->SaveToWriter(encoder);
}

void TQuestionConditionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool a = reader.ReadBoolean();
    const bool h = reader.ReadBoolean();
    const int32_t t = reader.ReadInteger();
    const bool v = reader.ReadBoolean();
    TAnsiDecodeReader decoder(reader);
    std::unique_ptr<TFilter> filter = ReadFilter(decoder);
    A = a;
    H = h;
    T = t;
    V = v;
    fFilter = std::move(filter);
}

std::unique_ptr<TAttribute> TQuestionConditionAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionConditionAttribute>();
    clone->A = A;
    clone->H = H;
    clone->T = T;
    clone->V = V;
    // Cloned rather than shared, since each attribute owns its filter and either one may be edited
    // later.
    clone->fFilter = fFilter->Clone();
    return clone;
}

bool TQuestionConditionAttribute::ReferencesAnyQuestion(const TObjectCollection* questions) const {
    if (!A || questions == nullptr) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < questions->Count(); ++i) {
        // Objects that are no condition questions cast to null and are skipped, so a mixed
        // collection may be passed.
        const auto* question = dynamic_cast<const IConditionQuestionItem*>(questions->ObjectAt(i));
        if (question != nullptr && fFilter->ReferencesQuestion(*question)) {
            found = true;
        }
    }
    return found;
}

// ---- TMultipleImageConditionAttribute ------------------------------------------------------

TMultipleImageConditionAttribute::TMultipleImageConditionAttribute() : fFilter(std::make_unique<TFilter>()) {}

TMultipleImageConditionAttribute::~TMultipleImageConditionAttribute() = default;

std::string TMultipleImageConditionAttribute::ClassName() const {
    return "TMultipleImageConditionAttribute";
}

void TMultipleImageConditionAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("AC", AC);
    properties.SetBoolean("DI", DI);
    properties.SaveToWriter(writer);
    fFilter->SaveToWriter(writer);
}

void TMultipleImageConditionAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const bool ac = properties.GetBoolean("AC", false);
    const bool di = properties.GetBoolean("DI", false);
    // Read unconditionally, since SaveToWriter puts a filter after the list without a presence
    // tag. Making it optional would need a change on both sides.
    std::unique_ptr<TFilter> filter = ReadFilter(reader);
    AC = ac;
    DI = di;
    fFilter = std::move(filter);
}

void TMultipleImageConditionAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(AC);
    writer.WriteBoolean(DI);
    TAnsiEncodeWriter encoder(writer);
    fFilter->SaveToWriter(encoder);
}

void TMultipleImageConditionAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool ac = reader.ReadBoolean();
    const bool di = reader.ReadBoolean();
    TAnsiDecodeReader decoder(reader);
    std::unique_ptr<TFilter> filter = ReadFilter(decoder);
    AC = ac;
    DI = di;
    fFilter = std::move(filter);
}

std::unique_ptr<TAttribute> TMultipleImageConditionAttribute::Clone() const {
    auto clone = std::make_unique<TMultipleImageConditionAttribute>();
    clone->AC = AC;
    clone->DI = DI;
    clone->fFilter = fFilter->Clone();
    return clone;
}

// ---- TQuestionComputedNumericAttribute -----------------------------------------------------

TQuestionComputedNumericAttribute::TQuestionComputedNumericAttribute()
    : fIds(std::make_unique<TObjectCollection>(0)) {}

TQuestionComputedNumericAttribute::~TQuestionComputedNumericAttribute() = default;

std::string TQuestionComputedNumericAttribute::ClassName() const {
    return "TQuestionComputedNumericAttribute";
}

// Takes the keys in collection order and leaves out the objects, so the pointers kept beside the
// ids do not reach a stream or a clone.
TStringList TQuestionComputedNumericAttribute::IdList() const {
    TStringList ids;
    ids.reserve(static_cast<size_t>(fIds->Count()));
    for (int i = 0; i < fIds->Count(); ++i) {
        ids.push_back(fIds->KeyAt(i));
    }
    return ids;
}

// Replaces the whole list and starts with null objects, so item pointers stored next to the former
// ids are gone; code that uses the slots must fill them again.
void TQuestionComputedNumericAttribute::SetIdList(const TStringList& ids) {
    fIds->Clear();
    for (const std::string& id : ids) {
        fIds->Add(id, nullptr);
    }
}

void TQuestionComputedNumericAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("O", O);
    properties.SetString("I", GetCommaText(IdList()));
    properties.SaveToWriter(writer);
}

void TQuestionComputedNumericAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    // The narrowing keeps the low byte: a stored 257 becomes 1. ReadBinary narrows the same way,
    // so both forms yield the same mode.
    const auto o = static_cast<uint8_t>(properties.GetInteger("O", 0));
    const TStringList ids = ParseCommaText(properties.GetString("I", ""));
    O = o;
    SetIdList(ids);
}

void TQuestionComputedNumericAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(O);
    writer.WriteString(GetCommaText(IdList()));
}

void TQuestionComputedNumericAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const auto o = static_cast<uint8_t>(reader.ReadInteger());
    const TStringList ids = ParseCommaText(reader.ReadString());
    O = o;
    SetIdList(ids);
}

std::unique_ptr<TAttribute> TQuestionComputedNumericAttribute::Clone() const {
    auto clone = std::make_unique<TQuestionComputedNumericAttribute>();
    clone->O = O;
    clone->SetIdList(ParseCommaText(GetCommaText(IdList())));
    return clone;
}

// ---- TFormulaAttribute ---------------------------------------------------------------------

TFormulaAttribute::TFormulaAttribute()
    : fFormula(std::make_unique<TModelPartHolder>("TFormula", mplFormula)) {}

TFormulaAttribute::~TFormulaAttribute() = default;

std::string TFormulaAttribute::ClassName() const {
    return "TFormulaAttribute";
}

TModelObject& TFormulaAttribute::Formula() {
    return fFormula->Part();
}

const TModelObject& TFormulaAttribute::Formula() const {
    return fFormula->Part();
}

void TFormulaAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Tells the reader that a formula follows. When the tag is missing, LoadFromReader leaves the
    // formula already held untouched.
    properties.SetBoolean("F", true);
    properties.SaveToWriter(writer);
    fFormula->SaveToWriter(writer);
}

void TFormulaAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    if (properties.GetBoolean("F", false)) {
        fFormula->LoadFromReader(reader);
    }
}

// The formula's tag form is the entire body here, with no flag in front, so ReadBinary goes
// straight to the holder.
void TFormulaAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    TAnsiEncodeWriter encoder(writer);
    fFormula->SaveToWriter(encoder);
}

void TFormulaAttribute::ReadBinary(TP_UTF8Reader& reader) {
    TAnsiDecodeReader decoder(reader);
    fFormula->LoadFromReader(decoder);
}

std::unique_ptr<TAttribute> TFormulaAttribute::Clone() const {
    auto clone = std::make_unique<TFormulaAttribute>();
    // The clone's constructor has already made a formula of its own; copying into it keeps the two
    // attributes independent.
    clone->fFormula->CopyFrom(*fFormula);
    return clone;
}

// ---- TRandomRotateChildAttribute -----------------------------------------------------------

std::string TRandomRotateChildAttribute::ClassName() const {
    return "TRandomRotateChildAttribute";
}

void TRandomRotateChildAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", A);
    properties.SetString("S", GetCommaText(S));
    properties.SaveToWriter(writer);
}

void TRandomRotateChildAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const bool a = properties.GetBoolean("A", false);
    TStringList s = ParseCommaText(properties.GetString("S", ""));
    A = a;
    S = std::move(s);
}

void TRandomRotateChildAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(A);
    writer.WriteString(GetCommaText(S));
}

void TRandomRotateChildAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const bool a = reader.ReadBoolean();
    TStringList s = ParseCommaText(reader.ReadString());
    A = a;
    S = std::move(s);
}

std::unique_ptr<TAttribute> TRandomRotateChildAttribute::Clone() const {
    auto clone = std::make_unique<TRandomRotateChildAttribute>();
    clone->A = A;
    clone->S = ParseCommaText(GetCommaText(S));
    return clone;
}

// Draws without replacement from a copy, so S keeps its order. With S of 5, 8, 9 and draws 1, 1, 0
// the result is 8, 9, 5. Reseeding affects all other users of the shared generator, and the result
// depends on the clock as well as on the seed.
TStringList TRandomRotateChildAttribute::GetShuffledList(int32_t seed) const {
    ReseedForRotation(seed);
    TStringList pool = S;
    TStringList shuffled;
    shuffled.reserve(pool.size());
    while (!pool.empty()) {
        // The bound shrinks with the pool, which keeps the index inside it; the last draw has a
        // bound of 1.
        const auto index = static_cast<size_t>(Random(static_cast<int32_t>(pool.size())));
        shuffled.push_back(std::move(pool[index]));
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return shuffled;
}

// Works on the collection it is given and does not look at any attribute's S or A. With items a,
// b, c and draws 2, 0, 0, c takes the first rectangle, a the second and b the third, and the
// collection ends as c, a, b.
void TRandomRotateChildAttribute::ShuffleItems(TObjectCollection& items, int32_t seed) {
    ReseedForRotation(seed);
    struct TEntry {
        std::string Key;
        TModelObject* Object;
    };
    std::vector<TEntry> pool;
    // The rectangles are recorded before anything moves, as SetAbsoluteRect below would otherwise
    // overwrite positions still to be handed out. An object that is no drawing item contributes a
    // default rectangle, which the item drawn for that slot would receive.
    std::vector<TRect> slots;
    for (int i = 0; i < items.Count(); ++i) {
        TModelObject* object = items.ObjectAt(i);
        pool.push_back({items.KeyAt(i), object});
        const auto* item = dynamic_cast<const TDrawingItem*>(object);
        slots.push_back(item != nullptr ? item->GetAbsoluteRect() : TRect{});
    }
    std::vector<TEntry> shuffled;
    shuffled.reserve(pool.size());
    for (size_t k = 0; !pool.empty(); ++k) {
        const auto index = static_cast<size_t>(Random(static_cast<int32_t>(pool.size())));
        TEntry entry = std::move(pool[index]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(index));
        if (auto* item = dynamic_cast<TDrawingItem*>(entry.Object)) {
            // Slot k belongs to the k-th drawn item, which keeps position and collection order in
            // step. The item takes over the slot's size too, so items of unequal size would be
            // resized.
            item->SetAbsoluteRect(slots[k]);
        }
        shuffled.push_back(std::move(entry));
    }
    // Refilled by extracting, so that an owning collection frees nothing.
    while (items.Count() > 0) {
        items.ExtractAt(items.Count() - 1);
    }
    for (TEntry& entry : shuffled) {
        items.Add(std::move(entry.Key), entry.Object);
    }
}

// Changes the attribute even when the answer is false: S keeps only ids found on this page, and a
// later save writes the shortened list. Asking with the wrong page therefore loses ids.
bool TRandomRotateChildAttribute::CanRotateQuestions(const TDrawingItem& pageItem) {
    TObjectCollection questions(0);
    CollectPageQuestions(pageItem, questions);
    S = ListedIn(S, questions);
    return SameSizes(S, questions);
}

// Chosen for a non-const attribute, and it trims S for good. Call through a const reference or the
// view interface to ask without that effect.
bool TRandomRotateChildAttribute::CanRotateAnswers(const TDrawingItem& question) {
    TObjectCollection answers(0);
    CollectOfferedAnswers(question, answers);
    S = ListedIn(S, answers);
    return SameSizes(S, answers);
}

bool TRandomRotateChildAttribute::CanRotateAnswers(const TDrawingItem& question) const {
    TObjectCollection answers(0);
    CollectOfferedAnswers(question, answers);
    // Filters into a temporary, so the result equals that of the trimming overload while S stays
    // complete.
    return SameSizes(ListedIn(S, answers), answers);
}

void TRandomRotateChildAttribute::ReplaceID(int32_t oldId, int32_t newId) {
    const auto found = std::find(S.begin(), S.end(), IntToStr(oldId));
    if (found == S.end()) {
        return;
    }
    // Only the first occurrence goes, and the new id lands at the end instead of in the old place:
    // replacing 5 by 9 in 3, 5, 7 gives 3, 7, 9.
    S.erase(found);
    S.push_back(IntToStr(newId));
}

// ---- TGotoPageAttribute --------------------------------------------------------------------

std::string TGotoPageAttribute::ClassName() const {
    return "TGotoPageAttribute";
}

void TGotoPageAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("GTP", GTP);
    properties.SaveToWriter(writer);
}

void TGotoPageAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    // A single field needs no local: the assignment runs only after the list has been read, so a
    // failing read leaves the old target.
    GTP = ReadProperties(reader).GetInteger("GTP", 0);
}

void TGotoPageAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(GTP);
}

void TGotoPageAttribute::ReadBinary(TP_UTF8Reader& reader) {
    GTP = reader.ReadInteger();
}

std::unique_ptr<TAttribute> TGotoPageAttribute::Clone() const {
    auto clone = std::make_unique<TGotoPageAttribute>();
    clone->GTP = GTP;
    return clone;
}

} // namespace oxbrow
