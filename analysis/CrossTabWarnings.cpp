/*
 * Turns the state of a cross tab computation into a message and shows it in three forms: an HTML
 * box, a page made from a template file, and a string object. CreateForKind picks the text once
 * and stores it in Message. The render methods only read Message, so they can be called in any
 * order and repeatedly.
 */
#include "analysis/CrossTabWarnings.h"

#include <fstream>

#include "Commun/CodePage.h"
#include "Commun/LogUtil.h"
#include "Commun/RunTimeText.h"
#include "Commun/ThreadTexts.h"

namespace oxbrow {

namespace {

constexpr int TextTooLarge = 162;
constexpr int TextStopped = 163;
constexpr int TextUnknownError = 164;

} // namespace

std::unique_ptr<TShowableWarning> TShowableWarning::CreateForKind(int kind) {
    int text = TextUnknownError;
    if (kind == 1) {
        text = TextTooLarge;
    } else if (kind == 0 || kind == 2) {
        text = TextStopped;
    }
    return std::make_unique<TShowableWarning>(ThreadText(text));
}

std::string TShowableWarning::RenderDiv(int height) const {
    std::string html = "<div class=\"warning-main\"";
    // Zero counts as a height and gives height:0px. The line height equals the box height, which
    // centres a single line of text vertically.
    if (height >= 0) {
        const std::string h = IntToStr(height);
        html += " style=\"height:" + h + "px;line-height:" + h + "px;\"";
    }
    html += "><div class=\"warning-container\"><div class=\"warning-image\"></div><div class=\"warning-message\">";
    html += WideToUtf8(Message);
    html += "</div></div></div>";
    return html;
}

std::string TShowableWarning::FormatForClient(std::string_view folder) const {
    const std::string path = std::string(folder) + "WarningPage/warning.html";
    std::string page;
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw EStreamError("Cannot open file \"" + path + "\". No such file or directory");
        }
        std::string line;
        while (std::getline(in, line)) {
            // The file is opened in binary mode, so getline leaves the \r of a CRLF ending on the
            // line.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            page += line;
        }
    } catch (const EStreamError& e) {
        TLogUtil::Log(TLogLevel::Error, std::string("TShowableWarning.FormatForClient = EStreamError: ") + e.what());
        return AnsiToUtf8(page);
    }
    const std::string upper = UpperCase(page);
    const size_t at = upper.find("#MESSAGE#");
    if (at != std::string::npos) {
        // The offset comes from the upper-case copy, so UpperCase must keep the length of the
        // text. The message goes in as code page text because AnsiToUtf8 converts the whole page
        // afterwards.
        page.replace(at, 9, WideToAnsi(Message));
    }
    return AnsiToUtf8(page);
}

std::unique_ptr<TStringObject> TShowableWarning::AsStringObject() const {
    return std::make_unique<TStringObject>(Message);
}

} // namespace oxbrow
