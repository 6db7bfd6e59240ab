#pragma once
// The page producer: expands the tags that survey pages carry in place of what depends on the
// respondent and the request. A tag is "<#", its name, optional parameters Name=Value separated by
// blanks (a value may be enclosed in double quotes, which are removed; a ">" inside them belongs to
// the value), and ">". Names compare exactly. Every replacement goes through WrapLongLines; an
// unknown tag is replaced by nothing (the handler answers the empty text).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "Commun/StringList.h"

namespace oxbrow {

struct TPageTag {
    std::string Name;
    TStringList Params; // name=value lines in their order

    bool Has(std::string_view name) const;
    // The value of the first parameter of that name; empty when there is none.
    std::string Param(std::string_view name) const;
    // The parameter as a decimal integer; EConvertError when it is not one.
    int32_t IntParam(std::string_view name) const;
};

using TPageTagHandler = std::function<std::string(const TPageTag&)>;

// One pass over the text, in time linear in its length. A "<#" without its closing ">" is left as it
// is. Without wrap, replacements go in as they are (for a script reply made one line afterwards,
// where a blank turned into a line break would be lost).
std::string ExpandPageTags(std::string_view text, const TPageTagHandler& handler, bool wrap = true);

// Breaks the lines of a text of 1024 characters or more so that no line reaches 1024 characters:
// from offset 900 of a long line, the first blank within 123 characters becomes CR LF, else CR LF
// goes in before position offset + 123; the lines are joined with CR LF after each. Shorter texts
// are returned unchanged. The text is read as HTML, and nothing the browser would keep is broken:
// inside an attribute value or a text area's content a blank stays, a break goes in at the first
// place after it, and line ends stay as they are. Within a pass of ExpandPageTags, a replacement is
// read from where it stands in the page (a replacement inside a value="..." is not broken at all).
std::string WrapLongLines(std::string_view text);

// Replaces "<#IDUserAccount>", "<#IDSurvey>", "<#IDCampaign>", "<#IDRespondentStatus>" and
// "<#IDPage>" (tagForm) or those bare words by the ids in decimal, every occurrence, in that order.
std::string ReplaceIDTags(std::string_view text, int32_t accountID, int32_t surveyID, bool tagForm,
                          int32_t currentPage, int32_t statusID, int32_t campaignID);

// Whether the user agent is one of the old browsers whose pages leave same-page conditions to
// the page itself.
bool IsOldBrowser(std::string_view userAgent);

} // namespace oxbrow
