/*
 * Saves a quota with its criteria, variables, modalities, cartesian elements and navigation pages
 * to a coded stream, and loads it back. Each level writes a property list with its plain values
 * and, where lists follow, flags that announce them; the lists come next, each as a count and its
 * items. Loading must therefore read in exactly the order saving writes. Each load first reads
 * everything into locals and only then changes the object, so a read that throws midway leaves the
 * object as it was. Children live in owning collections and are reached through typed accessors
 * that throw on a wrong kind.
 */
#include "respondents/Quotas.h"

#include <string_view>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/NavigationPage.h"
#include "respondents/ServerRecordLists.h"
#include "survey/Filter.h"

namespace oxbrow {

namespace {

// A criterion in the quota's list takes at least its key and a property list: two strings.
constexpr int64_t MinKeyedItemSize = 2 * MinRecordSize;

// The variable kinds a criterion reads, by their exact stored class name.
struct TVariableClass {
    // Compared character for character with the name in the stream, which saving takes from the
    // variable's ClassName; the two must stay equal.
    std::string_view Name;
    std::unique_ptr<TQuotaVariable> (*Create)();
};

// Gives every variable class a creating function of one signature, with the result converted to
// the base pointer, so that the table can hold them side by side.
template <class T> std::unique_ptr<TQuotaVariable> NewVariable() {
    return std::make_unique<T>();
}

// A new kind of variable needs a row here; without it, a criterion containing one can be saved but
// throws when loaded.
constexpr TVariableClass VariableClasses[] = {
    {"TQuestionVariable", NewVariable<TQuestionVariable>},
    {"TABVariable", NewVariable<TABVariable>},
};

// Throws for an unknown name and never returns null, so TCriteria::LoadFromReader can call the
// result at once.
std::unique_ptr<TQuotaVariable> CreateVariable(std::string_view className) {
    for (const TVariableClass& entry : VariableClasses) {
        if (entry.Name == className) {
            return entry.Create();
        }
    }
    throw EReadError("Unknown quota variable class in stream: " + std::string(className));
}

// The object at a position of a collection as the kind it must be.
template <class T> T& ObjectAs(const TObjectCollection& list, int position, std::string_view what) {
    // The cast gives null both for a null entry and for an object of another kind, so one test
    // covers both. The reference returned still belongs to the collection.
    auto* object = dynamic_cast<T*>(list.ObjectAt(position));
    if (object == nullptr) {
        throw Exception("No " + std::string(what) + " at position " + IntToStr(position));
    }
    return *object;
}

// Appends an object to an owning collection, which takes it over.
template <class T> void AddOwned(TObjectCollection& list, std::string key, std::unique_ptr<T> object) {
    // The pointer is released only after Add has returned. If Add throws, the unique_ptr still
    // owns the object and frees it.
    list.Add(std::move(key), object.get());
    object.release();
}

// Reads a count, then that many objects of T into a list kept aside.
template <class T> std::vector<std::unique_ptr<T>> ReadObjects(TAnsiDecodeReader& reader) {
    const int32_t count = ReadRecordCount(reader, MinRecordSize);
    std::vector<std::unique_ptr<T>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        read.push_back(std::make_unique<T>());
        // The object is in the list before it is read, so when the read throws, the list frees it
        // together with those read earlier.
        read.back()->LoadFromReader(reader);
    }
    return read;
}

} // namespace

// ------------------------------------------------------------------------------- TQuotaModalite

std::string TQuotaModalite::ClassName() const {
    return "TQuotaModalite";
}

// The copy constructor takes every field, so a field added to the class is cloned without a change
// here.
std::unique_ptr<TQuotaModalite> TQuotaModalite::Clone() const {
    return std::make_unique<TQuotaModalite>(*this);
}

// The keys must match those in LoadFromReader: there, a property under another name counts as
// missing and silently gets its default.
void TQuotaModalite::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("L", Label);
    properties.SetInteger("Q", QuestionID);
    properties.SetInteger("A", AnswerID);
    properties.SetInteger("F", F);
    properties.SetString("E", E);
    properties.SetInteger("T", T);
    properties.SaveToWriter(writer);
}

void TQuotaModalite::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A missing property is no error: text becomes empty and numbers 0.
    std::string label = properties.GetString("L", "");
    const int32_t questionId = properties.GetInteger("Q", 0);
    const int32_t answerId = properties.GetInteger("A", 0);
    const int32_t f = properties.GetInteger("F", 0);
    std::string e = properties.GetString("E", "");
    const int32_t t = properties.GetInteger("T", 0);
    Label = std::move(label);
    QuestionID = questionId;
    AnswerID = answerId;
    F = f;
    E = std::move(e);
    // Only the low 8 bits are kept: a stored 258 would become 2.
    T = static_cast<uint8_t>(t);
}

// ------------------------------------------------------------------------------- TQuotaVariable

TQuotaVariable::TQuotaVariable() : fModalities(std::make_unique<TObjectCollection>(1)) {}

// Defined here, where TObjectCollection is a complete type, as the unique_ptr needs it to delete
// the collection.
TQuotaVariable::~TQuotaVariable() = default;

TQuotaModalite& TQuotaVariable::ModaliteAt(int position) const {
    return ObjectAs<TQuotaModalite>(*fModalities, position, "quota modality");
}

void TQuotaVariable::AddModalite(std::unique_ptr<TQuotaModalite> modalite) {
    AddOwned(*fModalities, "", std::move(modalite));
}

// Adds clones to what the copy already holds, so the copy must start without modalities, as the
// freshly made ones in the Clone methods do. The two variables share no modality afterwards.
void TQuotaVariable::CopyBaseTo(TQuotaVariable& copy) const {
    copy.Label = Label;
    copy.V = V;
    copy.IP = IP;
    for (int i = 0; i < fModalities->Count(); ++i) {
        copy.AddModalite(ModaliteAt(i).Clone());
    }
}

// Writes the common properties, then the modality count and the modalities, then a second property
// list for the derived class. A TQuestionVariable with two modalities gives a list, the count 2,
// two modality lists and a list holding Q.
void TQuotaVariable::SaveToWriter(TAnsiEncodeWriter& writer) const {
    {
        TPropertyList properties;
        properties.SetString("L", Label);
        // Announces the modality list. It is set even when there are none, since the count is
        // always written.
        properties.SetBoolean("M", true);
        properties.SetInteger("V", V);
        properties.SetInteger("IP", IP);
        properties.SaveToWriter(writer);
    }
    WriteRecordCount(writer, fModalities->Count());
    for (int i = 0; i < fModalities->Count(); ++i) {
        ModaliteAt(i).SaveToWriter(writer);
    }
    // With a list of its own, a derived class can choose its keys without regard to the common
    // ones.
    TPropertyList own;
    SaveOwnProperties(own);
    own.SaveToWriter(writer);
}

void TQuotaVariable::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string label = properties.GetString("L", "");
    const int32_t v = properties.GetInteger("V", 0);
    const int32_t ip = properties.GetInteger("IP", 0);
    const bool hasModalities = properties.GetBoolean("M", false);
    std::vector<std::unique_ptr<TQuotaModalite>> modalities;
    // Without the flag the stream holds no count here; reading one would take the start of the
    // next property list for it.
    if (hasModalities) {
        modalities = ReadObjects<TQuotaModalite>(reader);
    }
    TPropertyList own;
    own.LoadFromReader(reader);
    // This already changes the object, so it has to come after the last read.
    LoadOwnProperties(own);
    // Everything is read: the variable takes it.
    Label = std::move(label);
    V = static_cast<uint8_t>(v);
    IP = ip;
    // A list that was announced replaces the held modalities, even with a count of 0; one that was
    // not leaves them alone.
    if (hasModalities) {
        fModalities->Clear();
        for (auto& modalite : modalities) {
            AddModalite(std::move(modalite));
        }
    }
}

// ---------------------------------------------------------------------------- TQuestionVariable

std::string TQuestionVariable::ClassName() const {
    return "TQuestionVariable";
}

// Fields are copied by hand here: one added to this class must be added below too, or clones get
// its default value.
std::unique_ptr<TQuotaVariable> TQuestionVariable::Clone() const {
    auto copy = std::make_unique<TQuestionVariable>();
    CopyBaseTo(*copy);
    copy->QuestionID = QuestionID;
    return copy;
}

void TQuestionVariable::SaveOwnProperties(TPropertyList& properties) const {
    properties.SetInteger("Q", QuestionID);
}

void TQuestionVariable::LoadOwnProperties(const TPropertyList& properties) {
    QuestionID = properties.GetInteger("Q", 0);
}

// ---------------------------------------------------------------------------------- TABVariable

std::string TABVariable::ClassName() const {
    return "TABVariable";
}

// As with TQuestionVariable, the common part comes from CopyBaseTo and the class's own field is
// set here.
std::unique_ptr<TQuotaVariable> TABVariable::Clone() const {
    auto copy = std::make_unique<TABVariable>();
    CopyBaseTo(*copy);
    copy->FieldNumber = FieldNumber;
    return copy;
}

void TABVariable::SaveOwnProperties(TPropertyList& properties) const {
    properties.SetInteger("A", FieldNumber);
}

void TABVariable::LoadOwnProperties(const TPropertyList& properties) {
    FieldNumber = properties.GetInteger("A", 0);
}

// -------------------------------------------------------------------- TCriteriaCartesianElement

TCriteriaCartesianElement::TCriteriaCartesianElement() : fCondition(std::make_unique<TFilter>()) {}

// Needs TFilter as a complete type, for the condition held by unique_ptr.
TCriteriaCartesianElement::~TCriteriaCartesianElement() = default;

std::string TCriteriaCartesianElement::ClassName() const {
    return "TCriteriaCartesianElement";
}

// Kinds count from 1 while the pairs count from 0. With three pairs, kind 3 reads index 2, and
// kinds 0 and 4 give false. On false both outputs keep the values the caller had in them, so the
// result must be checked first.
bool TCriteriaCartesianElement::GetWeights(int kind, double& first, double& second) const {
    if (kind < 1 || kind > static_cast<int>(fWeights.size())) {
        return false;
    }
    first = fWeights[static_cast<size_t>(kind - 1)].first;
    second = fWeights[static_cast<size_t>(kind - 1)].second;
    return true;
}

// T announces the condition, which follows directly behind the property list. The weight pairs are
// not written, and a load leaves them untouched.
void TCriteriaCartesianElement::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("T", true);
    properties.SetInteger("M", M);
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
    fCondition->SaveToWriter(writer);
}

void TCriteriaCartesianElement::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t m = properties.GetInteger("M", 0);
    std::string name = properties.GetString("N", "");
    std::unique_ptr<TFilter> condition;
    if (properties.GetBoolean("T", false)) {
        // Read into a copy: a filter body without its C flag keeps the tokens it had.
        condition = fCondition->Clone();
        condition->LoadFromReader(reader);
    }
    M = m;
    Name = std::move(name);
    // Without a stored condition the old one stays. The pointer thus never becomes null, which
    // saving relies on when it calls through it.
    if (condition) {
        fCondition = std::move(condition);
    }
}

// ------------------------------------------------------------------------------------ TCriteria

TCriteria::TCriteria()
    : fElements(std::make_unique<TObjectCollection>(1)), fVariables(std::make_unique<TObjectCollection>(1)) {}

TCriteria::~TCriteria() = default;

std::string TCriteria::ClassName() const {
    return "TCriteria";
}

// Returns a changeable reference even from a const criterion; it stays valid only as long as the
// collection keeps the element.
TCriteriaCartesianElement& TCriteria::ElementAt(int position) const {
    return ObjectAs<TCriteriaCartesianElement>(*fElements, position, "cartesian element");
}

TQuotaVariable& TCriteria::VariableAt(int position) const {
    return ObjectAs<TQuotaVariable>(*fVariables, position, "quota variable");
}

void TCriteria::AddElement(std::unique_ptr<TCriteriaCartesianElement> element) {
    AddOwned(*fElements, "", std::move(element));
}

void TCriteria::AddVariable(std::unique_ptr<TQuotaVariable> variable) {
    AddOwned(*fVariables, "", std::move(variable));
}

// Elements are all of one class and are written bare. Variables differ in class, so each is
// preceded by its class name, from which loading knows what to create.
void TCriteria::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    // Both flags are set even for empty lists, because both counts are always written.
    properties.SetBoolean("CC", true);
    properties.SetString("N", Name);
    properties.SetBoolean("VC", true);
    properties.SetInteger("I", ID);
    properties.SetBoolean("HR", WeightingMark);
    properties.SaveToWriter(writer);
    WriteRecordCount(writer, fElements->Count());
    for (int i = 0; i < fElements->Count(); ++i) {
        ElementAt(i).SaveToWriter(writer);
    }
    WriteRecordCount(writer, fVariables->Count());
    for (int i = 0; i < fVariables->Count(); ++i) {
        const TQuotaVariable& variable = VariableAt(i);
        writer.WriteCodedString(variable.ClassName());
        variable.SaveToWriter(writer);
    }
}

void TCriteria::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::string name = properties.GetString("N", "");
    const int32_t id = properties.GetInteger("I", 0);
    const bool mark = properties.GetBoolean("HR", false);
    std::vector<std::unique_ptr<TCriteriaCartesianElement>> elements;
    if (properties.GetBoolean("CC", false)) {
        elements = ReadObjects<TCriteriaCartesianElement>(reader);
    }
    std::vector<std::unique_ptr<TQuotaVariable>> variables;
    if (properties.GetBoolean("VC", false)) {
        // A variable takes at least two strings as well, its class name and its first property
        // list, so the minimum for keyed items fits here too.
        const int32_t count = ReadRecordCount(reader, MinKeyedItemSize);
        variables.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // The name has to be read first, since it decides which class reads the rest.
            variables.push_back(CreateVariable(reader.ReadCodedString()));
            variables.back()->LoadFromReader(reader);
        }
    }
    // Everything is read: the criterion takes it.
    Name = std::move(name);
    ID = id;
    WeightingMark = mark;
    for (auto& element : elements) {
        AddElement(std::move(element));
    }
    for (auto& variable : variables) {
        AddVariable(std::move(variable));
    }
}

// --------------------------------------------------------------------------------------- TQuota

TQuota::TQuota()
    : fCampaigns(std::make_unique<TObjectCollection>(0)), fCriteria(std::make_unique<TObjectCollection>(1)),
      fNavigationPages(std::make_unique<TObjectCollection>(1)) {
    // Runs after the collections are made, because clearing the marks walks the criteria. With
    // none there yet, it only sets the id to -1, meaning no weighting criterion.
    SetWeightingCriterion(-1);
}

TQuota::~TQuota() = default;

std::string TQuota::ClassName() const {
    return "TQuota";
}

TCriteria& TQuota::CriterionAt(int position) const {
    return ObjectAs<TCriteria>(*fCriteria, position, "criterion");
}

// Searches by the collection's key, the id in decimal, and does not compare the ID field of the
// criteria. Null when the key is not held.
TCriteria* TQuota::FindCriterion(int32_t id) const {
    return dynamic_cast<TCriteria*>(fCriteria->FindByKey(IntToStr(id)));
}

void TQuota::ClearWeightingMarks() {
    for (int i = 0; i < fCriteria->Count(); ++i) {
        CriterionAt(i).WeightingMark = false;
    }
}

// Marks the criterion under this id and unmarks all others; -1 leaves none marked. The lookup
// comes before any change: with criteria 3 and 7 and 3 marked, an id of 9 throws and 3 stays
// marked, while 7 moves the mark.
void TQuota::SetWeightingCriterion(int32_t id) {
    TCriteria* criterion = nullptr;
    if (id != -1) {
        criterion = FindCriterion(id);
        if (criterion == nullptr) {
            throw Exception("No criterion under the id " + IntToStr(id) + " in the quota");
        }
    }
    ClearWeightingMarks();
    fWeightingCriterion = id;
    if (criterion != nullptr) {
        criterion->WeightingMark = true;
    }
}

// Writes the properties, then campaigns, criteria and navigation pages, in the order
// LoadFromReader expects.
void TQuota::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("A", Active);
    properties.SetBoolean("CA", true);
    properties.SetBoolean("CR", true);
    properties.SetInteger("E", E);
    properties.SetInteger("I", ID);
    properties.SetString("N", Name);
    properties.SetBoolean("CP", true);
    properties.SetInteger("Q", Q);
    properties.SetBoolean("AO", AO);
    properties.SetInteger("MC", MC);
    properties.SetInteger("RI", fWeightingCriterion);
    properties.SaveToWriter(writer);

    WriteRecordCount(writer, fCampaigns->Count());
    for (int i = 0; i < fCampaigns->Count(); ++i) {
        // A campaign is nothing but its key here; no object follows it.
        writer.WriteCodedString(fCampaigns->KeyAt(i));
    }
    WriteRecordCount(writer, fCriteria->Count());
    for (int i = 0; i < fCriteria->Count(); ++i) {
        // The key goes in front of the criterion, although the body has an id too, because loading
        // files the criterion under this key.
        writer.WriteCodedString(fCriteria->KeyAt(i));
        CriterionAt(i).SaveToWriter(writer);
    }
    WriteRecordCount(writer, fNavigationPages->Count());
    for (int i = 0; i < fNavigationPages->Count(); ++i) {
        // No key is written for a page; loading makes it again from the page's id.
        ObjectAs<TNavigationPage>(*fNavigationPages, i, "navigation page").SaveToWriter(writer);
    }
}

void TQuota::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const bool active = properties.GetBoolean("A", false);
    const int32_t e = properties.GetInteger("E", 0);
    const int32_t id = properties.GetInteger("I", 0);
    std::string name = properties.GetString("N", "");
    const int32_t q = properties.GetInteger("Q", 0);
    const bool ao = properties.GetBoolean("AO", false);
    const int32_t mc = properties.GetInteger("MC", 0);
    // A stream without the property means no weighting criterion, hence -1 and not 0, which could
    // be an id.
    const int32_t weightingCriterion = properties.GetInteger("RI", -1);
    const bool hasCampaigns = properties.GetBoolean("CA", false);
    const bool hasCriteria = properties.GetBoolean("CR", false);
    const bool hasPages = properties.GetBoolean("CP", false);

    std::vector<std::string> campaigns;
    if (hasCampaigns) {
        // The three lists follow one another with no marker between them, so each must be read in
        // full, and only if its flag is set, for the next to start at the right place.
        const int32_t count = ReadRecordCount(reader, MinRecordSize);
        campaigns.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            campaigns.push_back(reader.ReadCodedString());
        }
    }
    std::vector<std::pair<std::string, std::unique_ptr<TCriteria>>> criteria;
    if (hasCriteria) {
        const int32_t count = ReadRecordCount(reader, MinKeyedItemSize);
        criteria.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            std::string key = reader.ReadCodedString();
            auto criterion = std::make_unique<TCriteria>();
            criterion->LoadFromReader(reader);
            // Kept in pairs, so key and criterion stay together and in stream order until the
            // quota takes them.
            criteria.emplace_back(std::move(key), std::move(criterion));
        }
    }
    std::vector<std::unique_ptr<TNavigationPage>> pages;
    if (hasPages) {
        pages = ReadObjects<TNavigationPage>(reader);
    }

    // Everything is read: the quota takes it.
    Active = active;
    E = e;
    ID = id;
    Name = std::move(name);
    Q = static_cast<uint8_t>(q);
    AO = ao;
    MC = mc;
    // Set directly and not through SetWeightingCriterion: the criteria just read are not in the
    // collection yet, and each brings its own mark from its HR property.
    fWeightingCriterion = weightingCriterion;
    // As for the other two lists, the old entries go only when the stream announced a list; an
    // announced empty list empties the collection.
    if (hasCampaigns) {
        fCampaigns->Clear();
        for (std::string& key : campaigns) {
            // Only the key counts; the null object matches what saving writes.
            fCampaigns->Add(std::move(key), nullptr);
        }
    }
    if (hasCriteria) {
        fCriteria->Clear();
        for (auto& [key, criterion] : criteria) {
            AddOwned(*fCriteria, std::move(key), std::move(criterion));
        }
    }
    if (hasPages) {
        fNavigationPages->Clear();
        for (auto& page : pages) {
            // Made in a statement of its own: within the call, the page could be moved from before
            // its id is read, as C++ does not fix the order of arguments.
            std::string key = IntToStr(page->PageID);
            AddOwned(*fNavigationPages, std::move(key), std::move(page));
        }
    }
}

} // namespace oxbrow
