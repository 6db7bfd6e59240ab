/*
 * Builds the html of dashboard elements (texts, images, filters, login form, individual answers
 * file) and copies, writes and reads them. Html grows by substitution: ElementFrame takes the
 * shell and fills in title, comment and link around the marker <#CONTENT>, and a derived Render
 * then puts its own content there. Cloning makes a new element of the same class, copies its own
 * fields and leaves the shared parts to CopyElementPartsTo. A derived class writes its own data
 * before the base part, and reading must follow the same order. Reading first gathers everything
 * in locals and then takes it over, so a read that throws leaves the element as it was.
 */
#include "reporting/DashBoardElements.h"

#include <cstdio>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "Commun/ThreadTexts.h"
#include "reporting/DashBoardUtils.h"
#include "reporting/IndividualAnswersFile.h"
#include "styling/FormattedText.h"
#include "styling/FormattedTextHtml.h"
#include "styling/ImageAttributes.h"
#include "survey/Survey.h"
#include "survey/SurveyCollections.h"

namespace oxbrow {

namespace {

// Numbers for ThreadTextUtf8. The text depends on the thread's language, so the code below sets up
// a TThreadLanguageSwitch before asking for one.
constexpr int ThreadTextTitle = 146;
constexpr int ThreadTextCredit = 140;
constexpr int ThreadTextInvalidLogin = 151;
constexpr int ThreadTextExplanation = 152;
constexpr int ThreadTextLoginLabel = 153;
constexpr int ThreadTextPasswordLabel = 154;
constexpr int ThreadTextLoginButton = 155;
constexpr int ThreadTextForgotPassword = 159;

// The position in these tables is the integer kept in VerticalAlign, HorizontalAlign and TextStyle
// and written with the dashboard. Reordering the names would change the look of dashboards already
// saved.
const char* const VerticalClasses[3] = {"topalign", "middlealign", "bottomalign"};
const char* const HorizontalClasses[3] = {"leftalign", "centeralign", "rightalign"};
const char* const TextStyleClasses[5] = {"Title1", "Title2", "Title3", "Normal", "Comment"};

// An alignment outside 0 to 2, which a read may bring in, gives no class instead of reading past
// the table.
std::string ClassOf(const char* const (&classes)[3], int32_t value) {
    return value >= 0 && value < 3 ? classes[value] : "";
}

// Apostrophe, double quote and slash behind a backslash.
std::string EscapeForScript(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\'' || c == '"' || c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

// The name also serves as the id. Nothing is encoded here, so the caller must pass a value that is
// already fit for an attribute.
std::string InputTag(std::string_view type, std::string_view name, std::string_view value, std::string_view cls) {
    return "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
           "\" value=\"" + std::string(value) + "\" class=\"" + std::string(cls) + "\"> ";
}

} // namespace

// New texts start with this, and IsDefined compares against it, so after a change, texts saved
// with the old wording would count as defined. The line break has to be CR LF because LinesText
// joins the split lines with CR LF before the comparison.
const char* const DashBoardPlaceholderText =
    "Lorem ipsum dolor sit amet, consectetur adipiscing elit. Sed non risus. Suspendisse lectus tortor, dignissim "
    "sit amet, adipiscing nec, ultricies sed, dolor. Cras elementum ultrices diam. Maecenas ligula massa, varius a, "
    "semper congue, euismod non, mi.\r\n"
    "Proin porttitor, orci nec molestie, enim est eleifend mi, non fermentum diam nisl sit amet erat. Duis "
    "semper. Duis arcu massa, scelerisque vitae, consequat in, pretium a, enim. Pellentesque habitant morbi "
    "tristique senectus et netus et turpis duis.";

// ---- TDashElementLink ----

std::unique_ptr<TDashElementLink> TDashElementLink::Clone() const {
    return std::make_unique<TDashElementLink>(*this);
}

// Kind decides what a click does: 1 changes the dashboard page, 0 and 2 click a hidden anchor, 3
// does nothing, and an unknown kind leaves the html unchanged. For example, kind 1 with
// TargetPageId 7 and Target 0 gives ChangePage(event, 7, true, undefined, undefined).
std::string TDashElementLink::Apply(std::string_view html, int32_t elementId) const {
    switch (Kind) {
    case 3:
        // Without a link no marker may stay behind, so all of them go, including those that came
        // in with the title or comment. The other kinds fill just the first one.
        return StringReplaceAll(html, "<#Onclick>", "");
    case 1:
        return ReplaceFirst(html, "<#Onclick>",
                            "onclick=\"ChangePage(event, " + std::to_string(TargetPageId) + ", " +
                                (Target == 0 ? "true" : "false") + ", undefined, undefined)\"");
    case 0:
    case 2: {
        // The anchor and the click handler find each other through this id, for example href_12
        // for element 12, so two elements with the same id on a page would share one target.
        const std::string anchorId = "href_" + std::to_string(elementId);
        // Kind 0 points at "#" and ignores Url, which matters for kind 2 alone.
        const std::string href = Kind == 0 ? "#" : EscapeForScript(EscapeXml(LinesToUtf8(Url)));
        // The anchor goes in front of the element's html, not inside it. It is hidden because the
        // element itself is what the user clicks. Target 0 opens a new window, any other value the
        // same one.
        std::string out = "<a href=\"" + href + "\" target=\"" + (Target == 0 ? "_blank" : "_self") + "\" id=\"" +
                          anchorId + "\" style=\"display:none;\"></a>";
        out += ReplaceFirst(html, "<#Onclick>", "onclick=\"document.getElementById('" + anchorId + "').click();\"");
        return out;
    }
    default:
        return std::string(html);
    }
}

void TDashElementLink::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("i", TargetPageId);
    properties.SetString("u", Url);
    properties.SetInteger("o", Kind);
    properties.SetInteger("t", Target);
    properties.SaveToWriter(writer);
}

// Missing properties fall back to kind 0, no target page (-1) and the same window (1). The fields
// are assigned after the last read, so a failure leaves the link whole.
void TDashElementLink::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t targetPageId = properties.GetInteger("i", -1);
    std::string url = properties.GetString("u", "");
    const int32_t kind = properties.GetInteger("o", 0);
    const int32_t target = properties.GetInteger("t", 1);
    TargetPageId = targetPageId;
    Url = std::move(url);
    Kind = kind;
    Target = target;
}

// ---- TDBEElement ----

TDBEElement::TDBEElement(int32_t id) : fLink(std::make_unique<TDashElementLink>()) {
    Id = id;
}

TDBEElement::~TDBEElement() = default;

// An element has no name of its own by default, and SetName below ignores what it is given.
// Classes that wrap something named override this.
std::string TDBEElement::GetName() const {
    return {};
}

void TDBEElement::SetName(const std::string&) {}

std::string TDBEElement::GetLoaderStyle(bool) const {
    return {};
}

bool TDBEElement::ShowsChartAndTable() const {
    return false;
}

// Joins class, container kind and element id, for example TDBEText_TDBCHeader_5. Loader and
// container ids and the file name of a locally saved picture are built on it, so a change here
// changes those too.
std::string TDBEElement::GetHtmlId() const {
    return ClassName() + "_" + ContainerKind() + "_" + std::to_string(Id);
}

std::string TDBEElement::GetHtmlClass() const {
    // A title or comment takes the alignment of its element.
    const TDBEElement* aligned = this;
    // The cast gives nullptr when the parent is not an element, for instance a container, and the
    // element then keeps its own alignment.
    if (auto* owner = dynamic_cast<const TDBEElement*>(static_cast<const TDashBoardTree*>(Parent()))) {
        if (owner->Title() == this || owner->Comment() == this) {
            aligned = owner;
        }
    }
    // With both alignments at 1, a text with id 5 in the header gets "TDBEText TDBEElement
    // TDBEText_TDBCHeader middlealign centeralign". The id plays no part here.
    std::string cls = ClassName() + " TDBEElement " + ClassName() + "_" + ContainerKind() + " " +
                      ClassOf(VerticalClasses, aligned->VerticalAlign) + " " +
                      ClassOf(HorizontalClasses, aligned->HorizontalAlign);
    // Looks at the element's own link, not at that of the owner whose alignment it may have taken.
    // Kind 3 is the one without a link.
    if (fLink->Kind != 3) {
        cls += " TDashElementLink";
    }
    return cls;
}

// A marker instead of a real style. ElementFrame blanks it outside design mode and leaves it in
// the html in design mode.
std::string TDBEElement::GetHtmlStyle(bool) const {
    return "#StyleElem#";
}

std::string TDBEElement::Render(int indent, const TDashRenderArgs& args) const {
    return ElementFrame(indent, args);
}

// The order of the replacements matters, since each works on the first marker still present. The
// result still holds <#CONTENT> for the derived class to fill.
std::string TDBEElement::ElementFrame(int indent, const TDashRenderArgs& args) const {
    std::string html = RenderShell(indent, args.DesignMode, args.LocalPreview);
    // Wrapping comes before the title and comment are inserted, so both end up inside the loader
    // container.
    if (HasLoader()) {
        html = ReplaceFirst(html, "<#CONTENT>",
                            "<div  class=\"loaderContainer\" style=\"" + GetLoaderStyle(args.DesignMode) +
                                "\" <#Onclick>><#CONTENT></div>");
    }
    if (fTitleShown && fTitle != nullptr) {
        // The marker is put back after the title, and below it is put back before the comment,
        // which gives the order title, content, comment. Both parts are rendered in full first, so
        // their own <#CONTENT> is already gone.
        html = ReplaceFirst(html, "<#CONTENT>", fTitle->Render(indent + 1, args) + "\r\n<#CONTENT>");
    }
    if (fCommentShown && fComment != nullptr) {
        html = ReplaceFirst(html, "<#CONTENT>", "<#CONTENT>\r\n" + fComment->Render(indent + 1, args));
    }
    if (args.DesignMode) {
        html = ReplaceFirst(html, "<#Onclick>", "");
    } else {
        html = ReplaceFirst(html, "#StyleElem#", "");
        // The link comes last so that it sees the finished html, title and comment included, and
        // can put its anchor in front of all of it.
        html = fLink->Apply(html, Id);
    }
    return html;
}

// Ends with <#CONTENT> so that further content can follow the loader. The name goes into the id,
// which lets one element have several loaders with distinct ids.
std::string TDBEElement::RenderLoader(std::string_view name) const {
    return "<div id=\"" + GetHtmlId() + std::string(name) +
           "loader\" class=\"loader\" style=\"\" <#Onclick>><img src=\"<#HTML_REP_URL>ajax-loader.gif\"></div><#CONTENT>";
}

// Holds no <#CONTENT>, so it closes the content of an element. The id ends in ChartJS or Container
// according to chartKind.
std::string TDBEElement::RenderEmptyContainer(bool chartKind) const {
    return "<div id=\"" + GetHtmlId() + (chartKind ? "ChartJS" : "Container") + "\" class=\"" +
           (chartKind ? "Container ChartJS" : "Container") + "\" style=\"\" <#Onclick>></div>";
}

// The title is created the first time it is shown. Hiding it just clears the flag, so its text and
// style come back when it is shown again. Without a dashboard to number it, the new title gets the
// id -1.
void TDBEElement::SetTitleShown(bool value) {
    fTitleShown = value;
    if (value && fTitle == nullptr) {
        TDashBoard* dashBoard = GetDashBoard();
        auto title = std::make_unique<TDBEText>(dashBoard != nullptr ? dashBoard->NewElementId() : -1);
        // Must be in place before the text is fetched, so that the default title is in the
        // element's language. IsDefined looks it up in the same way to recognise it.
        TThreadLanguageSwitch language(LanguageCode());
        title->Lines = {ThreadTextUtf8(ThreadTextTitle)};
        title->TextStyle = 1;
        // fTitle is a plain pointer to a child that the tree owns from AddChild on. It must be
        // cleared or replaced whenever that child leaves the tree for good.
        fTitle = title.get();
        AddChild(title.release());
    }
}

// Works like SetTitleShown, but the new comment keeps the placeholder text from the TDBEText
// constructor and gets style 4, "Comment".
void TDBEElement::SetCommentShown(bool value) {
    fCommentShown = value;
    if (value && fComment == nullptr) {
        TDashBoard* dashBoard = GetDashBoard();
        auto comment = std::make_unique<TDBEText>(dashBoard != nullptr ? dashBoard->NewElementId() : -1);
        comment->TextStyle = 4;
        fComment = comment.get();
        AddChild(comment.release());
    }
}

// Copies what all elements share; the Clone methods call it after copying their own fields. A
// title or comment that the source lacks is not removed from the target.
void TDBEElement::CopyElementPartsTo(TDBEElement& target) const {
    if (fTitle != nullptr) {
        if (target.fTitle != nullptr) {
            target.RemoveChild(target.fTitle);
        }
        auto title = fTitle->Clone();
        // The cast holds because fTitle is a TDBEText and TDBEText::Clone returns one. The clone
        // keeps the id of the original.
        target.fTitle = static_cast<TDBEText*>(title.get());
        target.AddChild(title.release());
    }
    if (fComment != nullptr) {
        if (target.fComment != nullptr) {
            target.RemoveChild(target.fComment);
        }
        auto comment = fComment->Clone();
        target.fComment = static_cast<TDBEText*>(comment.get());
        target.AddChild(comment.release());
    }
    // Has to come after the copied title and comment are in place; otherwise SetTitleShown and
    // SetCommentShown would create default ones.
    target.SetTitleShown(fTitleShown);
    target.SetCommentShown(fCommentShown);
    target.HorizontalAlign = HorizontalAlign;
    target.VerticalAlign = VerticalAlign;
    target.fLink = fLink->Clone();
}

void TDBEElement::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("HA", HorizontalAlign);
    properties.SetInteger("VA", VerticalAlign);
    properties.SetBoolean("TE", fTitleShown);
    properties.SetBoolean("CE", fCommentShown);
    // BT and BC say whether a title or comment exists, while TE and CE say whether it is shown. A
    // hidden title is therefore written too and survives saving.
    properties.SetBoolean("BT", fTitle != nullptr);
    properties.SetBoolean("BC", fComment != nullptr);
    properties.SetBoolean("le", fLink != nullptr);
    properties.SaveToWriter(writer);
    if (fLink != nullptr) {
        fLink->SaveToWriter(writer);
    }
    if (fTitle != nullptr) {
        fTitle->SaveToWriter(writer);
    }
    if (fComment != nullptr) {
        fComment->SaveToWriter(writer);
    }
    // The title and comment are written apart from the tree part, and come last among the
    // children afterwards.
    auto* self = const_cast<TDBEElement*>(this);
    // While the tree part is written, neither child is in the tree, which is why the catch block
    // puts them back before passing the exception on. Although the method is const, the element
    // changes for a moment, so nothing else may walk its children meanwhile.
    TTree* title = fTitle != nullptr ? self->ExtractChild(fTitle) : nullptr;
    TTree* comment = fComment != nullptr ? self->ExtractChild(fComment) : nullptr;
    try {
        SaveTreePart(writer);
    } catch (...) {
        if (title != nullptr) self->AddChild(title);
        if (comment != nullptr) self->AddChild(comment);
        throw;
    }
    if (title != nullptr) self->AddChild(title);
    if (comment != nullptr) self->AddChild(comment);
}

void TDBEElement::LoadFromReader(TAnsiDecodeReader& reader) {
    TElementRead read = ReadElementPart(reader);
    TakeElementPart(read);
}

// Reads in the order SaveToWriter writes: properties, link, title, comment, tree part. It is const
// and changes nothing in the element; derived classes call it, finish their own reading and then
// call TakeElementPart.
TDBEElement::TElementRead TDBEElement::ReadElementPart(TAnsiDecodeReader& reader) const {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TElementRead read;
    // Starts from a copy of the current link, which is kept when the data has none.
    read.Link = std::make_unique<TDashElementLink>(*fLink);
    if (properties.GetBoolean("le", false)) {
        read.Link->LoadFromReader(reader);
    }
    // The title and comment are elements read inside this one: they count in the tree's depth.
    if (properties.GetBoolean("BT", false)) {
        const TNestedRead nested;
        read.Title = std::make_unique<TDBEText>(-1);
        read.Title->LoadFromReader(reader);
    }
    if (properties.GetBoolean("BC", false)) {
        const TNestedRead nested;
        read.Comment = std::make_unique<TDBEText>(-1);
        read.Comment->LoadFromReader(reader);
    }
    read.Tree = ReadTreePart(reader);
    // Without stored values the alignment is 1 and 1, which is middle and centre.
    read.HorizontalAlign = properties.GetInteger("HA", 1);
    read.VerticalAlign = properties.GetInteger("VA", 1);
    read.TitleShown = properties.GetBoolean("TE", false);
    read.CommentShown = properties.GetBoolean("CE", false);
    return read;
}

void TDBEElement::TakeElementPart(TElementRead& read) {
    // The title and comment are children that the tree part does not hold: the read ones take
    // their place.
    std::unique_ptr<TTree> oldTitle(fTitle != nullptr ? ExtractChild(fTitle) : nullptr);
    // The old title and comment stay in these two pointers until the method ends and are then
    // destroyed.
    std::unique_ptr<TTree> oldComment(fComment != nullptr ? ExtractChild(fComment) : nullptr);
    // Cleared so that neither pointer refers to a child that is about to be destroyed, even when
    // the read data has no replacement.
    fTitle = nullptr;
    fComment = nullptr;
    TakeTreePart(read.Tree);
    HorizontalAlign = read.HorizontalAlign;
    VerticalAlign = read.VerticalAlign;
    // The flags are set directly, since SetTitleShown would create a default title here. A flag
    // may thus be true without a title, and ElementFrame checks for both.
    fTitleShown = read.TitleShown;
    fCommentShown = read.CommentShown;
    fLink = std::move(read.Link);
    if (read.Title != nullptr) {
        fTitle = read.Title.get();
        AddChild(read.Title.release());
    }
    if (read.Comment != nullptr) {
        fComment = read.Comment.get();
        AddChild(read.Comment.release());
    }
}

// ---- TDBEText ----

TDBEText::TDBEText(int32_t id) : TDBEElement(id), FormattedText(std::make_unique<TFormattedText>()) {
    // A new text holds the placeholder, so IsDefined is false until the lines are changed.
    Lines = SplitLines(DashBoardPlaceholderText);
}

TDBEText::~TDBEText() = default;

std::unique_ptr<TDashBoardTree> TDBEText::Clone() const {
    auto copy = std::make_unique<TDBEText>(Id);
    copy->TextStyle = TextStyle;
    copy->Lines = Lines;
    copy->FormattedText = FormattedText != nullptr ? FormattedText->Clone() : nullptr;
    CopyElementPartsTo(*copy);
    return copy;
}

// CR LF goes between the lines and not after the last, so SplitLines and this method can hand the
// text back and forth. No lines give an empty string.
std::string TDBEText::LinesText() const {
    std::string text;
    for (size_t i = 0; i < Lines.size(); ++i) {
        if (i > 0) {
            text += "\r\n";
        }
        text += Lines[i];
    }
    return text;
}

// A text counts as undefined while it still equals the placeholder, the default title or the
// credit text. The last two are looked up in the current language, so a default title made in
// another language counts as defined.
bool TDBEText::IsDefined() const {
    const std::string text = Trim(LinesToUtf8(LinesText()));
    TThreadLanguageSwitch language(LanguageCode());
    for (const std::string& fixed :
         {std::string(DashBoardPlaceholderText), ThreadTextUtf8(ThreadTextTitle), ThreadTextUtf8(ThreadTextCredit)}) {
        if (SameText(text, fixed)) {
            return false;
        }
    }
    return true;
}

std::string TDBEText::GetHtmlClass() const {
    // A style outside 0 to 4 adds no class name. Style 1, for example, gives "Title2".
    const std::string style = TextStyle >= 0 && TextStyle < 5 ? TextStyleClasses[TextStyle] : "";
    return TDBEElement::GetHtmlClass() + " " + style;
}

std::string TDBEText::ContentHtml() const {
    if (FormattedText == nullptr) {
        return {};
    }
    // The words come from Lines and the formatting from FormattedText. SetPlainText changes the
    // object it is called on, so a copy is used and the stored one stays as it was.
    auto text = FormattedText->Clone();
    text->SetPlainText(Utf8ToWide(LinesToUtf8(LinesText())), nullptr, nullptr, nullptr);
    return ToHtml(*text, hoEscape);
}

// The marker replaced here is the element's own, because ElementFrame has already rendered the
// title and comment with their content.
std::string TDBEText::Render(int indent, const TDashRenderArgs& args) const {
    return ReplaceFirst(ElementFrame(indent, args), "<#CONTENT>", ContentHtml());
}

void TDBEText::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("CT", LinesText());
    // Announces that a formatted text follows the properties. This holds even when FormattedText
    // is null, since an empty one is then written in its place.
    properties.SetBoolean("DT", true);
    properties.SetInteger("CI", TextStyle);
    properties.SaveToWriter(writer);
    if (FormattedText != nullptr) {
        FormattedText->SaveToWriter(writer);
    } else {
        TFormattedText().SaveToWriter(writer);
    }
    TDBEElement::SaveToWriter(writer);
}

void TDBEText::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    auto formatted = std::make_unique<TFormattedText>();
    // Data without this flag has no formatted text at this point. Reading one anyway would consume
    // the element part that comes next.
    if (properties.GetBoolean("DT", false)) {
        formatted->LoadFromReader(reader);
    }
    TElementRead element = ReadElementPart(reader);
    TStringList lines = SplitLines(properties.GetString("CT", ""));
    // A missing style becomes 3, "Normal".
    const int32_t textStyle = properties.GetInteger("CI", 3);
    TakeElementPart(element);
    Lines = std::move(lines);
    TextStyle = textStyle;
    FormattedText = std::move(formatted);
}

// ---- TDBEImage ----

TDBEImage::TDBEImage(int32_t id) : TDBEElement(id) {}

std::unique_ptr<TDashBoardTree> TDBEImage::Clone() const {
    auto copy = std::make_unique<TDBEImage>(Id);
    copy->PictureId = PictureId;
    copy->Picture = Picture;
    CopyElementPartsTo(*copy);
    return copy;
}

// There are three sources: on the server a tag with the element's id as the image address, locally
// the element's own picture saved to a file, and otherwise the default picture of the theme.
std::string TDBEImage::ContentHtml(const TDashRenderArgs& args) const {
    if (args.ServerMode()) {
        return "<img id=\"" + GetHtmlId() + "img\" src=\"<#DBEURL IDDBE=" + std::to_string(Id) + ">\">";
    }
    if (IsDefined()) {
        // Named after the html id, so rendering the element again writes to the same file name.
        // This branch relies on IsDefined being true only when Picture is set.
        const std::string name = GetHtmlId() + Picture->GetFileExt();
        Picture->SaveToFile(LocalPictureFolder() + name);
        return "<img src=\"" + EncodeHtmlEntities(LinesToUtf8(LocalPictureFolder()) + name) + "\">";
    }
    const TDashBoard* dashBoard = GetDashBoard();
    const TDashBoardTheme* theme = dashBoard != nullptr ? dashBoard->GetTheme() : nullptr;
    // Outside a dashboard, or without a theme, there is no default picture to show and the content
    // stays empty.
    if (theme == nullptr) {
        return {};
    }
    const std::string picture = ContainerKind() == "TDBCHeader" ? "imgheaddefault" : "imgdefault";
    return "<img src=\"" + EncodeHtmlEntities(LinesToUtf8(theme->Folder) + "\\" + LinesToUtf8(ThemePictureFile(*theme, picture))) +
           "\">";
}

std::string TDBEImage::Render(int indent, const TDashRenderArgs& args) const {
    return ReplaceFirst(ElementFrame(indent, args), "<#CONTENT>", ContentHtml(args));
}

// Just the picture's id is written, not the picture. Reading likewise sets PictureId and does not
// touch Picture.
void TDBEImage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("II", PictureId);
    properties.SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

void TDBEImage::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TElementRead element = ReadElementPart(reader);
    const int32_t pictureId = properties.GetInteger("II", 0);
    TakeElementPart(element);
    PictureId = pictureId;
}

// ---- Filters ----

std::unique_ptr<TDashBoardTree> TDBEFilterAF::Clone() const {
    auto copy = std::make_unique<TDBEFilterAF>(Id);
    copy->AnalysisFilter = AnalysisFilter;
    CopyElementPartsTo(*copy);
    return copy;
}

std::string TDBEFilterAF::Render(int indent, const TDashRenderArgs& args) const {
    return ReplaceFirst(ElementFrame(indent, args), "<#CONTENT>",
                        "<span>element analysis filter " + std::to_string(Id) + "</span>");
}

// ---- TDBELogin ----

std::unique_ptr<TDashBoardTree> TDBELogin::Clone() const {
    // A new label or flag has to be added here as well as in SaveToWriter and LoadFromReader, or
    // it is lost on copying or saving.
    auto copy = std::make_unique<TDBELogin>(Id);
    copy->LoginLabel = LoginLabel;
    copy->PasswordLabel = PasswordLabel;
    copy->Explanation = Explanation;
    copy->ButtonText = ButtonText;
    copy->ErrorMessage = ErrorMessage;
    copy->PasswordShown = PasswordShown;
    copy->CustomLoginLabel = CustomLoginLabel;
    copy->CustomPasswordLabel = CustomPasswordLabel;
    copy->CustomExplanation = CustomExplanation;
    copy->CustomButtonText = CustomButtonText;
    copy->CustomErrorMessage = CustomErrorMessage;
    CopyElementPartsTo(*copy);
    return copy;
}

std::string TDBELogin::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = ElementFrame(indent, args);
    // Must stay alive to the end of the method, because the lambda and the password link below
    // fetch their texts in the element's language.
    TThreadLanguageSwitch language(LanguageCode());
    // Chooses between the author's own wording and the standard text. The standard text is plain
    // and gets encoded, while the own one goes through ModelTextToHtml.
    auto text = [](bool custom, const std::string& own, int number) {
        return custom ? ModelTextToHtml(own) : EncodeHtmlEntities(ThreadTextUtf8(number));
    };
    std::string content = "<p><span>" + text(CustomExplanation, Explanation, ThreadTextExplanation) + "</span></p>";
    // The error message is part of the html in both cases. Outside local preview its class is a
    // tag left in the page to be filled in later.
    content += "<p><span class=" + std::string(args.LocalPreview ? "InvalidLogin" : "<#InvalidLogin>") + ">" +
               text(CustomErrorMessage, ErrorMessage, ThreadTextInvalidLogin) + "</span></p>";
    content += "<p><span class=loginlabel>" + text(CustomLoginLabel, LoginLabel, ThreadTextLoginLabel) + "</span>" +
               InputTag("text", "Login", "", "") + "</p>";
    if (PasswordShown) {
        content += "<p><span class=passwordlabel>" + text(CustomPasswordLabel, PasswordLabel, ThreadTextPasswordLabel) +
                   "</span>" + InputTag("password", "Password", "", "") + "</p>";
    }
    content += "<p>" + InputTag("submit", "Submit", text(CustomButtonText, ButtonText, ThreadTextLoginButton), "button") +
               "</p>";
    if (PasswordShown) {
        const TSurvey* survey = GetSurvey();
        const TDashBoard* dashBoard = GetDashBoard();
        // The fixed text has 64 characters and each of the three 32-bit numbers at most 11, so 97
        // plus the final zero fit. A missing survey or dashboard gives 0 for its numbers.
        char tag[160];
        std::snprintf(tag, sizeof tag, "<#DASHB_FORGOT_PASS_LINK IDUserAccount=%d IDSurvey=%d IDDashboard=%d >",
                      survey != nullptr ? survey->IDUA : 0, survey != nullptr ? survey->ID : 0,
                      dashBoard != nullptr ? dashBoard->DashBoardId : 0);
        content += "<p><a href=\"" + std::string(tag) + "\" target=\"_blank\">" +
                   EncodeHtmlEntities(ThreadTextUtf8(ThreadTextForgotPassword)) + "</a></p>";
    }
    html = ReplaceFirst(html, "<#CONTENT>", content + "\r\n");
    // The hidden field follows the finished element instead of going into its frame, and is posted
    // together with the login fields.
    return html + InputTag("hidden", "FromPage", "LoginPage", "");
}

// The own texts are written even when their Custom flag is off, so they are still there when it is
// turned on again. CE here means the custom explanation and does not clash with the base's CE,
// which sits in a separate property list.
void TDBELogin::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetString("L", LoginLabel);
    properties.SetString("P", PasswordLabel);
    properties.SetString("E", Explanation);
    properties.SetString("B", ButtonText);
    properties.SetString("M", ErrorMessage);
    properties.SetBoolean("PI", PasswordShown);
    properties.SetBoolean("CL", CustomLoginLabel);
    properties.SetBoolean("CP", CustomPasswordLabel);
    properties.SetBoolean("CE", CustomExplanation);
    properties.SetBoolean("CB", CustomButtonText);
    properties.SetBoolean("CM", CustomErrorMessage);
    properties.SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

void TDBELogin::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    TElementRead element = ReadElementPart(reader);
    std::string loginLabel = properties.GetString("L", "");
    std::string passwordLabel = properties.GetString("P", "");
    std::string explanation = properties.GetString("E", "");
    std::string buttonText = properties.GetString("B", "");
    std::string errorMessage = properties.GetString("M", "");
    const bool passwordShown = properties.GetBoolean("PI", false);
    const bool customLoginLabel = properties.GetBoolean("CL", false);
    const bool customPasswordLabel = properties.GetBoolean("CP", false);
    const bool customExplanation = properties.GetBoolean("CE", false);
    const bool customButtonText = properties.GetBoolean("CB", false);
    const bool customErrorMessage = properties.GetBoolean("CM", false);
    // From here on nothing is read any more; the texts and flags below are plain assignments.
    TakeElementPart(element);
    LoginLabel = std::move(loginLabel);
    PasswordLabel = std::move(passwordLabel);
    Explanation = std::move(explanation);
    ButtonText = std::move(buttonText);
    ErrorMessage = std::move(errorMessage);
    PasswordShown = passwordShown;
    CustomLoginLabel = customLoginLabel;
    CustomPasswordLabel = customPasswordLabel;
    CustomExplanation = customExplanation;
    CustomButtonText = customButtonText;
    CustomErrorMessage = customErrorMessage;
}

// ---- TDBEIndividualAnswersFile ----

TDBEIndividualAnswersFile::TDBEIndividualAnswersFile(int32_t id)
    : TDBEElement(id), fFile(std::make_unique<TIndividualAnswersFile>(-1, true)) {}

TDBEIndividualAnswersFile::~TDBEIndividualAnswersFile() = default;

std::unique_ptr<TDashBoardTree> TDBEIndividualAnswersFile::Clone() const {
    auto copy = std::make_unique<TDBEIndividualAnswersFile>(Id);
    // The copy gets its own file object in place of the one its constructor made. The methods here
    // use fFile without a null check, so it must stay set.
    copy->fFile = fFile->Clone();
    CopyElementPartsTo(*copy);
    return copy;
}

std::string TDBEIndividualAnswersFile::GetName() const {
    return fFile->Name;
}

std::string TDBEIndividualAnswersFile::Render(int indent, const TDashRenderArgs& args) const {
    std::string html = ElementFrame(indent, args);
    if (!args.DesignMode) {
        // RenderLoader hands back a <#CONTENT> marker behind the loader, and outside local preview
        // the empty container takes that place.
        html = ReplaceFirst(html, "<#CONTENT>", RenderLoader(""));
        if (!args.LocalPreview) {
            html = ReplaceFirst(html, "<#CONTENT>", RenderEmptyContainer(false) + "\r\n");
        }
    }
    return html;
}

void TDBEIndividualAnswersFile::SaveToWriter(TAnsiEncodeWriter& writer) const {
    fFile->SaveToWriter(writer);
    TDBEElement::SaveToWriter(writer);
}

// Reads into a new file object and swaps it in at the end, so the element keeps its present file
// when either part fails to read.
void TDBEIndividualAnswersFile::LoadFromReader(TAnsiDecodeReader& reader) {
    auto file = std::make_unique<TIndividualAnswersFile>();
    file->LoadFromReader(reader);
    TElementRead element = ReadElementPart(reader);
    TakeElementPart(element);
    fFile = std::move(file);
}

} // namespace oxbrow
