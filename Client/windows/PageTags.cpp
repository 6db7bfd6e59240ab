#include "Client/windows/PageTags.h"

#include <vector>

#include "Commun/Exception.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Where the next character of HTML text falls, read one character at a time: enough of the markup
// to know whether a line break put in there would become part of an attribute value, of a text
// area's content (which the browser keeps, and posts back), of a script (where it can end a string
// and the whole script with it) or of preformatted text, or fall where it is only white space.
class THtmlPlace {
public:
    void Step(char c);
    // A line break put in before the next character would change what the browser keeps.
    bool Kept() const {
        if (fPre > 0)
            return true;
        switch (fState) {
        case ValueDouble:
        case ValueSingle:
        case ValueUnquoted:
            return true;
        case RawText:
        case RawEnd:
            return fRaw == rTextArea || fRaw == rScript;
        default:
            return false;
        }
    }

private:
    enum TState : uint8_t {
        Text, TagOpen, TagName, EndTag, InTag, AttrName, AfterAttrName, BeforeValue,
        ValueDouble, ValueSingle, ValueUnquoted, MarkupOpen, Comment, Bogus, RawText, RawEnd
    };
    // Elements whose content is read as text up to their end tag.
    enum TRaw : uint8_t { rNone, rScript, rStyle, rTextArea };

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
    static std::string_view RawName(TRaw raw) {
        return raw == rScript ? "script" : raw == rStyle ? "style" : raw == rTextArea ? "textarea" : "";
    }
    void StartTagEnds() {
        if (fName == "pre" && fPre < 1000)
            ++fPre;
        fRaw = fName == "script" ? rScript : fName == "style" ? rStyle : fName == "textarea" ? rTextArea : rNone;
        fState = fRaw == rNone ? Text : RawText;
        fMatch = 0;
    }

    TState fState = Text;
    TRaw fRaw = rNone;
    std::string fName;  // the start tag's name, lower case (cut after a few characters)
    size_t fMatch = 0;  // characters of "</" and the raw element's name matched so far
    int fDashes = 0;    // dashes in a row, in a comment and its opening
    int fPre = 0;       // pre elements open
};

void THtmlPlace::Step(char c) {
    switch (fState) {
    case Text:
        if (c == '<')
            fState = TagOpen;
        break;
    case TagOpen:
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            fState = TagName;
            fName.assign(1, LowerAscii(c));
        } else if (c == '/') {
            fState = EndTag;
            fName.clear();
        } else if (c == '!') {
            fState = MarkupOpen;
            fDashes = 0;
        } else if (c != '<') {
            fState = Text;
        }
        break;
    case TagName:
        if (IsSpace(c) || c == '/')
            fState = InTag;
        else if (c == '>')
            StartTagEnds();
        else if (fName.size() < 10)
            fName += LowerAscii(c);
        break;
    case EndTag:
        if (c == '>') {
            if (fName == "pre" && fPre > 0)
                --fPre;
            fState = Text;
        } else if (!IsSpace(c) && fName.size() < 10) {
            fName += LowerAscii(c);
        }
        break;
    case Bogus:
        if (c == '>')
            fState = Text;
        break;
    case MarkupOpen:
        if (c == '-' && ++fDashes == 2) {
            fState = Comment;
            fDashes = 0;
        } else if (c == '>') {
            fState = Text;
        } else if (c != '-') {
            fState = Bogus;
        }
        break;
    case Comment:
        if (c == '>' && fDashes >= 2)
            fState = Text;
        fDashes = c == '-' ? fDashes + 1 : 0;
        break;
    case InTag:
        if (c == '>')
            StartTagEnds();
        else if (!IsSpace(c) && c != '/')
            fState = AttrName;
        break;
    case AttrName:
    case AfterAttrName:
        if (c == '=')
            fState = BeforeValue;
        else if (c == '>')
            StartTagEnds();
        else if (c == '/')
            fState = InTag;
        else
            fState = IsSpace(c) ? AfterAttrName : AttrName;
        break;
    case BeforeValue:
        if (c == '"')
            fState = ValueDouble;
        else if (c == '\'')
            fState = ValueSingle;
        else if (c == '>')
            StartTagEnds();
        else if (!IsSpace(c))
            fState = ValueUnquoted;
        break;
    case ValueDouble:
        if (c == '"')
            fState = InTag;
        break;
    case ValueSingle:
        if (c == '\'')
            fState = InTag;
        break;
    case ValueUnquoted:
        if (IsSpace(c))
            fState = InTag;
        else if (c == '>')
            StartTagEnds();
        break;
    case RawText: {
        std::string_view name = RawName(fRaw);
        char expected = fMatch == 0 ? '<' : fMatch == 1 ? '/' : name[fMatch - 2];
        if (LowerAscii(c) == expected) {
            if (++fMatch == name.size() + 2)
                fState = RawEnd;
        } else {
            fMatch = c == '<' ? 1 : 0;
        }
        break;
    }
    case RawEnd:
        if (c == '>') {
            fState = Text;
            fRaw = rNone;
        }
        break;
    }
}

// The wrapping of WrapLongLines for a text that starts at that place of a page, which it then
// follows to the end of the result. Nothing is broken where the browser would keep the break: a
// blank there stays, a break due there goes in at the first place after it where it would not be
// kept, and the line ends there are left as they are.
std::string WrapLongLinesAt(std::string_view text, THtmlPlace& place) {
    // Lengths and positions count characters: a byte that goes on a UTF-8 sequence belongs to the
    // character before it, and no break goes in between them.
    auto startsCharacter = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; };
    size_t characters = 0;
    if (text.size() >= 1024)
        for (char c : text)
            characters += startsCharacter(c) ? 1 : 0;
    if (characters < 1024) {
        for (char c : text)
            place.Step(c);
        return std::string(text);
    }
    // kept[i]: a line break before byte i would be kept.
    std::vector<bool> kept(text.size() + 1);
    {
        THtmlPlace scan = place;
        for (size_t i = 0; i < text.size(); ++i) {
            kept[i] = scan.Kept();
            scan.Step(text[i]);
        }
        kept[text.size()] = scan.Kept();
    }
    std::string result;
    result.reserve(text.size() + text.size() / 400 + 16);
    std::vector<size_t> at; // per character of the line, its first byte; then the line's length
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        size_t next = end;
        if (next < text.size() && text[next] == '\r')
            ++next;
        if (next < text.size() && text[next] == '\n')
            ++next;
        std::string_view line = text.substr(start, end - start);
        at.clear();
        for (size_t i = 0; i < line.size(); ++i)
            if (i == 0 || startsCharacter(line[i]))
                at.push_back(i);
        at.push_back(line.size());
        const size_t length = at.size() - 1;
        size_t copied = 0; // characters of the line already in the result
        if (length >= 1024) {
            // Positions count from 1 and are those of the line as it grows with its breaks; shift
            // is what the breaks so far have added, all of them before the offset.
            size_t offset = 900, shift = 0;
            while (offset < length) {
                size_t from = offset - 1 - shift;
                size_t last = std::min(offset + 121 - shift, length - 1);
                size_t blank = std::string_view::npos;
                for (size_t i = from; i <= last && i < length; ++i) {
                    if (line[at[i]] == ' ' && !kept[start + at[i] + 1]) {
                        blank = i;
                        break;
                    }
                }
                if (blank != std::string_view::npos) {
                    result.append(line.substr(at[copied], at[blank] - at[copied]));
                    result += "\r\n";
                    copied = blank + 1;
                    offset = blank + shift + 1 + 901;
                    shift += 1;
                    continue;
                }
                size_t due = offset + 122 - shift;
                if (due >= length) {
                    // Due past the end of the line: appended there.
                    if (!kept[start + line.size()]) {
                        result.append(line.substr(at[copied]));
                        result += "\r\n";
                        copied = length;
                        shift += 2;
                    }
                    offset += 1023;
                    continue;
                }
                size_t moved = due;
                while (moved < length && kept[start + at[moved]])
                    ++moved;
                if (moved >= length)
                    break; // kept up to the end of the line
                result.append(line.substr(at[copied], at[moved] - at[copied]));
                result += "\r\n";
                copied = moved;
                offset += 1023 + (moved - due);
                shift += 2;
            }
        }
        result.append(line.substr(at[copied]));
        if (kept[start + line.size()])
            result.append(text.substr(end, next - end));
        else
            result += "\r\n";
        start = next;
    }
    for (char c : result)
        place.Step(c);
    return result;
}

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

std::string ExpandPageTags(std::string_view text, const TPageTagHandler& handler, bool wrap) {
    std::string result;
    result.reserve(text.size());
    THtmlPlace place;
    auto literal = [&result, &place](std::string_view part) {
        result.append(part);
        for (char c : part)
            place.Step(c);
    };
    // What the reading of a "<#" that turned out to be no tag has learnt, so that no stretch of
    // text is read again for every "<#" in it: the places between parameters from which no ">"
    // closes the tag, and the end of the last name read (the first blank or ">" after it).
    std::vector<bool> unclosedFrom;
    std::vector<size_t> visited;
    size_t nameFrom = 0, nameEnd = 0;
    size_t position = 0;
    while (position < text.size()) {
        size_t start = text.find("<#", position);
        if (start == std::string_view::npos) {
            literal(text.substr(position));
            break;
        }
        literal(text.substr(position, start - position));
        // The name, then the parameters up to the closing ">" outside quotes.
        size_t i = start + 2;
        if (i < nameFrom || i > nameEnd) {
            nameFrom = i;
            nameEnd = i;
            while (nameEnd < text.size() && !IsBlankChar(text[nameEnd]) && text[nameEnd] != '>')
                ++nameEnd;
        }
        TPageTag tag;
        const size_t nameStart = i;
        i = nameEnd;
        bool closed = false;
        visited.clear();
        while (i < text.size()) {
            if (!unclosedFrom.empty() && unclosedFrom[i])
                break;
            visited.push_back(i);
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
            if (unclosedFrom.empty())
                unclosedFrom.resize(text.size() + 1);
            for (size_t from : visited)
                unclosedFrom[from] = true;
            literal("<#");
            position = start + 2;
            continue;
        }
        tag.Name = text.substr(nameStart, nameEnd - nameStart);
        if (wrap)
            result.append(WrapLongLinesAt(handler(tag), place));
        else
            literal(handler(tag));
        position = i;
    }
    return result;
}

std::string WrapLongLines(std::string_view text) {
    THtmlPlace place;
    return WrapLongLinesAt(text, place);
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
