/*
 * Builds the text of a whole HTML page around a ready body and, separately, splits the onload
 * attribute out of a string of body attributes. BuildHtmlPage appends fixed pieces and its
 * arguments in document order and leaves the page tags in them unfilled. ExtractOnLoadAttribute
 * searches an upper-case copy of the text but cuts from the copy in its own case. The search
 * helpers build on each other: one tests a single position, one finds the first valid match of a
 * name, one finds the nearest of the known names.
 */
#include "styling/HtmlPageFrame.h"

#include <array>

#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"

namespace oxbrow {

namespace {

constexpr std::string_view DocType = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                                     "\"http://www.w3.org/TR/html4/loose.dtd\">\r\n";

constexpr std::string_view OfficeNamespaces = " xmlns=\"http://www.w3.org/1999/xhtml\""
                                              " xmlns:v=\"urn:schemas-microsoft-com:vml\""
                                              " xmlns:o=\"urn:schemas-microsoft-com:office:office\">";

constexpr std::string_view HeadScriptTags = "<#ScriptEvalCondition>\r\n"
                                            "<#PrintScript>\r\n"
                                            "<#GotoScript>\r\n"
                                            "<#DownloadDocumentScript>\r\n";

// It starts with CR LF, so the style element begins on a new line even when extraHead does not end
// one.
constexpr std::string_view OfficeHeadEnd = "\r\n<style type=\"text/css\">\r\n"
                                           "   table \r\n"
                                           "   {  \r\n"
                                           "     border-collapse: collapse;\r\n"
                                           "     table-layout: fixed;\r\n"
                                           "   }  \r\n"
                                           "</style> \r\n"
                                           "<!--[if gte mso 9]>\r\n"
                                           "<xml>\r\n"
                                           "  <o:OfficeDocumentSettings>\r\n"
                                           "    <o:AllowPNG/>\r\n"
                                           "    <o:PixelsPerInch>96</o:PixelsPerInch>\r\n"
                                           " </o:OfficeDocumentSettings>\r\n"
                                           "</xml>\r\n"
                                           "<![endif]-->\r\n";

// The attributes of a body start tag after which an unquoted onload value ends.
constexpr std::array<std::string_view, 23> BodyAttributeNames{
    "CLASS",       "DIR",        "ID",          "TITLE",      "XML:LANG", "XMLNS",
    "ONCLICK",     "ONDBLCLICK", "ONKEYDOWN",   "ONKEYPRESS", "ONKEYUP",  "ONMOUSEDOWN",
    "ONMOUSEMOVE", "ONMOUSEOUT", "ONMOUSEOVER", "ONMOUSEUP",  "ONUNLOAD", "BACKGROUND",
    "BGCOLOR",     "TEXT",       "LINK",        "VLINK",      "ALINK",
};

bool IsBlankChar(char c) {
    return c == ' ' || c == '\t';
}

// The hyphen counts as part of a name, so the ONLOAD inside DATA-ONLOAD has a name character
// before it and is passed over.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == ':' || c == '.';
}

// Whether the upper-case text holds the attribute name at the position as a whole name followed
// by blanks and "="; `equals` receives the position of the "=".
bool IsAttributeAt(std::string_view upper, size_t position, std::string_view name, size_t& equals) {
    if (upper.compare(position, name.size(), name) != 0) {
        return false;
    }
    if (position > 0 && IsNameChar(upper[position - 1])) {
        return false;
    }
    size_t next = position + name.size();
    while (next < upper.size() && IsBlankChar(upper[next])) {
        ++next;
    }
    // This also rejects longer names: in ONLOADED= the character after the match is E, not =.
    if (next >= upper.size() || upper[next] != '=') {
        return false;
    }
    equals = next;
    return true;
}

// The position of the first attribute of that name from `from` on; npos when there is none.
size_t FindAttribute(std::string_view upper, std::string_view name, size_t from, size_t& equals) {
    // A rejected match moves the search on by one character, so an onload inside another word does
    // not hide a real one further on.
    for (size_t position = upper.find(name, from); position != std::string_view::npos;
         position = upper.find(name, position + 1)) {
        if (IsAttributeAt(upper, position, name, equals)) {
            return position;
        }
    }
    return std::string_view::npos;
}

// The position of the first known body attribute from `from` on; npos when there is none.
size_t FindNextBodyAttribute(std::string_view upper, size_t from) {
    size_t first = std::string_view::npos;
    for (std::string_view name : BodyAttributeNames) {
        size_t equals = 0;
        const size_t position = FindAttribute(upper, name, from, equals);
        // npos is the largest size_t, so a name that is not found never replaces an earlier hit,
        // and first stays npos when no name is found.
        if (position < first) {
            first = position;
        }
    }
    return first;
}

} // namespace

std::string BuildHtmlPage(std::string_view body, std::string_view title, bool office,
                          std::string_view extraHead, bool noScripts) {
    std::string html(DocType);
    html += "<html";
    html += office ? OfficeNamespaces : std::string_view(" <#LANG>>");
    html += "\r\n<head>\r\n<title>" + EncodeHtmlEntities(title) + "</title>\r\n";
    html += "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=<#Charset>\">\r\n";
    if (!noScripts) {
        html += HeadScriptTags;
    }
    html += extraHead;
    if (office) {
        html += OfficeHeadEnd;
    }
    html += "</head>\r\n";
    html += body;
    html += "</html>";
    return html;
}

void ExtractOnLoadAttribute(std::string_view text, std::string& script, std::string& rest) {
    std::string flat;
    flat.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            flat += c;
        }
    }
    // Positions found in upper are used to cut flat, so both must have the same length, character
    // for character.
    const std::string upper = UpperCase(flat);

    size_t equals = 0;
    const size_t onLoad = FindAttribute(upper, "ONLOAD", 0, equals);
    if (onLoad == std::string::npos) {
        script.clear();
        // The text itself is returned, not flat, so its line breaks are kept.
        rest = std::string(text);
        return;
    }

    size_t start = equals + 1;
    while (start < flat.size() && IsBlankChar(flat[start])) {
        ++start;
    }
    const std::string before = flat.substr(0, onLoad);
    if (start < flat.size() && (flat[start] == '"' || flat[start] == '\'')) {
        // The value ends at the same kind of quote, so the other kind may stand inside it:
        // onload="f('a')" gives f('a').
        const char quote = flat[start++];
        const size_t close = flat.find(quote, start);
        if (close == std::string::npos) {
            // Without a closing quote everything up to the end counts as the script.
            script = flat.substr(start);
            rest = before;
        } else {
            script = flat.substr(start, close - start);
            // before still ends with the blank that stood ahead of onload, so the blanks after the
            // value are dropped to avoid doubling it.
            rest = before + TrimLeft(std::string_view(flat).substr(close + 1));
        }
        return;
    }
    // For onload=init() class=main the value starts at 7 and CLASS is found at 14, so the script
    // is the seven characters "init() " with its trailing blank.
    const size_t next = FindNextBodyAttribute(upper, start);
    if (next == std::string::npos) {
        script = flat.substr(start);
        rest = before;
    } else {
        script = flat.substr(start, next - start);
        rest = before + flat.substr(next);
    }
}

} // namespace oxbrow
