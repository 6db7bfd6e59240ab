#include "survey/MultilingualRepository.h"

#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/Documents.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "respondents/ServerRecordLists.h"
#include "survey/SurveyLanguages.h"

namespace oxbrow {

namespace {

// A keyed entry takes at least its key and a count or property list: two strings.
constexpr int64_t MinKeyedEntrySize = 2 * MinRecordSize;

const std::string RawPrefix = "RAW_";

const TStringList& EmptyLines() {
    static const TMultiLingualText empty;
    return empty.GetStringListWithFallback("", "");
}

template <class T> void WriteEntries(TAnsiEncodeWriter& writer, const TObjectCollection& list) {
    WriteRecordCount(writer, list.Count());
    for (int i = 0; i < list.Count(); ++i) {
        writer.WriteCodedString(list.KeyAt(i));
        dynamic_cast<const T&>(*list.ObjectAt(i)).SaveToWriter(writer);
    }
}

template <class T> std::vector<std::pair<std::string, std::unique_ptr<T>>> ReadEntries(TAnsiDecodeReader& reader) {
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

template <class T>
void ReplaceEntries(TObjectCollection& list, std::vector<std::pair<std::string, std::unique_ptr<T>>>& read) {
    list.Clear();
    for (auto& [key, object] : read) {
        list.Add(std::move(key), object.release());
    }
}

void AddItem(TMultilingualRepository& repository, const IMultilingualContentItem& item) {
    for (const IMultilingualContentItem::TTextEntry& entry : item.GetMultilingualTexts()) {
        if (entry.Text != nullptr) {
            repository.AddText(entry.TextID, *entry.Text, entry.Formatted);
        }
    }
    for (int i = 0; i < item.GetContentChildCount(); ++i) {
        AddItem(repository, item.GetContentChild(i));
    }
    int32_t documentID = 0;
    if (const TMultiLingualDocument* document = item.GetMultilingualDocument(documentID)) {
        repository.AddDocument(documentID, *document);
    }
}

} // namespace

TMultilingualRepository::TMultilingualRepository()
    : fTexts(std::make_unique<TObjectCollection>(1)), fDocuments(std::make_unique<TObjectCollection>(1)),
      fLanguages(std::make_unique<TSurveyLanguages>()) {}

TMultilingualRepository::~TMultilingualRepository() = default;

std::string TMultilingualRepository::ClassName() const {
    return "TMultilingualRepository";
}

void TMultilingualRepository::SetLanguages(std::unique_ptr<TSurveyLanguages> languages) {
    if (languages != nullptr) {
        fLanguages = std::move(languages);
    }
}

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

std::unique_ptr<TMultilingualRepository>
BuildMultilingualRepository(TSurveyLanguages& languages, const std::vector<const IMultilingualContentItem*>& pages) {
    auto repository = std::make_unique<TMultilingualRepository>();
    repository->SetLanguages(languages.Clone());
    for (const IMultilingualContentItem* page : pages) {
        if (page != nullptr) {
            AddItem(*repository, *page);
        }
    }
    return repository;
}

} // namespace oxbrow
