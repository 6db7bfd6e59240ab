#pragma once
// TPageItem: the root of one survey page's item tree and the writer of the page's whole HTML
// document. The page owns the CSS style engine its items fill while they write their HTML (the
// local server serves the page's sheets from it afterwards), and its one child is the top
// container (TTopContainerItem, the page body). TTemplatePageItem is the locked page of the
// survey's page templates.
//
// The page also gives the scripts the local server serves with it, the collections of its
// questions, answers, merge fields and condition-dependent questions, the random rotation applied
// before a respondent sees it (PageItemScripts.cpp), and the start-up script at the end of its
// document (PageStartupScript.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "items/DrawingItem.h"
#include "items/PageItemViews.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

class TCSSStyleEngine;
class TObjectCollection;

class TPageItem : public TDrawingItem, public IItemPageView, public ILogicPageItem {
public:
    // Lock, alignment (centred), background ($FFFFFF), head script, body script, background
    // picture and page type (PT 1 when flag) attributes; an empty style engine; no child.
    explicit TPageItem(bool flag = false);
    ~TPageItem() override;

    std::string ClassName() const override { return "TPageItem"; }

    // A page for the page format: rectangle (20, 20)-(W + 20, H + 20), one top container at
    // (10, 10) of the format's size less 20 on the grid, then FitPageHeight.
    static std::unique_ptr<TPageItem> CreateForFormat(uint32_t format, bool flag);
    // The bottom edge becomes the top container's height + 40, at least the format's height + 20.
    void FitPageHeight(uint32_t format);

    // A new page with this page's settings, a clone of its top container and a copy of its style
    // engine.
    std::unique_ptr<TDrawingItem> Clone() const override;

    TCSSStyleEngine& GetStyleEngine() override { return *fStyleEngine; }
    const TCSSStyleEngine& StyleEngine() const { return *fStyleEngine; }
    // Puts the engine in place of the page's own (so that several pages fill one sheet) and gives
    // back the one it held.
    std::unique_ptr<TCSSStyleEngine> SwapStyleEngine(std::unique_ptr<TCSSStyleEngine> engine);
    // Child 0, or nullptr on a page without child.
    TDrawingItem* TopContainer() const;

    // Designer view: the hatched page, the top container placed by the page alignment, the
    // background and the background-picture marker.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;

    // The whole document (mode 0) or the printable body (mode 1); colSpan and rowSpan are ignored.
    // The style engine is cleared first in mode 0 and filled by the items.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;

    // ---- Head tags ----
    // The local script library's tag, when !onlyIfNeeded or the page holds a slider or a
    // drag-and-drop question or answer; else empty.
    std::string GetLocalScriptTag(bool onlyIfNeeded) const;
    // The page holds a slider or a drag-and-drop question or answer: it loads the local script
    // library, Prototype with it.
    bool NeedsLocalScripts() const;
    // Appends jQuery's tag; on a page that also loads Prototype (withPrototype), followed by the
    // script that puts jQuery in no-conflict mode, so that "$" stays Prototype's. Elsewhere "$"
    // stays jQuery's, for the designers' own scripts.
    static void GetJQueryScriptTag(bool isStatic, bool withPrototype, std::string& text);
    static constexpr const char* JQueryNoConflictScript =
        "<script type=\"text/javascript\">if (window.jQuery) { jQuery.noConflict(); }</script>";
    // Appends the rating plug-in's tag when !onlyIfNeeded or the page has a rating question;
    // otherwise empties the text.
    void GetRatingScriptTag(bool onlyIfNeeded, bool isStatic, std::string& text) const;
    static std::string GetSelect2Tags(bool isStatic);

    // ---- Feature searches (all look at the top container) ----
    bool HasRandomRotation() const;
    bool HasPrintButton() const;
    bool HasProgressItem() const override;
    bool HasUploadQuestion() const override;
    bool HasDownloadDocument() const override;
    bool HasGotoItem() const;
    bool HasRatingQuestion() const;
    bool HasDigitalRating() const;
    bool HasDocumentsInLanguage(std::string_view languageCode) const override;

    // ---- Survey logic ----
    void CollectQuestions(TObjectCollection& target, bool ownAnswersOnly) const override;
    void CollectActionItems(TObjectCollection& target, int32_t actionCode) const override;
    void CollectMultipleImageContainers(TObjectCollection& target) const override;

    // ---- Collections (PageItemScripts.cpp; the caller owns the collection) ----
    // Every question of the item's subtree (the item included, questions descended into) under its
    // decimal id; with ownAnswersOnly only the questions whose answers are their own.
    static void CollectQuestions(const TDrawingItem& item, TObjectCollection& target, bool ownAnswersOnly);
    static void CollectRankQuestions(const TDrawingItem& item, TObjectCollection& target);
    // Every item of the subtree whose TActionAttribute has the action, under an empty key.
    static void CollectActionItems(const TDrawingItem& item, TObjectCollection& target, int32_t action);
    // The answers of every question of the page, under their decimal ids.
    void CollectAllAnswers(TObjectCollection& target) const;
    // The cascading-dropdowns questions among the top container's children and its direct
    // containers' children.
    void GetCascadingQuestions(TObjectCollection& target) const;
    // Copies of the active merge-field attributes of the subtree, and a new merge field for each
    // marked run of a text whose plain text holds "(ID:" digits "-t", "-n" or "-d" ")#". The
    // target should own what it receives.
    static void CollectMergeFields(const TDrawingItem& item, TObjectCollection& target, std::string_view language,
                                   std::string_view fallbackLanguage);
    // Every item of the subtree with an active display condition naming a question of the page or
    // of extraQuestions, under an empty key.
    static void CollectConditionDependentQuestions(const TDrawingItem& item, TObjectCollection& target,
                                                   const TObjectCollection* extraQuestions);

    // ---- Served scripts (PageItemScripts.cpp) ----
    std::string GetPageScript() const;
    std::string GetRefreshFieldsScript(bool noServerRefresh, const TObjectCollection* extraQuestions,
                                       std::string_view language, std::string_view fallbackLanguage) const;
    std::string GetCascadingDropdownsScript() const;
    std::string GetHintScript() const;

    // Rotates the listed questions of the top container and every question's answers; the
    // process random generator decides (items/../Commun/Random.h).
    void ApplyRandomRotation();

    // ---- Start-up script (PageStartupScript.cpp) ----
    std::string GetInitPageScript(std::string_view extraText) const;

    // The item reading, then a background-picture attribute with its defaults when none was read.
    void LoadFromReader(TAnsiDecodeReader& reader) override;

protected:
    // The same page with an empty style engine and the template page's colours.
    void CopyTo(TPageItem& copy, bool withStyles) const;
    void AddPageStyleRules(bool isStatic, uint8_t mode);
    void PaintPage(TCanvas& canvas, const TPaintOptions& options, TColor hatch);

private:
    std::unique_ptr<TCSSStyleEngine> fStyleEngine;
    bool fNeedsSelect2 = false;
};

// A page of the survey's page templates: its lock and its top container's lock locked entirely by
// CreateForFormat; painted in another hatch colour; its clones keep an empty style engine.
class TTemplatePageItem : public TPageItem {
public:
    TTemplatePageItem() : TPageItem(false) {}
    std::string ClassName() const override { return "TTemplatePageItem"; }
    static std::unique_ptr<TTemplatePageItem> CreateForFormat(uint32_t format);
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// The start-up script's walk: appends the item's own drop functions and init lines, or its
// replay tag, and walks into the items that are neither.
void AppendItemScripts(std::string& functions, std::string& body, const TDrawingItem& item);
// The print replay tags of the drag-and-drop answers of the subtree.
std::string GetDnDCallTags(const TDrawingItem& item);

// What the local survey server asks to show one page to a respondent.
struct TPageRenderRequest {
    std::string Language;         // the respondent's language key
    std::string FallbackLanguage; // the survey's default language key
    std::string Title;            // the document title (stored marked form)
    bool Responsive = false;      // the survey's responsive flag
    bool Rotate = true;           // apply the page's random rotation first
};

// Rotates (when asked), prepares the texts for the language and writes the page's interactive
// document (static false, not for e-mail, mode 0). The serve-time tags are left for the server.
// Rotation moves the page's items and shortens its stored rotation lists: render a clone when the
// survey's own page must stay as it is.
std::string RenderPageForRespondent(TPageItem& page, const TPageRenderRequest& request);

} // namespace oxbrow
