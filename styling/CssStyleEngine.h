#pragma once
// The CSS style engine of a survey page: while the page and its items write their HTML they hand
// their attribute lists to the engine, which turns them into CSS rule sets and gives back class
// names. Equal rule sets are stored once, keyed by the MD5 digest of their content, so items that
// look alike share one class. The page then asks for the whole sheet, once for desktop screens
// and once for mobile screens. Star-rating and digital-scale questions have styles of their own,
// shared by digest in the same way.
//
// CR LF is the pair 13 10. Colours are written by ColorToHtml.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/StringList.h"
#include "styling/Canvas.h"
#include "styling/Geometry.h"
#include "styling/HtmlPictures.h"

namespace oxbrow {

class TAlignmentAttribute;
class TAttributeList;
class TBackGroundAttributeBase;
class TBorderAttributeBase;
class TImageAttribute;
class TObjectCollection;
class TDigitalQuestionAttribute;
class TStarRatingQuestionAttribute;
struct TMargins;

// One rule set.
class TCSSStyle : public TModelObject {
public:
    std::string ClassName() const override;

    // 1 "label.label", 2 "td.td", 3 "input.input", 4 ".div", 5 ".img", 6 ".position", others empty.
    static std::string GetKindPrefix(int kind);
    std::string GetKindPrefix() const { return GetKindPrefix(Kind); }
    // Upper-case MD5 hex of the content that makes two styles equal (not the names, not HasSelected).
    std::string GetDigest() const;
    // Names := kind prefix + counter + "z", only while Names is empty.
    void AssignName(int counter);
    // The names joined by ", " (one name: trimmed), cut into lines of at most about 500 characters.
    std::string GetSelectorText() const;

    // ---- Declaration writers ----
    static std::string BorderCss(const TBorderAttributeBase& border);
    static std::string BorderRadiusCss(const TBorderAttributeBase& border);
    static std::string BackgroundCss(const TBackGroundAttributeBase& background);
    static std::string InputImageCss(const TImageAttribute& picture, const TAlignmentAttribute* alignment);
    static std::string PositionCss(const TRect& rect, bool relative);
    static std::string SizeCss(const TAlignmentAttribute* alignment, int32_t height, int32_t width);
    static std::string WidthCss(int32_t n);

    // ---- Builders ----
    void BuildFromAttributes(int kind, const TAttributeList& attrList, int itemKind, int parentKind,
                             bool cursorMove, bool cursorPointer, const std::string& prefix, bool noRem,
                             bool forceVerticalAlign);
    void BuildSelected(int kind, const TAttributeList& attrList, int itemKind, int parentKind,
                       bool cursorMove, const std::string& prefix, bool noRem);
    void AddInputImages(const TAttributeList& attrList, const std::string& imageId, bool selected);
    // Kind 7. Height -1 for the text cell (isBox false).
    void BuildChoiceInput(const TAttributeList& attrList, int32_t height, int32_t width, int32_t itemWidth,
                          bool isBox, bool hidden);
    void BuildChoiceText();
    void BuildPosition(const TRect& rect, int itemKind, int parentKind, bool isGroupAnswer,
                       const TMargins& margins, double widthPercent, const TAttributeList& attrList,
                       int mode);
    // Without an attribute the bodies stay empty.
    void BuildImage(const TImageAttribute* imageAttr);
    void BuildHidden();
    void BuildRaw(const std::string& selector, const std::string& body);

    TStringList Names;
    uint8_t Kind = 3;
    std::string Normal;
    std::string Selected;
    std::string Text;
    std::string Inner;
    std::string InputImage;
    std::string HoverBorder;
    std::string HoverText;
    std::string InputImageHover;
    bool HasSelected = false;
    std::string ImageId; // element whose background shows the input picture
    std::string Prefix;  // empty or "." + class prefix
};

class TCSSRatingStyle : public TModelObject {
public:
    std::string ClassName() const override;
    void Build(const TStarRatingQuestionAttribute& star);
    std::string GetDigest() const;
    std::string GetCss(bool mobile) const;

    TStringList Ids; // element ids, without "#"
    std::string DesktopFont;
    std::string MobileFont;
    std::string LineHeight;
    std::string OnContent;
    std::string OffContent;
};

class TCSSDigitalStyle : public TModelObject {
public:
    std::string ClassName() const override;
    void Build(const TDigitalQuestionAttribute& digital);
    // Without the zero colour.
    std::string GetDigest() const;
    std::string GetCss(bool mobile) const;

    TStringList Ids;
    std::string DesktopFont;
    std::string MobileFont;
    std::string LineHeight;
    std::string SelectedColours;
    std::string AnswerColours;
    std::string NormalColours;
    std::string DesktopCell;
    std::string MobileCell;
    std::string TenShift;
    std::string ZeroColour;
};

class TCSSStyleEngine : public IImageClassSource {
public:
    TCSSStyleEngine();
    ~TCSSStyleEngine();
    TCSSStyleEngine(const TCSSStyleEngine&) = delete;
    TCSSStyleEngine& operator=(const TCSSStyleEngine&) = delete;

    // Position rule set (kind 6). widthPercent -1 for none; mode only zero or not matters.
    void GetPositionClass(const TRect& rect, const TAttributeList& attrList, std::string& className,
                          int itemKind, int parentKind, bool isGroupAnswer, const TMargins& margins,
                          double widthPercent, int mode);
    // Border, background, text and alignment of an item (kind 4).
    void GetItemClass(const TAttributeList& attrList, int itemKind, int parentKind, std::string& className,
                      bool cursorPointer, bool forEmail);
    // The answer's rule set (prefix "QCA_") and, with a TWeb2AppearanceAttribute, the selected one;
    // both names are also stored in that attribute.
    void GetAnswerClasses(TAttributeList& attrList, int itemKind, int parentKind, std::string& normalClass,
                          std::string& selectedClass, bool noRem, const std::string& imageId, bool cursorMove,
                          bool forceVerticalAlign);
    // The three kind-7 rule sets of an option button or check box.
    void AddChoiceInputStyles(const TAttributeList& attrList, int32_t boxHeight, int32_t boxWidth,
                              int32_t itemWidth, const std::string& boxId, const std::string& textId,
                              bool hidden);
    void GetImageClass(const TImageAttribute* imageAttr, std::string& className);
    std::string GetImageClass(const TImageAttribute& imageAttr) override;
    void AddRule(const std::string& selector, const std::string& body);
    void GetHiddenClass(std::string& className);
    void AddRatingStyle(const TStarRatingQuestionAttribute& star, const std::string& elementId);
    void AddDigitalStyle(const TDigitalQuestionAttribute& digital, const std::string& elementId);

    void GetStyleSheet(bool noHover, bool mobile, std::string& css) const;
    std::string GetStyleSheet(bool noHover, bool mobile) const;

    void Clear();
    std::unique_ptr<TCSSStyleEngine> Clone() const;

    const TObjectCollection& Styles() const { return *fStyles; }
    const TObjectCollection& RatingStyles() const { return *fRatingStyles; }
    const TObjectCollection& DigitalStyles() const { return *fDigitalStyles; }
    int32_t Counter(int kind) const { return fCounters[kind & 7]; }

private:
    // Stores the style unless an equal one is stored; returns the stored one.
    TCSSStyle* RegisterStyle(int kind, std::unique_ptr<TCSSStyle> style);
    static std::string ClassNameOf(const TCSSStyle& style);

    std::unique_ptr<TObjectCollection> fStyles;
    std::unique_ptr<TObjectCollection> fRatingStyles;
    std::unique_ptr<TObjectCollection> fDigitalStyles;
    int32_t fCounters[8] = {};
};

} // namespace oxbrow
