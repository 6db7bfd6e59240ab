/*
 * Builds survey pages, paints them in the designer and renders them as HTML. A page keeps its
 * content in one top container, its first child, and nearly everything here starts from that
 * child. Rendering first fills the page's style engine, then gathers head and body as separate
 * texts, lets the top container write its part, and puts the style sheet into the head last. The
 * searches through the tree decide which scripts, rules and hidden inputs a page gets. For a
 * respondent the order is rotation, preparation, then HTML.
 */
#include "items/PageItem.h"

#include <algorithm>
#include <array>

#include "Commun/CodePage.h"
#include "Commun/Documents.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "items/HintItem.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/TopContainer.h"
#include "styling/CssStyleEngine.h"
#include "items/DesignerGlyphs.h"
#include "styling/GridLayout.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPageFrame.h"
#include "styling/HtmlPictures.h"
#include "styling/HtmlScriptsUtil.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

namespace {

// These objects register the classes while the program starts, by being constructed. Only
// TPageItem gets a factory entry here; template pages come from the maker below, though both
// classes get a kind entry.
const TDrawingItemClassRegistrar registerPageItem{{"TPageItem", NewDrawingItem<TPageItem>}};
const TItemKindRegistrar pageItemKinds{
    {"TPageItem", IsItemOf<TPageItem>},
    {"TTemplatePageItem", IsItemOf<TTemplatePageItem>},
};

// Survey documents make their template pages through this maker.
std::unique_ptr<TDrawingItem> NewTemplatePageForFormat(int32_t pageFormat) {
    return TTemplatePageItem::CreateForFormat(static_cast<uint32_t>(pageFormat));
}
// The address of this object is handed over, so it has to be a namespace-scope object and not a
// temporary. The two null entries are makers this unit does not supply.
const TSurveyPartMakers templatePageMakers{NewTemplatePageForFormat, nullptr, nullptr};
// Initializing a namespace-scope constant is what runs the call at start-up. The returned value is
// not read, hence maybe_unused.
[[maybe_unused]] const TSurveyPartMakers* const previousMakers = SetSurveyPartMakers(&templatePageMakers);

// The survey logic makes its new pages (and navigation pages) through this maker.
std::unique_ptr<TDrawingItem> NewLogicPage(int32_t pageFormat, bool navigation) {
    // The navigation flag ends up in the page type attribute: PT is 1 for a navigation page and 0
    // for any other.
    return TPageItem::CreateForFormat(static_cast<uint32_t>(pageFormat), navigation);
}
[[maybe_unused]] const TLogicPageItemMaker previousLogicMaker = SetLogicPageItemMaker(NewLogicPage);

constexpr std::string_view CRLF = "\r\n";

struct TRuleRow {
    std::string_view Selector;
    std::string_view Body;
};

// The browser's own list markers are switched off and redrawn with :before from a counter, with
// the class of the ol choosing the numbering. The doubled backslash leaves the escape for the
// browser: \2022 is a bullet and \00A0 a no-break space. The size is written out, so a tenth row
// needs it raised, and a row too few would leave an empty rule.
constexpr std::array<TRuleRow, 9> PageRules{{
    {"p, ol, ul", "  margin-top: 0px;\r\n  margin-bottom: 0px;\r\n"},
    {"ol, ul", "counter-reset:item; list-style: none; padding-left: 0px;"},
    {"li", "position: relative; counter-increment: item;"},
    {"ol li:before", "content: counter(item, decimal) '.\\00A0';"},
    {"ol.lr li:before", "content: counter(item, lower-roman) '.\\00A0';"},
    {"ol.ur li:before", "content: counter(item, upper-roman) '.\\00A0';"},
    {"ol.la li:before", "content: counter(item, lower-alpha) '.\\00A0';"},
    {"ol.ua li:before", "content: counter(item, upper-alpha) '.\\00A0';"},
    {"ul li:before", "content: '\\2022\\00A0';"},
}};

// Searches to any depth, children before their own descendants, and stops at the first match. The
// item passed in is not tested itself, and one without children gives false.
bool SubtreeHolds(const TDrawingItem& item, std::initializer_list<std::string_view> classNames) {
    for (int i = 0; i < item.ChildCount(); ++i) {
        const TDrawingItem* child = item.GetChild(i);
        for (std::string_view name : classNames) {
            if (IsItemOfClass(child, name)) {
                return true;
            }
        }
        if (SubtreeHolds(*child, classNames)) {
            return true;
        }
    }
    return false;
}

// An item without the rotation attribute counts as not rotating.
bool IsRotationActive(const TDrawingItem& item) {
    const auto* rotation = FindAttr<const IRandomRotateChildView>(item, "TRandomRotateChildAttribute");
    return rotation != nullptr && rotation->IsActive();
}

// Switches the anchored mode of a tree off and back on however the rendering ends.
class TAnchoredModeOff {
public:
    // The destructor sets the mode to true whatever it was before, so this fits trees that are
    // normally anchored. Copying is deleted because the end of a copy would switch the mode back
    // on too early.
    explicit TAnchoredModeOff(TDrawingItem& item) : fItem(item) { fItem.SetAnchoredMode(false); }
    ~TAnchoredModeOff() { fItem.SetAnchoredMode(true); }
    TAnchoredModeOff(const TAnchoredModeOff&) = delete;
    TAnchoredModeOff& operator=(const TAnchoredModeOff&) = delete;

private:
    TDrawingItem& fItem;
};

// The id serves as part of the name and as the value: question 7 gives name TQuestionItemX7 with
// value 7.
void AddHiddenQuestionInput(std::string& body, int32_t id) {
    const std::string text = IntToStr(id);
    body += "<input type=\"hidden\" name=\"TQuestionItemX" + text + "\" value=\"" + text + "\">\r\n";
}

} // namespace

// ---- Construction and copies ----

TPageItem::TPageItem(bool flag) : fStyleEngine(std::make_unique<TCSSStyleEngine>()) {
    AddNewAttribute<TLockAttribute>(*this);
    auto& alignment = AddNewAttribute<TAlignmentAttribute>(*this);
    // All four flags are written so that exactly one is set; PaintPage tests them in a fixed order
    // and would let Left or Justify win over Center.
    alignment.Left = false;
    alignment.Center = true;
    alignment.Right = false;
    alignment.Justify = false;
    AddNewAttribute<TBackGroundAttribute>(*this).Color = 0x00FFFFFF;
    AddNewAttribute<THeadScriptAttribute>(*this);
    AddNewAttribute<TBodyScriptAttribute>(*this);
    AddNewAttribute<TBackGroundAttributeImage>(*this);
    AddNewAttribute<TPageTypeAttribute>(*this).PT = flag ? 1 : 0;
}

TPageItem::~TPageItem() = default;

// The page is exactly w by h, placed at 20, 20. The container starts 10 inside it and is 20
// smaller each way before rounding: with w = 800 the page runs from 20 to 820 and the container is
// at most 780 wide.
std::unique_ptr<TPageItem> TPageItem::CreateForFormat(uint32_t format, bool flag) {
    auto page = std::make_unique<TPageItem>(flag);
    const int32_t w = GetPageFormatWidth(format);
    const int32_t h = GetPageFormatHeight(format, false);
    page->Rect = {20, 20, w + 20, h + 20};
    auto top = std::make_unique<TTopContainerItem>();
    top->Rect = {10, 10, 10 + RoundDownToGrid(w - 20), 10 + RoundDownToGrid(h - 20)};
    // The page takes over the released container. This has to come before FitPageHeight, which
    // measures the container and does nothing without one.
    page->AddChild(top.release());
    page->FitPageHeight(format);
    return page;
}

void TPageItem::FitPageHeight(uint32_t format) {
    const TDrawingItem* top = TopContainer();
    if (top == nullptr) {
        return;
    }
    const TRect inside = top->GetAbsoluteRectInsideBorder();
    // Bottom is a coordinate, not a height. With Top 20 and a format height of 600, an inner
    // height of 580 gives Bottom 620 and a page 600 high; that is under 620, so Bottom is set to
    // 620. An inner height of 900 gives 940, a page 920 high, and stays.
    Rect.Bottom = (inside.Bottom - inside.Top) + 40;
    const int32_t formatHeight = GetPageFormatHeight(format, false);
    if (Rect.Bottom - Rect.Top < formatHeight + 20) {
        Rect.Bottom = formatHeight + 20;
    }
}

void TPageItem::CopyTo(TPageItem& copy, bool withStyles) const {
    Assign(copy);
    // Whatever children the copy has at this point are dropped, so it ends up with the top
    // container's clone and nothing else. A page without a container gives a copy without
    // children.
    copy.ClearChildren();
    if (const TDrawingItem* top = TopContainer()) {
        copy.AddChild(top->Clone().release());
    }
    if (withStyles) {
        // The engine is cloned and not shared, because rendering clears it and adds rules; each
        // page needs its own.
        copy.fStyleEngine = fStyleEngine->Clone();
    }
}

std::unique_ptr<TDrawingItem> TPageItem::Clone() const {
    auto copy = std::make_unique<TPageItem>(false);
    CopyTo(*copy, true);
    return copy;
}

TDrawingItem* TPageItem::TopContainer() const {
    // Null for a page that has no children yet, so callers test it. The page keeps ownership of
    // the item.
    return ChildCount() > 0 ? GetChild(0) : nullptr;
}

std::unique_ptr<TTemplatePageItem> TTemplatePageItem::CreateForFormat(uint32_t format) {
    auto page = std::make_unique<TTemplatePageItem>();
    const int32_t w = GetPageFormatWidth(format);
    const int32_t h = GetPageFormatHeight(format, false);
    page->Rect = {20, 20, w + 20, h + 20};
    auto top = std::make_unique<TTopContainerItem>();
    top->Rect = {10, 10, 10 + RoundDownToGrid(w - 20), 10 + RoundDownToGrid(h - 20)};
    // The same layout as an ordinary page, but both the page and its container are fully locked.
    // An item without a lock attribute is left as it is.
    if (auto* lock = FindAttr<TLockAttribute>(*page, "TLockAttribute")) {
        lock->LockAll();
    }
    if (auto* lock = FindAttr<TLockAttribute>(*top, "TLockAttribute")) {
        lock->LockAll();
    }
    page->AddChild(top.release());
    page->FitPageHeight(format);
    return page;
}

std::unique_ptr<TDrawingItem> TTemplatePageItem::Clone() const {
    auto copy = std::make_unique<TTemplatePageItem>();
    // The styles are not copied: the new template page keeps the engine its constructor made.
    CopyTo(*copy, false);
    return copy;
}

// ---- Designer view ----

void TPageItem::PaintPage(TCanvas& canvas, const TPaintOptions& options, TColor hatch) {
    const TRect page = GetAbsoluteRect();
    canvas.Brush.Style = bsSolid;
    canvas.Brush.Color = 0x00FFFFFF;
    canvas.FillRect(page);
    // The hatch: back-diagonal lines 10 pixels apart.
    canvas.Pen.Color = hatch;
    const int32_t width = page.Right - page.Left;
    const int32_t height = page.Bottom - page.Top;
    // Each line joins the points whose offsets add up to d. On a page 600 wide and 800 high, d =
    // 700 runs from (0, 700) to (600, 100). Past the height the start moves along the bottom edge:
    // d = 1000 runs from (200, 800) to (600, 400).
    for (int32_t d = 10; d < width + height; d += 10) {
        const int32_t x0 = page.Left + std::max(0, d - height);
        const int32_t y0 = page.Top + std::min(d, height);
        const int32_t x1 = page.Left + std::min(d, width);
        const int32_t y1 = page.Top + std::max(0, d - width);
        canvas.Line({x0, y0}, {x1, y1});
    }
    // Painting also places the container: its Rect is rewritten here, before Paint uses it. The
    // size is kept, and the top is set to 10.
    if (TDrawingItem* top = TopContainer()) {
        const int32_t pageWidth = Rect.Right - Rect.Left;
        // Inside this block width and height are the container's and hide the page's sizes of the
        // same names above.
        const int32_t width = top->Rect.Right - top->Rect.Left;
        const int32_t height = top->Rect.Bottom - top->Rect.Top;
        const TAlignmentAttribute& alignment = AlignmentOf(*this);
        int32_t left = top->Rect.Left;
        if (alignment.Left || alignment.Justify) {
            left = 10;
        } else if (alignment.Center) {
            left = RoundDownToGrid((pageWidth - width) / 2);
        } else if (alignment.Right) {
            // A page 820 wide with a container of 780 gives left = 30, which keeps 10 free at the
            // right edge. With no flag set the container stays at the left it had.
            left = pageWidth - width - 10;
        }
        top->Rect = {left, 10, left + width, 10 + height};
    }
    if (const auto* background = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute")) {
        // The background goes on after the hatch, so a solid colour covers the lines; they stay
        // visible when the attribute leaves a brush that is not solid.
        background->ApplyToCanvas(canvas);
        if (canvas.Brush.Style == bsSolid) {
            canvas.FillRect(page);
        }
    }
    Paint(canvas, options);
    if (TDrawingItem* top = TopContainer()) {
        // The overlay comes after Paint so that it lies on top of the drawn blocks.
        top->PaintOverlay(canvas, options);
    }
    // A background picture is not drawn here; a glyph in the top right corner shows that the page
    // uses one.
    const auto* picture = FindAttr<const TBackGroundAttributeImage>(*this, "TBackGroundAttributeImage");
    if (picture != nullptr && picture->UseImage) {
        DrawLinkGlyph(page.Right - LinkGlyphSize, page.Top, canvas);
    }
}

void TPageItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintPage(canvas, options, 0x00CCCCCC);
}

void TTemplatePageItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    PaintPage(canvas, options, 0x00FFC652); // RGB(82, 198, 255)
}

// ---- Head tags ----

bool TPageItem::NeedsLocalScripts() const {
    // The answer is used twice: for the local script tag, and in GetHtml as the sign that jQuery
    // must give "$" back.
    return SubtreeHolds(*this, {"TSliderQuestionItem", "TDnDSingleChoiceAnswerItem", "TDnDMultipleChoiceAnswerItem",
                                "TDnDRankQuestionItem"});
}

std::string TPageItem::GetLocalScriptTag(bool onlyIfNeeded) const {
    if (onlyIfNeeded && !NeedsLocalScripts()) {
        return {};
    }
    return "\r\n<script type=\"text/javascript\" src=\"<#ScriptLocalURL>\"></script>\r\n";
}

// Where Prototype is loaded (before jQuery), jQuery gives "$" back at once: the drag-and-drop and
// slider scripts call Prototype's "$", and every script of ours that uses jQuery calls it by its
// own name. Where it is not, "$" stays jQuery's, as the designers' own scripts expect.
void TPageItem::GetJQueryScriptTag(bool isStatic, bool withPrototype, std::string& text) {
    text += isStatic ? "<script src=\"./StarsQuestions/js/jquery.js\"></script>" : "<script src=\"<#ScriptStar1>\"></script>";
    if (withPrototype) {
        text += JQueryNoConflictScript;
    }
}

void TPageItem::GetRatingScriptTag(bool onlyIfNeeded, bool isStatic, std::string& text) const {
    // With onlyIfNeeded false the page is not searched. GetHtml calls it that way, since it has
    // just made the same test itself.
    if (!onlyIfNeeded || HasRatingQuestion()) {
        text += isStatic ? "<script src=\"./StarsQuestions/js/jquery.raty.js\"></script>"
                         : "<script src=\"<#ScriptStar2>\"></script>";
    } else {
        text.clear();
    }
}

// The link tag is void: no end tag, which an HTML5 parser reports as an error.
std::string TPageItem::GetSelect2Tags(bool isStatic) {
    // Static pages name files by relative path, while live pages carry placeholders. In both, the
    // disable script comes after select2 itself.
    if (isStatic) {
        return "<script src=\"./select2/js/select2.min.js\"></script>\r\n"
               "<link href=\"./select2/css/select2.min.css\" rel=\"stylesheet\">\r\n"
               "<script src=\"./select2/js/select2-fix-disable.js\"></script>\r\n";
    }
    return "<script src=\"<#Select2JS>\"></script>\r\n"
           "<link href=\"<#Select2CSS>\" rel=\"stylesheet\">\r\n"
           "<script src=\"<#Select2FixDisableJS>\"></script>\r\n";
}

// ---- Feature searches ----

bool TPageItem::HasRandomRotation() const {
    const TDrawingItem* top = TopContainer();
    if (top == nullptr) {
        return false;
    }
    // Rotation on the container itself settles it. Otherwise its direct children are asked; deeper
    // items are not looked at.
    if (IsRotationActive(*top)) {
        return true;
    }
    for (int i = 0; i < top->ChildCount(); ++i) {
        const TDrawingItem* child = top->GetChild(i);
        const bool rotatable = IsItemOfClass(child, "TSingleChoiceQuestionItem") ||
                               IsItemOfClass(child, "TSingleChoiceComboQuestionItem") ||
                               IsItemOfClass(child, "TMultipleChoiceQuestionItem");
        // One item can answer to several class names, as GetHtml relies on when it asks for
        // TQuestionItem and then for a more special class. An item of a rotatable class may
        // therefore also be one of these, and then it must not count.
        const bool excluded = IsItemOfClass(child, "TSliderQuestionItem") ||
                              IsItemOfClass(child, "TDnDRankQuestionItem") ||
                              IsItemOfClass(child, "TDnDRankSingleChoiceQuestionItem") ||
                              IsItemOfClass(child, "TRatingQuestionItemBase");
        if (rotatable && !excluded && IsRotationActive(*child)) {
            return true;
        }
    }
    return false;
}

namespace {

// A direct child of the top container, or (with viaClass) a child of a direct child of that
// class, is of one of the classes.
bool TopHolds(const TDrawingItem* top, std::initializer_list<std::string_view> classNames, bool direct,
              std::string_view viaClass) {
    if (top == nullptr) {
        return false;
    }
    const auto isOne = [&classNames](const TDrawingItem* item) {
        return std::any_of(classNames.begin(), classNames.end(),
                           [item](std::string_view name) { return IsItemOfClass(item, name); });
    };
    // Looks at two levels at most. With direct false, a match right under the container does not
    // count and just the children of a viaClass item do; an empty viaClass turns the second level
    // off.
    for (int i = 0; i < top->ChildCount(); ++i) {
        const TDrawingItem* child = top->GetChild(i);
        if (direct && isOne(child)) {
            return true;
        }
        if (!viaClass.empty() && IsItemOfClass(child, viaClass)) {
            for (int j = 0; j < child->ChildCount(); ++j) {
                if (isOne(child->GetChild(j))) {
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

bool TPageItem::HasPrintButton() const {
    return TopHolds(TopContainer(), {"TPrintButtonItem"}, true, "TMultiColumnContainerItem");
}

bool TPageItem::HasProgressItem() const {
    return TopHolds(TopContainer(), {"TProgressBarItem", "TProgressPercentItem"}, true, "TMultiColumnContainerItem");
}

bool TPageItem::HasUploadQuestion() const {
    return TopHolds(TopContainer(), {"TUploadQuestionItem"}, true, "");
}

bool TPageItem::HasDownloadDocument() const {
    return TopHolds(TopContainer(), {"TDownloadDocumentItem"}, true, "TContainerItem");
}

bool TPageItem::HasGotoItem() const {
    return TopHolds(TopContainer(), {"TGotoItem"}, true, "TContainerItem");
}

bool TPageItem::HasRatingQuestion() const {
    // Here direct is false: a rating container counts when it sits inside a TContainerItem, not
    // when it is the container's own child.
    return TopHolds(TopContainer(), {"TRatingContainerItem"}, false, "TContainerItem");
}

bool TPageItem::HasDigitalRating() const {
    return TopHolds(TopContainer(), {"TDigitalContainerItem"}, false, "TContainerItem");
}

bool TPageItem::HasDocumentsInLanguage(std::string_view languageCode) const {
    const TDrawingItem* top = TopContainer();
    if (top == nullptr) {
        // With nothing on the page no document can be missing, so the answer is true. For the same
        // reason a download block without the attribute is passed over below, and the first
        // document lacking the language ends the search.
        return true;
    }
    for (int i = 0; i < top->ChildCount(); ++i) {
        const TDrawingItem* child = top->GetChild(i);
        if (!IsItemOfClass(child, "TDownloadDocumentItem")) {
            continue;
        }
        const auto* document = FindAttr<const TDocumentAttribute>(*child, "TDocumentAttribute");
        if (document != nullptr && document->Document().GetDocument(languageCode) == nullptr) {
            return false;
        }
    }
    return true;
}

// ---- Page HTML ----

void TPageItem::AddPageStyleRules(bool isStatic, uint8_t mode) {
    TCSSStyleEngine& engine = *fStyleEngine;
    // Each rendering starts with an empty sheet, except the printed one: in mode 1 the rules
    // already in the engine stay and these are added to them.
    if (mode != 1) {
        engine.Clear();
    }
    for (const TRuleRow& rule : PageRules) {
        engine.AddRule(std::string(rule.Selector), std::string(rule.Body));
    }
    if (HasRatingQuestion()) {
        // Static pages load the icon font from files beside them, live pages through placeholders.
        // The same choice is made for each of the four formats.
        const std::string eot = isStatic ? "./fonts/iconvel/iconvel.eot" : "<#iconvel1>";
        const std::string svg = isStatic ? "./fonts/iconvel/iconvel.svg" : "<#iconvel2>";
        const std::string ttf = isStatic ? "./fonts/iconvel/iconvel.ttf" : "<#iconvel3>";
        const std::string woff = isStatic ? "./fonts/iconvel/iconvel.woff" : "<#iconvel4>";
        engine.AddRule("@font-face", "font-family: \"iconvel\";  font-style: normal;  font-weight: normal;  src: url(\"" +
                                         eot + "\")format(\"embedded-opentype\");  src: url(\"" + svg +
                                         "\") format(\"svg\"); src: url(\"" + ttf +
                                         "\") format(\"truetype\");  src: url(\"" + woff + "\") format(\"woff\");");
        engine.AddRule("star", " -moz-osx-font-smoothing: grayscale;  -webkit-font-smoothing: antialiased;  "
                               "font-family: \"iconvel\";  font-style: normal;  font-variant: normal;  font-weight: "
                               "normal;  speak: none;text-transform: none; font-size:1em;");
    }
    if (HasDigitalRating()) {
        // Eleven rules, 0 to 10 inclusive. For n = 7 the element with data-alt "7" shows the text
        // 7, so the number on screen comes from the style sheet.
        for (int n = 0; n <= 10; ++n) {
            engine.AddRule("digital[data-alt=\"" + IntToStr(n) + "\"]:before", "content:\"" + IntToStr(n) + "\";");
        }
        engine.AddRule("digital", "padding:4px; border : solid 1px;display:inline-block;");
        engine.AddRule("digital", " -moz-osx-font-smoothing: grayscale;  -webkit-font-smoothing: antialiased;   "
                                  "font-style: normal;  font-variant: normal;  font-weight: normal;  speak: "
                                  "none;text-transform: none; font-size:1em;");
    }
    // GetHtml reads this field later to decide on the select2 tags, so the rules must be set up
    // before the head is built. It is worked out afresh each time, as the tree may have changed.
    fNeedsSelect2 = SubtreeHolds(*this, {"TSingleChoiceComboQuestionItem"});
    if (fNeedsSelect2) {
        engine.AddRule("li[class^=\"select2-\"]::before", " content: none !important;");
        engine.AddRule(".select2-results__message", " display: none !important; ");
    }
}

void TPageItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                        int32_t /*colSpan*/, int32_t /*rowSpan*/, std::string& html) {
    html.clear();
    // Lives until the end of the method, so the tree is rendered with the anchored mode off and
    // gets it back even if something below throws.
    const TAnchoredModeOff anchoredOff(*this);
    const bool interactive = mode == 0;

    // 1, 2
    AddPageStyleRules(isStatic, mode);
    // Placeholders to be filled later belong in the live interactive page. A static or printed one
    // gets empty texts, such as action="" in the form.
    const bool tagsOn = !isStatic && interactive;
    const std::string formAction = tagsOn ? "<#formAction>" : "";
    const std::string onLoadTag = tagsOn ? "<#OnLoad>" : "";
    const std::string errorTag = tagsOn ? "<#DisplayErrorV5>" : "";

    // 3
    const auto* picture = FindAttr<const TBackGroundAttributeImage>(*this, "TBackGroundAttributeImage");
    if (mode != 1 && picture != nullptr && picture->UseImage) {
        std::string rule = "background-image: url('" + GetBackgroundImageSource(picture, isStatic) + "');";
        rule += std::string(" background-attachment:") + (picture->Fixed ? "fixed;" : "scroll;");
        switch (picture->Layout) {
        case 0:
            rule += " background-size:cover;";
            rule += " background-repeat: no-repeat;";
            break;
        case 1:
            rule += " background-position: center; ";
            rule += " background-repeat: no-repeat;";
            break;
        case 2:
            rule += "background-repeat: ";
            rule += picture->RepeatX && picture->RepeatY ? "repeat;" : (picture->RepeatX ? "repeat-x" : "repeat-y");
            break;
        default:
            break;
        }
        fStyleEngine->AddRule("body", rule);
        // Opacity is held in percent and CSS wants a fraction: 40 becomes 0.4. It applies to the
        // #surveyPage element, not to the body that carries the picture.
        fStyleEngine->AddRule("#surveyPage", "opacity:" + FloatToStr(picture->Opacity / 100.0));
    }

    // 4
    TColor background = 0x00FFFFFF;
    // A transparent background, or none, leaves the white set above, since the body tag is given a
    // colour in any case.
    if (const auto* bg = FindAttr<const TBackGroundAttributeBase>(*this, "TBackGroundAttribute");
        bg != nullptr && !bg->Transparent) {
        background = bg->Color;
    }

    // 5
    const bool rotation = HasRandomRotation();
    TDrawingItem* top = TopContainer();
    std::string head;
    std::string bodyScript;
    std::string onLoadScript;
    if (interactive) {
        head = forEmail ? "" : "<script type=\"text/javascript\" src=\"<#HeaderScript>\"></script>\r\n";
        if (isStatic) {
            // An assignment, not an addition: a static page drops the header script tag set just
            // before and keeps at most the local scripts.
            head = GetLocalScriptTag(true);
        } else {
            head += GetLocalScriptTag(true);
        }
        // Rating and select2 both need jQuery loaded ahead of them. This flag keeps a page with
        // both from loading it twice.
        bool jquery = false;
        const bool prototype = NeedsLocalScripts();
        if (HasRatingQuestion()) {
            GetJQueryScriptTag(isStatic, prototype, head);
            jquery = true;
            GetRatingScriptTag(false, isStatic, head);
        }
        if (fNeedsSelect2) {
            if (!jquery) {
                GetJQueryScriptTag(isStatic, prototype, head);
            }
            head += GetSelect2Tags(isStatic);
        }
        if (THintItem::PageHasHint(*this)) {
            head += THintItem::GetHintStyle();
        }
        // The exact reverse of inlineSheet further down: a page either links its style sheet or
        // carries it in the head, not both. The two must be changed together.
        if (!isStatic && !forEmail && !rotation) {
            if (responsive) {
                // The limits 642 and 641 meet without overlapping, so one whole-pixel width picks
                // one sheet. The conditional comment gives old browsers without media queries the
                // desktop sheet.
                head += "<link rel=\"stylesheet\" media=\"screen and (min-width: 642px)\" href=\"<#DesktopCSSURL>\" "
                        "type=\"text/css\" />\r\n"
                        "<link rel=\"stylesheet\" media=\"screen and (max-width: 641px)\" href=\"<#MobileCSSURL>\" "
                        "type=\"text/css\" />\r\n"
                        "<!--[if (lt IE 9)]> <link rel=\"stylesheet\" href=\"<#DesktopCSSURL>\" type=\"text/css\" /> "
                        "<![endif]-->\r\n";
            } else {
                head += "<link rel=\"stylesheet\" href=\"<#DesktopCSSURL>\" type=\"text/css\" />\r\n";
            }
        }
        if (const auto* headScript = FindAttr<const THeadScriptAttribute>(*this, "THeadScriptAttribute")) {
            head += MarkedToUTF8(headScript->HS);
        }
        if (const auto* bodyAttr = FindAttr<const TBodyScriptAttribute>(*this, "TBodyScriptAttribute")) {
            bodyScript = MarkedToUTF8(bodyAttr->BS);
        }
        if (!bodyScript.empty()) {
            std::string rest;
            // The page's body script can hold an onload attribute. Its code is split off into a
            // function written near the end of the body, and the rest stays as attributes of the
            // body tag.
            ExtractOnLoadAttribute(bodyScript, onLoadScript, rest);
            bodyScript = rest;
        }
    }

    // 6
    head = std::string("<meta http-equiv=\"X-UA-Compatible\" content=\"IE=edge\" /><meta name=\"viewport\" "
                       "content=\"width=device-width") +
           (forEmail ? ", initial-scale=1.0" : "") + "\">\r\n" + head;

    // 7
    if (!forEmail && interactive) {
        // The script is given the container's width, or 0 when the page has no container.
        head += BuildManageOverlapsScript(responsive, top != nullptr ? top->Rect.Right - top->Rect.Left : 0);
    }

    // 8
    const bool inlineSheet = isStatic || forEmail || rotation;
    if (inlineSheet) {
        // The style tag is opened here with a placeholder and left open. The sheet is read from
        // the engine after the container has been rendered, so rules added meanwhile are included,
        // and the text put in closes the tag.
        head += "\r\n<style type=\"text/css\">\r\n<#TAGCSS>";
    }

    std::string body;
    // 9
    if (interactive) {
        body += "<body " + TrimRight(bodyScript) + " bgcolor=\"" + ColorToHtml(background) + "\" " + onLoadTag + ">\r\n";
    }
    // 10
    if (forEmail && ChildCount() == 1) {
        // Having exactly one child means top is not null here. The width is the inside plus both
        // borders: 598 inside with a border of 1 gives 600.
        const TRect inside = top->GetAbsoluteRectInsideBorder();
        const auto* border = FindAttr<const TBorderAttributeBase>(*top, "TBorderAttribute");
        const int32_t width = (inside.Right - inside.Left) + 2 * (border != nullptr ? border->Width : 0);
        body += "<!--[if (gte mso 9)]><table style=\"width:" + IntToStr(width) +
                "px\" align=\"center\"><tr><td><![endif]-->\r\n";
    }
    // 11
    if (!forEmail && !isStatic && interactive) {
        body += "<#TagForbideBackButton>\r\n<#TagNavigationScript>\r\n";
    }
    // 12, 13, 14
    if (interactive) {
        body += "<div" + HtmlAlignAttr(FindAttr<const TAlignmentAttribute>(*this, "TAlignmentAttribute")) + ">";
    }
    if (!forEmail && interactive) {
        body += "<form method=\"post\" enctype=\"multipart/form-data\" action=\"" + formAction + "\">\r\n";
    }
    if (forEmail) {
        body += "<#BrowserLinkSentence>\r\n";
    }
    // 15
    if (interactive && top != nullptr) {
        // Writes a hidden input with the id of each question that is a direct child of the
        // container, in page order.
        for (int i = 0; i < top->ChildCount(); ++i) {
            const TDrawingItem* child = top->GetChild(i);
            if (!IsItemOfClass(child, "TQuestionItem")) {
                continue;
            }
            if (const auto* cascading = dynamic_cast<const ICascadingDropdownsView*>(child);
                cascading != nullptr && IsItemOfClass(child, "TCascadingDropdownsQuestionItem")) {
                // A cascading question stands for several, so an input is written for each of its
                // sub-questions and none for the question itself.
                TObjectCollection subQuestions(0);
                cascading->GetSubQuestions(subQuestions);
                for (int j = 0; j < subQuestions.Count(); ++j) {
                    AddHiddenQuestionInput(body, QuestionIdOf(dynamic_cast<const TDrawingItem*>(subQuestions.ObjectAt(j))));
                }
            } else {
                AddHiddenQuestionInput(body, QuestionIdOf(child));
            }
        }
        if (HasGotoItem()) {
            body += "<input type=\"hidden\" name=\"TGotoItemX4\" value=\"\">\r\n";
        }
        if (HasDownloadDocument()) {
            body += "<input type=\"hidden\" name=\"TDownloadDocumentItemX5\" value=\"\">\r\n";
        }
    }
    // 16
    if (top != nullptr) {
        // The container writes to a string of its own, because a GetHtml may clear its output
        // first, as this method does, and the body gathered so far would be lost.
        std::string content;
        top->GetHtml(isStatic, "", responsive, forEmail, mode, 0, 0, content);
        body += content;
        body += CRLF;
    }
    // 17
    if (interactive && inlineSheet) {
        std::string sheet;
        if (rotation && responsive) {
            // With rotation the sheet cannot be a link, so both widths go inline in media blocks.
            // The desktop text is kept in a variable because it is written a second time for old
            // browsers.
            const std::string desktop = fStyleEngine->GetStyleSheet(mode != 0, false);
            sheet = "\r\n@media (min-width: 642px) {\r\n" + desktop + "\r\n}\r\n@media (max-width: 641px) {\r\n" +
                    fStyleEngine->GetStyleSheet(mode != 0, true) +
                    "\r\n}\r\n</style>\r\n<!--[if (lt IE 9)]><style type=\"text/css\"> \r\n" + desktop +
                    "\r\n</style><![endif]-->\r\n\r\n";
        } else {
            sheet = fStyleEngine->GetStyleSheet(mode != 0, responsive) + "</style>";
        }
        // This replaces the marker written in step 8. Both forms of sheet end with the closing of
        // the style tag that step 8 left open.
        ReplaceFirst(head, "<#TAGCSS>", sheet);
    }
    // 18, 19, 20
    if (forEmail && !isStatic) {
        body += "<#OpenedEmail>\r\n";
    }
    if (!forEmail && interactive) {
        body += "</form>\r\n";
    }
    if (interactive) {
        body += "</div>\r\n";
    }
    if (!isStatic) {
        body += "<#TagAdvert>";
    }
    // 21, 22, 23
    if (!onLoadScript.empty()) {
        // The code split off in step 5 becomes the body of KivoOnLoad; a page without onload code
        // gets no such function.
        body += "<script type=\"text/javascript\">\r\n  function KivoOnLoad(){\r\n    " + onLoadScript +
                "\r\n  }\r\n</script>";
    }
    if (!isStatic && !forEmail && interactive) {
        body += GetInitPageScript(errorTag);
    }
    if (forEmail) {
        body += "<!--[if (gte mso 9)|(IE)]></td></tr></table><![endif]-->";
    }
    if (mode != 1) {
        body += "</body>";
    }
    // 24: the printable body keeps one copy of itself; its placeholder, if any, goes.
    if (interactive) {
        // The head is used in this branch alone. In the other modes the result is just the body,
        // so whatever was gathered for the head is dropped.
        html = BuildHtmlPage(body, MarkedToUTF8(title), forEmail, TrimRight(head), isStatic);
    } else {
        ReplaceFirst(body, "#CONTENT#", "");
        html = std::move(body);
    }
}

// ---- Streams ----

namespace {

void EnsureBackgroundPicture(TDrawingItem& page) {
    // Adds the picture attribute if it is absent and leaves an existing one alone, so a second
    // call changes nothing.
    if (page.Attributes().FindAttribute("TBackGroundAttributeImage") == nullptr) {
        page.Attributes().AddAttribute(std::make_unique<TBackGroundAttributeImage>());
    }
}

} // namespace

void TPageItem::LoadFromReader(TAnsiDecodeReader& reader) {
    // The base has to load first: the check must see the attributes as the stream left them, and
    // one added earlier could be affected by the loading.
    TDrawingItem::LoadFromReader(reader);
    EnsureBackgroundPicture(*this);
}

// ---- Rendering for a respondent ----

std::unique_ptr<TCSSStyleEngine> TPageItem::SwapStyleEngine(std::unique_ptr<TCSSStyleEngine> engine) {
    // Hands the page's former engine to the caller, who then owns it. The page must not be given
    // null if it is to be rendered, since AddPageStyleRules uses the engine without a test.
    fStyleEngine.swap(engine);
    return engine;
}

std::string RenderPageForRespondent(TPageItem& page, const TPageRenderRequest& request) {
    // Rotation comes first so that the tree is prepared and rendered in its final order. The work
    // is done on the page passed in, not on a copy.
    if (request.Rotate) {
        page.ApplyRandomRotation();
    }
    page.PrepareTree(nullptr, request.Language, request.FallbackLanguage, false, false);
    std::string html;
    // The flags stand for a live page in interactive mode, not for e-mail. GetHtml clears the
    // string itself before writing.
    page.GetHtml(false, request.Title, request.Responsive, false, 0, 0, 0, html);
    return html;
}

} // namespace oxbrow
