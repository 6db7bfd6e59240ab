#include "Client/windows/PageTags.h"

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

bool TPageTag::Has(std::string_view name) const {
    for (const auto& line : Params)
        if (line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0)
            return true;
    return false;
}

std::string TPageTag::Param(std::string_view name) const {
    for (const auto& line : Params)
        if (line.size() > name.size() && line[name.size()] == '=' && line.compare(0, name.size(), name) == 0)
            return line.substr(name.size() + 1);
    return {};
}

int32_t TPageTag::IntParam(std::string_view name) const { return StrToInt(Param(name)); }

std::string ExpandPageTags(std::string_view text, const TPageTagHandler& handler) {
    std::string result;
    result.reserve(text.size());
    size_t position = 0;
    while (position < text.size()) {
        size_t start = text.find("<#", position);
        if (start == std::string_view::npos) {
            result.append(text.substr(position));
            break;
        }
        result.append(text.substr(position, start - position));
        // The name, then the parameters up to the closing ">" outside quotes.
        size_t i = start + 2;
        TPageTag tag;
        while (i < text.size() && !IsBlankChar(text[i]) && text[i] != '>')
            tag.Name += text[i++];
        bool closed = false;
        while (i < text.size()) {
            while (i < text.size() && IsBlankChar(text[i]))
                ++i;
            if (i >= text.size())
                break;
            if (text[i] == '>') {
                closed = true;
                ++i;
                break;
            }
            std::string name;
            while (i < text.size() && text[i] != '=' && text[i] != '>' && !IsBlankChar(text[i]))
                name += text[i++];
            std::string value;
            if (i < text.size() && text[i] == '=') {
                ++i;
                if (i < text.size() && text[i] == '"') {
                    size_t end = text.find('"', i + 1);
                    if (end == std::string_view::npos)
                        break;
                    value = std::string(text.substr(i + 1, end - i - 1));
                    i = end + 1;
                } else {
                    while (i < text.size() && text[i] != '>' && !IsBlankChar(text[i]))
                        value += text[i++];
                }
            }
            tag.Params.push_back(name + "=" + value);
        }
        if (!closed) {
            // Not a tag: keep the "<#" and go on after it.
            result.append("<#");
            position = start + 2;
            continue;
        }
        result.append(WrapLongLines(handler(tag)));
        position = i;
    }
    return result;
}

std::string WrapLongLines(std::string_view text) {
    if (text.size() < 1024)
        return std::string(text);
    std::string result;
    for (std::string line : SplitLines(text)) {
        if (line.size() >= 1024) {
            // Positions count from 1.
            const size_t length = line.size();
            size_t offset = 900;
            while (offset < length) {
                size_t blank = line.find(' ', offset - 1);
                if (blank != std::string::npos && blank + 1 < offset + 123) {
                    line.replace(blank, 1, "\r\n");
                    offset = blank + 1 + 901;
                } else {
                    size_t at = offset + 123 - 1;
                    if (at >= line.size())
                        line += "\r\n";
                    else
                        line.insert(at, "\r\n");
                    offset += 1023;
                }
            }
        }
        result += line;
        result += "\r\n";
    }
    return result;
}

std::string ReplaceIDTags(std::string_view text, int32_t accountID, int32_t surveyID, bool tagForm,
                          int32_t currentPage, int32_t statusID, int32_t campaignID) {
    auto name = [tagForm](const char* word) { return tagForm ? "<#" + std::string(word) + ">" : std::string(word); };
    std::string result(text);
    result = StringReplaceAll(result, name("IDUserAccount"), std::to_string(accountID));
    result = StringReplaceAll(result, name("IDSurvey"), std::to_string(surveyID));
    result = StringReplaceAll(result, name("IDCampaign"), std::to_string(campaignID));
    result = StringReplaceAll(result, name("IDRespondentStatus"), std::to_string(statusID));
    result = StringReplaceAll(result, name("IDPage"), std::to_string(currentPage));
    return result;
}

bool IsOldBrowser(std::string_view userAgent) {
    for (const char* old : {"MSIE 5.0", "MSIE 3.01", "Mozilla/4.7", "Konqueror",
                            "Mozilla/5.0 (X11; U; Linux i686; en-US; rv:0.9.2.1) Gecko/20010901"})
        if (userAgent.find(old) != std::string_view::npos)
            return true;
    return false;
}

} // namespace oxbrow
