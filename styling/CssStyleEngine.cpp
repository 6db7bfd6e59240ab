/*
 * Turns the attribute lists of survey items into CSS and hands out class names for it. A TCSSStyle
 * is built from attributes, reduced to an MD5 digest of its css and stored under that digest, so
 * items with equal css share one entry and one name. Rating and digital styles have their own
 * collections and gather the ids of the elements that use them. GetStyleSheet writes what has been
 * collected so far, as a desktop or a mobile sheet, so styles have to be registered before it is
 * called. Clear starts again with empty collections and counters.
 */
#include "styling/CssStyleEngine.h"

#include <cstdio>

#include "Commun/CodePage.h"
#include "Commun/Digests.h"
#include "Commun/ObjectCollection.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/DrawingItem.h"
#include "styling/AttributeList.h"
#include "styling/FormattedTextHtml.h"
#include "styling/HtmlFragments.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RatingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"

namespace oxbrow {

namespace {

constexpr const char* CRLF = "\r\n";
constexpr const char* CursorMoveCss = "  cursor: move;\r\n";
constexpr const char* CursorPointerCss = "  cursor: pointer;\r\n";
constexpr const char* DisplayTableCss = " display:table;table-layout: fixed;word-wrap: break-word;\r\n";
constexpr const char* BoxSizingCss =
    " box-sizing:border-box; -moz-box-sizing:border-box; -webkit-box-sizing:border-box;\r\n";
constexpr const char* AutoSizeImportant = " width: auto !important; height : auto !important;";

// Gives null both when the list has no such attribute and when the one found is of another type,
// so callers test a single pointer. The name picks the attribute, not the type: the normal, hover
// and selected borders are all read as TBorderAttributeBase.
template <class T> const T* Find(const TAttributeList& list, const char* className) {
    return dynamic_cast<const T*>(list.FindAttribute(className));
}

const TAlignmentAttribute* FindAlignment(const TAttributeList& list) {
    return Find<TAlignmentAttribute>(list, "TAlignmentAttribute");
}

// An item without an alignment attribute counts as not centred.
bool IsCentred(const TAlignmentAttribute* alignment) {
    return alignment != nullptr && alignment->Center;
}

bool IsStretchedImage(const TAttributeList& list) {
    const auto* image = Find<TImageAttribute>(list, "TImageAttribute");
    return image != nullptr && image->Stretch;
}

bool IsMergeField(const TAttributeList& list) {
    const auto* view = dynamic_cast<const IMergeFieldView*>(list.FindAttribute("TMergeFieldAttribute"));
    return view != nullptr && view->IsMergeFieldActive();
}

std::string CharacterCss(const TTextAttributeBase* text, bool noRem, bool mergeField) {
    return text == nullptr ? std::string()
                           : GetTextAttributesCss(&text->CharacterDefaults(), noRem, mergeField, true);
}

bool IsChoiceKind(int itemKind) {
    return itemKind == 5 || itemKind == 6;
}

// The search goes on behind the inserted text. Importance depends on this: its replacement
// contains the semicolon it looks for and would otherwise be found again without end. The text to
// replace must not be empty, as an empty match is found at every position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        pos += to.size();
    }
    return text;
}

// A number with a decimal point whatever the format settings say.
std::string DecimalText(double value) {
    // FloatToStr follows the format settings, so 33.5 can come out as 33,5. CSS accepts a point
    // only, and a browser would drop a width written with a comma.
    std::string text = FloatToStr(value);
    const char separator = FormatSettings().DecimalSeparator;
    if (separator != '.') {
        for (char& c : text) {
            if (c == separator) {
                c = '.';
            }
        }
    }
    return text;
}

// The characters of a CSS string value: a quote, a backslash, angle brackets and control
// characters are written as CSS escapes, so the text can leave neither its string nor the style
// element around the sheet.
std::string CssStringText(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // Without the unsigned cast, the bytes of a UTF-8 character would be negative where char
        // is signed, count as below 0x20 and be escaped one by one.
        const auto code = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || c == '<' || c == '>' || c == '\'' || code < 0x20 || code == 0x7F) {
            // The space ends the hexadecimal code, so that a following letter is not read as part
            // of it: a less-than sign before "a" becomes \3C, a space and then a. The longest
            // escape takes four characters and the closing zero, which fits in eight.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%X ", code);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// "#" + id for each id, each written through `each`, joined by " ,".
template <class F> std::string IdList(const TStringList& ids, F each) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) {
            out += " ,";
        }
        out += each(ids[i]);
    }
    return out;
}

// Selector lists over the names, joined by ", ".
template <class F> std::string NameList(const TCSSStyle& style, F each) {
    std::string out;
    for (size_t i = 0; i < style.Names.size(); ++i) {
        if (i > 0) {
            out += ", ";
        }
        out += each(style.Prefix, style.Names[i]);
    }
    return out;
}

std::string FullRule(const std::string& selectors, const std::string& body) {
    return selectors + " {" + CRLF + body + "}" + CRLF + CRLF;
}

// Marks a declaration through its semicolon: "color:red;" becomes "color:red !important;". A last
// declaration without a semicolon would stay unmarked.
std::string Importance(const std::string& body) {
    return ReplaceAll(body, ";", " !important;");
}

} // namespace

// ---- TCSSStyle ----

std::string TCSSStyle::ClassName() const {
    return "TCSSStyle";
}

// Kinds outside 1 to 6 have no prefix, among them 0 for raw rules and 7 for choice inputs, whose
// selectors come from the caller.
std::string TCSSStyle::GetKindPrefix(int kind) {
    switch (kind) {
    case 1:
        return "label.label";
    case 2:
        return "td.td";
    case 3:
        return "input.input";
    case 4:
        return ".div";
    case 5:
        return ".img";
    case 6:
        return ".position";
    default:
        return "";
    }
}

// The digest decides which styles are merged, so css that differs has to make this text differ.
// The kind prefix keeps equal css of two kinds apart. Names stay out, because they are given or
// added after the lookup. Prefix counts just with hover or image css, so ordinary items that
// differ in nothing else can share a class, since their plain rule is written without it.
std::string TCSSStyle::GetDigest() const {
    std::string text = GetKindPrefix() + Normal + Selected + Text + Inner;
    const bool hover = !Trim(HoverBorder + HoverText).empty();
    const bool images = !InputImage.empty() || !InputImageHover.empty();
    if (hover) {
        text += HoverBorder + HoverText;
    }
    if (images) {
        text += ImageId + InputImage + InputImageHover;
    }
    if (hover || images) {
        text += Prefix;
    }
    return MD5HexOfText(text);
}

// The third style of kind 4 becomes ".div3z". A style that already has a name, such as the hidden
// one, keeps it.
void TCSSStyle::AssignName(int counter) {
    if (Names.empty()) {
        Names.push_back(GetKindPrefix() + IntToStr(counter) + "z");
    }
}

// Two names "#a" and "#b p" give "#a, #b p". A list above 500 characters is spread over several
// lines, which CSS reads as plain white space. The loop needs CutListTextToLength to take the
// returned piece off the rest, or it would not end.
std::string TCSSStyle::GetSelectorText() const {
    std::string joined;
    for (const std::string& name : Names) {
        joined += name;
        joined += CRLF;
    }
    joined = Trim(joined);
    if (Names.size() < 2) {
        return joined;
    }
    std::string rest = ReplaceAll(joined, CRLF, ", ");
    if (rest.size() <= 500) {
        return rest;
    }
    std::string out;
    while (!rest.empty()) {
        if (!out.empty()) {
            out += CRLF;
        }
        out += CutListTextToLength(rest, 500);
    }
    return out;
}

// Four sides together use the short form; otherwise a line is written for each side that is set.
// The corners have flags of their own, so a radius can be written even when no side has a border.
std::string TCSSStyle::BorderCss(const TBorderAttributeBase& border) {
    const std::string value = IntToStr(border.Width) + "px solid " + ColorToHtml(border.Color) + ";" + CRLF;
    std::string css;
    if (border.Top && border.Left && border.Right && border.Bottom) {
        css = "  border: " + value;
    } else {
        if (border.Left) {
            css += "  border-left: " + value;
        }
        if (border.Top) {
            css += "  border-top: " + value;
        }
        if (border.Right) {
            css += "  border-right: " + value;
        }
        if (border.Bottom) {
            css += "  border-bottom: " + value;
        }
    }
    return css + BorderRadiusCss(border);
}

std::string TCSSStyle::BorderRadiusCss(const TBorderAttributeBase& border) {
    const std::string value = ": " + IntToStr(border.Radius) + "px;" + CRLF;
    if (border.TopLeft && border.TopRight && border.BottomLeft && border.BottomRight) {
        return "border-radius" + value;
    }
    std::string css;
    if (border.TopLeft) {
        css += "border-top-left-radius" + value;
    }
    if (border.TopRight) {
        css += "border-top-right-radius" + value;
    }
    if (border.BottomLeft) {
        css += "border-bottom-left-radius" + value;
    }
    if (border.BottomRight) {
        css += "border-bottom-right-radius" + value;
    }
    return css;
}

// A transparent background writes no declaration at all, which leaves any background set by
// another rule in force.
std::string TCSSStyle::BackgroundCss(const TBackGroundAttributeBase& background) {
    if (background.Transparent) {
        return "";
    }
    return "  background-color: " + ColorToHtml(background.Color) + ";" + CRLF;
}

// The first flag that is set wins: top before middle, left before centre. With no flag set, or no
// alignment, the picture sits at the bottom right. The url holds a tag with the image id instead
// of an address, so the tags in the sheet must be replaced before a browser can load the picture.
std::string TCSSStyle::InputImageCss(const TImageAttribute& picture, const TAlignmentAttribute* alignment) {
    const bool top = alignment != nullptr && alignment->Top;
    const bool middle = alignment != nullptr && alignment->Middle;
    const bool left = alignment != nullptr && alignment->Left;
    const bool centre = alignment != nullptr && alignment->Center;
    const char* vertical = top ? "top " : middle ? "center " : "bottom ";
    const char* horizontal = left ? "left;" : centre ? "center;" : "right;";
    return "  background-image: url('<#Image ID=" + IntToStr(picture.ImageId) + ">');" + CRLF +
           "  background-repeat: no-repeat;" + CRLF + "  background-position: " + vertical + horizontal;
}

// A rectangle from 10, 20 to 110, 50 gives left 10, top 20, width 100 and height 30. The relative
// form leaves out left and top but keeps the size.
std::string TCSSStyle::PositionCss(const TRect& rect, bool relative) {
    std::string css = relative ? " position:relative;"
                               : " position:absolute; left:" + IntToStr(rect.Left) +
                                     "px; top:" + IntToStr(rect.Top) + "px;";
    return css + "width:" + IntToStr(rect.Right - rect.Left) +
           "px; height:" + IntToStr(rect.Bottom - rect.Top) + "px;";
}

// A height of -1 means that no height is given. A centred item then still fills the width, while
// one that is not centred gets no size at all, not even its width.
std::string TCSSStyle::SizeCss(const TAlignmentAttribute* alignment, int32_t height, int32_t width) {
    if (IsCentred(alignment)) {
        return height != -1 ? "width:100%;height: " + IntToStr(height) + "px;" : std::string("width:100%;");
    }
    if (height != -1) {
        return "width:" + IntToStr(width) + "px;height: " + IntToStr(height) + "px;";
    }
    return "";
}

std::string TCSSStyle::WidthCss(int32_t n) {
    return "width:" + IntToStr(n) + "px;";
}

// Needs a fresh style, because the parts are appended to the fields. Box css goes to Normal,
// background and characters to Text, and what the mobile sheet adds to Inner. The hover parts have
// their own fields, so that GetStyleSheet can leave them out.
void TCSSStyle::BuildFromAttributes(int kind, const TAttributeList& attrList, int itemKind, int parentKind,
                                    bool cursorMove, bool cursorPointer, const std::string& prefix,
                                    bool noRem, bool forceVerticalAlign) {
    Kind = static_cast<uint8_t>(kind);
    if (!Trim(prefix).empty()) {
        Prefix = "." + prefix;
    }
    if (const auto* border = Find<TBorderAttributeBase>(attrList, "TBorderAttribute")) {
        Normal += BorderCss(*border);
    }
    if (const auto* background = Find<TBackGroundAttributeBase>(attrList, "TBackGroundAttribute")) {
        Text += BackgroundCss(*background);
    }
    const bool mergeField = IsMergeField(attrList);
    if (const auto* text = Find<TTextAttributeBase>(attrList, "TTextAttribute")) {
        Text += CharacterCss(text, noRem, mergeField);
    } else if (const auto* input = Find<TInputStyleTextAttribute>(attrList, "TInputStyleTextAttribute")) {
        Text += GetTextAttributesCss(&input->Characters(), noRem, mergeField, true);
    }
    const TAlignmentAttribute* alignment = FindAlignment(attrList);
    // A stretched image gets no alignment css. Otherwise a choice item that is not centred is laid
    // out as a table filling its parent instead of being aligned vertically, unless
    // forceVerticalAlign is set. For example, item kind 5 with left alignment under parent kind 9
    // gets the table css, plus the automatic size in Inner.
    if (!IsStretchedImage(attrList)) {
        Normal += CssTextAlign(alignment);
        if (forceVerticalAlign ||
            (parentKind != 1 && itemKind != 1 && (!IsChoiceKind(itemKind) || IsCentred(alignment)))) {
            Normal += CssVerticalAlign(alignment);
        } else if (IsChoiceKind(itemKind) && !IsCentred(alignment)) {
            Normal += std::string(DisplayTableCss) + " width:100%; height : 100%;" + BoxSizingCss;
            if (parentKind == 9) {
                Inner += AutoSizeImportant;
            }
        }
    }
    if (cursorMove) {
        Normal += CursorMoveCss;
    }
    if (cursorPointer) {
        Normal += CursorPointerCss;
    }
    // Hover attributes may be in the list while H is off; they are then ignored and stay out of
    // the digest too.
    const auto* web2 = Find<TWeb2AppearanceAttribute>(attrList, "TWeb2AppearanceAttribute");
    if (web2 != nullptr && web2->H) {
        if (const auto* border = Find<TBorderAttributeBase>(attrList, "TBorderAttributeHover")) {
            HoverBorder += BorderCss(*border);
        }
        if (const auto* background = Find<TBackGroundAttributeBase>(attrList, "TBackGroundAttributeHover")) {
            HoverText += BackgroundCss(*background);
        }
        HoverText += CharacterCss(Find<TTextAttributeBase>(attrList, "TTextAttributeHover"), noRem, true);
    }
    if (itemKind == 4 && parentKind != 1) {
        Normal += BoxSizingCss;
    }
    if (itemKind == 2 || itemKind == 4 || itemKind == 8) {
        Normal += parentKind == 1 ? "height: 12px;" : "height: 100%;";
    }
}

// Differs from BuildFromAttributes in where the css goes: the normal background is put in Normal,
// because Text is taken up by the selected look. HasSelected tells GetStyleSheet to write the
// extra rules for it.
void TCSSStyle::BuildSelected(int kind, const TAttributeList& attrList, int itemKind, int parentKind,
                              bool cursorMove, const std::string& prefix, bool noRem) {
    Kind = static_cast<uint8_t>(kind);
    if (!Trim(prefix).empty()) {
        Prefix = "." + prefix;
    }
    HasSelected = true;
    if (const auto* border = Find<TBorderAttributeBase>(attrList, "TBorderAttributeSelected")) {
        Selected += BorderCss(*border);
    }
    if (const auto* background = Find<TBackGroundAttributeBase>(attrList, "TBackGroundAttributeSelected")) {
        // The selected background goes into both fields. In the plain rule GetStyleSheet writes
        // Text before Normal, so a normal background comes later and wins there; the selected one
        // shows through the prefixed rule made from Selected.
        const std::string css = BackgroundCss(*background);
        Selected += css;
        Text += css;
    }
    if (const auto* border = Find<TBorderAttributeBase>(attrList, "TBorderAttribute")) {
        Normal += BorderCss(*border);
    }
    if (const auto* background = Find<TBackGroundAttributeBase>(attrList, "TBackGroundAttribute")) {
        Normal += BackgroundCss(*background);
    }
    Text += CharacterCss(Find<TTextAttributeBase>(attrList, "TTextAttributeSelected"), noRem, true);
    if (cursorMove) {
        Selected += CursorMoveCss;
    }
    const TAlignmentAttribute* alignment = FindAlignment(attrList);
    if (!IsStretchedImage(attrList)) {
        Normal += CssTextAlign(alignment);
        if (parentKind != 1 && itemKind != 1 && (!IsChoiceKind(itemKind) || IsCentred(alignment))) {
            Normal += CssVerticalAlign(alignment);
        } else if (IsChoiceKind(itemKind) && !IsCentred(alignment)) {
            Normal += std::string(DisplayTableCss) + " width:100%; height : 100%;" + BoxSizingCss;
        }
        // Tested apart from the table branch, so a centred choice item gets the automatic size
        // here as well, which it does not in BuildFromAttributes.
        if (parentKind == 9 && IsChoiceKind(itemKind)) {
            Inner += AutoSizeImportant;
        }
    }
    if (itemKind == 2 || itemKind == 4 || itemKind == 8) {
        Normal += parentKind == 1 ? "height: 12px;" : "height: 100%;";
    }
}

// Has to run before the style is registered, since the image css and the id are part of the
// digest. The selected state takes one picture and no hover picture. ImageId is set along with a
// picture, so a style without pictures does not depend on the id.
void TCSSStyle::AddInputImages(const TAttributeList& attrList, const std::string& imageId, bool selected) {
    const auto* web2 = Find<TWeb2AppearanceAttribute>(attrList, "TWeb2AppearanceAttribute");
    if (web2 == nullptr || !web2->B) {
        return;
    }
    const TAlignmentAttribute* alignment = FindAlignment(attrList);
    if (selected) {
        if (const auto* picture = Find<TImageAttribute>(attrList, "TWeb2InputImageSelectedAttribute")) {
            InputImage = InputImageCss(*picture, alignment);
            ImageId = imageId;
        }
        return;
    }
    if (const auto* picture = Find<TImageAttribute>(attrList, "TWeb2InputImageNormalAttribute")) {
        InputImage = InputImageCss(*picture, alignment);
        ImageId = imageId;
    }
    if (const auto* picture = Find<TImageAttribute>(attrList, "TWeb2InputImageHoverAttribute")) {
        InputImageHover = InputImageCss(*picture, alignment);
        ImageId = imageId;
    }
}

// Builds one half of a choice input: the box when isBox is set, otherwise the text beside it.
// Normal serves the desktop sheet and Inner the mobile one, as GetStyleSheet writes just one of
// the two for kind 7.
void TCSSStyle::BuildChoiceInput(const TAttributeList& attrList, int32_t height, int32_t width,
                                 int32_t /*itemWidth*/, bool isBox, bool hidden) {
    Kind = 7;
    // The option-button and check-box items always carry these three; a list without one is
    // read as the attribute's starting values rather than failing.
    const TAlignmentAttribute noAlignment;
    const TAlignmentAttribute* found = FindAlignment(attrList);
    const TAlignmentAttribute& alignment = found != nullptr ? *found : noAlignment;
    const auto* web2 = Find<TWeb2AppearanceAttribute>(attrList, "TWeb2AppearanceAttribute");
    const bool boxNotShown = web2 != nullptr && web2->D;
    const auto* display = Find<TFormFieldDisplayTypeAttribute>(attrList, "TFormFieldDisplayTypeAttribute");
    const int displayType = display != nullptr ? display->DT : 0;

    if (!alignment.Center) {
        Normal = CssVerticalAlign(&alignment);
    }
    // The copy is changed for the mobile css alone; the desktop size below still uses the original
    // alignment.
    TAlignmentAttribute copy;
    copy.Left = alignment.Left;
    copy.Center = alignment.Center;
    copy.Right = alignment.Right;
    copy.Justify = alignment.Justify;
    copy.Top = alignment.Top;
    copy.Middle = alignment.Middle;
    copy.Bottom = alignment.Bottom;
    // Centred both ways, the desktop sheet hides the text half as long as the box is shown. The
    // box, or the text when there is no box, is left-aligned on mobile instead.
    if (alignment.Center && alignment.Middle) {
        if (!isBox && !boxNotShown) {
            Normal += "display:none;";
        } else {
            copy.Center = false;
            copy.Left = true;
        }
    }
    Inner = CssVerticalAlign(&copy);
    if (!isBox && displayType == 1) {
        Inner += "padding:5px;";
    }
    // D hides the box in both sheets, while the hidden argument hides it in the mobile sheet
    // alone.
    if (isBox) {
        Inner += WidthCss(width);
        if (boxNotShown) {
            Normal += "display:none;";
            Inner += "display:none;";
        } else if (hidden) {
            Inner += "display:none;";
        }
    }
    // A box 18 wide and 20 high gives "width:18px;height: 20px;" when it is not centred. When it
    // is, the width becomes 100% and the height stays.
    Normal += SizeCss(&alignment, height, width);
}

// The css is the same for all callers, so these styles share one digest and a single entry gathers
// all their selectors. Normal stays empty, which leaves the desktop rule without declarations.
void TCSSStyle::BuildChoiceText() {
    Kind = 7;
    Inner = "text-align: left !important;";
}

void TCSSStyle::BuildPosition(const TRect& rect, int itemKind, int parentKind, bool isGroupAnswer,
                              const TMargins& margins, double widthPercent, const TAttributeList& attrList,
                              int mode) {
    Kind = 6;
    const TAlignmentAttribute* alignment = FindAlignment(attrList);
    // With an alignment, the table layout is for items that are not choices and for centred
    // choices. Without one, it is left to item kind 8 in a mode other than 0.
    const bool displayTable = (alignment != nullptr && (!IsChoiceKind(itemKind) || alignment->Center)) ||
                              (alignment == nullptr && itemKind == 8 && mode != 0);
    if (alignment != nullptr && parentKind == 1) {
        Normal = CssVerticalAlign(alignment);
    } else if (displayTable) {
        Normal += DisplayTableCss;
    }
    if (alignment != nullptr && parentKind == 9 && IsChoiceKind(itemKind)) {
        Inner += "display:inline-block;";
    } else if (displayTable) {
        Inner += DisplayTableCss;
    }
    // A percentage replaces the rectangle: 33.5 gives "width:33.5%;" in both sheets, and the
    // position, the margins and the group answer case are skipped. Zero counts as a given
    // percentage; -1 stands for none.
    if (widthPercent > -1) {
        Normal += "width:" + DecimalText(widthPercent) + "%;";
        Inner += Normal;
        return;
    }
    Normal += PositionCss(rect, itemKind == 0);
    // The desktop sheet keeps the position of a group answer, while the mobile sheet hides it, so
    // it needs no width or padding there.
    if (isGroupAnswer) {
        Inner += "display:none !important;";
        return;
    }
    // On mobile, kinds 2 and 3 float side by side and fill a row with 90% and 10%. Kind 4 reaches
    // 100% with 96% and two margins of 2%.
    if (itemKind == 2) {
        Inner += "width:90%; float:left;";
    } else if (itemKind == 3) {
        Inner += "width:10%; float:left;";
    } else if (itemKind == 4) {
        Inner += "width:96%; margin-right:2%; margin-left:2%;";
    } else if (parentKind != 9) {
        Inner += "width:100%;";
    }
    if (itemKind == 4) {
        Inner += "height:" + IntToStr(rect.Bottom - rect.Top) + "px;";
    }
    // The margins are written as padding. The box-sizing css counts padding as part of the width,
    // so an item of 100% does not grow beyond its parent.
    Inner += "padding-left:" + IntToStr(margins.Left) + "px;padding-right:" + IntToStr(margins.Right) +
             "px; padding-top:" + IntToStr(margins.Top) + "px;padding-bottom:" + IntToStr(margins.Bottom) +
             "px;" + BoxSizingCss;
}

// A missing attribute leaves the css empty but is still a valid style, and all such images share
// one class. Normal ends without a semicolon, which works because Text stays empty and nothing
// follows it in the rule.
void TCSSStyle::BuildImage(const TImageAttribute* imageAttr) {
    Kind = 5;
    if (imageAttr == nullptr) {
        return;
    }
    Normal = " width:" + IntToStr(imageAttr->Width) + "px; height:" + IntToStr(imageAttr->Height) + "px";
    Inner = "width:100%; height:auto;max-width:" + IntToStr(imageAttr->Width) + "px;";
}

// The name is fixed here, so no counter is involved and the class is "input_hidden" in each sheet.
void TCSSStyle::BuildHidden() {
    Kind = 3;
    Names = {"input.input_hidden"};
    Normal = std::string("  display: none;") + CRLF;
}

// The selector goes into Names and not into the digest. This lets AddRule gather the selectors of
// equal bodies in one rule.
void TCSSStyle::BuildRaw(const std::string& selector, const std::string& body) {
    Kind = 0;
    Text = body;
    Names = {selector};
}

// ---- Rating and digital styles ----

std::string TCSSRatingStyle::ClassName() const {
    return "TCSSRatingStyle";
}

void TCSSRatingStyle::Build(const TStarRatingQuestionAttribute& star) {
    DesktopFont = "font-size:" + IntToStr(star.F) + "px;cursor:default;";
    MobileFont = "font-size:" + IntToStr(star.FM) + "vw;cursor:default;";
    LineHeight = "line-height:1;";
    // The icon letters are stored texts; the sheet is UTF-8.
    OnContent =
        "content:\"" + CssStringText(MarkedToUTF8(star.IS)) + "\"; color:" + ColorToHtml(star.CS) + ";";
    // Conversion to UTF-8 comes first and escaping last, so the escapes cover the characters that
    // end up in the sheet.
    OffContent =
        "content:\"" + CssStringText(MarkedToUTF8(star.IB)) + "\"; color:" + ColorToHtml(star.CB) + ";";
}

// Ids are left out, so that ratings of equal look meet in one style whatever elements they belong
// to.
std::string TCSSRatingStyle::GetDigest() const {
    return MD5HexOfText(DesktopFont + MobileFont + LineHeight + OnContent + OffContent);
}

std::string TCSSRatingStyle::GetCss(bool mobile) const {
    std::string css = IdList(Ids, [](const std::string& id) { return "#" + id; }) + "{" +
                      (mobile ? MobileFont : DesktopFont) + "}";
    // Sets the line height on the elements below the id as well, because the sheet opens with
    // 1.231 for all elements under the page. That rule weighs the same as this one, so this one
    // must come later in the sheet to win.
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + ", #" + id + " * "; }) + "{" +
           LineHeight + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + " .star-off-png:before"; }) +
           "{" + OffContent + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + " .star-on-png:before"; }) + "{" +
           OnContent + "}";
    return css;
}

std::string TCSSDigitalStyle::ClassName() const {
    return "TCSSDigitalStyle";
}

void TCSSDigitalStyle::Build(const TDigitalQuestionAttribute& digital) {
    DesktopFont = "font-size:" + IntToStr(digital.F) +
                  "px;font-family:arial,helvetica,sans-serif;word-wrap:normal;cursor:default;";
    MobileFont =
        "font-size:" + IntToStr(digital.FM) + "vw;font-family:arial,helvetica,sans-serif;cursor:default;";
    LineHeight = "line-height:1;";
    SelectedColours =
        "color:" + ColorToHtml(digital.CS) + ";background-color:" + ColorToHtml(digital.BS) + ";";
    NormalColours = "color:" + ColorToHtml(digital.CB) + ";background-color:" + ColorToHtml(digital.BB) + ";";
    // An empty text switches off the colours per answer: GetCss returns before it writes them, and
    // before the zero colour too.
    AnswerColours = digital.AB ? GetCommaText(digital.AC) : std::string();
    DesktopCell = "height:" + IntToStr(digital.SR) + "px;width:" + IntToStr(digital.SR) +
                  "px;display:inline-block;border:0;border-radius:10px;margin:1px;";
    MobileCell = "display:inline-block;border:0;border-radius:3px;margin:1px;";
    // Widened to 64 bits before multiplying, so a large size does not overflow. The divisions drop
    // the fraction: a size of 40 gives 320 / 100 = 3 and 640 / 100 = 6, hence a letter spacing of
    // -3px and a left margin of -6px.
    const int64_t sr = digital.SR;
    TenShift =
        "letter-spacing:-" + IntToStr(sr * 8 / 100) + "px;margin-left:-" + IntToStr(sr * 16 / 100) + "px;";
    ZeroColour = digital.IZ ? IntToStr(digital.CZ) : std::string();
}

std::string TCSSDigitalStyle::GetDigest() const {
    return MD5HexOfText(DesktopFont + MobileFont + LineHeight + SelectedColours + NormalColours +
                        DesktopCell + MobileCell + TenShift + AnswerColours);
}

std::string TCSSDigitalStyle::GetCss(bool mobile) const {
    std::string css = IdList(Ids, [](const std::string& id) { return "#" + id; }) + "{" +
                      (mobile ? MobileFont : DesktopFont) + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + ", #" + id + " * "; }) + "{" +
           LineHeight + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + " digital.star-off-png"; }) +
           "{" + NormalColours + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + " digital.star-on-png"; }) + "{" +
           SelectedColours + "}";
    css += CRLF + IdList(Ids, [](const std::string& id) { return "#" + id + " digital[data-alt]"; }) + "{" +
           (mobile ? MobileCell : DesktopCell) + "}";
    // The shift is worked out from the fixed cell size of the desktop sheet; the mobile cell has
    // no fixed width and gets no shift.
    if (!mobile) {
        css += std::string(CRLF) + "digital[data-alt=\"10\"]:before{ " + TenShift + "}";
    }
    if (AnswerColours.empty()) {
        return css;
    }
    // The colours are numbers; an item that is not one writes no rule (its cells keep the
    // normal colours) rather than text that could leave the rule.
    int32_t zero = 0;
    const bool hasZero = !ZeroColour.empty() && TryStrToInt(ZeroColour, zero);
    const TStringList items = ParseCommaText(AnswerColours);
    // Item i colours the class c followed by i + 1, so "255,65280" gives rules for c1 and c2. The
    // index counts invalid items too, which keeps the later colours on their own answers.
    for (size_t i = 0; i < items.size(); ++i) {
        int32_t colour = 0;
        const bool valid = TryStrToInt(items[i], colour);
        for (const std::string& id : Ids) {
            // The zero colour belongs to c0, which has no item in the list. It is written during
            // the first pass so that it appears once for each id.
            if (hasZero && i == 0) {
                css += std::string(CRLF) + "#" + id +
                       ".c0 digital.star-on-png{background-color:" + ColorToHtml(zero) + "}";
            }
            if (valid) {
                css += std::string(CRLF) + "#" + id + ".c" + IntToStr(static_cast<int64_t>(i) + 1) +
                       " digital.star-on-png{background-color:" + ColorToHtml(colour) + "}";
            }
        }
    }
    return css;
}

// ---- TCSSStyleEngine ----

TCSSStyleEngine::TCSSStyleEngine()
    : fStyles(std::make_unique<TObjectCollection>(1)), fRatingStyles(std::make_unique<TObjectCollection>(1)),
      fDigitalStyles(std::make_unique<TObjectCollection>(1)) {}

TCSSStyleEngine::~TCSSStyleEngine() = default;

// The digest is taken before a name is assigned. If an equal style is stored, the new one is
// discarded and the stored one returned, without using up a number. The result belongs to the
// collection, so callers must not delete it or keep it beyond Clear.
TCSSStyle* TCSSStyleEngine::RegisterStyle(int kind, std::unique_ptr<TCSSStyle> style) {
    const std::string key = style->GetDigest();
    if (auto* stored = dynamic_cast<TCSSStyle*>(fStyles->FindByKey(key))) {
        return stored;
    }
    // The mask keeps the index within the eight counters. Kind 7 gets no generated name, because
    // its callers add the id selectors themselves.
    const int counter = ++fCounters[kind & 7];
    if (kind != 7) {
        style->AssignName(counter);
    }
    TCSSStyle* result = style.get();
    fStyles->Add(key, style.release());
    return result;
}

// Cuts off the element name and the first dot: "label.label4z" gives "label4z" and ".div3z" gives
// "div3z". It expects a style with a single name, as the rest of a longer list would come along.
std::string TCSSStyleEngine::ClassNameOf(const TCSSStyle& style) {
    const std::string selector = style.GetSelectorText();
    const size_t dot = selector.find('.');
    return dot == std::string::npos ? selector : selector.substr(dot + 1);
}

void TCSSStyleEngine::GetPositionClass(const TRect& rect, const TAttributeList& attrList,
                                       std::string& className, int itemKind, int parentKind,
                                       bool isGroupAnswer, const TMargins& margins, double widthPercent,
                                       int mode) {
    auto style = std::make_unique<TCSSStyle>();
    style->BuildPosition(rect, itemKind, parentKind, isGroupAnswer, margins, widthPercent, attrList, mode);
    className = ClassNameOf(*RegisterStyle(6, std::move(style)));
}

// Shares kind 4, and so its numbering and stored styles, with the answers. The e-mail flag is
// handed on as noRem.
void TCSSStyleEngine::GetItemClass(const TAttributeList& attrList, int itemKind, int parentKind,
                                   std::string& className, bool cursorPointer, bool forEmail) {
    auto style = std::make_unique<TCSSStyle>();
    style->BuildFromAttributes(4, attrList, itemKind, parentKind, false, cursorPointer, "", forEmail, false);
    className = ClassNameOf(*RegisterStyle(4, std::move(style)));
}

// Registers the normal and the selected look and writes both names back into the appearance
// attribute, which is why the list is not const. If both looks come to the same digest, the two
// names are equal.
void TCSSStyleEngine::GetAnswerClasses(TAttributeList& attrList, int itemKind, int parentKind,
                                       std::string& normalClass, std::string& selectedClass, bool noRem,
                                       const std::string& imageId, bool cursorMove, bool forceVerticalAlign) {
    auto normal = std::make_unique<TCSSStyle>();
    normal->BuildFromAttributes(4, attrList, itemKind, parentKind, cursorMove, false, "QCA_", noRem,
                                forceVerticalAlign);
    normal->AddInputImages(attrList, imageId, false);
    normalClass = ClassNameOf(*RegisterStyle(4, std::move(normal)));
    // Cleared first, so that a caller without an appearance attribute gets an empty name and not
    // an old one.
    selectedClass.clear();

    auto* web2 = dynamic_cast<TWeb2AppearanceAttribute*>(attrList.FindAttribute("TWeb2AppearanceAttribute"));
    if (web2 == nullptr) {
        return;
    }
    auto selected = std::make_unique<TCSSStyle>();
    // Without S the selected state is built like the normal one, except that vertical alignment is
    // not forced. The selected picture can still set it apart.
    if (web2->S) {
        selected->BuildSelected(4, attrList, itemKind, parentKind, cursorMove, "QCA_", noRem);
    } else {
        selected->BuildFromAttributes(4, attrList, itemKind, parentKind, cursorMove, false, "QCA_", noRem,
                                      false);
    }
    selected->AddInputImages(attrList, imageId, true);
    selectedClass = ClassNameOf(*RegisterStyle(4, std::move(selected)));
    web2->NormalClassName = normalClass;
    web2->SelectedClassName = selectedClass;
}

void TCSSStyleEngine::AddChoiceInputStyles(const TAttributeList& attrList, int32_t boxHeight,
                                           int32_t boxWidth, int32_t itemWidth, const std::string& boxId,
                                           const std::string& textId, bool hidden) {
    // Adds the selector to whichever style RegisterStyle returns, new or stored. Changing a stored
    // style this way is allowed because its key does not depend on Names.
    const auto addName = [](TCSSStyle& style, const std::string& name) { style.Names.push_back(name); };
    auto box = std::make_unique<TCSSStyle>();
    box->BuildChoiceInput(attrList, boxHeight, boxWidth, itemWidth, true, hidden);
    addName(*RegisterStyle(7, std::move(box)), "#" + boxId);

    auto text = std::make_unique<TCSSStyle>();
    text->BuildChoiceInput(attrList, -1, itemWidth - boxWidth, itemWidth, false, hidden);
    addName(*RegisterStyle(7, std::move(text)), "#" + textId);

    auto paragraph = std::make_unique<TCSSStyle>();
    paragraph->BuildChoiceText();
    addName(*RegisterStyle(7, std::move(paragraph)), "#" + textId + " p");
}

void TCSSStyleEngine::GetImageClass(const TImageAttribute* imageAttr, std::string& className) {
    auto style = std::make_unique<TCSSStyle>();
    style->BuildImage(imageAttr);
    className = ClassNameOf(*RegisterStyle(5, std::move(style)));
}

std::string TCSSStyleEngine::GetImageClass(const TImageAttribute& imageAttr) {
    std::string className;
    GetImageClass(&imageAttr, className);
    return className;
}

// Uses the selector as given, with no counter or generated name. A body that is already stored
// just gains the selector, and repeating the same call adds nothing.
void TCSSStyleEngine::AddRule(const std::string& selector, const std::string& body) {
    auto style = std::make_unique<TCSSStyle>();
    style->BuildRaw(selector, body);
    const std::string key = style->GetDigest();
    if (auto* stored = dynamic_cast<TCSSStyle*>(fStyles->FindByKey(key))) {
        if (stored->GetSelectorText().find(selector) == std::string::npos) {
            stored->Names.push_back(selector);
        }
        return;
    }
    fStyles->Add(key, style.release());
}

// Does its own lookup instead of calling RegisterStyle, because the name is fixed and no number is
// to be used up.
void TCSSStyleEngine::GetHiddenClass(std::string& className) {
    auto style = std::make_unique<TCSSStyle>();
    style->BuildHidden();
    const std::string key = style->GetDigest();
    auto* stored = dynamic_cast<TCSSStyle*>(fStyles->FindByKey(key));
    if (stored == nullptr) {
        stored = style.get();
        fStyles->Add(key, style.release());
    }
    className = ClassNameOf(*stored);
}

void TCSSStyleEngine::AddRatingStyle(const TStarRatingQuestionAttribute& star, const std::string& elementId) {
    auto style = std::make_unique<TCSSRatingStyle>();
    style->Build(star);
    const std::string key = style->GetDigest();
    auto* stored = dynamic_cast<TCSSRatingStyle*>(fRatingStyles->FindByKey(key));
    if (stored == nullptr) {
        // The pointer is taken before release empties the unique_ptr. The collection then owns the
        // style, and the id can still be added below.
        stored = style.get();
        fRatingStyles->Add(key, style.release());
    }
    stored->Ids.push_back(elementId);
}

void TCSSStyleEngine::AddDigitalStyle(const TDigitalQuestionAttribute& digital, const std::string& elementId) {
    auto style = std::make_unique<TCSSDigitalStyle>();
    style->Build(digital);
    const std::string key = style->GetDigest();
    auto* stored = dynamic_cast<TCSSDigitalStyle*>(fDigitalStyles->FindByKey(key));
    if (stored == nullptr) {
        stored = style.get();
        fDigitalStyles->Add(key, style.release());
    }
    stored->Ids.push_back(elementId);
}

// Replaces the content of css. The general rules come first, then the styles in stored order, then
// ratings and digital styles. The order matters: between rules of equal weight the later one wins.
void TCSSStyleEngine::GetStyleSheet(bool noHover, bool mobile, std::string& css) const {
    css.clear();
    if (mobile) {
        css += "html { font-size: 100%; } \r\nbody *{margin: 0px; padding: 0px; line-height: 1.231;}\r\n";
    } else {
        css += "html { font-size: 75%; } \r\n#surveyPage *, #printedPage * {margin: 0px; padding: 0px; "
               "line-height: 1.231;}\r\n";
    }
    css += "#surveyPage input[type=radio], #printedPage input[type=radio], #surveyPage input[type=checkbox], "
           "#printedPage input[type=checkbox] {margin:1px;}\r\n";
    css += "textarea, input[type=text] {resize: none; box-sizing:border-box; -moz-box-sizing:border-box; "
           "-webkit-box-sizing:border-box;}\r\n";
    if (mobile) {
        css += "fieldset{border:0px; padding-top:5px; padding-bottom:5px;}\r\ntextarea{min-height:60px}\r\n";
    } else {
        css += "fieldset{border:0px;}\r\n";
    }

    for (int i = 0; i < fStyles->Count(); ++i) {
        const auto* style = dynamic_cast<const TCSSStyle*>(fStyles->ObjectAt(i));
        if (style == nullptr) {
            continue;
        }
        const std::string selector = style->GetSelectorText();
        // Images, positions and choice inputs appear in the mobile sheet with Inner alone, so
        // their desktop coordinates and sizes do not reach it.
        if (mobile && (style->Kind == 5 || style->Kind == 6 || style->Kind == 7)) {
            css += selector + "{" + style->Inner + "}" + CRLF;
            continue;
        }
        if (style->HasSelected) {
            css += FullRule(selector, style->Text + style->Normal);
            // For prefix ".QCA_" and name ".div3z" the selectors are ".QCA_ .div3z" and
            // ".QCA_.div3z": the class inside a marked element, and the class on the marked
            // element itself. Both outweigh the plain rule with its single class.
            css += FullRule(NameList(*style, [](const std::string& p,
                                                const std::string& n) { return p + " " + n + ", " + p + n; }),
                            style->Selected);
            // The text css is repeated for the spans inside with !important, which also beats
            // styles set on the spans themselves, as long as those are not marked important.
            css += FullRule(NameList(*style, [](const std::string& p,
                                                const std::string& n) { return p + " " + n + " span"; }),
                            Importance(style->Text));
        } else {
            css += FullRule(selector, style->Normal + style->Text);
        }
        const std::string& imageId = style->ImageId;
        // Picture rules name the element by ImageId below the class, so they apply to that one
        // input and not to the whole answer.
        if (!style->InputImage.empty()) {
            css += NameList(*style,
                            [&imageId](const std::string& p, const std::string& n) {
                                return p + " " + n + " #" + imageId + ", " + p + n + " #" + imageId;
                            }) +
                   "{" + CRLF + style->InputImage + "}" + CRLF + CRLF;
        }
        if (!style->InputImageHover.empty() && !noHover) {
            css +=
                NameList(*style,
                         [&imageId](const std::string& p, const std::string& n) {
                             return p + " " + n + ":hover #" + imageId + ", " + p + n + ":hover #" + imageId;
                         }) +
                "{" + CRLF + style->InputImageHover + "}" + CRLF + CRLF;
        }
        // The text comes before the border in the hover rule. The rule for the spans takes the
        // text part alone, since a border there would be drawn around each span.
        if (!Trim(style->HoverBorder + style->HoverText).empty() && !noHover) {
            css += FullRule(NameList(*style,
                                     [](const std::string& p, const std::string& n) {
                                         return p + " " + n + ":hover, " + p + n + ":hover";
                                     }),
                            style->HoverText + style->HoverBorder);
            css +=
                FullRule(NameList(*style, [](const std::string& p,
                                             const std::string& n) { return p + " " + n + ":hover span"; }),
                         Importance(style->HoverText));
        }
        // Kind 4 gets its full rule above and Inner as a second one. Being later, Inner can
        // override the sizes of the first.
        if (mobile && style->Kind == 4) {
            css += selector + "{" + style->Inner + "}" + CRLF;
        }
    }
    for (int i = 0; i < fRatingStyles->Count(); ++i) {
        if (const auto* rating = dynamic_cast<const TCSSRatingStyle*>(fRatingStyles->ObjectAt(i))) {
            css += rating->GetCss(mobile);
        }
    }
    for (int i = 0; i < fDigitalStyles->Count(); ++i) {
        if (const auto* digital = dynamic_cast<const TCSSDigitalStyle*>(fDigitalStyles->ObjectAt(i))) {
            css += digital->GetCss(mobile);
        }
    }
}

std::string TCSSStyleEngine::GetStyleSheet(bool noHover, bool mobile) const {
    std::string css;
    GetStyleSheet(noHover, mobile, css);
    return css;
}

// Destroys the stored styles, so pointers from RegisterStyle become invalid. Numbering starts
// again at 1, so a class name handed out earlier can come to mean a different style.
void TCSSStyleEngine::Clear() {
    fStyles = std::make_unique<TObjectCollection>(1);
    fRatingStyles = std::make_unique<TObjectCollection>(1);
    fDigitalStyles = std::make_unique<TObjectCollection>(1);
    for (int32_t& counter : fCounters) {
        counter = 0;
    }
}

// Copies the style objects under their existing keys and in the same order. Class names already
// handed out stay valid for the copy, and later changes to either engine do not reach the other.
std::unique_ptr<TCSSStyleEngine> TCSSStyleEngine::Clone() const {
    auto copy = std::make_unique<TCSSStyleEngine>();
    for (int i = 0; i < fStyles->Count(); ++i) {
        if (const auto* style = dynamic_cast<const TCSSStyle*>(fStyles->ObjectAt(i))) {
            copy->fStyles->Add(fStyles->KeyAt(i), std::make_unique<TCSSStyle>(*style).release());
        }
    }
    for (int i = 0; i < fRatingStyles->Count(); ++i) {
        if (const auto* style = dynamic_cast<const TCSSRatingStyle*>(fRatingStyles->ObjectAt(i))) {
            copy->fRatingStyles->Add(fRatingStyles->KeyAt(i),
                                     std::make_unique<TCSSRatingStyle>(*style).release());
        }
    }
    for (int i = 0; i < fDigitalStyles->Count(); ++i) {
        if (const auto* style = dynamic_cast<const TCSSDigitalStyle*>(fDigitalStyles->ObjectAt(i))) {
            copy->fDigitalStyles->Add(fDigitalStyles->KeyAt(i),
                                      std::make_unique<TCSSDigitalStyle>(*style).release());
        }
    }
    // Without the counters the copy would start again at 1 and give a new style a name that one of
    // the copied styles already has.
    for (int k = 0; k < 8; ++k) {
        copy->fCounters[k] = fCounters[k];
    }
    return copy;
}

} // namespace oxbrow
