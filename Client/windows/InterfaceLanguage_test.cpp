#include "Client/windows/InterfaceLanguage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "Client/windows/MainMobile.h"
#include "updater/LanguageChoice.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

class TFakeLanguageView : public ILanguageSelectView {
public:
    int ShowModal(const std::vector<TInterfaceLanguage>& languages, int current) override {
        shownCurrent = current;
        shownCount = static_cast<int>(languages.size());
        return answer;
    }
    int answer = -1;
    int shownCurrent = -2;
    int shownCount = 0;
};

class InterfaceLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("oxbrow_uilang_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        folder_ = dir_.string() + "/";
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
    std::string folder_;
};

TEST_F(InterfaceLanguageTest, TheChoiceIsStoredWithTheOneStoredPreselected) {
    TFakeLanguageView view;
    const struct {
        int Answer;
        const char* StoredAfter;
        int Preselected;
        bool Confirmed;
    } steps[] = {
        {-1, "", 0, false},   // cancelled: nothing stored
        {1, "FRA", 0, true},  // French
        {-1, "FRA", 1, false}, // cancelled again: French stays, and was preselected
        {0, "EXE", 1, true},  // the built-in English
    };
    for (const auto& step : steps) {
        view.answer = step.Answer;
        EXPECT_EQ(ChooseInterfaceLanguage(view, folder_), step.Confirmed);
        EXPECT_EQ(view.shownCount, 2);
        EXPECT_EQ(view.shownCurrent, step.Preselected);
        EXPECT_EQ(ReadLanguageChoice(folder_), step.StoredAfter);
    }
    EXPECT_THROW(ChooseInterfaceLanguage(view, folder_ + "missing/"), std::exception);
}

// A fresh process applies the stored choice before any text is read: the windows speak French.
TEST_F(InterfaceLanguageTest, TheStoredChoiceGivesTheNextStartItsLanguage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    WriteLanguageChoice(folder_, "FRA");
    EXPECT_EXIT(
        {
            ApplyStoredInterfaceLanguage(folder_);
            const bool ok = MainActionCaption(maLoadNewAccountInfo) == "Connexion" &&
                            TMainMobile::ConnectionIconHint(true) == "Connexion disponible";
            fs::remove_all(dir_);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    WriteLanguageChoice(folder_, "EXE");
    EXPECT_EXIT(
        {
            ApplyStoredInterfaceLanguage(folder_);
            const bool ok = MainActionCaption(maLoadNewAccountInfo) == "Connection" &&
                            TMainMobile::ConnectionIconHint(true) == "Connection available" &&
                            TMainMobile::ConnectionIconHint(false) == "No connection available";
            fs::remove_all(dir_);
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// A program file named for French starts in French and keeps it as the choice; a choice the user
// made before, and any other program name, are left as they are.
TEST_F(InterfaceLanguageTest, AProgramNamedForFrenchStartsInFrench) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct TCase {
        const char* program;
        const char* stored; // before the start ("": none)
        const char* caption;
        const char* storedAfter;
    };
    for (const TCase& c : {TCase{"/opt/tessaly/OxbrowFR", "", "Connexion", "FRA"},
                           TCase{"/opt/fr/oxbrow", "", "Connection", ""},
                           TCase{"/opt/tessaly/oxbrow-fr", "EXE", "Connection", "EXE"}}) {
        SCOPED_TRACE(c.program);
        fs::remove(folder_ + LanguageChoiceFileName);
        if (c.stored[0] != '\0')
            WriteLanguageChoice(folder_, c.stored);
        // The started process speaks the language and has stored what it should.
        EXPECT_EXIT(
            {
                ApplyStoredInterfaceLanguage(folder_, c.program);
                const bool ok = MainActionCaption(maLoadNewAccountInfo) == c.caption &&
                                ReadLanguageChoice(folder_) == c.storedAfter;
                fs::remove_all(dir_);
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

} // namespace
} // namespace oxbrow
