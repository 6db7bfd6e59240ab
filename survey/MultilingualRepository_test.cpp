#include "survey/MultilingualRepository.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "survey/SurveyLanguages.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

std::vector<std::string> Keys(const TObjectCollection& list) {
    std::vector<std::string> keys;
    for (int i = 0; i < list.Count(); ++i) {
        keys.push_back(list.KeyAt(i));
    }
    return keys;
}

std::unique_ptr<TMultiLingualText> Text(const std::string& language, const std::string& line) {
    auto text = std::make_unique<TMultiLingualText>();
    text->mSetStringList(language, TStringList{line});
    return text;
}

// A fake page item: texts, an optional document and children.
class TFakeContentItem : public IMultilingualContentItem {
public:
    std::vector<TTextEntry> GetMultilingualTexts() const override {
        std::vector<TTextEntry> entries;
        for (const auto& [id, text, formatted] : Texts) {
            entries.push_back({id, text.get(), formatted});
        }
        return entries;
    }
    const TMultiLingualDocument* GetMultilingualDocument(int32_t& documentID) const override {
        documentID = DocumentID;
        return Document.get();
    }
    int GetContentChildCount() const override { return static_cast<int>(Children.size()); }
    const IMultilingualContentItem& GetContentChild(int position) const override {
        return *Children.at(static_cast<size_t>(position));
    }

    TFakeContentItem& AddText(int32_t id, const std::string& line, bool formatted) {
        Texts.push_back({id, Text("1", line), formatted});
        return *this;
    }
    TFakeContentItem& AddChild() {
        Children.push_back(std::make_unique<TFakeContentItem>());
        return *Children.back();
    }

    struct Entry {
        int32_t ID;
        std::unique_ptr<TMultiLingualText> Text;
        bool Formatted;
    };
    std::vector<Entry> Texts;
    int32_t DocumentID = 0;
    std::unique_ptr<TMultiLingualDocument> Document;
    std::vector<std::unique_ptr<TFakeContentItem>> Children;
};

void FillTwoLanguages(TSurveyLanguages& languages) {
    languages.AddLanguageForInterface(1, "fr", nullptr, "Français", "en");
    languages.AddLanguageForInterface(2, "en", nullptr, "English", "en");
    languages.DefaultKey = "9"; // names no language: repaired to the first
}

TEST(MultilingualRepositoryTest, TextLookupsRawFormattedAndFallback) {
    TMultilingualRepository repository;
    repository.AddText(5, *Text("1", "formatted five"), true);
    repository.AddText(5, *Text("1", "raw five"), false);
    repository.AddText(6, *Text("2", "formatted six"), true);
    repository.AddText(7, *Text("1", "raw seven"), false);

    EXPECT_EQ(Keys(repository.Texts()), (std::vector<std::string>{"5", "RAW_5", "6", "RAW_7"}));
    EXPECT_EQ(repository.GetText(5, "1", true, "1"), TStringList{"formatted five"});
    EXPECT_EQ(repository.GetText(5, "1", false, "1"), TStringList{"raw five"});
    // Raw asked, only formatted present: the formatted lines.
    EXPECT_EQ(repository.GetText(6, "2", false, "1"), TStringList{"formatted six"});
    // Language missing: the fallback language, else nothing.
    EXPECT_EQ(repository.GetText(6, "1", true, "2"), TStringList{"formatted six"});
    EXPECT_TRUE(repository.GetText(6, "1", true, "3").empty());
    // Unknown ids give the empty list.
    EXPECT_TRUE(repository.GetText(99, "1", false, "1").empty());
    EXPECT_TRUE(repository.HasText(5));
    EXPECT_FALSE(repository.HasText(7)); // only a raw entry
    EXPECT_FALSE(repository.HasText(99));
    EXPECT_EQ(repository.GetDocument(3, "1", "1"), nullptr);
}

TEST(MultilingualRepositoryTest, BuiltFromPagesDepthFirstWithDocumentsAfterChildren) {
    TFakeContentItem page;
    page.AddText(10, "page text", true).AddText(10, "page raw", false);
    TFakeContentItem& question = page.AddChild();
    question.AddText(11, "question", true).AddText(12, "must answer", true);
    question.DocumentID = 40;
    question.Document = std::make_unique<TMultiLingualDocument>();
    question.AddChild().AddText(13, "answer", true);
    page.AddChild().AddText(11, "again", true); // the same id on another item: added again
    TFakeContentItem other;
    other.AddText(20, "second page", true);

    TSurveyLanguages languages;
    FillTwoLanguages(languages);
    auto repository = BuildMultilingualRepository(languages, {&page, nullptr, &other});
    EXPECT_EQ(Keys(repository->Texts()),
              (std::vector<std::string>{"10", "RAW_10", "11", "12", "13", "11", "20"}));
    EXPECT_EQ(Keys(repository->Documents()), (std::vector<std::string>{"40"}));
    EXPECT_EQ(repository->GetText(10, "1", false, "1"), TStringList{"page raw"});
    // The languages are a copy, and the source's default key was repaired on the way.
    EXPECT_EQ(Keys(repository->Languages().Languages()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(repository->Languages().DefaultKey, "1");
    EXPECT_EQ(languages.DefaultKey, "1");

    // The copies are the repository's own.
    page.Texts.clear();
    EXPECT_EQ(repository->GetText(10, "1", true, "1"), TStringList{"page text"});

    TSurveyLanguages none;
    EXPECT_THROW(BuildMultilingualRepository(none, {&page}), Exception);
}

TEST(MultilingualRepositoryTest, SavedFormAndReadBack) {
    TMultilingualRepository repository;
    repository.AddText(5, *Text("1", "five"), true);
    repository.AddText(5, *Text("1", "raw"), false);
    repository.AddDocument(8, TMultiLingualDocument());
    TSurveyLanguages languages;
    FillTwoLanguages(languages);
    repository.SetLanguages(languages.Clone());

    TBytes written = WrittenEncoded(repository);
    TBytes head = Strs({"*", "3", "D=-1", "M=-1", "S=-1", "$2", "$5"});
    ASSERT_GE(written.size(), head.size());
    EXPECT_EQ(TBytes(written.begin(), written.begin() + static_cast<long>(head.size())), head);

    TMultilingualRepository back;
    EXPECT_EQ(LoadEncoded(written, back), 0);
    EXPECT_EQ(Keys(back.Texts()), (std::vector<std::string>{"5", "RAW_5"}));
    EXPECT_EQ(Keys(back.Documents()), (std::vector<std::string>{"8"}));
    EXPECT_EQ(Keys(back.Languages().Languages()), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(back.Languages().DefaultKey, "1");
    EXPECT_EQ(back.GetText(5, "1", false, "1"), TStringList{"raw"});
    EXPECT_EQ(WrittenEncoded(back), written);

    // A cut stream leaves the repository as it was.
    TBytes cut(written.begin(), written.end() - 1);
    TMultilingualRepository kept;
    kept.AddText(1, *Text("1", "kept"), true);
    EXPECT_THROW(LoadEncoded(cut, kept), Exception);
    EXPECT_EQ(Keys(kept.Texts()), (std::vector<std::string>{"1"}));

    // A count larger than the data is refused before anything is made.
    TMultilingualRepository huge;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "M=-1", "$99999"}), huge), Exception);
}

} // namespace
} // namespace oxbrow
