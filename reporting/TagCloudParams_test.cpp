#include "reporting/TagCloudParams.h"

#include <gtest/gtest.h>

#include "Commun/Exception.h"
#include "Commun/ObjectCollection.h"
#include "analysis/AnalysisTree.h"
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
    changed.SetMaxTerms(500);
    EXPECT_EQ(changed.MaxTerms, 200);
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
    copy->Palette->Colors[0] = 1;
    EXPECT_EQ(changed.Palette->Colors[0], 0x1D00FB);
}

TEST(TagCloudParamsTest, ReadsOlderLayoutsAndStoredLimits) {
    // No V2: the ten colours follow the flags and the palette keeps its name; MAX_TERMS above 200 kept.
    TTagCloudParams older;
    LoadEncoded(Strs({"*", "2", "MAX_TERMS=500", "PALETTE_INDEX=3", "$1", "$en", "$0", "$-1", "$0", "$-1",
                      "$clBlack", "$clRed", "$255", "$$00000001", "$1", "$2", "$3", "$4", "$5", "$6"}),
                older);
    EXPECT_EQ(older.MaxTerms, 500);
    EXPECT_EQ(older.Palette->Name, "Basic");
    EXPECT_EQ(older.Palette->Colors[0], 0);
    EXPECT_EQ(older.Palette->Colors[1], 0xFF);
    EXPECT_EQ(older.Palette->Colors[3], 1);
    EXPECT_EQ(older.Palette->Colors[9], 6);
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
    LoadEncoded(Strs({"*", "2", "MAX_TERMS=$x", "V2=-1", "$0", "$0", "$0", "$0", "$0", "*", "1", "TCP_NAME=$P",
                      "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0", "$0"}),
                tolerant);
    EXPECT_EQ(tolerant.MaxTerms, 70);
    EXPECT_EQ(tolerant.Palette->Name, "P");
    TTagCloudParams bad;
    EXPECT_THROW(LoadEncoded(Strs({"*", "1", "BACKGROUD_COLOR=$teal", "$0", "$0", "$0", "$0", "$0"}), bad),
                 EConvertError);
    EXPECT_EQ(bad.BackgroundColor, 0xFFFFFF);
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
