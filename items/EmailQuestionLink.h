#pragma once
// TEmailQuestionLink: a question put into the body of an invitation e-mail. It holds a private
// copy of the question (never part of the page tree) and one answer picture per answer; each
// picture links to the survey with that answer already given, through the campaign's personal
// link token "#flfcLink#".
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ObjectCollection.h"
#include "items/DrawingItem.h"
#include "items/ItemFactoryViews.h"
#include "survey/SurveyViews.h"

namespace oxbrow {

class TAnswerImage;

// Default attributes: anchor, lock, background, border.
class TEmailQuestionLink : public TDrawingItem, public IImageIdListView, public IEmailQuestionLinkView {
public:
    explicit TEmailQuestionLink(std::unique_ptr<TDrawingItem> question = nullptr);
    ~TEmailQuestionLink() override;
    std::string ClassName() const override { return "TEmailQuestionLink"; }

    // Takes the question (freeing the one held) and prepares it.
    void SetQuestion(std::unique_ptr<TDrawingItem> question);
    TDrawingItem* GetQuestion() const { return fQuestion.get(); }
    TDrawingItem* GetLinkedQuestion() const override { return fQuestion.get(); }
    // Keeps only the question's answers, each with a default background and border, sorted by
    // their position on the page.
    void PrepareQuestion();
    // The question's first stars or digital container, else the question; nullptr without one.
    TDrawingItem* GetDisplayItem() const;
    // Replaces the target's attribute of the class by a clone of the link's, when the link has one.
    void CopyAttributeTo(std::string_view className, TDrawingItem& target) const;
    // The link's background and border on the target; a question target arranges itself again.
    void ApplyLookTo(TDrawingItem& target) const;
    TStringList GetImageIds() const override;

    // Owning, keyed by answer id text.
    TObjectCollection& AnswerImages() { return fAnswerImages; }
    const TObjectCollection& AnswerImages() const { return fAnswerImages; }
    // Adds the picture under its answer id.
    void AddAnswerImage(std::unique_ptr<TAnswerImage> image);

    // The display item, placed on the link and given its look, paints itself.
    void PaintItem(TCanvas& canvas, const TPaintOptions& options) override;
    // A table of the answer pictures, centred, each inside its link.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    // Tag form: the base part, a record {SQ: a question follows, AI true}, the question's class
    // name and tag form, then the number of pictures (coded decimal) and each picture. Fixed-order
    // form: the question's class name (empty without a question) and fixed-order form, the number
    // of pictures and each picture, the base part last. A read that fails leaves the question and
    // pictures as they were.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // A clone of the question, the settings; the pictures are not copied.
    std::unique_ptr<TDrawingItem> Clone() const override;

private:
    std::unique_ptr<TDrawingItem> fQuestion;
    TObjectCollection fAnswerImages{1};
};

} // namespace oxbrow
