#pragma once
// The parts of an open date question that are not the question itself: TCalendarImageItem, the
// calendar picture beside the date box that opens the date picker, and TCalendarTextItem, a hidden
// text of the picker (a month or weekday name, a button label) kept in the question so that it is
// translated with the survey.
#include <cstdint>
#include <memory>
#include <string>

#include "items/ImageItems.h"
#include "styling/HtmlScriptsUtil.h"

namespace oxbrow {

class TImageContainer;

// The picture stretched.
class TCalendarImageItem : public TBaseImageItem {
public:
    // With a picture: its image id and container.
    explicit TCalendarImageItem(TImageContainer* picture = nullptr);
    std::string ClassName() const override { return "TCalendarImageItem"; }
    bool HasActiveLink() const override { return true; }
    TMargins GetMargins() const override { return TMargins{3, 3, 0, 0}; }
    // The picture; on the page it opens the date picker of the question's date box, and the
    // picker's style and script follow it.
    void GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                 int32_t colSpan, int32_t rowSpan, std::string& html) override;
    using TDrawingItem::GetHtml;
    std::unique_ptr<TDrawingItem> Clone() const override;
};

// One TTextAttribute holding the text in each language.
class TCalendarTextItem : public TDrawingItem {
public:
    TCalendarTextItem();
    std::string ClassName() const override { return "TCalendarTextItem"; }
    bool IsVisible() const override { return false; }
    bool IsRendered() const override { return false; }
    // The plain lines of the language (or of the fallback language) become its HTML lines, as
    // they are.
    void PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage, bool forEmail,
                     bool flag) override;
    void PrepareText(bool /*flag*/, bool /*forEmail*/, std::string_view /*language*/,
                     std::string_view /*fallbackLanguage*/) override {}
    std::unique_ptr<TDrawingItem> Clone() const override;

    // Stores the text, marked UTF-8, as the language's plain and HTML text.
    void SetText(std::u16string_view text, std::string_view language);
};

// The children of a date question by place (one further with a title first): the calendar texts
// of months 1 to 12, weekdays 1 (Monday) to 7, the today and close buttons; nullptr outside the
// ranges or where the child is no calendar text.
TDrawingItem* GetDateMonthNameItem(const TDrawingItem& question, int month);
TDrawingItem* GetDateDayNameItem(const TDrawingItem& question, int day);
TDrawingItem* GetDateTodayButtonItem(const TDrawingItem& question);
TDrawingItem* GetDateCloseButtonItem(const TDrawingItem& question);
// What the date picker's style and script read of the question.
TDatePickerQuestion DatePickerOf(const TDrawingItem& question);

} // namespace oxbrow
