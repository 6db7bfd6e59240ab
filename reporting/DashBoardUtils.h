#pragma once
// Operations the dashboard classes share: the node factories (by stored class name and by element
// type number), the signed parameters of the links to a respondent's individual answers, item
// names that address a place in a line, posted values, the stored pictures a dashboard shows, the
// theme registry, and small text helpers of the HTML builders.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDashBoard;
class TDashBoardTree;
class TDBEElement;

// ---- Factories ----

// The node stored under the class name (elements get id -1). Any other name raises Exception
// "Invalid ClassName in DashboardUtils.CreateDashBoardElement : <name>".
std::unique_ptr<TDashBoardTree> CreateDashBoardElement(std::string_view className);
// The element of a type number (0 text, 1 image, 2 analysis-filter filter, 3 variable filter,
// 4 cross tab, 5 chart only, 6 table only, 8 data view, 9 individual answers, 10 download,
// 11 tag cloud) with the id, linked to the dashboard; nullptr for any other type.
std::unique_ptr<TDBEElement> CreateDashBoardElementOfType(int type, int32_t id, TDashBoard* dashBoard);

// ---- Signed links ----

// The text the link hashes are salted with; it must equal the one of the server that checks the
// links. A setting: SetDashboardLinkSalt replaces it for the whole process.
std::string DashboardLinkSalt();
void SetDashboardLinkSalt(std::string salt);
// MD5 of salt "#_#" element "-_-" campaign "_-_" status "-_-_" salt, 32 upper-case digits.
std::string DashboardLinkHash(int32_t elementId, int32_t campaignId, int32_t respondentStatusId);
// "&IDFI=" element "&IDC=" campaign "&IDRS=" status "&idH=" hash.
std::string DashboardLinkParams(int32_t elementId, int32_t campaignId, int32_t respondentStatusId);

// ---- Item names and posted values ----

// N in decimal with a "0" in front when N is 9 or less.
std::string Pad2(int32_t n);
// Prefix "_" area "_" Pad2(line) "_" Pad2(position).
std::string BuildItemName(std::string_view prefix, std::string_view area, int32_t line, int32_t position);
struct TItemPlace {
    std::string Area;
    int32_t Line = 0;
    int32_t Position = 0;
};
// Area between the first and second "_", line and position after; both 0 unless both are numbers.
TItemPlace ParseItemName(std::string_view name);
// The value of the first "name=value" line whose name ends with the suffix; empty when none.
std::string FindPostedValue(std::string_view nameSuffix, const TStringList* values);
// Whether the posted "IDP" differs from the posted "CuP" (which currentPage receives); false
// without values.
bool PageChanged(const TStringList* values, std::string& currentPage);
// The picture ids of the image elements and download pictures of the subtree, node first.
void CollectDashboardImageIds(const TDashBoardTree& node, std::vector<std::string>& ids);

// ---- Themes ----

class ENoThemeException : public Exception {
public:
    using Exception::Exception;
};

class TDashBoardTheme {
public:
    std::string Name;
    std::string Folder;
    TStringList Pictures; // "name=file" lines
};

// Fills the registry (the host's business; nothing in this program does it) or, with an empty
// list, makes it exist and hold nothing. ClearThemeRegistry makes it not exist again.
void RegisterDashBoardTheme(std::unique_ptr<TDashBoardTheme> theme);
void CreateThemeRegistry();
void ClearThemeRegistry();
// nullptr while the registry does not exist; ENoThemeException for an empty registry; the theme
// of that name, else the first one.
const TDashBoardTheme* FindTheme(std::string_view name);
// The file name the theme gives the named picture (empty when it has none).
std::string ThemePictureFile(const TDashBoardTheme& theme, std::string_view pictureName);
// Folder "/" file of the named picture; empty without a theme or an entry.
std::string GetThemeImage(const TDashBoardTheme* theme, std::string_view pictureName);
std::string GetThemeImageUtf8(const TDashBoardTheme* theme, std::string_view pictureName);

// ---- Text helpers ----

// The folder (with its final separator) that pictures written in the design view and the local
// preview go to: empty at start; the host sets it.
std::string& LocalPictureFolder();

// The first occurrence of `from` replaced by `to`; the text unchanged when it does not occur.
std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to);
// A per-language text of the calling thread in UTF-8.
std::string ThreadTextUtf8(int number);
// A model text (code page, or UTF-8 behind the marker) in UTF-8 through the HTML entity coder.
std::string ModelTextToHtml(std::string_view text);
// A text of lines (each in the code page, or UTF-8 with or without the marker) as UTF-8, each
// line converted on its own; the line breaks stay.
std::string LinesToUtf8(std::string_view text);
// Two blanks per level.
std::string IndentText(int level);

} // namespace oxbrow
