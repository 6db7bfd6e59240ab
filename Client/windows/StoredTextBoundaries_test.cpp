// A stored 8-bit text (the code page, UTF-8 behind the marker, or plain ASCII) is converted on its
// own before it is joined to another, searched or drawn: the campaign list's entries, the login
// window's messages, the merge fields of a page's text and the designer's justified lines all
// show each text as written, whichever forms meet.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Client/windows/ConnectionForm.h"
#include "Client/windows/LoginDialog.h"
#include "Client/windows/MainMobile.h"
#include "Client/windows/PasswordRecovery.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/StoredText.h"
#include "Commun/StringFunctions.h"
#include "analysis/AnalysisTree.h"
#include "items/PageItem.h"
#include "items/TextItem.h"
#include "items/TopContainer.h"
#include "respondents/Campaign.h"
#include "respondents/FieldView.h"
#include "respondents/UserAccount.h"
#include "session/OxbrowInfo.h"
#include "session/SingleSignOn.h"
#include "session/UserAccountBackup.h"
#include "styling/Canvas.h"
#include "styling/DesignerDrawing.h"
#include "styling/FormattedText.h"
#include "styling/HtmlFragments.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "survey/Survey.h"
#include "tests/support/FakeConnectionOperations.h"
#include "tests/support/FakeItemPage.h"
#include "tests/support/ItemAttributes.h"
#include "tests/support/ScriptedMessages.h"

namespace oxbrow {
namespace {

namespace fs = std::filesystem;

struct TStoredForm {
    const char* Kind;
    std::string Stored;
    std::string Written; // UTF-8
};

const TStoredForm Forms[] = {
    {"code page", "Caf\xE9 cr\xE8me", "Caf\xC3\xA9 cr\xC3\xA8me"},
    {"marked", "\x07\xC3\x89t\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x98\x80 d\xC3\xA9j\xC3\xA0 \xC3\xBC",
     "\xC3\x89t\xC3\xA9 \xE2\x98\x95 \xF0\x9F\x98\x80 d\xC3\xA9j\xC3\xA0 \xC3\xBC"},
    {"ASCII", "Spring", "Spring"},
};

// The campaign list: "<survey> - <campaign> (Ids : ...)" with each name in its own form.
TEST(StoredTextBoundaries, CampaignEntriesShowBothNamesAsWritten) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_stored_texts_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const TStoredForm& survey : Forms) {
        for (const TStoredForm& campaign : Forms) {
            SCOPED_TRACE(std::string(survey.Kind) + " survey, " + campaign.Kind + " campaign");
            auto account = std::make_unique<TUserAccount>();
            account->Settings.I = 7;
            account->Settings.R = 7;
            account->Settings.CAA = true;
            auto backup = TUserAccountBackup::CreateForAccount(dir.string() + "/", std::move(account));
            auto built = std::make_unique<TSurvey>();
            built->ID = 12;
            built->Name = survey.Stored;
            auto* held = new TCampaign();
            held->Settings.ID = 3;
            held->Settings.Name = campaign.Stored;
            built->Campaigns().Add("3", held);
            backup->SurveyBackups.Add(
                "12", TSurveyBackup::CreateForSurvey(dir.string() + "/", std::move(built), backup->Account()).release());
            int selected = -1;
            const auto entries = FillSurveyCampaignCombo(*backup, 12, false, 3, selected);
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].Text, survey.Written + " - " + campaign.Written + " (Ids : 12-3)");
        }
    }
    fs::remove_all(dir);
}

// The account list: "<login> (<real login>)", each in its own form.
TEST(StoredTextBoundaries, AccountEntriesShowBothLoginsAsWritten) {
    const fs::path dir = fs::temp_directory_path() / ("oxbrow_stored_logins_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string folder = dir.string() + "/";
    for (const TStoredForm& login : Forms) {
        for (const TStoredForm& real : Forms) {
            SCOPED_TRACE(std::string(login.Kind) + " login, " + real.Kind + " real login");
            TMainMobile main(folder, {});
            auto account = std::make_unique<TUserAccount>();
            account->Settings.I = 7;
            auto* known = new TUAInfo(folder, TUserAccountBackup::CreateForAccount(folder, std::move(account)));
            known->L = login.Stored;
            known->LR = real.Stored;
            main.ClientInfo().Accounts.Add("7", known);
            main.FillAccountList();
            ASSERT_EQ(main.AccountEntries().size(), 1u);
            EXPECT_EQ(main.AccountEntries()[0].Text, login.Written + " (" + real.Written + ")");
        }
    }
    fs::remove_all(dir);
}

// Names made of a stored name and another text stay stored texts whose every part reads as
// written: the copy of an analysis group, a cross tab's label paths.
TEST(StoredTextBoundaries, JoinedNamesKeepEveryPart) {
    for (const TStoredForm& form : Forms) {
        SCOPED_TRACE(form.Kind);
        TAnalysisTreeGroup group;
        group.Name = form.Stored;
        const auto copy = group.Clone();
        EXPECT_EQ(MarkedToUTF8(dynamic_cast<const TAnalysisTreeGroup&>(*copy).Name), "Copy of" + form.Written);
        for (const TStoredForm& other : Forms) {
            const std::string joined = JoinStoredTexts({other.Stored, " / ", form.Stored});
            EXPECT_EQ(MarkedToUTF8(joined), other.Written + " / " + form.Written) << other.Kind;
        }
    }
}

// The login window: a browser service on a server without HTTPS is named in the warning.
class TChoosingLoginView : public IPasswordDlgView {
public:
    void ShowModal(TPasswordDlg& dialog) override {
        dialog.FormShow();
        dialog.SelectService(1);
        dialog.CancelClick();
    }
};

class TUnusedRecoveryView : public IPasswordRecoveryView {
public:
    void ShowModal(TPasswordRecoveryForm&) override {}
};

TEST(StoredTextBoundaries, LoginWarningNamesTheServiceAsWritten) {
    for (const TStoredForm& form : Forms) {
        SCOPED_TRACE(form.Kind);
        test::TScriptedMessages messages;
        TChoosingLoginView view;
        TUnusedRecoveryView recovery;
        THeadlessConnectionView connectionView;
        TConnectionForm connection{connectionView};
        test::TFakeOperations operations;
        connection.SetManager(&operations, false);
        TPasswordDlg dialog{view, connection, recovery};
        TSSOWebServiceCollec services;
        auto service = std::make_unique<TSSOWebService>();
        service->WSN = form.Stored;
        service->AUTH = 1;
        service->LOGPG = "https://idp.example/login";
        services.Add(form.Stored, service.release());
        dialog.SetServices(&services);
        dialog.Execute("http://s", false);
        ASSERT_EQ(messages.Texts().size(), 1u);
        EXPECT_EQ(messages.Texts()[0].substr(0, form.Written.size() + 6), "The \"" + form.Written + "\"");
    }
}

// The merge field of a text is the token its marked run starts at, counted in the text whose
// lines were each converted on their own.
TEST(StoredTextBoundaries, MergeFieldsAreFoundWhereTheRunStarts) {
    for (const TStoredForm& first : Forms) {
        for (const TStoredForm& second : Forms) {
            SCOPED_TRACE(std::string(first.Kind) + " line, then " + second.Kind + " line");
            TPageItem page;
            auto& top = AddItemTo(page, std::make_unique<TTopContainerItem>(), {10, 10, 610, 810});
            auto& item = AddItemTo(top, std::make_unique<TTextItem>(), {10, 10, 300, 60});
            auto& text = Attr<TTextAttributeBase>(item, "TTextAttribute");
            const std::string tokens = "(ID:5-t)#(ID:7-n)#";
            text.PlainText().mSetStringList("en", TStringList{first.Stored, second.Stored, tokens});
            const std::u16string shown =
                Utf8ToWide(first.Written + "\r\n" + second.Written + "\r\n" + tokens + "\r\n");
            TParagraph& paragraph = text.FormattedText().GetText("en")->AddParagraph(nullptr);
            TRawTextAttributes marked;
            marked.SetMask = AttributeBit(tabMergeField);
            marked.MergeField = true;
            const auto start = static_cast<int32_t>(shown.find(u"(ID:7"));
            paragraph.AddRun(start, 9, &marked);
            TObjectCollection fields(1);
            TPageItem::CollectMergeFields(page, fields, "en", "en");
            ASSERT_EQ(fields.Count(), 1);
            const auto& view = dynamic_cast<const TFieldView&>(
                dynamic_cast<const TMergeFieldAttribute&>(*fields.ObjectAt(0)).FieldView());
            EXPECT_EQ(view.QuestionID, 7);
            EXPECT_EQ(view.Type, 9);
        }
    }
}

// A text linked to an address stored in any form links to the address in UTF-8 (the page's own
// encoding; the browser's checks are in the survey-run tests).
TEST(StoredTextBoundaries, LinkedTextsWriteTheAddressInUtf8) {
    const std::string address = "http://x.org/caf\xC3\xA9?f=1&amp;x=";
    for (const TStoredForm& form : Forms) {
        SCOPED_TRACE(form.Kind);
        TTextItem item;
        auto& text = Attr<TTextAttributeBase>(item, "TTextAttribute");
        text.PlainText().mSetStringList("en", TStringList{"Link"});
        const TRawTextAttributes plain;
        text.FormattedText().GetText("en")->AddParagraph(nullptr).AddRun(0, 4, &plain);
        const std::string stored = form.Kind == std::string("code page") ? "http://x.org/caf\xE9?f=1&x=" + form.Stored
                                   : form.Kind == std::string("marked")  ? "\x07http://x.org/caf\xC3\xA9?f=1&x=" +
                                                                              form.Written
                                                                        : "http://x.org/caf\xE9?f=1&x=" + form.Stored;
        Attr<TLinkAttribute>(item, "TLinkAttribute").U = stored;
        item.PrepareText(false, false, "en", "en");
        const std::string html = JoinList(MarkedListToUTF8List(text.HtmlText().mGetStringList("en")), "\r\n");
        EXPECT_NE(html.find("href=\"" + address + form.Written), std::string::npos) << html;
        // The picture of an image item links to the same address.
        EXPECT_EQ(LinkAddressHtml(stored), address + form.Written);
    }
}

// A justified line of the designer is drawn one character at a time: the pieces read the text
// as written, each piece one character.
class TPieceCanvas : public TCanvas {
public:
    void Rectangle(const TRect&) override {}
    void RoundRect(const TRect&, int32_t, int32_t) override {}
    int32_t TextWidth(std::string_view text) override { return 5 * static_cast<int32_t>(MarkedToWide(text).size()); }
    int32_t TextHeight(std::string_view) override { return 16; }
    void TextRect(const TRect&, int32_t, int32_t, std::string_view text) override {
        Pieces.push_back(MarkedToUTF8(text));
    }
    std::vector<std::string> Pieces;
};

TEST(StoredTextBoundaries, JustifiedLinesAreDrawnCharacterByCharacter) {
    TAlignmentAttribute justified;
    justified.Left = false;
    justified.Justify = true;
    justified.Top = true;
    for (const TStoredForm& form : Forms) {
        SCOPED_TRACE(form.Kind);
        TPieceCanvas canvas;
        DrawTextLines(TStringList{form.Stored + " x", "last"}, {0, 0, 400, 100}, justified, canvas);
        ASSERT_FALSE(canvas.Pieces.empty());
        std::string line;
        for (size_t i = 0; i + 1 < canvas.Pieces.size(); ++i) {
            EXPECT_EQ(Utf8Left(canvas.Pieces[i], 1), canvas.Pieces[i]) << "one character a piece";
            line += canvas.Pieces[i];
        }
        EXPECT_EQ(line, form.Written + " x");
        EXPECT_EQ(canvas.Pieces.back(), "last");
    }
}

} // namespace
} // namespace oxbrow
