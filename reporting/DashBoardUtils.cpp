/*
 * Makes dashboard nodes from stored class names or element type numbers, and holds the helpers
 * shared by the dashboard classes and HTML builders. Both factories hand ownership to the caller
 * but differ on unknown input: a class name raises, a type number gives nullptr. The link
 * functions build on one another, with the parameters containing the hash and the hash taking in
 * the salt, which a mutex guards. Place names are built by BuildItemName and taken apart again by
 * ParseItemName. The theme registry is process-wide state that owns its themes; FindTheme lends
 * one out, and the picture functions turn it into a path.
 */
#include "reporting/DashBoardUtils.h"

#include <mutex>
#include <utility>

#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "reporting/DashBoard.h"
#include "reporting/DashBoardDataView.h"
#include "reporting/DashBoardElements.h"
#include "reporting/DashBoardFilters.h"
#include "reporting/DashBoardResults.h"

namespace oxbrow {

namespace {

using TNodeMaker = std::unique_ptr<TDashBoardTree> (*)();

template <class T> std::unique_ptr<TDashBoardTree> MakeNode() {
    return std::make_unique<T>();
}

// Elements take an id in their constructor; -1 stands until the reader or the caller sets another.
template <class T> std::unique_ptr<TDashBoardTree> MakeElement() {
    return std::make_unique<T>(-1);
}

// An optional sign and decimal digits only.
bool ParseDecimal(std::string_view text, int32_t& value) {
    // A sign moves the start to 1, so a lone "-" has start equal to size and is refused, as is an
    // empty text. Eleven characters are enough for "-2147483648"; whether the number fits is left
    // to TryStrToInt.
    const size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (start == text.size() || text.size() > 11) {
        return false;
    }
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return TryStrToInt(text, value);
}

struct TNodeEntry {
    std::string_view Name;
    TNodeMaker Maker;
};

// Three names lead to TDBETCD, so a node stored as TDBEChart or TDBEDataTab becomes a TDBETCD and
// is known by that class name from then on. A name missing here makes CreateDashBoardElement
// raise.
const TNodeEntry NodeTable[] = {
    {"TDashBContNavigation", MakeNode<TDashBContNavigation>},
    {"TDashBContPage", MakeNode<TDashBContPage>},
    {"TDBCContent", MakeNode<TDBCContent>},
    {"TDBCFilters", MakeNode<TDBCFilters>},
    {"TDBCFooter", MakeNode<TDBCFooter>},
    {"TDBCHeader", MakeNode<TDBCHeader>},
    {"TDBCLine", MakeNode<TDBCLine>},
    {"TDBCLineNav", MakeNode<TDBCLineNav>},
    {"TDBETCD", MakeElement<TDBETCD>},
    {"TDBEChart", MakeElement<TDBETCD>},
    {"TDBEDataTab", MakeElement<TDBETCD>},
    {"TDBEFilterAF", MakeElement<TDBEFilterAF>},
    {"TDBEFilterVariable", MakeElement<TDBEFilterVariable>},
    {"TDBEImage", MakeElement<TDBEImage>},
    {"TDBEText", MakeElement<TDBEText>},
    {"TDBEDataView", MakeElement<TDBEDataView>},
    {"TDBELogin", MakeElement<TDBELogin>},
    {"TDBEIndividualAnswersFile", MakeElement<TDBEIndividualAnswersFile>},
    {"TDBEDownloadDataview", MakeElement<TDBEDownloadDataview>},
    {"TDBETagCloud", MakeElement<TDBETagCloud>},
};

// A text shared with the server that checks the signed links (48 characters).
constexpr std::string_view DefaultLinkSalt = "k7#Qw2!zR9@xLm4$Tp8&Vn3*Hs6(Jd1)Fb5-Gc0+Ye2=Ua7?";

// Guards the string behind LinkSaltSetting; hold it before touching that reference, as the two
// public salt functions do.
std::mutex linkSaltMutex;
std::string& LinkSaltSetting() {
    static std::string salt(DefaultLinkSalt);
    return salt;
}

// A pointer to a vector rather than a plain vector, because FindTheme treats a registry that does
// not exist (nullptr) differently from one that is empty (exception).
std::unique_ptr<std::vector<std::unique_ptr<TDashBoardTheme>>>& ThemeRegistry() {
    static std::unique_ptr<std::vector<std::unique_ptr<TDashBoardTheme>>> registry;
    return registry;
}

} // namespace

std::unique_ptr<TDashBoardTree> CreateDashBoardElement(std::string_view className) {
    for (const TNodeEntry& entry : NodeTable) {
        if (entry.Name == className) {
            return entry.Maker();
        }
    }
    throw Exception("Invalid ClassName in DashboardUtils.CreateDashBoardElement : " + std::string(className));
}

std::unique_ptr<TDBEElement> CreateDashBoardElementOfType(int type, int32_t id, TDashBoard* dashBoard) {
    // Kept in a local of the whole function so that the dashboard's language is in force for the
    // constructors and for the title made at the end, not just for this block.
    std::unique_ptr<TThreadLanguageSwitch> language;
    if (dashBoard != nullptr) {
        language = std::make_unique<TThreadLanguageSwitch>(dashBoard->LanguageCode());
    }
    std::unique_ptr<TDBEElement> element;
    switch (type) {
    case 0:
        element = std::make_unique<TDBEText>(id);
        break;
    case 1:
        element = std::make_unique<TDBEImage>(id);
        break;
    case 2:
        element = std::make_unique<TDBEFilterAF>(id);
        break;
    case 3:
        element = std::make_unique<TDBEFilterVariable>(id);
        break;
    case 4:
    case 5:
    case 6: {
        auto crossTab = std::make_unique<TDBETCD>(id);
        // Type 4 sets both flags, type 5 leaves only the chart and type 6 only the table.
        crossTab->ShowTable = type != 5;
        crossTab->ShowChart = type != 6;
        element = std::move(crossTab);
        break;
    }
    case 8:
        element = std::make_unique<TDBEDataView>(id);
        break;
    case 9:
        element = std::make_unique<TDBEIndividualAnswersFile>(id);
        break;
    case 10: {
        auto download = std::make_unique<TDBEDownloadDataview>(id);
        if (dashBoard != nullptr) {
            // The picture draws its id before the text does: on a dashboard whose last id is 20
            // they get 21 and 22. Without a dashboard both parts keep the ids they were made with.
            download->PicturePart().Id = dashBoard->NewElementId();
            download->TextPart().Id = dashBoard->NewElementId();
        }
        element = std::move(download);
        break;
    }
    case 11:
        element = std::make_unique<TDBETagCloud>(id);
        break;
    default:
        return nullptr;
    }
    element->DashBoardLink = dashBoard;
    if (type == 4 || type == 5 || type == 6 || type == 8 || type == 11) {
        // The title must be switched on first, since the next line dereferences what Title()
        // returns.
        element->SetTitleShown(true);
        element->Title()->TextStyle = 1;
    }
    return element;
}

std::string DashboardLinkSalt() {
    // Returns a copy made under the lock, so a caller never reads the string while another thread
    // replaces it.
    std::lock_guard<std::mutex> lock(linkSaltMutex);
    return LinkSaltSetting();
}

void SetDashboardLinkSalt(std::string salt) {
    std::lock_guard<std::mutex> lock(linkSaltMutex);
    LinkSaltSetting() = std::move(salt);
}

std::string DashboardLinkHash(int32_t elementId, int32_t campaignId, int32_t respondentStatusId) {
    // One copy serves both ends of the text; a salt replaced in the meantime cannot give a hash
    // with two different salts. For 12, 3 and 45 the middle reads "#_#12-_-3_-_45-_-_". The
    // separators belong to the signed text, so changing one changes every hash.
    const std::string salt = DashboardLinkSalt();
    const std::string text = salt + "#_#" + std::to_string(elementId) + "-_-" + std::to_string(campaignId) + "_-_" +
                             std::to_string(respondentStatusId) + "-_-_" + salt;
    return MD5DigestToHex(MD5OfText(text));
}

std::string DashboardLinkParams(int32_t elementId, int32_t campaignId, int32_t respondentStatusId) {
    return "&IDFI=" + std::to_string(elementId) + "&IDC=" + std::to_string(campaignId) + "&IDRS=" +
           std::to_string(respondentStatusId) + "&idH=" + DashboardLinkHash(elementId, campaignId, respondentStatusId);
}

// Pads but does not cut: 3 gives "03", 12 stays "12" and 100 stays "100". A negative number also
// counts as 9 or less, so -1 gives "0-1".
std::string Pad2(int32_t n) {
    return (n <= 9 ? "0" : "") + std::to_string(n);
}

std::string BuildItemName(std::string_view prefix, std::string_view area, int32_t line, int32_t position) {
    return std::string(prefix) + "_" + std::string(area) + "_" + Pad2(line) + "_" + Pad2(position);
}

TItemPlace ParseItemName(std::string_view name) {
    TItemPlace place;
    const size_t first = name.find('_');
    if (first == std::string_view::npos) {
        return place;
    }
    const size_t second = name.find('_', first + 1);
    place.Area = std::string(name.substr(first + 1, second == std::string_view::npos ? std::string_view::npos
                                                                                       : second - first - 1));
    if (second == std::string_view::npos) {
        return place;
    }
    const size_t third = name.find('_', second + 1);
    const std::string_view lineText =
        name.substr(second + 1, third == std::string_view::npos ? std::string_view::npos : third - second - 1);
    // Takes everything behind the third "_", so a further "_" makes the position no number.
    const std::string_view positionText = third == std::string_view::npos ? std::string_view() : name.substr(third + 1);
    int32_t line = 0;
    int32_t position = 0;
    // Both are parsed into locals first, so a good line with a bad position leaves 0 and 0 rather
    // than half a place.
    if (ParseDecimal(lineText, line) && ParseDecimal(positionText, position)) {
        place.Line = line;
        place.Position = position;
    }
    return place;
}

std::string FindPostedValue(std::string_view nameSuffix, const TStringList* values) {
    if (values == nullptr) {
        return {};
    }
    for (const std::string& entry : *values) {
        const size_t equal = entry.find('=');
        // Without "=" the length is npos and the whole entry counts as the name; a match on it
        // returns an empty value. The suffix is compared as plain text: "12_5" fits "DF_7_12_5"
        // and also "DF_9_712_5", and the first entry wins.
        const std::string_view name = std::string_view(entry).substr(0, equal);
        if (name.size() >= nameSuffix.size() && name.substr(name.size() - nameSuffix.size()) == nameSuffix) {
            return equal == std::string::npos ? std::string() : entry.substr(equal + 1);
        }
    }
    return {};
}

namespace {

std::string PostedValueNamed(std::string_view name, const TStringList& values) {
    for (const std::string& entry : values) {
        const size_t equal = entry.find('=');
        // Unlike FindPostedValue this wants the whole name, and it passes over entries without
        // "=".
        if (equal != std::string::npos && std::string_view(entry).substr(0, equal) == name) {
            return entry.substr(equal + 1);
        }
    }
    return {};
}

} // namespace

bool PageChanged(const TStringList* values, std::string& currentPage) {
    // Cleared before the null check, so the caller does not keep the page of an earlier call.
    currentPage.clear();
    if (values == nullptr) {
        return false;
    }
    currentPage = PostedValueNamed("CuP", *values);
    // A missing entry reads as empty, so with neither posted the two are equal and nothing has
    // changed. "IDP=4" with "CuP=3" answers true and leaves "3" in currentPage.
    return PostedValueNamed("IDP", *values) != currentPage;
}

void CollectDashboardImageIds(const TDashBoardTree& node, std::vector<std::string>& ids) {
    // An explicit stack of borrowed pointers takes the place of recursion, so a deep tree costs
    // heap and not call stack. The tree must not change during the walk.
    std::vector<const TDashBoardTree*> pending{&node};
    while (!pending.empty()) {
        const TDashBoardTree* current = pending.back();
        pending.pop_back();
        if (const auto* image = dynamic_cast<const TDBEImage*>(current)) {
            ids.push_back(std::to_string(image->PictureId));
        } else if (const auto* download = dynamic_cast<const TDBEDownloadDataview*>(current)) {
            ids.push_back(std::to_string(download->PicturePart().PictureId));
        }
        // Pushed from last to first, so the first child is popped next and the ids come out in
        // document order.
        for (int i = current->ChildCount() - 1; i >= 0; --i) {
            pending.push_back(current->Node(i));
        }
    }
}

void RegisterDashBoardTheme(std::unique_ptr<TDashBoardTheme> theme) {
    // The registry has to exist before push_back. The order of registration matters, as FindTheme
    // falls back on the first theme; the theme must not be null, because FindTheme dereferences
    // each entry it passes.
    CreateThemeRegistry();
    ThemeRegistry()->push_back(std::move(theme));
}

void CreateThemeRegistry() {
    // An existing registry is left alone, so calling this again does not drop its themes.
    if (ThemeRegistry() == nullptr) {
        ThemeRegistry() = std::make_unique<std::vector<std::unique_ptr<TDashBoardTheme>>>();
    }
}

void ClearThemeRegistry() {
    // Destroys the themes as well; pointers handed out by FindTheme are dangling afterwards.
    ThemeRegistry().reset();
}

const TDashBoardTheme* FindTheme(std::string_view name) {
    const auto& registry = ThemeRegistry();
    if (registry == nullptr) {
        return nullptr;
    }
    if (registry->empty()) {
        throw ENoThemeException("No themes found on this server. Pelmora needs themes");
    }
    for (const auto& theme : *registry) {
        if (theme->Name == name) {
            return theme.get();
        }
    }
    return registry->front().get();
}

std::string ThemePictureFile(const TDashBoardTheme& theme, std::string_view pictureName) {
    for (const std::string& entry : theme.Pictures) {
        const size_t equal = entry.find('=');
        // Picture names are compared through SameText, while FindTheme compares theme names
        // exactly.
        if (equal != std::string::npos && SameText(std::string_view(entry).substr(0, equal), pictureName)) {
            return entry.substr(equal + 1);
        }
    }
    return {};
}

std::string GetThemeImage(const TDashBoardTheme* theme, std::string_view pictureName) {
    if (theme == nullptr) {
        return {};
    }
    const std::string file = ThemePictureFile(*theme, pictureName);
    // An entry such as "combo=" has no file; the check keeps it from giving a path that ends at
    // the folder's "/".
    return file.empty() ? std::string() : theme->Folder + "/" + file;
}

std::string GetThemeImageUtf8(const TDashBoardTheme* theme, std::string_view pictureName) {
    return AnsiToUtf8(GetThemeImage(theme, pictureName));
}

// The reference is writable: the host sets the folder by assigning to the result.
std::string& LocalPictureFolder() {
    static std::string folder;
    return folder;
}

std::string ReplaceFirst(std::string_view text, std::string_view from, std::string_view to) {
    // An empty search text would be found at 0 and put the replacement in front, so it is treated
    // as not found.
    const size_t at = from.empty() ? std::string_view::npos : text.find(from);
    if (at == std::string_view::npos) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + to.size());
    out.append(text.substr(0, at)).append(to).append(text.substr(at + from.size()));
    return out;
}

std::string ThreadTextUtf8(int number) {
    return WideToUtf8(ThreadText(number));
}

std::string LinesToUtf8(std::string_view text) {
    // Each line on its own: a line that begins with the marker is UTF-8 behind it; another line is
    // UTF-8 when it is well-formed, else in the code page.
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    // The test is <= so that a text ending in a break gets one more round with an empty line,
    // which leaves through the break below.
    while (start <= text.size()) {
        const size_t brk = text.find_first_of("\r\n", start);
        const size_t end = brk == std::string_view::npos ? text.size() : brk;
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.front() == UTF8Marker) {
            out += MarkedToUTF8(line);
        } else {
            out += IsValidUTF8(line) ? std::string(line) : AnsiToUtf8(line);
        }
        if (brk == std::string_view::npos) {
            break;
        }
        // Copies the break itself. "\r" and "\n" each end a line, so "\r\n" passes as two breaks
        // around an empty line and comes out unchanged.
        out += text[brk];
        start = brk + 1;
    }
    return out;
}

std::string ModelTextToHtml(std::string_view text) {
    return EncodeHtmlEntities(MarkedToUTF8(text));
}

std::string IndentText(int level) {
    // A negative level counts as 0; without that the cast to size_t would ask for an enormous
    // string.
    return std::string(static_cast<size_t>(2 * std::max(level, 0)), ' ');
}

} // namespace oxbrow
