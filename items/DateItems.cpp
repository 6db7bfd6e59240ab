/*
 * Locates the calendar texts of a date question by their fixed places among its children, and
 * renders the picture that opens the date picker. DatePickerOf collects the question's id,
 * calendar attribute and text ids, and the picture's GetHtml passes that record to the style and
 * script builders. The calendar texts produce no output of their own: they hold the wording per
 * language, and the picker refers to them by id. Positions must therefore stay in step with the
 * order in which the question stores its children.
 */
#include "items/DateItems.h"

#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/ItemFactory.h"
#include "items/ItemFactoryViews.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/ValidationAttributes.h"

namespace oxbrow {

namespace {

// The keys repeat what each ClassName returns, so an item's own class name leads back to its
// factory entry.
const TDrawingItemClassRegistrar registerDateItems{
    {"TCalendarImageItem", NewDrawingItem<TCalendarImageItem>},
    {"TCalendarTextItem", NewDrawingItem<TCalendarTextItem>},
};
const TItemKindRegistrar dateItemKinds{
    {"TCalendarImageItem", IsItemOf<TCalendarImageItem>},
    {"TCalendarTextItem", IsItemOf<TCalendarTextItem>},
};

// The child at the place the table gives without a title; nullptr when it is no calendar text.
TDrawingItem* CalendarTextAt(const TDrawingItem& question, int indexWithoutTitle) {
    // A leading TTextItem counts as the title and moves every calendar text one place on. Callers
    // pass indexes from 2 upwards, so only the upper bound needs checking.
    const int shift = question.ChildCount() > 0 && IsItemOfClass(question.GetChild(0), "TTextItem") ? 1 : 0;
    const int position = indexWithoutTitle + shift;
    if (position >= question.ChildCount() || !IsItemOfClass(question.GetChild(position), "TCalendarTextItem")) {
        return nullptr;
    }
    return question.GetChild(position);
}

int32_t TextIdOf(const TDrawingItem* item) {
    const auto* text = item != nullptr ? FindAttr<const TTextAttributeBase>(*item, "TTextAttribute") : nullptr;
    // 0 stands for a missing item as well as for an item without a text attribute.
    return text != nullptr ? text->ID : 0;
}

const TDrawingItem* FirstTextBox(const TDrawingItem& question) {
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (IsItemOfClass(question.GetChild(i), "TTextBoxItem")) {
            return question.GetChild(i);
        }
    }
    return nullptr;
}

} // namespace

TDrawingItem* GetDateMonthNameItem(const TDrawingItem& question, int month) {
    // Without a title, months occupy places 2 to 13, weekdays 14 to 20, and the two buttons 21 and
    // 22. March is thus child 4, or child 5 behind a title.
    return month >= 1 && month <= 12 ? CalendarTextAt(question, 1 + month) : nullptr;
}

TDrawingItem* GetDateDayNameItem(const TDrawingItem& question, int day) {
    return day >= 1 && day <= 7 ? CalendarTextAt(question, 13 + day) : nullptr;
}

TDrawingItem* GetDateTodayButtonItem(const TDrawingItem& question) {
    return CalendarTextAt(question, 21);
}

TDrawingItem* GetDateCloseButtonItem(const TDrawingItem& question) {
    return CalendarTextAt(question, 22);
}

TDatePickerQuestion DatePickerOf(const TDrawingItem& question) {
    TDatePickerQuestion picker;
    picker.CalendarId = IntToStr(QuestionIdOf(&question));
    // Points at the question's own attribute, or is null when there is none, so the record must
    // not outlive that attribute.
    picker.Calendar = FindAttr<const TCalendarAttribute>(question, "TCalendarAttribute");
    for (int day = 1; day <= 7; ++day) {
        // Days and months count from 1 but the arrays from 0: Monday's id goes to entry 0 and
        // December's to entry 11.
        picker.WeekdayTextIds[day - 1] = TextIdOf(GetDateDayNameItem(question, day));
    }
    for (int month = 1; month <= 12; ++month) {
        picker.MonthTextIds[month - 1] = TextIdOf(GetDateMonthNameItem(question, month));
    }
    picker.TodayTextId = TextIdOf(GetDateTodayButtonItem(question));
    picker.CloseTextId = TextIdOf(GetDateCloseButtonItem(question));
    return picker;
}

// ---- TCalendarImageItem ----

TCalendarImageItem::TCalendarImageItem(TImageContainer* picture) {
    if (auto* image = FindAttr<TImageAttribute>(*this, "TImageAttribute")) {
        image->Stretch = true;
        // The factory and Clone pass no picture; the item is then merely stretched and its image
        // id and container are left alone.
        if (picture != nullptr) {
            image->ImageId = picture->ImageId;
            image->SetContainer(picture);
        }
    }
}

void TCalendarImageItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                 uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    if (html.empty() || engine == nullptr) {
        // Without a style engine the picture cannot be built, so the frame is dropped too rather
        // than returned with an open marker.
        html.clear();
        return;
    }
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    const TDrawingItem* question = GetParent();
    std::string content;
    // A static rendering, a mode other than 0 or an item without a parent gets a plain picture
    // with no click handler.
    if (isStatic || mode != 0 || question == nullptr) {
        content = BuildImageElement(*engine, image, isStatic, forEmail, false, "", "", -1, nullptr);
    } else {
        const TDrawingItem* box = FirstTextBox(*question);
        const auto* input = box != nullptr ? FindAttr<const TInputTextAttribute>(*box, "TInputTextAttribute") : nullptr;
        const std::string format = input != nullptr ? input->F : std::string();
        // An empty format leaves a placeholder in the handler, which this method does not resolve.
        // The one recognised format gives day-month-year, and any other falls to month-day-year.
        const std::string order = format.empty() ? "<#DateFormatJS>" : format == "jj/mm/aaaa" ? "dmy" : "mdy";
        const std::string q = IntToStr(QuestionIdOf(question));
        // Casting a null box yields null, so a question without a text box ends up with answer id
        // 0.
        const auto* idView = dynamic_cast<const IAnswerIdView*>(box);
        const std::string b = IntToStr(idView != nullptr ? idView->GetAnswerId() : 0);
        // For question 12 and answer id 3 with order dmy this calls displayDatePicker12('Id_12_3',
        // false, 'dmy', '/'). Having the question id in the function name keeps several date
        // questions on a page apart.
        const std::string extra =
            " onClick=\"displayDatePicker" + q + "('Id_" + q + "_" + b + "', false, '" + order + "', '/');\" ";
        content = BuildImageElement(*engine, image, isStatic, forEmail, false, "", extra, -1, nullptr);
    }
    const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute");
    if (link != nullptr && link->IsActive()) {
        // Wraps the picture alone; the style and script are appended afterwards and so stay
        // outside the link.
        content = BuildHtmlLink(content, "", LinkAddressHtml(link->U), link->T, 0);
    }
    // The same three conditions as for the click handler, so the handler and the picker code
    // appear together or not at all.
    if (!isStatic && mode == 0 && question != nullptr) {
        const TDatePickerQuestion picker = DatePickerOf(*question);
        content += BuildCalendarStyle(picker) + BuildDatePickerScript(picker);
    }
    ReplaceFirst(html, "#CONTENT#", content);
}

std::unique_ptr<TDrawingItem> TCalendarImageItem::Clone() const {
    auto copy = std::make_unique<TCalendarImageItem>();
    Assign(*copy);
    return copy;
}

// ---- TCalendarTextItem ----

TCalendarTextItem::TCalendarTextItem() {
    // PrepareTree and SetText look this attribute up and do nothing without it, so it has to exist
    // from the start.
    AddNewAttribute<TTextAttribute>(*this);
}

void TCalendarTextItem::PrepareTree(TCanvas* canvas, std::string_view language, std::string_view fallbackLanguage,
                                    bool forEmail, bool flag) {
    if (auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute")) {
        const TStringList lines = text->PlainText().GetStringListWithFallback(language, fallbackLanguage);
        // Lines taken from the fallback are still stored under the requested language. PrepareText
        // is empty in this class, so the HTML text is filled here.
        text->HtmlText().mSetStringList(language, lines);
    }
    TDrawingItem::PrepareTree(canvas, language, fallbackLanguage, forEmail, flag);
}

std::unique_ptr<TDrawingItem> TCalendarTextItem::Clone() const {
    auto copy = std::make_unique<TCalendarTextItem>();
    Assign(*copy);
    return copy;
}

void TCalendarTextItem::SetText(std::u16string_view text, std::string_view language) {
    if (auto* attribute = FindAttr<TTextAttributeBase>(*this, "TTextAttribute")) {
        // Both texts get the same marked string, so the HTML form is current at once, without
        // waiting for PrepareTree. Other languages are not addressed.
        const std::string marked = WideToMarkedUTF8(text);
        attribute->PlainText().mSetString(language, marked);
        attribute->HtmlText().mSetString(language, marked);
    }
}

} // namespace oxbrow
