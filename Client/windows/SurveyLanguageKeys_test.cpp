// The local server shows a survey's texts and documents under the respondent's language key (the
// decimal key of a language the designer added, the ISO code only in old documents), with the
// default language's as fallback, and names the ISO code only in the page's lang attribute.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "Client/windows/LocalHTMLEngine.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Documents.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "items/LinkButtons.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "respondents/Campaign.h"
#include "respondents/Respondent.h"
#include "respondents/RespondentStatus.h"
#include "styling/ImageAttributes.h"
#include "styling/LogicAttributes.h"
#include "styling/TextAttributes.h"
#include "survey/Expressions.h"
#include "survey/Filter.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"
#include "survey/SurveyLanguages.h"
#include "survey/SurveyLogic.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

// How a survey keeps its languages: the current form (keys "1" and "2"), a document older than
// model version 610 (keys "en" and "fr", converted by the model upgrade), and a version 100
// document whose texts are single-language lines (one language, given by the upgrade).
enum class TStoredForm { Current, Before610, Version100 };

struct TLanguageCase {
    const char* Name;
    TStoredForm Form;
};

std::unique_ptr<TDocumentContainer> TextDocument(int32_t id, const std::string& content) {
    auto document = std::make_unique<TDocumentContainer>();
    document->SetId(id);
    document->SetName("leaflet.txt");
    document->SetMimeType("text/plain");
    document->SetSize(static_cast<int32_t>(content.size()));
    document->SetBytes(CompressBytes(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(content.data()), content.size())));
    return document;
}

// Page 10: a title (text 300) in every language, a note (text 301) only in the default language,
// and the download of document 77, whose content names its language. The second language is
// the respondent's when the respondent's first custom field is "fr".
class SurveyLanguageKeysTest : public ::testing::TestWithParam<TLanguageCase> {
protected:
    SurveyLanguageKeysTest() {
        folder = fs::temp_directory_path() / ("langkeys-" + std::to_string(getpid()));
        fs::create_directories(folder);
        const TStoredForm form = GetParam().Form;
        english = form == TStoredForm::Current ? "1" : "en";
        french = form == TStoredForm::Current ? "2" : "fr";
        survey.ID = 12;
        survey.MT = 1000;
        if (form == TStoredForm::Current) {
            TSurveyLanguage& first = survey.Languages().AddLanguage(1, "en", nullptr, "English");
            AddConditions(first, survey.Languages().AddLanguage(2, "fr", nullptr, "Fran\xE7" "ais"));
        } else if (form == TStoredForm::Before610) {
            survey.Version = 600;
            // Older documents keep the code as the key, no code of its own and no options.
            for (const char* code : {"en", "fr"}) {
                auto* language = new TSurveyLanguage();
                language->Key = code;
                survey.Languages().Languages().Add(code, language);
            }
            survey.Languages().DefaultKey = "en";
            AddConditions(survey.Languages().LanguageAt(0), survey.Languages().LanguageAt(1));
        } else {
            survey.Version = 100;
        }

        auto page = TPageItem::CreateForFormat(1, false);
        TDrawingItem& top = *page->TopContainer();
        auto& title = AddItemTo(top, std::make_unique<TTextItem>(), {10, 10, 410, 30});
        auto& note = AddItemTo(top, std::make_unique<TTextItem>(), {10, 40, 410, 60});
        auto& download = AddItemTo(top, std::make_unique<TDownloadDocumentItem>(), {10, 70, 210, 100});
        auto& document = Attr<TDocumentAttribute>(download, "TDocumentAttribute");
        document.DocumentId = 77;
        if (form == TStoredForm::Version100) {
            Attr<TTextAttributeBase>(title, "TTextAttribute").T = TStringList{"Your pet?"};
            Attr<TTextAttributeBase>(note, "TTextAttribute").T = TStringList{"Thank you"};
        } else {
            SetText(title, 300, {{english, "Your pet?"}, {french, "Votre animal ?"}});
            SetText(note, 301, {{english, "Thank you"}});
            SetText(download, 302, {{english, "Leaflet"}, {french, "Brochure"}});
            frenchDocument = TextDocument(78, "en fran\xC3\xA7" "ais");
            document.Document().Documents().Add(french, frenchDocument.get());
        }
        // A version 100 document comes with its documents under the language the upgrade gives.
        englishDocument = TextDocument(77, "in English");
        auto node = std::make_unique<TSurveyLogicPage>(std::move(page));
        node->ID = 10;
        survey.LogicTree().ThenList().Add("10", node.release());
        campaign.Settings.ID = 3;
        bool olderThan423 = false;
        survey.UpgradeToCurrentModel("en", "", olderThan423, true, {}, {}, {}, nullptr, false, "");
        // The upgrade chose the default language's key: the English document goes under it.
        Attr<TDocumentAttribute>(FindDownload(), "TDocumentAttribute")
            .Document()
            .Documents()
            .Add(survey.Languages().GetDefaultLanguageKey(), englishDocument.get());
        engine.RunState().TempFolder = folder.string() + "/";
    }
    ~SurveyLanguageKeysTest() override { fs::remove_all(folder); }

    // The first language whose condition holds is the respondent's: English for every respondent
    // whose first field is not "fr", French for the others.
    void AddConditions(TSurveyLanguage& english, TSurveyLanguage& french) {
        for (TSurveyLanguage* language : {&english, &french}) {
            auto field = std::make_unique<TAdressBookFieldExpression>();
            field->FieldNumber = 1;
            field->Value = "fr";
            field->Operator = language == &french ? coEqual : coDifferent;
            language->Condition().Tokens().Add("c", field.release());
        }
    }
    void SetText(TDrawingItem& item, int32_t id, const std::map<std::string, std::string>& texts) {
        auto& text = Attr<TTextAttributeBase>(item, "TTextAttribute");
        text.ID = id;
        for (const auto& [key, line] : texts)
            text.PlainText().mSetStringList(key, TStringList{line});
    }
    TDrawingItem& FindDownload() {
        auto* node = dynamic_cast<TSurveyLogicPage*>(survey.LogicTree().ThenList().FindByKey("10"));
        TDrawingItem& top = *dynamic_cast<TPageItem&>(*node->PageItem()).TopContainer();
        return *top.GetChild(2);
    }

    // The page and the document as served to a respondent whose first custom field is the value.
    std::pair<std::string, std::string> Serve(const std::string& field) {
        TRespondent respondent;
        respondent.SetCustomField(1, field);
        TRespondentStatus status(5, &respondent);
        engine.OpenSurvey(7, survey, campaign, status, true, false, -1);
        std::string page = Request("P=10&D=now", {});
        std::string document = Request("P=10&D=now", {"TDownloadDocumentItemX5=77"});
        engine.ForgetStatus();
        return {page, document};
    }
    std::string Request(const std::string& query, TStringList params) {
        TServerRequest request;
        request.Document = "/HE";
        request.QueryText = query;
        request.Params = std::move(params);
        TObjectCollection uploads(1);
        request.Uploads = &uploads;
        TServerResponse response;
        engine.HandleRequest(request, response);
        return response.Content;
    }

    fs::path folder;
    std::string english, french;
    // The page's documents, which its document attribute does not own.
    std::unique_ptr<TDocumentContainer> englishDocument, frenchDocument;
    TSurvey survey;
    TCampaign campaign;
    TLocalHTMLEngine engine;
};

TEST_P(SurveyLanguageKeysTest, EachRespondentReadsTheTextsOfTheirLanguage) {
    const auto [page, document] = Serve("");
    EXPECT_NE(page.find("Your pet?"), std::string::npos) << page;
    EXPECT_NE(page.find("Thank you"), std::string::npos) << page;
    EXPECT_NE(page.find(" lang=\"en\""), std::string::npos) << page;
    EXPECT_EQ(document, "in English");
    if (GetParam().Form == TStoredForm::Version100)
        return; // one language only
    EXPECT_NE(page.find("Leaflet"), std::string::npos) << page;

    const auto [frenchPage, frenchLeaflet] = Serve("fr");
    EXPECT_NE(frenchPage.find("Votre animal ?"), std::string::npos) << frenchPage;
    EXPECT_NE(frenchPage.find("Brochure"), std::string::npos) << frenchPage;
    EXPECT_EQ(frenchPage.find("Your pet?"), std::string::npos) << frenchPage;
    // What the language lacks comes in the default language.
    EXPECT_NE(frenchPage.find("Thank you"), std::string::npos) << frenchPage;
    EXPECT_NE(frenchPage.find(" lang=\"fr\""), std::string::npos) << frenchPage;
    EXPECT_EQ(frenchLeaflet, "en fran\xC3\xA7" "ais");
}

INSTANTIATE_TEST_SUITE_P(StoredForms, SurveyLanguageKeysTest,
                         ::testing::Values(TLanguageCase{"Current", TStoredForm::Current},
                                           TLanguageCase{"Before610", TStoredForm::Before610},
                                           TLanguageCase{"Version100", TStoredForm::Version100}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace oxbrow
