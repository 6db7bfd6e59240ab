#pragma once
// Dashboard elements: the leaves that carry a dashboard's content. The element base (title and
// comment texts, alignment, link, save form and HTML frame), the link an element may carry, and
// the simpler kinds: text, picture, filters, login form and individual-answers file.
#include <cstdint>
#include <memory>
#include <string>

#include "reporting/DashBoard.h"

namespace oxbrow {

class TFormattedText;
class TImageContainer;
class TIndividualAnswersFile;

// What an element does when clicked: kind 0 anchor without address, 1 change page, 2 open an
// address, 3 nothing. Save form: the property list alone ("i", "u", "o", "t").
class TDashElementLink : public IEncodedSerializable {
public:
    std::unique_ptr<TDashElementLink> Clone() const;
    // Writes the click handler (or the hidden anchor) into an element's HTML.
    std::string Apply(std::string_view html, int32_t elementId) const;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    int32_t TargetPageId = -1; // i
    std::string Url;           // u
    int32_t Kind = 3;          // o
    int32_t Target = 1;        // t: 0 new window, 1 same window
};

class TDBEElement : public TDashBoardTree {
public:
    explicit TDBEElement(int32_t id = -1);
    ~TDBEElement() override;

    virtual std::string GetName() const;
    virtual void SetName(const std::string& name);
    virtual std::string GetLoaderStyle(bool flag) const;
    virtual bool IsDefined() const = 0;
    virtual bool HasLoader() const = 0;
    virtual bool ShowsChartAndTable() const;

    std::string GetHtmlId() const override;
    std::string GetHtmlClass() const override;
    std::string GetHtmlStyle(bool flag) const override;
    // The element frame: shell, loader box, title and comment, click handler; "<#CONTENT>" left
    // for the class's content.
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    void SetTitleShown(bool value);
    void SetCommentShown(bool value);
    bool TitleShown() const { return fTitleShown; }
    bool CommentShown() const { return fCommentShown; }
    class TDBEText* Title() const { return fTitle; }
    class TDBEText* Comment() const { return fComment; }
    TDashElementLink& Link() { return *fLink; }
    const TDashElementLink& Link() const { return *fLink; }
    void CopyElementPartsTo(TDBEElement& target) const;

    // The loader box shown while the content loads.
    std::string RenderLoader(std::string_view name) const;
    // The empty box a script fills later.
    std::string RenderEmptyContainer(bool chartKind) const;

    int32_t HorizontalAlign = 1; // HA
    int32_t VerticalAlign = 0;   // VA

protected:
    // The element's part of a record as read, before the element takes it.
    struct TElementRead {
        std::unique_ptr<TDashElementLink> Link;
        std::unique_ptr<class TDBEText> Title;
        std::unique_ptr<class TDBEText> Comment;
        TTreePartRead Tree;
        int32_t HorizontalAlign = 1;
        int32_t VerticalAlign = 1;
        bool TitleShown = false;
        bool CommentShown = false;
    };
    // Reads the element's part whole (the content classes read their own part first) and checks
    // its keys; the element is not changed.
    TElementRead ReadElementPart(TAnsiDecodeReader& reader) const;
    void TakeElementPart(TElementRead& read);

    // The element frame and language switch shared by the content classes.
    std::string ElementFrame(int indent, const TDashRenderArgs& args) const;

private:
    bool fTitleShown = false;   // TE
    bool fCommentShown = false; // CE
    class TDBEText* fTitle = nullptr;   // a child
    class TDBEText* fComment = nullptr; // a child
    std::unique_ptr<TDashElementLink> fLink;
};

class TDBEText : public TDBEElement {
public:
    explicit TDBEText(int32_t id = -1);
    ~TDBEText() override;
    std::string ClassName() const override { return "TDBEText"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override;
    bool HasLoader() const override { return false; }
    std::string GetHtmlClass() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // The text's HTML: the lines as the formatted text's paragraphs.
    std::string ContentHtml() const;
    // The lines as one text joined by CR LF.
    std::string LinesText() const;

    TStringList Lines;
    std::unique_ptr<TFormattedText> FormattedText;
    int32_t TextStyle = 3; // CI
};

// The placeholder text of a new text element (two paragraphs joined by CR LF).
extern const char* const DashBoardPlaceholderText;

class TDBEImage : public TDBEElement {
public:
    explicit TDBEImage(int32_t id = -1);
    std::string ClassName() const override { return "TDBEImage"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return PictureId != -1 && Picture != nullptr; }
    bool HasLoader() const override { return false; }
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // The picture's HTML without the element frame.
    std::string ContentHtml(const TDashRenderArgs& args) const;

    int32_t PictureId = -1;              // II
    TImageContainer* Picture = nullptr;  // the survey's stored picture, not owned
};

class TDBEFilter : public TDBEElement {
public:
    using TDBEElement::TDBEElement;
    bool HasLoader() const override { return false; }
};

class TDBEFilterAF : public TDBEFilter {
public:
    using TDBEFilter::TDBEFilter;
    std::string ClassName() const override { return "TDBEFilterAF"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return true; }
    std::string Render(int indent, const TDashRenderArgs& args) const override;

    TModelObject* AnalysisFilter = nullptr; // copied, never set or saved
};

class TDBELogin : public TDBEElement {
public:
    using TDBEElement::TDBEElement;
    std::string ClassName() const override { return "TDBELogin"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return true; }
    bool HasLoader() const override { return false; }
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    std::string LoginLabel;    // L
    std::string PasswordLabel; // P
    std::string Explanation;   // E
    std::string ButtonText;    // B
    std::string ErrorMessage;  // M
    bool PasswordShown = true; // PI
    bool CustomLoginLabel = false;    // CL
    bool CustomPasswordLabel = false; // CP
    bool CustomExplanation = false;   // CE
    bool CustomButtonText = false;    // CB
    bool CustomErrorMessage = false;  // CM
};

class TDBEIndividualAnswersFile : public TDBEElement {
public:
    explicit TDBEIndividualAnswersFile(int32_t id = -1);
    ~TDBEIndividualAnswersFile() override;
    std::string ClassName() const override { return "TDBEIndividualAnswersFile"; }
    std::unique_ptr<TDashBoardTree> Clone() const override;
    bool IsDefined() const override { return true; }
    bool HasLoader() const override { return true; }
    std::string GetName() const override;
    std::string Render(int indent, const TDashRenderArgs& args) const override;
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TIndividualAnswersFile& File() { return *fFile; }
    const TIndividualAnswersFile& File() const { return *fFile; }

private:
    std::unique_ptr<TIndividualAnswersFile> fFile;
};

} // namespace oxbrow
