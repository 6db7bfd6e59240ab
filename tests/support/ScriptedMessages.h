#pragma once
// A message-box port for tests: records every message (text as UTF-8, kind, buttons) and answers
// from a queue of results (mrOk, or the first button's result, once the queue is empty). It is the
// process's port for its lifetime.
#include <deque>
#include <string>
#include <vector>

#include "Client/windows/MessageBox.h"
#include "Commun/CodePage.h"

namespace oxbrow::test {

class TScriptedMessages : public IMessageBoxPort {
public:
    struct TShown {
        std::string Text;
        TMsgDlgType Kind = mtWarning;
        std::vector<uint16_t> Results; // of the buttons, in order
        std::string Caption;           // UTF-8
    };

    TScriptedMessages() : previous_(SetMessageBoxPort(this)) {}
    ~TScriptedMessages() override { SetMessageBoxPort(previous_); }
    TScriptedMessages(const TScriptedMessages&) = delete;
    TScriptedMessages& operator=(const TScriptedMessages&) = delete;

    int LettersWidth() override { return 312; }
    int CharacterHeight() override { return 13; }
    void MeasureText(const std::u16string&, int, int& w, int& h) override { w = h = 10; }
    int ScreenWidth() override { return 1000; }
    std::string ApplicationTitle() override { return "Tessaly"; }
    uint16_t ShowModal(const TMessageWindowLayout& layout) override {
        TShown shown{WideToUtf8(layout.Text), layout.Kind, {},
                     layout.UnicodeCaption ? layout.Caption : AnsiToUtf8(layout.Caption)};
        for (const auto& button : layout.Buttons)
            shown.Results.push_back(button.Result);
        shownMessages.push_back(shown);
        if (!answers.empty()) {
            const uint16_t answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return shown.Results.empty() ? mrOk : shown.Results.front();
    }

    // The texts shown, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& shown : shownMessages)
            texts.push_back(shown.Text);
        return texts;
    }

    std::deque<uint16_t> answers;
    std::vector<TShown> shownMessages;

private:
    IMessageBoxPort* previous_;
};

} // namespace oxbrow::test
