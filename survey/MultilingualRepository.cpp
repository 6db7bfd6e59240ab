/*
 * Keeps multilingual texts and documents in two lists under string keys, next to the languages,
 * and saves and loads all three together. AddItemTexts walks an item tree with its own stack; for
 * each item AddOwnTexts hands the texts to AddText, and the document follows through AddDocument.
 * Both store clones, so later edits of the pages do not reach the repository. Lookups build the
 * same keys again, so the key form has to stay alike in adding, finding and saving. Loading reads
 * each section into local holders and changes the members only once everything has been read.
 */
#include "survey/MultilingualRepository.h"

#include <string_view>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Documents.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "items/DrawingItem.h"
#include "respondents/ServerRecordLists.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"
#include "survey/SurveyLanguages.h"

namespace oxbrow {

namespace {

// A keyed entry takes at least its key and a count or property list: two strings.
constexpr int64_t MinKeyedEntrySize = 2 * MinRecordSize;

// A decimal id never starts with a letter, so raw and formatted entries share one list without
// clashing: id 5 gives "5" and "RAW_5".
const std::string RawPrefix = "RAW_";

// GetText returns a reference, so a miss needs a list that outlives the call; the static text,
// which holds no language, provides it.
const TStringList& EmptyLines() {
    static const TMultiLingualText empty;
    return empty.GetStringListWithFallback("", "");
}

// The cast to a reference throws std::bad_cast for an entry of another class, which callers could
// have put in through the non-const list accessors.
template <class T> void WriteEntries(TAnsiEncodeWriter& writer, const TObjectCollection& list) {
    WriteRecordCount(writer, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        writer.WriteCodedString(list.KeyAt(i));
        dynamic_cast<const T&>(*list.ObjectAt(i)).SaveToWriter(writer);
    }
}

// The entries stay in owning pointers until the whole load has succeeded, so an exception halfway
// frees what was read. A vector keeps the saved order and repeated keys.
template <class T> std::vector<std::pair<std::string, std::unique_ptr<T>>> ReadEntries(TAnsiDecodeReader& reader) {
    // The minimum entry size lets a count that the remaining data cannot hold be refused before
    // the reserve below asks for memory.
    const int32_t count = ReadRecordCount(reader, MinKeyedEntrySize);
    std::vector<std::pair<std::string, std::unique_ptr<T>>> read;
    read.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        std::string key = reader.ReadCodedString();
        auto object = std::make_unique<T>();
        object->LoadFromReader(reader);
        read.emplace_back(std::move(key), std::move(object));
    }
    return read;
}

// Hands each object over to the list. Afterwards the vector holds only null pointers and
// moved-from keys.
template <class T>
void ReplaceEntries(TObjectCollection& list, std::vector<std::pair<std::string, std::unique_ptr<T>>>& read) {
    list.Clear();
    for (auto& [key, object] : read) {
        list.Add(std::move(key), object.release());
    }
}

// Gives null for an attribute of another class too, so the callers need a single test.
template <class T> const T* FindAttributeOf(const TDrawingItem& item, std::string_view className) {
    return dynamic_cast<const T*>(item.Attributes().FindAttribute(className));
}

// The texts of one item, in the order of its attributes.
void AddOwnTexts(TMultilingualRepository& repository, const TDrawingItem& item) {
    // Both forms share the attribute's one id and differ only in the key: id 10 is stored as "10"
    // and "RAW_10".
    if (const auto* text = FindAttributeOf<TTextAttributeBase>(item, "TTextAttribute")) {
        repository.AddText(text->ID, text->HtmlText(), true);
        repository.AddText(text->ID, text->PlainText(), false);
    }
    if (const auto* mustAnswer = FindAttributeOf<TQuestionMustAnswerAttribute>(item, "TQuestionMustAnswerAttribute")) {
        repository.AddText(mustAnswer->I, mustAnswer->Message(), true);
    }
    if (const auto* mandatory =
            FindAttributeOf<TQuestionMandatoryFieldsAttribute>(item, "TQuestionMandatoryFieldsAttribute")) {
        repository.AddText(mandatory->I, mandatory->Message(), true);
    }
    if (const auto* choices = FindAttributeOf<TQuestionNbChoiceAttribute>(item, "TQuestionNbChoiceAttribute")) {
        repository.AddText(choices->D, choices->Message(), true);
    }
    // Each id field must stay paired with the message kind of the same ending, or a message would
    // be found under another one's id.
    if (const auto* input = FindAttributeOf<TInputTextAttribute>(item, "TInputTextAttribute")) {
        repository.AddText(input->ICN, input->Message(TInputTextAttribute::mkCN), true);
        repository.AddText(input->IFN, input->Message(TInputTextAttribute::mkFN), true);
        repository.AddText(input->ICD, input->Message(TInputTextAttribute::mkCD), true);
        repository.AddText(input->IFD, input->Message(TInputTextAttribute::mkFD), true);
    }
    if (const auto* hint = FindAttributeOf<THintAttribute>(item, "THintAttribute")) {
        // Casting the address gives null instead of throwing when the hint holds another kind of
        // text. No raw entry is made, so a raw lookup of this id ends at the formatted one.
        if (const auto* text = dynamic_cast<const TTextAttributeBase*>(&hint->Text())) {
            repository.AddText(text->ID, text->HtmlText(), true);
        }
    }
    if (const auto* fileType = FindAttributeOf<TQuestionFileTypeAttribute>(item, "TQuestionFileTypeAttribute")) {
        repository.AddText(fileType->I, fileType->FileTypeMessage(), true);
        repository.AddText(fileType->X, fileType->FileSizeMessage(), true);
    }
    if (const auto* placeholder = FindAttributeOf<TPlaceHolderTextAttribute>(item, "TPlaceHolderTextAttribute")) {
        repository.AddText(placeholder->X, placeholder->Placeholder(), true);
    }
}

} // namespace

// All three members exist from the start and are never set to null later; the accessors and
// SaveToWriter dereference them unchecked.
TMultilingualRepository::TMultilingualRepository()
    : fTexts(std::make_unique<TObjectCollection>(1)), fDocuments(std::make_unique<TObjectCollection>(1)),
      fLanguages(std::make_unique<TSurveyLanguages>()) {}

// Defined here because the header only forward-declares the member classes, and unique_ptr needs
// the complete types to delete them.
TMultilingualRepository::~TMultilingualRepository() = default;

std::string TMultilingualRepository::ClassName() const {
    return "TMultilingualRepository";
}

// A null argument is ignored and keeps the present languages, so that fLanguages stays non-null.
void TMultilingualRepository::SetLanguages(std::unique_ptr<TSurveyLanguages> languages) {
    if (languages != nullptr) {
        fLanguages = std::move(languages);
    }
}

// Adds without looking for an entry already under the key, so a repeated id yields a second entry.
void TMultilingualRepository::AddText(int32_t textID, const TMultiLingualText& text, bool formatted) {
    std::string key = IntToStr(textID);
    fTexts->Add(formatted ? key : RawPrefix + key, text.Clone().release());
}

const TStringList& TMultilingualRepository::GetText(int32_t textID, std::string_view language, bool formatted,
                                                    std::string_view fallbackLanguage) const {
    const std::string key = IntToStr(textID);
    TModelObject* found = formatted ? nullptr : fTexts->FindByKey(RawPrefix + key);
    if (found == nullptr) {
        found = fTexts->FindByKey(key);
    }
    // A missing entry and one of another class both end up as null here. The language fallback
    // works only inside the entry found: a raw entry without the language does not lead on to the
    // formatted one.
    const auto* text = dynamic_cast<const TMultiLingualText*>(found);
    if (text == nullptr) {
        return EmptyLines();
    }
    return text->GetStringListWithFallback(language, fallbackLanguage);
}

bool TMultilingualRepository::HasText(int32_t textID) const {
    return fTexts->ContainsKey(IntToStr(textID));
}

void TMultilingualRepository::AddDocument(int32_t documentID, const TMultiLingualDocument& document) {
    fDocuments->Add(IntToStr(documentID), document.Clone(true).release());
}

TDocumentContainer* TMultilingualRepository::GetDocument(int32_t documentID, std::string_view language,
                                                         std::string_view fallbackLanguage) const {
    const auto* document = dynamic_cast<const TMultiLingualDocument*>(fDocuments->FindByKey(IntToStr(documentID)));
    if (document == nullptr) {
        return nullptr;
    }
    return document->GetDocumentWithFallback(language, fallbackLanguage);
}

// The order of the sections must match LoadFromReader. Empty lists are written too, with a count
// of 0, which is why the flags can be constant.
void TMultilingualRepository::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("M", true);
    properties.SetBoolean("D", true);
    properties.SetBoolean("S", true);
    properties.SaveToWriter(writer);
    WriteEntries<TMultiLingualText>(writer, *fTexts);
    WriteEntries<TMultiLingualDocument>(writer, *fDocuments);
    fLanguages->SaveToWriter(writer);
}

void TMultilingualRepository::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A flag that is absent counts as false, and its section is then not expected in the stream.
    const bool hasTexts = properties.GetBoolean("M", false);
    const bool hasDocuments = properties.GetBoolean("D", false);
    const bool hasLanguages = properties.GetBoolean("S", false);
    std::vector<std::pair<std::string, std::unique_ptr<TMultiLingualText>>> texts;
    if (hasTexts) {
        texts = ReadEntries<TMultiLingualText>(reader);
    }
    std::vector<std::pair<std::string, std::unique_ptr<TMultiLingualDocument>>> documents;
    if (hasDocuments) {
        documents = ReadEntries<TMultiLingualDocument>(reader);
    }
    std::unique_ptr<TSurveyLanguages> languages;
    if (hasLanguages) {
        languages = std::make_unique<TSurveyLanguages>();
        languages->LoadFromReader(reader);
    }
    // No reading happens from here on. A section missing from the stream leaves its member alone:
    // with M only, the texts are replaced while documents and languages stay.
    if (hasTexts) {
        ReplaceEntries(*fTexts, texts);
    }
    if (hasDocuments) {
        ReplaceEntries(*fDocuments, documents);
    }
    if (languages != nullptr) {
        fLanguages = std::move(languages);
    }
}

void AddItemTexts(TMultilingualRepository& repository, const TDrawingItem& item) {
    // Each item is visited twice: on the way down (its texts, then its children are queued) and
    // once its children are done (its document).
    struct TStep {
        const TDrawingItem* Item;
        bool ChildrenDone;
    };
    std::vector<TStep> pending{{&item, false}};
    while (!pending.empty()) {
        const TStep step = pending.back();
        pending.pop_back();
        if (step.ChildrenDone) {
            if (const auto* document = FindAttributeOf<TDocumentAttribute>(*step.Item, "TDocumentAttribute")) {
                repository.AddDocument(document->DocumentId, document->Document());
            }
            continue;
        }
        AddOwnTexts(repository, *step.Item);
        // Pushed before the children, so it lies beneath them and comes up only when their whole
        // subtrees are done.
        pending.push_back({step.Item, true});
        // Queued last to first because the stack reverses them: for children A and B, B is pushed
        // first, then A is popped and finished before B.
        for (int i = step.Item->ChildCount() - 1; i >= 0; --i) {
            pending.push_back({step.Item->GetChild(i), false});
        }
    }
}

} // namespace oxbrow
