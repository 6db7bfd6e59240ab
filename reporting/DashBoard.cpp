/*
 * Builds, stores and renders a dashboard as a tree whose root starts with a header, a footer, the
 * navigation and a login element; pages hang under navigation lines. Rendering walks down the
 * tree: a node fills a div shell, and a container puts its children's HTML before the content tag
 * the shell leaves. Loading reads a tree part aside with ReadTreePart and hands it over with
 * TakeTreePart. Nodes reach the survey, the options and new ids by climbing to the root, or
 * through DashBoardLink while detached. Questions and answers exist only after SetSurvey was given
 * a survey.
 */
#include "reporting/DashBoard.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/LinguisticOptions.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "analysis/AnalysisFilter.h"
#include "reporting/Authentication.h"
#include "reporting/DashBoardElements.h"
#include "reporting/DashBoardResults.h"
#include "reporting/DashBoardUtils.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

const TModelClassRegistrar registerDashBoard{
    {"TDashBoard", NewModelObject<TDashBoard>},
};

// Indexes handed to ThreadTextUtf8, so they must match the numbering of the built-in text table;
// the words shown depend on the thread's language at the time of the call.
constexpr int ThreadTextTitle = 146;
constexpr int ThreadTextReset = 148;
constexpr int ThreadTextFilter = 149;
constexpr int ThreadTextLogOut = 150;
constexpr int ThreadTextCredit = 140;

// Nested lines can be deep only in a damaged or hostile stream.
constexpr int MaxTreeDepth = 64;
// Per thread, so that loads running in parallel do not add up to one depth. TNestedRead alone
// changes it, and it is back at its old value when a read ends, by return or by exception.
thread_local int treeReadDepth = 0;


// The comparison is exact and case-sensitive, and the names are class names as ClassName returns
// them; renaming a class means changing these lists too.
bool IsOneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsFilterElement(const std::string& name) {
    return IsOneOf(name, {"TDBEFilter", "TDBEFilterAF", "TDBEFilterVariable"});
}

// TDBCLine is in the list, so a content area accepts lines as well as the elements inside them.
bool IsContentElement(const std::string& name) {
    return IsOneOf(name, {"TDBEImage", "TDBEText", "TDBCLine", "TDBETCD", "TDBEDataView", "TDBEDownloadDataview",
                          "TDBETagCloud"});
}

const char* const VerticalClasses[3] = {"topalign", "middlealign", "bottomalign"};

} // namespace

// ---- TDashBoardTree ----

TDashBoardTree::TDashBoardTree() : TTree(0, true) {}

TDashBoardTree::~TDashBoardTree() = default;

// The cast is unchecked: adding anything but a dashboard node as a child would break every walk
// over the tree.
TDashBoardTree* TDashBoardTree::Node(int position) const {
    return static_cast<TDashBoardTree*>(ChildAt(position));
}

std::string TDashBoardTree::GetHtmlId() const {
    return {};
}

std::string TDashBoardTree::GetHtmlClass() const {
    return {};
}

std::string TDashBoardTree::GetHtmlStyle(bool) const {
    return {};
}

TStringList TDashBoardTree::GetUsedAddressBookFields() const {
    return {};
}

// Refusing is the default; a node type that may hold others has to override this.
bool TDashBoardTree::Accepts(const TDashBoardTree&) const {
    return false;
}

// Level 2 gives CR LF, four blanks and the class name. A negative level counts as 0, which keeps
// the cast to size_t from producing a huge length.
void TDashBoardTree::Dump(std::string& lines, int level) const {
    lines += "\r\n" + std::string(static_cast<size_t>(2 * std::max(level, 0)), ' ') + ClassName();
}

// Ids are not checked for uniqueness. A new node has id 0 until one is assigned, so looking for 0
// can stop at the first node that never got an id, the root included.
TDashBoardTree* TDashBoardTree::FindById(int32_t id) {
    if (Id == id) {
        return this;
    }
    for (int i = 0; i < ChildCount(); ++i) {
        if (TDashBoardTree* found = Node(i)->FindById(id)) {
            return found;
        }
    }
    return nullptr;
}

// The base passes map and groupId down untouched. A node takes its id before its children do: with
// LastElementId at 7, a line holding two plain nodes becomes 8 and they become 9 and 10. Without a
// dashboard the old ids stay.
void TDashBoardTree::Relink(TStringList& map, bool renewIds, int32_t groupId) {
    if (renewIds) {
        if (TDashBoard* dashBoard = GetDashBoard()) {
            Id = dashBoard->NewElementId();
        }
    }
    for (int i = 0; i < ChildCount(); ++i) {
        Node(i)->Relink(map, renewIds, groupId);
    }
}

// The result still holds the content tag. A container or the dashboard strips it from a child's
// HTML, so a direct caller has to deal with it.
std::string TDashBoardTree::Render(int indent, const TDashRenderArgs& args) const {
    return RenderShell(indent, args.DesignMode, args.LocalPreview);
}

// The base adds no text of its own and puts no separator between the children's texts.
std::string TDashBoardTree::CollectChildText() const {
    std::string text;
    for (int i = 0; i < ChildCount(); ++i) {
        text += Node(i)->CollectChildText();
    }
    return text;
}

void TDashBoardTree::AfterLoad() {
    for (int i = 0; i < ChildCount(); ++i) {
        Node(i)->AfterLoad();
    }
}

bool TDashBoardTree::ContainsPersonalData() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (Node(i)->ContainsPersonalData()) {
            return true;
        }
    }
    return false;
}

void TDashBoardTree::SaveToWriter(TAnsiEncodeWriter& writer) const {
    SaveTreePart(writer);
}

void TDashBoardTree::LoadFromReader(TAnsiDecodeReader& reader) {
    LoadTreePart(reader);
}

// Writes a property list, the child count, then for each child its class name and its record. The
// class name has to come first because the reader needs it to create the object that reads the
// rest.
void TDashBoardTree::SaveTreePart(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("i", Id);
    // Written even when there are no children, so that loading an empty node clears the children
    // its constructor made instead of keeping them.
    properties.SetBoolean("C", true);
    properties.SaveToWriter(writer);
    writer.WriteCodedString(std::to_string(ChildCount()));
    for (int i = 0; i < ChildCount(); ++i) {
        writer.WriteCodedString(Node(i)->ClassName());
        Node(i)->SaveToWriter(writer);
    }
}

void TDashBoardTree::LoadTreePart(TAnsiDecodeReader& reader) {
    TTreePartRead read = ReadTreePart(reader);
    TakeTreePart(read);
}

TDashBoardTree::TNestedRead::TNestedRead() {
    // Depth 64 is still accepted, the 65th nested read raises. The destructor does not run for an
    // object whose constructor throws, so the count is taken back here first; otherwise the thread
    // would stay one level too deep for later loads.
    if (++treeReadDepth > MaxTreeDepth) {
        --treeReadDepth;
        throw EReadError("Dashboard tree nested too deeply");
    }
}

TDashBoardTree::TNestedRead::~TNestedRead() {
    --treeReadDepth;
}

// Works without a node to change: what was read lives in the returned struct, and unique_ptr frees
// the children already read if a later one throws.
TDashBoardTree::TTreePartRead TDashBoardTree::ReadTreePart(TAnsiDecodeReader& reader) {
    // Held until the return, so it counts this level while the children's LoadFromReader calls
    // come back into this method.
    TNestedRead depth;
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TTreePartRead read;
    // A record without the key counts as one that says nothing about children, which TakeTreePart
    // treats differently from a count of 0.
    read.HasChildren = properties.GetBoolean("C", false);
    if (read.HasChildren) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        if (count < 0) {
            throw EReadError("Invalid child count in dashboard tree");
        }
        for (int32_t i = 0; i < count; ++i) {
            std::unique_ptr<TDashBoardTree> child = CreateDashBoardElement(reader.ReadCodedString());
            // A child whose read fails (a cut stream, a bad value or count) ends the whole read: where
            // the next entry starts is not certain, and a child dropped here would be lost without a word.
            child->LoadFromReader(reader);
            read.Children.push_back(std::move(child));
        }
    }
    read.Id = properties.GetInteger("i", 0);
    return read;
}

// The id is taken in both cases, the children only when the record held them. Otherwise those
// already present, such as the ones a constructor added, stay.
void TDashBoardTree::TakeTreePart(TTreePartRead& read) {
    Id = read.Id;
    if (!read.HasChildren) {
        return;
    }
    ClearChildren();
    for (auto& child : read.Children) {
        // Ownership passes from the unique_ptr to the tree.
        AddChild(child.release());
    }
    read.Children.clear();
}

void TDashBoardTree::CloneChildrenInto(TDashBoardTree& target) const {
    // Needed because constructors such as those of TDashBoard and TDashBContPage add children;
    // without it a copy would hold both these and the clones. The target must therefore be another
    // node than this one.
    target.ClearChildren();
    for (int i = 0; i < ChildCount(); ++i) {
        target.AddChild(Node(i)->Clone().release());
    }
}

// The link wins over the parents, so a node put into a tree must have its link cleared, as the
// AddItemAt methods do. A detached node without a link gives nullptr, and callers have to allow
// for it.
TDashBoard* TDashBoardTree::GetDashBoard() const {
    if (DashBoardLink != nullptr) {
        return DashBoardLink;
    }
    if (auto* dashBoard = dynamic_cast<const TDashBoard*>(this)) {
        return const_cast<TDashBoard*>(dashBoard);
    }
    if (auto* parent = static_cast<const TDashBoardTree*>(Parent())) {
        return parent->GetDashBoard();
    }
    return nullptr;
}

// A nullptr means either that no dashboard was found or that the dashboard has no survey; the two
// helpers below work the same way.
TSurvey* TDashBoardTree::GetSurvey() const {
    const TDashBoard* dashBoard = GetDashBoard();
    return dashBoard != nullptr ? dashBoard->Survey() : nullptr;
}

TQuestionCollec* TDashBoardTree::GetQuestionItems() const {
    const TDashBoard* dashBoard = GetDashBoard();
    return dashBoard != nullptr ? dashBoard->Questions() : nullptr;
}

TObjectCollection* TDashBoardTree::GetAnswerItems() const {
    const TDashBoard* dashBoard = GetDashBoard();
    return dashBoard != nullptr ? dashBoard->Answers() : nullptr;
}

// Looks at the parent, not at this node's own class. An element in a line of a filter bar goes
// from TDBCLine to that line's parent and gets "TDBCFilters"; a content area, whose parent is a
// page, gets an empty string.
std::string TDashBoardTree::ContainerKind() const {
    const auto* parent = static_cast<const TDashBoardTree*>(Parent());
    if (parent == nullptr) {
        return {};
    }
    const std::string parentClass = parent->ClassName();
    if (IsOneOf(parentClass,
                {"TDBCFilters", "TDBCContent", "TDBCHeader", "TDBCFooter", "TDBCLineNav", "TDashBContNavigation"})) {
        return parentClass;
    }
    if (parentClass == "TDBCLine") {
        return parent->ContainerKind();
    }
    return {};
}

const TDashBoardTree* TDashBoardTree::FindPage() const {
    for (const TDashBoardTree* node = this; node != nullptr; node = static_cast<const TDashBoardTree*>(node->Parent())) {
        if (node->ClassName() == "TDashBContPage") {
            return node;
        }
    }
    return nullptr;
}

// Gives -1 for a node outside a page, such as one in the header or footer.
int32_t TDashBoardTree::PageIdOf() const {
    const auto* page = dynamic_cast<const TDashBContPage*>(FindPage());
    return page != nullptr ? page->PageId : -1;
}

// The ids come by value, so inserting the visitor filter does not change the caller's list.
// Without a survey the result is empty.
TStringList TDashBoardTree::CollectFilterFields(std::vector<int32_t> filterIds) const {
    const TDashBoard* dashBoard = GetDashBoard();
    if (dashBoard != nullptr && dashBoard->Access() != nullptr && dashBoard->Access()->FilterByVisitor) {
        filterIds.insert(filterIds.begin(), dashBoard->Access()->VisitorFilterId);
    }
    TStringList fields;
    const TSurvey* survey = GetSurvey();
    if (survey != nullptr) {
        for (int32_t id : filterIds) {
            // An id that leads to no analysis filter is skipped, so a stale id does not stop the
            // others.
            if (auto* filter = dynamic_cast<TAnalysisFilter*>(survey->AnalysisFilters().FindByKey(std::to_string(id)))) {
                filter->CollectAddressBookFields(&fields);
            }
        }
    }
    // unique removes only neighbours, so the sort has to use the same CompareText as the test for
    // equality. The order is that of text, not of numbers: "10" comes before "9".
    std::sort(fields.begin(), fields.end(), [](const std::string& a, const std::string& b) {
        return CompareText(a, b) < 0;
    });
    fields.erase(std::unique(fields.begin(), fields.end(),
                             [](const std::string& a, const std::string& b) { return CompareText(a, b) == 0; }),
                 fields.end());
    return fields;
}

// RenderChildren asks this to leave download elements out of a printed page.
bool TDashBoardTree::IsFileElement(const TDashBoardTree& node) {
    const std::string name = node.ClassName();
    return name == "TDBEDownloadDataview" || name == "TDBEIndividualAnswersFile";
}

// The style flag given to GetHtmlStyle is true when either argument is. With hideClicks the click
// tag is removed; otherwise it stays in the HTML for a later step to fill, just as the content tag
// does.
std::string TDashBoardTree::RenderShell(int indent, bool hideClicks, bool styleFlag) const {
    std::string html = IndentText(indent) + "<div id=\"#ID#\" class=\"#CLASS#\" style=\"#STYLE#\" <#Onclick>>\r\n" +
                       IndentText(indent + 1) + "<#CONTENT>\r\n" + IndentText(indent) + "</div>";
    html = ReplaceFirst(html, "#ID#", GetHtmlId());
    html = ReplaceFirst(html, "#CLASS#", GetHtmlClass());
    html = ReplaceFirst(html, "#STYLE#", GetHtmlStyle(styleFlag || hideClicks));
    if (hideClicks) {
        html = StringReplaceAll(html, "<#Onclick>", "");
    }
    return html;
}

std::string TDashBoardTree::LanguageCode() const {
    const TDashBoard* dashBoard = GetDashBoard();
    if (dashBoard == nullptr || dashBoard->Options() == nullptr) {
        // The same code serves as the fallback handed to the options below.
        return "en";
    }
    return dashBoard->Options()->LanguageCode("en");
}

// ---- TDashBoard ----

TDashBoard::TDashBoard()
    : fAccess(std::make_unique<TAuthentication>(2)), fOptions(std::make_unique<TLinguisticOptions>()) {
    // The order of these calls is the order in which Render writes the parts and SaveTreePart
    // stores them.
    AddChild(new TDBCHeader());
    AddChild(new TDBCFooter());
    AddChild(new TDashBContNavigation());
    // NewElementId counts up from LastElementId, which starts at 0, so the first id given out is 1
    // and -1 stays apart from the ids of ordinary elements.
    AddChild(new TDBELogin(-1));
    fOptions->SetLanguagePreset(1);
    fOptions->SetTranslatedHeaders(true);
}

TDashBoard::~TDashBoard() {
    // Done in the body, while the access settings, options and survey collections still exist;
    // these members are destroyed only after it.
    ClearChildren();
}

// The survey pointer and the question and answer collections are not copied, so the copy needs its
// own SetSurvey call before its nodes can use survey data.
std::unique_ptr<TDashBoardTree> TDashBoard::Clone() const {
    auto copy = std::make_unique<TDashBoard>();
    copy->Id = Id;
    copy->DashBoardId = DashBoardId;
    // Cloned nodes keep their ids, so the counter has to come along; starting again from 0, the
    // copy would hand out ids its nodes already use.
    copy->LastElementId = LastElementId;
    copy->P = P;
    copy->T = T;
    copy->ActivePageId = ActivePageId;
    copy->fn = fn;
    copy->B = B;
    copy->W = W;
    copy->U = U;
    copy->Name = Name;
    copy->AnalysisFilterId = AnalysisFilterId;
    copy->ThemeName = ThemeName;
    copy->S = S;
    copy->fAccess = fAccess != nullptr ? std::make_unique<TAuthentication>(fAccess->Kind) : nullptr;
    if (fAccess != nullptr) {
        fAccess->CopyTo(*copy->fAccess);
    }
    copy->fOptions = fOptions != nullptr ? CloneLinguisticOptions(*fOptions) : nullptr;
    // Replaces the header, footer, navigation and login element that the copy's constructor made.
    CloneChildrenInto(*copy);
    return copy;
}

// Parts are joined by CR LF and empty ones leave no gap: "A", "" and "B" give "A", one line break
// and "B". Leftover content tags are removed here, as nothing above the root fills them.
std::string TDashBoard::Render(int indent, const TDashRenderArgs& args) const {
    std::string html;
    for (int i = 0; i < ChildCount(); ++i) {
        std::string part = StringReplaceAll(Node(i)->Render(indent, args), "<#CONTENT>", "");
        if (!html.empty() && !part.empty()) {
            html += "\r\n";
        }
        html += part;
    }
    return html;
}

TDashBContNavigation* TDashBoard::GetNavigation() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* navigation = dynamic_cast<TDashBContNavigation*>(Node(i))) {
            return navigation;
        }
    }
    return nullptr;
}

// Only the first navigation line and its first child count. If that line is empty the result is
// -1, even when a later line holds pages.
int32_t TDashBoard::GetFirstPageId() const {
    const TDashBContNavigation* navigation = GetNavigation();
    if (navigation == nullptr || navigation->ChildCount() == 0) {
        return -1;
    }
    const TDashBoardTree* line = navigation->Node(0);
    if (line->ChildCount() == 0) {
        return -1;
    }
    const auto* page = dynamic_cast<const TDashBContPage*>(line->Node(0));
    return page != nullptr ? page->PageId : -1;
}

const TDashBoardTheme* TDashBoard::GetTheme() const {
    return FindTheme(ThemeName);
}

// The order is fixed: property list, access settings, options, tree part. Neither optional body
// has a marker of its own, so the flags "H" and "O" tell the reader whether it follows. "I" is the
// dashboard's id; the node id goes into the tree part as "i".
void TDashBoard::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", DashBoardId);
    properties.SetInteger("E", LastElementId);
    properties.SetInteger("P", P);
    properties.SetString("T", T);
    properties.SetInteger("A", ActivePageId);
    properties.SetString("fn", fn);
    properties.SetString("B", B);
    properties.SetBoolean("W", W);
    properties.SetString("U", U);
    properties.SetString("N", Name);
    properties.SetBoolean("H", fAccess != nullptr);
    properties.SetBoolean("O", fOptions != nullptr);
    properties.SetInteger("Y", AnalysisFilterId);
    properties.SetString("TI", ThemeName);
    properties.SetString("S", S);
    properties.SaveToWriter(writer);
    if (fAccess != nullptr) {
        fAccess->SaveToWriter(writer);
    }
    if (fOptions != nullptr) {
        fOptions->SaveToWriter(writer);
    }
    SaveTreePart(writer);
}

void TDashBoard::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::unique_ptr<TAuthentication> access;
    if (properties.GetBoolean("H", false)) {
        // Read into a new object, so that a failure further on leaves the present settings as they
        // were.
        access = std::make_unique<TAuthentication>(2);
        access->LoadFromReader(reader);
    }
    std::unique_ptr<TLinguisticOptions> options;
    if (properties.GetBoolean("O", false)) {
        // Starts from a copy of the present options and reads into that copy, so the options in
        // use do not change if the read fails.
        options = fOptions != nullptr ? CloneLinguisticOptions(*fOptions) : std::make_unique<TLinguisticOptions>();
        options->LoadFromReader(reader);
    }
    TTreePartRead tree = ReadTreePart(reader);
    const int32_t dashBoardId = properties.GetInteger("I", 0);
    const int32_t lastElementId = properties.GetInteger("E", 0);
    const int32_t p = properties.GetInteger("P", 0);
    std::string t = properties.GetString("T", "");
    const int32_t activePageId = properties.GetInteger("A", 0);
    std::string fileName = properties.GetString("fn", "");
    std::string b = properties.GetString("B", "");
    const bool w = properties.GetBoolean("W", false);
    std::string u = properties.GetString("U", "");
    std::string name = properties.GetString("N", "");
    // The default -1 means no filter chosen, and SetSurvey then picks one.
    const int32_t analysisFilterId = properties.GetInteger("Y", -1);
    std::string themeName = properties.GetString("TI", "");
    std::string s = properties.GetString("S", "");
    // The members change from here on; a read that throws before this point leaves the dashboard
    // as it was.
    TakeTreePart(tree);
    DashBoardId = dashBoardId;
    LastElementId = lastElementId;
    P = p;
    T = std::move(t);
    ActivePageId = activePageId;
    fn = std::move(fileName);
    B = std::move(b);
    W = w;
    U = std::move(u);
    Name = std::move(name);
    AnalysisFilterId = analysisFilterId;
    ThemeName = std::move(themeName);
    S = std::move(s);
    // A record saved without access settings or options does not clear them: the ones already held
    // stay in place.
    if (access != nullptr) {
        fAccess = std::move(access);
    }
    if (options != nullptr) {
        fOptions = std::move(options);
    }
}

// The survey is only pointed to, not owned, so the caller must keep it alive or call this again
// with nullptr. The collections drawn from the previous survey are dropped first, even when no new
// one follows.
void TDashBoard::SetSurvey(TSurvey* survey) {
    fSurvey = survey;
    fAnswers.reset();
    fQuestions.reset();
    if (survey == nullptr) {
        return;
    }
    fQuestions = survey->GetQuestionItems(TSurvey::AllQuestionSources(false));
    // Built from the question collection, so fQuestions has to be filled first.
    fAnswers = TSurvey::GetAnswerItemsOfQuestions(*fQuestions);
    // Chooses a filter only when none is set. The choice lands in a saved field, so it is stored
    // with the dashboard; a survey without filters leaves -1.
    if (AnalysisFilterId == -1) {
        if (const TAnalysisFilter* filter = survey->GetFirstAnalysisFilter()) {
            AnalysisFilterId = filter->Id;
        }
    }
}

void TDashBoard::LinkImages(const TObjectCollection& images) {
    // Walks the tree with its own stack instead of recursion, starting at the root.
    std::vector<TDashBoardTree*> pending{this};
    while (!pending.empty()) {
        TDashBoardTree* node = pending.back();
        pending.pop_back();
        TDBEImage* image = dynamic_cast<TDBEImage*>(node);
        // The picture of a download element is a part of it and not a child in the tree, so the
        // walk over children would miss it.
        if (auto* download = dynamic_cast<TDBEDownloadDataview*>(node)) {
            image = &download->PicturePart();
        }
        if (image != nullptr) {
            // The key is the decimal text of the id: PictureId 12 looks for "12". An entry of
            // another type gives nullptr, and an earlier link is overwritten in any case.
            image->Picture = dynamic_cast<TImageContainer*>(images.FindByKey(std::to_string(image->PictureId)));
        }
        // Pushed last to first, so that the stack gives the children back in their order.
        for (int i = node->ChildCount() - 1; i >= 0; --i) {
            pending.push_back(node->Node(i));
        }
    }
}

void TDashBoard::CollectImageIds(std::vector<std::string>& ids) const {
    CollectDashboardImageIds(*this, ids);
}

// Returns a reference, so missing settings are created here. From then on the dashboard has access
// settings and saves them.
TObjectCollection& TDashBoard::Visitors() {
    if (fAccess == nullptr) {
        fAccess = std::make_unique<TAuthentication>(2);
    }
    return fAccess->Visitors();
}

// ---- Containers ----

void TDashBoardTreeContainer::Dump(std::string& lines, int level) const {
    TDashBoardTree::Dump(lines, level);
    for (int i = 0; i < ChildCount(); ++i) {
        Node(i)->Dump(lines, level + 1);
    }
}

// Two containers of one class would share this id; TDBCLine, which can occur many times, overrides
// it to add its number.
std::string TDashBoardTreeContainer::GetHtmlId() const {
    return ClassName();
}

// A line in a content area gets "TDBCLine TDBCContent TDBCLine_TDBCContent". For a container whose
// area has no kind, the last class ends in the underscore.
std::string TDashBoardTreeContainer::GetHtmlClass() const {
    const auto* parent = static_cast<const TDashBoardTree*>(Parent());
    const std::string parentClass = parent != nullptr ? parent->ClassName() : std::string();
    return ClassName() + " " + parentClass + " " + ClassName() + "_" + ContainerKind();
}

// RenderShell passes true in design mode and local preview, and also for navigation lines, which
// ask for a shell without clicks.
std::string TDashBoardTreeContainer::GetHtmlStyle(bool flag) const {
    return flag ? "#minheigthcontent#" : "";
}

std::string TDashBoardTreeContainer::Render(int indent, const TDashRenderArgs& args) const {
    return RenderChildren(indent, args);
}

std::string TDashBoardTreeContainer::RenderChildren(int indent, const TDashRenderArgs& args) const {
    std::string shell = RenderShell(indent, args.DesignMode, args.LocalPreview);
    // The content tag stays in this shell, and the children are not rendered at all.
    if (args.DesignMode) {
        return shell;
    }
    std::string children;
    for (int i = 0; i < ChildCount(); ++i) {
        const TDashBoardTree* child = Node(i);
        if (args.Printing() && IsFileElement(*child)) {
            continue;
        }
        // The child's own content tag goes, so that the one tag left in the result belongs to this
        // container and a caller such as TDBCFilters can add to it.
        children += "\r\n" + StringReplaceAll(child->Render(indent + 1, args), "<#CONTENT>", "");
    }
    // Each child rendered adds a line break even when its HTML is empty, hence the Trim. A
    // container whose children give nothing vanishes together with its shell.
    if (Trim(children).empty()) {
        return {};
    }
    return ReplaceFirst(shell, "<#CONTENT>", children + "<#CONTENT>");
}

void TDashBoardTreeContainer::AddDefaultItems(int) {}

// Hands the element to the child at the named line, which does the actual insertion. A line number
// out of range falls back to the first child; without children there is nowhere to place it and
// the caller keeps it.
bool TDashBoardTreeContainer::AddItemAt(std::string_view itemName, std::unique_ptr<TDashBoardTree>& element) {
    if (ChildCount() == 0) {
        return false;
    }
    const int32_t line = ParseItemName(itemName).Line;
    TDashBoardTree* target = line >= 0 && line < ChildCount() ? Node(line) : Node(0);
    auto* container = dynamic_cast<TDashBoardTreeContainer*>(target);
    if (container == nullptr) {
        return false;
    }
    // Kept aside because a successful placement empties the unique_ptr.
    TDashBoardTree* placed = element.get();
    if (!container->AddItemAt(itemName, element)) {
        return false;
    }
    // The node now reaches its dashboard through its parents, and a link left set would override
    // them if the tree were moved.
    placed->DashBoardLink = nullptr;
    return true;
}

// A container without children counts as empty, and so does one holding only empty lines; a single
// element at any depth makes it non-empty.
bool TDashBoardTreeContainer::IsEmpty() const {
    for (int i = 0; i < ChildCount(); ++i) {
        const auto* container = dynamic_cast<const TDashBoardTreeContainer*>(Node(i));
        if (container == nullptr || !container->IsEmpty()) {
            return false;
        }
    }
    return true;
}

bool TDashBContHeadFoot::Accepts(const TDashBoardTree& node) const {
    return IsOneOf(node.ClassName(), {"TDBEImage", "TDBEText", "TDBCLine"});
}

namespace {

// Makes an element of the type in the container's dashboard and places it; an element that
// finds no place is dropped.
TDBEElement* PlaceNew(TDashBoardTreeContainer& container, int type, std::string_view itemName) {
    TDashBoard* dashBoard = container.GetDashBoard();
    // Taken before the element is made, so an item that cannot be created or placed leaves a gap
    // in the numbering. Gaps do no harm, since ids only have to differ.
    const int32_t id = dashBoard != nullptr ? dashBoard->NewElementId() : -1;
    std::unique_ptr<TDBEElement> made = CreateDashBoardElementOfType(type, id, dashBoard);
    if (made == nullptr) {
        return nullptr;
    }
    TDBEElement* element = made.get();
    // AddItemAt takes a reference to a pointer of the base type, so ownership moves here first; if
    // the placement fails, this variable frees the element on return.
    std::unique_ptr<TDashBoardTree> node = std::move(made);
    return container.AddItemAt(itemName, node) ? element : nullptr;
}

} // namespace

// Needs at least one line in the header, or the items find no place. With one empty line, the
// first item fills it and gets a new empty line above, which makes the filled line number 1. The
// second item, named 01_01, therefore lands on the same line, right after the first.
void TDBCHeader::AddDefaultItems(int) {
    if (!IsEmpty()) {
        return;
    }
    // Has to come before ThreadTextUtf8 and live as long as the texts are fetched, hence a named
    // local.
    TThreadLanguageSwitch language(LanguageCode());
    PlaceNew(*this, 1, "AddItem_TDBCHeader_00_00");
    // A failed placement gives nullptr, which passes through the cast and skips the settings.
    if (auto* text = dynamic_cast<TDBEText*>(PlaceNew(*this, 0, "AddItem_TDBCHeader_01_01"))) {
        text->Lines = {ThreadTextUtf8(ThreadTextTitle)};
        text->TextStyle = 0;
    }
}

void TDBCFooter::AddDefaultItems(int) {
    if (!IsEmpty()) {
        return;
    }
    TThreadLanguageSwitch language(LanguageCode());
    if (auto* text = dynamic_cast<TDBEText*>(PlaceNew(*this, 0, "AddItem_foot_00_00"))) {
        text->TextStyle = 4;
        text->Lines = {ThreadTextUtf8(ThreadTextCredit)};
    }
}

bool TDashBContNavigation::Accepts(const TDashBoardTree& node) const {
    return node.ClassName() == "TDBCLineNav";
}

// Adds TDBCLine so that styles for ordinary lines apply here too, and leaves out the parent's
// plain class name. Inside the navigation the result is "TDBCLineNav TDBCLine
// TDBCLineNav_TDashBContNavigation".
std::string TDBCLineNav::GetHtmlClass() const {
    return ClassName() + " TDBCLine " + ClassName() + "_" + ContainerKind();
}

// Writes the tabs of the pages, not the pages themselves, so RenderChildren is not used.
std::string TDBCLineNav::Render(int indent, const TDashRenderArgs& args) const {
    std::string shell = RenderShell(indent, true, args.LocalPreview);
    const TDashBoard* dashBoard = GetDashBoard();
    const int32_t activePageId = dashBoard != nullptr ? dashBoard->ActivePageId : 0;
    std::string menu;
    // A line with exactly one page gets no tabs outside design mode, as there is nothing to switch
    // to.
    if (args.DesignMode || ChildCount() != 1) {
        menu = "\r\n" + IndentText(indent + 1) + "<ul id=\"menutab\">";
        for (int i = 0; i < ChildCount(); ++i) {
            const auto* page = dynamic_cast<const TDashBContPage*>(Node(i));
            if (page == nullptr) {
                continue;
            }
            const std::string pageId = std::to_string(page->PageId);
            // The page id appears twice: page 7 gets the link id "linkpage7" and submits the form
            // with 7. Only the page equal to ActivePageId gets the ActivTab class.
            menu += "\r\n" + IndentText(indent + 2) + "<li class=\"" +
                    (page->PageId == activePageId ? "ActivTab" : "") + "\"><span><a id=\"linkpage" + pageId +
                    "\" href=\"#\" onclick=\"FormSubmit(event, " + pageId + ");return false;\">" +
                    ModelTextToHtml(page->Name) + "</a></span></li>";
        }
        menu += "\r\n" + IndentText(indent + 1) + "</ul>\r\n";
    }
    // The logout button depends on the access settings alone, so it appears even when the tabs are
    // left out.
    if (!args.DesignMode && dashBoard != nullptr && dashBoard->Access() != nullptr &&
        dashBoard->Access()->LoginRequired) {
        TThreadLanguageSwitch language(LanguageCode());
        menu += "<input type=\"Submit\" name=\"Logout\" id=\"Logout\" value=\"" +
                EncodeHtmlEntities(ThreadTextUtf8(ThreadTextLogOut)) + "\" class=\"button\"> ";
    }
    // Done with an empty menu too, which removes the content tag.
    return ReplaceFirst(shell, "<#CONTENT>", menu);
}

// Clone and loading replace these two; a page record without children keeps them.
TDashBContPage::TDashBContPage() {
    AddChild(new TDBCContent());
    AddChild(new TDBCFilters());
}

std::unique_ptr<TDashBoardTree> TDashBContPage::Clone() const {
    auto copy = std::make_unique<TDashBContPage>();
    copy->Id = Id;
    copy->PageId = PageId;
    copy->Name = Name;
    CloneChildrenInto(*copy);
    return copy;
}

bool TDashBContPage::Accepts(const TDashBoardTree& node) const {
    return IsContentElement(node.ClassName());
}

// The parts are fetched by type, so the filter bar comes before the content whatever their order
// among the children.
std::string TDashBContPage::Render(int indent, const TDashRenderArgs& args) const {
    std::string html;
    if (const TDBCFilters* filters = GetFilters()) {
        TDashRenderArgs filterArgs = args;
        // The filter bar is rendered as for the screen even in a printout; the content below gets
        // the caller's arguments with the print options intact.
        filterArgs.PrintOptions = nullptr;
        html = filters->Render(indent + 1, filterArgs);
    }
    html += "\r\n";
    // A printed page begins with a page break and its name as a heading, since the tabs do not sit
    // next to the content there.
    if (args.Printing()) {
        html += "<br><div class=\"pageBreak\" style=\"page-break-after:always;\"></div><h1>" + ModelTextToHtml(Name) +
                "</h1>";
    }
    html += "\r\n";
    if (const TDBCContent* content = GetContent()) {
        html += content->Render(indent + 1, args);
    }
    return html;
}

void TDashBContPage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("P", PageId);
    properties.SetString("N", Name);
    properties.SaveToWriter(writer);
    SaveTreePart(writer);
}

void TDashBContPage::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // Read before the page's keys are used, so the whole record is consumed and the page keeps its
    // old state if the tree part fails.
    TTreePartRead tree = ReadTreePart(reader);
    const int32_t pageId = properties.GetInteger("P", 0);
    std::string name = properties.GetString("N", "");
    TakeTreePart(tree);
    PageId = pageId;
    Name = std::move(name);
}

// Gives nullptr when the children hold no content area, which a loaded record can bring about;
// Render allows for that.
TDBCContent* TDashBContPage::GetContent() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* content = dynamic_cast<TDBCContent*>(Node(i))) {
            return content;
        }
    }
    return nullptr;
}

TDBCFilters* TDashBContPage::GetFilters() const {
    for (int i = 0; i < ChildCount(); ++i) {
        if (auto* filters = dynamic_cast<TDBCFilters*>(Node(i))) {
            return filters;
        }
    }
    return nullptr;
}

// The new area goes to the end of the children, so the order of content and filter bar may change.
// This is harmless for Render, which looks them up by type.
void TDashBContPage::SetContent(std::unique_ptr<TDBCContent> content) {
    if (TDBCContent* old = GetContent()) {
        RemoveChild(old);
    }
    AddChild(content.release());
}

void TDashBContPage::SetFilters(std::unique_ptr<TDBCFilters> filters) {
    if (TDBCFilters* old = GetFilters()) {
        RemoveChild(old);
    }
    AddChild(filters.release());
}

bool TDBCContent::Accepts(const TDashBoardTree& node) const {
    return IsContentElement(node.ClassName());
}

void TDBCContent::AddDefaultItems(int layout) {
    if (!IsEmpty()) {
        return;
    }
    struct TPlacement {
        int Type;
        int Line;
        int Position;
    };
    // Indexed by layout; an entry is element type, line and position. The numbers allow for the
    // empty lines TDBCLine::AddItemAt adds around a line it fills. In layout 2, starting from one
    // empty line, the first item makes its line number 1, so {5, 1, 1} goes beside it; {5, 2, 0}
    // fills the empty line below, which becomes number 3, and {5, 3, 1} goes beside that one. The
    // result is two lines of two elements.
    static const std::vector<TPlacement> layouts[6] = {
        {{4, 0, 0}},
        {{4, 0, 0}, {4, 1, 1}},
        {{5, 0, 0}, {5, 1, 1}, {5, 2, 0}, {5, 3, 1}},
        {{8, 0, 0}},
        {{5, 0, 0}, {5, 1, 1}, {6, 2, 0}, {6, 3, 1}, {6, 3, 2}, {0, 4, 0}},
        {{5, 0, 0}, {0, 2, 0}},
    };
    // Also protects the array access below; an unknown layout adds nothing.
    if (layout < 0 || layout > 5) {
        return;
    }
    for (const TPlacement& placement : layouts[layout]) {
        PlaceNew(*this, placement.Type, BuildItemName("AddItem", GetItemPrefix(), placement.Line, placement.Position));
    }
}

bool TDBCFilters::Accepts(const TDashBoardTree& node) const {
    const std::string name = node.ClassName();
    return name == "TDBCLine" || name == "TDBEText" || IsFilterElement(name);
}

std::string TDBCFilters::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = RenderChildren(indent, args);
    // A bar without visible filters gets no buttons, and the design view keeps its bare shell.
    if (args.DesignMode || html.empty()) {
        return html;
    }
    std::string buttons =
        "<div id=\"filterButtons\" class=\"cfilterButtons TDBCLine\" style=\"\" <#Onclick>>"
        "<img id=\"ImgFoldFilters\" src=\"<#TH_IMG_RED>\" height=\"20px\" onclick=\"hidefilters();\" alt=\"hide "
        "filters\">"
        "<button type=\"button\" id=\"Filter\" class=\"Filter button\" style=\"\" "
        "onclick=\"RefreshElements(document.forms[0]);\">" +
        EncodeHtmlEntities(ThreadTextUtf8(ThreadTextFilter)) +
        "</button>"
        "<input type=\"button\" name=\"Clear\" value=\"" +
        EncodeHtmlEntities(ThreadTextUtf8(ThreadTextReset)) +
        "\" id=\"Clear\" class=\"button\" onclick=\"ClearFilters()\"/></div>";
    // The folded form of the bar is left out of a local preview. Its own image tag stays in the
    // HTML for the server to fill, while the one for folding is filled here from the theme.
    if (!args.LocalPreview) {
        buttons += "<div id=\"Reduced_Filter\" class=\"Elem_filter_reduced\">\r\n"
                   "<img id=\"ImgUnfoldFilters\" src=\"<#TH_IMG_GRO>\" height=\"20px\" onclick=\"showfilters();\" "
                   "alt=\"show filters\">\r\n"
                   "<div id=\"Reduced_Filter_container\">&nbsp;</div> \r\n"
                   "</div>";
        const TDashBoard* dashBoard = GetDashBoard();
        const TDashBoardTheme* theme = dashBoard != nullptr ? dashBoard->GetTheme() : nullptr;
        buttons = ReplaceFirst(buttons, "<#TH_IMG_RED>", GetThemeImageUtf8(theme, "reduce"));
    }
    // RenderChildren left the content tag after the last child, so the buttons come below the
    // filter lines.
    return ReplaceFirst(html, "<#CONTENT>", buttons);
}

std::string TDBCLine::GetHtmlId() const {
    return ClassName() + std::to_string(Id);
}

// Both the area and the line have a say. In a filter bar a TDBEText passes both tests, while a
// TDBEImage is a content element but is refused by the bar. A line without a parent accepts
// nothing.
bool TDBCLine::Accepts(const TDashBoardTree& node) const {
    const auto* parent = static_cast<const TDashBoardTree*>(Parent());
    const std::string name = node.ClassName();
    return parent != nullptr && parent->Accepts(node) && (IsContentElement(name) || IsFilterElement(name));
}

std::string TDBCLine::Render(int indent, const TDashRenderArgs& args) const {
    // Comes before RenderChildren, so an empty line writes no shell in design mode either.
    if (ChildCount() == 0) {
        return {};
    }
    return RenderChildren(indent, args);
}

// Filling an empty line also adds a new empty line above and below it, so there is room for
// further items on both sides. A line that already holds something just takes the element.
bool TDBCLine::AddItemAt(std::string_view itemName, std::unique_ptr<TDashBoardTree>& element) {
    const TItemPlace place = ParseItemName(itemName);
    // Must be read before the insertion, which makes the line non-empty.
    const bool wasEmpty = IsEmpty();
    auto* parent = static_cast<TDashBoardTree*>(Parent());
    TDashBoard* dashBoard = GetDashBoard();
    auto newLine = [dashBoard]() {
        auto line = std::make_unique<TDBCLine>();
        if (dashBoard != nullptr) {
            line->Id = dashBoard->NewElementId();
        }
        return line;
    };
    if (wasEmpty && parent != nullptr) {
        // Counts on place.Line being this line's position in the parent; the insertion moves this
        // line down by one.
        parent->InsertChild(std::max(place.Line, 0), newLine().release());
    }
    TDashBoardTree* placed = element.release();
    // A position outside the line is moved to its nearest end: with two elements, 5 becomes 2 and
    // appends.
    InsertChild(std::clamp(place.Position, 0, ChildCount()), placed);
    placed->DashBoardLink = nullptr;
    if (wasEmpty && parent != nullptr) {
        const int below = place.Line + 2;
        if (below >= 0 && below < parent->ChildCount()) {
            parent->InsertChild(below, newLine().release());
        } else {
            parent->AddChild(newLine().release());
        }
    }
    return true;
}

} // namespace oxbrow
