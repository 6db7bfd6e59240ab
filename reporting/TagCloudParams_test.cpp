/*
 * Checks the tag-cloud settings from three sides: the form they are saved in and read from, their
 * copying along with an analysis-tree node, and the way BuildTagCloudTerms applies them to the
 * terms of open answers. The term tests decode hand-written term lists into respondent statuses
 * and look at the merged list. The last test takes the same kind of data through a dashboard
 * element to its HTML.
 */
#include "reporting/TagCloudParams.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "Commun/ObjectForms.h"
#include "analysis/AnalysisTree.h"
#include "Commun/ThreadTexts.h"
#include "reporting/DashBoardResults.h"
#include "respondents/AnswerArrays.h"
#include "respondents/Campaign.h"
#include "respondents/CampaignStatuses.h"
#include "respondents/RespondentStatus.h"
#include "respondents/TermObjectArray.h"
#include "tests/support/DashBoardFixture.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;

// clang-format off
const TBytes NewSettingsBytes = Strs({
    "*", "8", "A=-1", "ALL_LANGS=-1", "BACKGROUD_COLOR=$clWhite", "FONT=$Arial, Helvetica, sans-serif",
    "MAX_TERMS=70", "STRONG_STYLE=-1", "V2=-1", "VISITOR_FILTER=0",
    "$2", "$fr", "$en", "$-1", "$-1", "$-1", "$0",
    "*", "1", "TCP_NAME=$Basic",
    "&&36;001D00FB", "&&36;003E36FD", "&&36;00655EFD", "&&36;00746EFD", "&&36;009490FD",
    "&&36;00747474", "&&36;00969696", "&&36;00B8B8B8", "&&36;00C4C4C4", "&&36;00D4D4D4"});
// clang-format on

TEST(TagCloudParamsTest, NewSettingsSaveToFixedBytesAndReadBack) {
    TTagCloudParams params;
    EXPECT_EQ(WrittenEncoded(params), NewSettingsBytes);

    TTagCloudParams changed;
    // The setter caps at 200, so 500 becomes 200; a value loaded from a form is not capped, as the
    // next test shows.
    changed.SetMaxTerms(500);
    EXPECT_EQ(changed.MaxTerms, 200);
    // A new object lists fr and en, so the check on fr below also shows that loading replaces the
    // reader's own languages instead of adding to them.
    changed.ClearLanguages();
    changed.Languages.push_back("de");
    changed.ShowAdverb = true;
    changed.BackgroundColor = 0x123456;
    changed.AnalysisFilterID = 4;
    changed.VisitorFilter = true;
    changed.Palette->Name = "Mine";
    changed.Palette->Colors[9] = 0;
    TTagCloudParams read;
    LoadEncoded(WrittenEncoded(changed), read);
    EXPECT_EQ(WrittenEncoded(read), WrittenEncoded(changed));
    EXPECT_EQ(read.Palette->Name, "Mine");
    EXPECT_TRUE(read.HasLanguage("DE"));
    EXPECT_FALSE(read.HasLanguage("fr"));

    const auto copy = changed.Clone();
    EXPECT_EQ(WrittenEncoded(*copy), WrittenEncoded(changed));
    // The clone must own its palette: a shared one would make this write show up in the original,
    // whose first colour is still the 001D00FB of new settings.
    copy->Palette->Colors[0] = 1;
    EXPECT_EQ(changed.Palette->Colors[0], 0x1D00FB);
}

TEST(TagCloudParamsTest, ReadsOlderLayoutsAndStoredLimits) {
    // No V2: the ten colours follow the flags and the palette keeps its name; MAX_TERMS above 200 kept.
    TTagCloudParams older;
    // After the two properties come the language count 1 with en, four word-class flags and ten
    // colours. The second and fourth flags are on, which the checks below see as Verb and Adverb.
    LoadEncoded(Strs({"*", "2", "MAX_TERMS=500", "PALETTE_INDEX=3", "$1", "$en", "$0", "$-1", "$0", "$-1",
                      "$clBlack", "$clRed", "$255", "$$00000001", "$1", "$2", "$3", "$4", "$5", "$6"}),
                older);
    EXPECT_EQ(older.MaxTerms, 500);
    EXPECT_EQ(older.Palette->Name, "Basic");
    // Colours may be names, decimal numbers or hexadecimal with a leading dollar sign. In
    // $$00000001 the first dollar only marks a string, so the colour is 1. clRed gives 0xFF
    // because red is the low byte.
    EXPECT_EQ(older.Palette->Colors[0], 0);
    EXPECT_EQ(older.Palette->Colors[1], 0xFF);
    EXPECT_EQ(older.Palette->Colors[3], 1);
    EXPECT_EQ(older.Palette->Colors[9], 6);
    // A new object has a font and both of these switches on; their keys are absent from the form,
    // and loading resets them to empty and off instead of leaving them.
    EXPECT_EQ(older.Font, "");
    EXPECT_FALSE(older.StrongStyle);
    EXPECT_FALSE(older.AllLanguages);
    EXPECT_EQ(older.AnalysisFilterID, -1);
    EXPECT_FALSE(older.IsWordClassShown("Noun"));
    EXPECT_TRUE(older.IsWordClassShown("Verb"));
    EXPECT_TRUE(older.IsWordClassShown("Adverb"));
    EXPECT_FALSE(older.IsWordClassShown("adverb"));

    // A text that is no integer leaves MAX_TERMS; a bad colour text fails and changes nothing.
    TTagCloudParams tolerant;
    // The first five zeros are a language count of 0 and the four flags. V2 announces a second
    // property list with the palette's name, and the ten zeros after it are the colours.
    LoadEncoded(Strs({"*", "2", "MAX_TERMS=$x", "V2=-1", "$0", "$0", "$0", "$0", "$0", "*", "1", "TCP_NAME=$P",
                      "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0"}),
                tolerant);
    EXPECT_EQ(tolerant.MaxTerms, 70);
    EXPECT_EQ(tolerant.Palette->Name, "P");
    TTagCloudParams bad;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "BACKGROUD_COLOR=$teal", "$0", "$0", "$0", "$0", "$0"}), bad),
                 EConvertError);
    EXPECT_EQ(bad.BackgroundColor, 0xFFFFFF);
    // The form gives a language count of 0, so two languages here mean that the failed load left
    // the list alone as well.
    EXPECT_EQ(bad.Languages.size(), 2u);
}

TEST(TagCloudParamsTest, FrequencyTableNodesCarryTheirOwnSettings) {
    TAnalysisTreeFrequencyTable node;
    auto* settings = dynamic_cast<TTagCloudParams*>(node.TagCloudParams());
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(WrittenEncoded(*settings), NewSettingsBytes);
    settings->MaxTerms = 12;
    const auto copy = node.Clone();
    auto* copied = dynamic_cast<TTagCloudParams*>(static_cast<TAnalysisTreeFrequencyTable&>(*copy).TagCloudParams());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, settings);
    EXPECT_EQ(copied->MaxTerms, 12);
}

} // namespace
} // namespace oxbrow

namespace oxbrow {
namespace {

struct TTerm {
    const char* Text;
    int Count;
    const char* WordClass;
};

// The stream form of an open text's terms, each with occurrence lists as long as its count.
std::string TermsText(const char* language, std::initializer_list<TTerm> terms) {
    // For one term, chat with count 2 as a French noun, the result is
    // *,1,LANG=$fr,1,$chat,1,2,1,$Noun,2,1,2,2,1,2. Texts, counts and classes are three columns,
    // each led by the number of terms, so the loops must keep the same order for a position to
    // mean the same term.
    const std::string n = std::to_string(terms.size());
    std::string text = std::string("*,1,LANG=$") + language + "," + n;
    for (const TTerm& term : terms) {
        text += std::string(",$") + term.Text;
    }
    text += "," + n;
    for (const TTerm& term : terms) {
        text += "," + std::to_string(term.Count);
    }
    text += "," + n;
    for (const TTerm& term : terms) {
        text += std::string(",$") + term.WordClass;
    }
    // The occurrence lists have no overall count: each term gives its own length and then the
    // numbers from 1 up to it, and the second pass repeats this for the second list.
    for (int list = 0; list < 2; ++list) {
        for (const TTerm& term : terms) {
            text += "," + std::to_string(term.Count);
            for (int i = 0; i < term.Count; ++i) {
                text += "," + std::to_string(i + 1);
            }
        }
    }
    return text;
}

class TagCloudTermsTest : public ::testing::Test {
protected:
    // A status whose open answer 500 to question 100 carries the terms; the same terms under an
    // answer to another question are not counted.
    void Answer(const std::string& terms) {
        auto status = std::make_shared<TRespondentStatus>(static_cast<int32_t>(statuses.size()) + 1);
        for (int32_t answer : {500, 600}) {
            auto array = std::make_unique<TTermObjectArray>();
            EncodedObjectFromText(terms, *array, 4096);
            status->OpenTexts().SetTextAndTerms(answer, "text", std::move(array));
        }
        // Were answer 600 counted for question 100 too, the totals would double: chat would come
        // to 6 instead of 3.
        status->Answers().Add(100, 500);
        status->Answers().Add(101, 600);
        collection.Add(status->GetIDText(), status.get());
        statuses.push_back(status);
    }
    std::vector<std::pair<std::string, int32_t>> Terms(const TTagCloudParams* settings) {
        const std::unique_ptr<TMetaTermObject> terms = BuildTagCloudTerms(collection, 100, settings);
        std::vector<std::pair<std::string, int32_t>> out;
        for (int i = 0; i < terms->GetCount(); ++i) {
            out.emplace_back(terms->GetTermAt(i), terms->GetCountAt(i));
        }
        return out;
    }

    // Declared before the collection and so destroyed after it: the collection is handed bare
    // pointers, and these shared ones keep the statuses alive.
    std::vector<std::shared_ptr<TRespondentStatus>> statuses;
    TObjectCollection collection{0};
};

using TTermCounts = std::vector<std::pair<std::string, int32_t>>;

TEST_F(TagCloudTermsTest, MergesFiltersSortsAndCutsTheRespondentsTerms) {
    Answer(TermsText("fr", {{"chat", 2, "Noun"}, {"vite", 5, "Adverb"}, {"manger", 1, "Verb"}, {"grand", 1, "Adjective"}}));
    // Repeats two terms of the first respondent, so chat totals 2 + 1 = 3 and manger 1 + 1 = 2.
    Answer(TermsText("fr", {{"chat", 1, "Noun"}, {"manger", 1, "Verb"}}));
    Answer(TermsText("de", {{"Katze", 4, "Noun"}}));

    // Without settings nothing is filtered or cut.
    EXPECT_EQ(Terms(nullptr), (TTermCounts{{"vite", 5}, {"Katze", 4}, {"chat", 3}, {"manger", 2}, {"grand", 1}}));
    // New settings drop the adverbs and take every language.
    TTagCloudParams settings;
    EXPECT_EQ(Terms(&settings), (TTermCounts{{"Katze", 4}, {"chat", 3}, {"manger", 2}, {"grand", 1}}));
    // Only the listed languages; then at most two terms.
    settings.AllLanguages = false;
    // A new object's list is fr and en, so Katze, which came in under de, drops out.
    EXPECT_EQ(Terms(&settings), (TTermCounts{{"chat", 3}, {"manger", 2}, {"grand", 1}}));
    settings.SetMaxTerms(2);
    EXPECT_EQ(Terms(&settings), (TTermCounts{{"chat", 3}, {"manger", 2}}));
}

// The dashboard's tag-cloud element over the fixture campaign: its term table in the design view.
TEST(TagCloudElementTest, DesignViewListsTheTermsOfTheRespondents) {
    TThreadLanguageSwitch english("en");
    TDashBoardFixture fixture;
    auto* campaign = static_cast<TCampaign*>(fixture.Survey->Campaigns().FindByKey("9"));
    const std::string answers[] = {TermsText("fr", {{"prix", 2, "Noun"}, {"vite", 3, "Adverb"}}),
                                   TermsText("fr", {{"prix", 1, "Noun"}, {"<rouge>", 1, "Adjective"}})};
    for (int id = 1; id <= 2; ++id) {
        auto array = std::make_unique<TTermObjectArray>();
        EncodedObjectFromText(answers[id - 1], *array, 4096);
        TRespondentStatus& status = *campaign->RespondentStatuses()->FindStatus(std::to_string(id));
        status.OpenTexts().SetTextAndTerms(500, "text", std::move(array));
        status.Answers().Add(100, 500);
    }
    auto* cloud = static_cast<TDBETagCloud*>(fixture.DashBoard->FindById(18));
    cloud->QuestionId = 100;
    TDashRenderArgs design;
    design.DesignMode = true;
    const std::string html = cloud->Render(0, design);
    // One unbroken string from the opening tag to the closing one also proves that vite, an
    // adverb, is missing, although its count of 3 equals that of prix (2 + 1). The angle brackets
    // of the other term have to come out escaped.
    EXPECT_NE(html.find("<table class=\"table_tagcloud\">"
                        "<tr class=\"\"><td class=\"\">prix</td><td class=\"numericCell\">3</td></tr>\r\n"
                        "<tr class=\"\"><td class=\"\">&lt;rouge&gt;</td><td class=\"numericCell\">1</td></tr>\r\n"
                        "</table>"),
              std::string::npos)
        << html;
}

} // namespace
} // namespace oxbrow
