// The text operations every item with a TTextAttribute shares: preparing its HTML for a language
// and painting it on the designer's canvas.
#include <algorithm>

#include "Commun/AnsiCoder.h"
#include "Commun/CodePage.h"
#include "Commun/Multilangues.h"
#include "Commun/ObjectCollection.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "Commun/StringFunctions.h"
#include "Commun/ValueStream.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "styling/DesignerDrawing.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

// The name of the field with the question id in the paint options; nullptr when unknown.
const INamedField* FindField(const TPaintOptions& options, std::string_view questionId) {
    // The field list is optional; without it each field counts as unknown.
    if (options.Fields == nullptr) {
        return nullptr;
    }
    // An entry that is no INamedField is treated like a missing one, since the cast then gives
    // nullptr.
    return dynamic_cast<const INamedField*>(options.Fields->FindByKey(questionId));
}

// "(ID:" digits code ")#" at position p of the text; its length, or 0.
size_t MergeTokenAt(const std::u16string& text, size_t p, std::u16string& digits, std::u16string& code) {
    static const std::u16string opening = u"(ID:";
    // Near the end of the text compare sees fewer characters and simply does not match. The
    // position itself must not lie beyond the end, which the caller's loop ensures.
    if (text.compare(p, opening.size(), opening) != 0) {
        return 0;
    }
    size_t i = p + opening.size();
    const size_t first = i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        ++i;
    }
    // At least one digit is required, and four more characters must fit: two for the code and two
    // for the closing ")#".
    if (i == first || i + 4 > text.size()) {
        return 0;
    }
    const std::u16string candidate = text.substr(i, 2);
    if ((candidate != u"-t" && candidate != u"-n" && candidate != u"-d") || text.compare(i + 2, 2, u")#") != 0) {
        return 0;
    }
    // The two results are set only once the whole token has matched. For "(ID:7-n)#" at 0 the
    // digits end at 5, so the length given is 5 + 4 = 9.
    digits = text.substr(first, i - first);
    code = candidate;
    return i + 4 - p;
}

// Expands the merge tokens of the formatted text's merge-field runs for display; false when the
// text did not change.
bool ExpandMergeTokens(TFormattedText& text, const TPaintOptions& options) {
    bool changed = false;
    for (size_t p = 0; p < text.Text.size(); ++p) {
        std::u16string digits;
        std::u16string code;
        const size_t length = MergeTokenAt(text.Text, p, digits, code);
        if (length == 0) {
            continue;
        }
        TTextRun* run = text.FindRunAt(static_cast<int32_t>(p));
        // The same characters outside a merge-field run are ordinary text and stay as they were
        // typed.
        if (run == nullptr || !run->Attributes().IsSet(tabMergeField) || !run->Attributes().MergeField) {
            continue;
        }
        // Replacement begins at the start of the run, not at the token, so a name shown earlier
        // goes too. In "#Age(ID:7-n)#" the token starts at 4 but the run at 0; replacing the token
        // alone would repeat the name at each paint.
        const size_t start = std::min<size_t>(static_cast<size_t>(std::max(run->Start, 0)), p);
        const std::string id = WideToUtf8(digits);
        const INamedField* field = FindField(options, id);
        // The token is kept behind the name, so a later paint can find it again. A field that is
        // unknown leaves a single "#".
        const std::u16string replacement =
            field == nullptr ? u"#"
                             : u"#" + Utf8ToWide(MarkedToUTF8(field->GetFieldName())) + u"(ID:" + digits + code + u")#";
        const size_t oldLength = p + length - start;
        text.Text.replace(start, oldLength, replacement);
        // The runs must follow the new length before the search goes on, because the next token is
        // matched to its run by position.
        text.ShiftRuns(static_cast<int32_t>(start), static_cast<int32_t>(oldLength),
                       static_cast<int32_t>(replacement.size()));
        // Moves to the last character of the replacement, and the loop steps past it. Otherwise
        // the token just put back would be found again without end. The replacement has at least
        // one character, so the subtraction cannot wrap.
        p = start + replacement.size() - 1;
        changed = true;
    }
    return changed;
}

TStringList SplitWideLines(const std::u16string& text) {
    TStringList lines;
    size_t begin = 0;
    // Runs one past the end to add the last line. An empty text therefore gives one empty line,
    // and a break at the very end gives an empty line after it.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == u'\n' || text[i] == u'\r') {
            lines.push_back(WideToMarkedUTF8(std::u16string_view(text).substr(begin, i - begin)));
            // CR LF is a single break; without this step the LF would add an empty line.
            if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') {
                ++i;
            }
            begin = i + 1;
        }
    }
    return lines;
}

// Stays null until SetRichTextPainter is called, and text is then drawn line by line.
TRichTextPainter gRichTextPainter = nullptr;

} // namespace

// Gets the ids by letting the field view write its tag record into memory and reading that record
// back by key. A view that cannot be written this way gives the default ids.
TMergeFieldIds MergeFieldIdsOf(const TMergeFieldAttribute& mergeField) {
    TMergeFieldIds ids;
    const auto* part = dynamic_cast<const IEncodedSerializable*>(&mergeField.FieldView());
    if (part == nullptr) {
        return ids;
    }
    TMemoryStream stream;
    {
        TP_UTF8Writer values(stream, 1024);
        TAnsiEncodeWriter writer(values);
        part->SaveToWriter(writer);
        // Pushes what is still in the writer's buffer into the stream, which is read from its
        // start below.
        values.FlushBuffer();
    }
    stream.SetPosition(0);
    TP_UTF8Reader values(stream, 1024);
    TAnsiDecodeReader reader(values);
    TPropertyList properties;
    properties.LoadFromReader(reader);
    // A key missing from the record reads as 0.
    ids.FieldViewType = properties.GetInteger("T", 0);
    ids.FieldOrderIndex = properties.GetInteger("I", 0);
    ids.QuestionId = properties.GetInteger("Q", 0);
    ids.AnswerId = properties.GetInteger("A", 0);
    return ids;
}

bool HasActiveMergeField(const TDrawingItem& item) {
    const auto* mergeField = FindAttr<const TMergeFieldAttribute>(item, "TMergeFieldAttribute");
    return mergeField != nullptr && mergeField->A;
}

// Puts an active link into the character defaults before the HTML is built, then fills in the
// position in the finished lines. An item without a text attribute is left alone.
void TDrawingItem::PrepareText(bool flag, bool forEmail, std::string_view language,
                               std::string_view fallbackLanguage) {
    auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute");
    if (text == nullptr) {
        return;
    }
    if (const auto* link = FindAttr<const TLinkAttribute>(*this, "TLinkAttribute"); link != nullptr && link->IsActive()) {
        TRawTextAttributes& defaults = text->CharacterDefaults();
        // Adds to the mask, so the defaults already marked as set stay set.
        defaults.SetMask |= AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) | AttributeBit(tabLinkOnClick);
        defaults.LinkUrl = link->U;
        defaults.LinkTarget = link->T;
        defaults.LinkOnClick = link->OnClick;
    }
    text->BuildHtmlText(language, fallbackLanguage, flag, forEmail);
    const TRect inside = GetAbsoluteRectInsideBorder();
    // Top and left are joined without a separator: top 20 and left 10 give "2010".
    const std::string topLeft = IntToStr(inside.Top) + IntToStr(inside.Left);
    // A reference to the stored lines, so the replacement below changes the HTML text itself.
    TStringList& lines = text->HtmlText().mGetStringList(language);
    for (std::string& line : lines) {
        line = StringReplaceAll(line, "#TOPLEFT#", topLeft);
    }
}

void SetRichTextPainter(TRichTextPainter painter) {
    gRichTextPainter = painter;
}

// Takes the lines from the stored text or from the merge field, fills the rectangle, then draws
// through the rich text painter or line by line. Painting can change the item: expanded merge
// tokens are written back to its plain text.
void TDrawingItem::PaintText(TCanvas& canvas, const TRect& rect, const TPaintOptions& options) {
    auto* text = FindAttr<TTextAttributeBase>(*this, "TTextAttribute");
    if (text == nullptr) {
        return;
    }
    int report = 0;
    TStringList lines =
        text->PlainText().GetStringListWithFallbackEx(options.Language, options.FallbackLanguage, report);
    // 0: the paint language's lines, 1: the fallback's, 2: neither has any.
    const std::string usedLanguage = report == 0   ? options.Language
                                     : report == 1 ? options.FallbackLanguage
                                                   : std::string();
    const auto* mergeField = FindAttr<const TMergeFieldAttribute>(*this, "TMergeFieldAttribute");
    if (mergeField == nullptr || !mergeField->A) {
        if (!lines.empty() && !usedLanguage.empty()) {
            // GetText is called only after FindText has found the language, so that painting adds
            // no formatted text for a language that had none.
            if (TFormattedText* formatted = text->FormattedText().FindText(usedLanguage) != nullptr
                                                ? text->FormattedText().GetText(usedLanguage)
                                                : nullptr) {
                // The formatted text is stored without its text: its runs count along the stored
                // lines, each followed by CR LF.
                formatted->Text.clear();
                for (const std::string& line : lines) {
                    // With "Your age" as the first line, the second starts at 8 + 2 = 10, the
                    // position the runs count with.
                    formatted->Text += ModelTextToWide(line) + u"\r\n";
                }
                if (ExpandMergeTokens(*formatted, options)) {
                    std::u16string expanded = formatted->Text;
                    // The break after the last line was only added for counting; left in, it would
                    // come back from the split as an extra empty line.
                    if (expanded.ends_with(u"\r\n")) {
                        expanded.resize(expanded.size() - 2);
                    }
                    lines = SplitWideLines(expanded);
                    // The runs have been shifted to fit the expanded text, so the lines have to be
                    // stored too. Otherwise the next paint would lay the runs over the old lines.
                    text->PlainText().mSetStringList(usedLanguage, lines);
                }
            }
        }
    } else {
        const TMergeFieldIds ids = MergeFieldIdsOf(*mergeField);
        const TDrawingItem* parent = GetParent();
        std::string shown;
        // Inside the very upload question that the field refers to, a fixed text stands in for the
        // field name.
        if (IsItemOfClass(parent, "TUploadQuestionItem") && QuestionIdOf(parent) == ids.QuestionId) {
            shown = FileNameFieldText;
        } else if (const INamedField* field = FindField(options, IntToStr(ids.QuestionId))) {
            shown = "#" + MarkedToUTF8(field->GetFieldName()) + "(ID:" + IntToStr(ids.QuestionId) + ")#";
        } else {
            shown = "#";
        }
        lines = TStringList{WideToMarkedUTF8(Utf8ToWide(shown))};
    }
    // The lines, right-trimmed as one text, drawn top down with the character defaults' font.
    while (!lines.empty() && IsBlank(lines.back())) {
        lines.pop_back();
    }
    const TRawTextAttributes& defaults = text->CharacterDefaults();
    // The added comma makes sure there is one to cut at, even when the family names a single font.
    canvas.Font.Name = FirstInstalledFont(TextBefore(GetWebFonts().GetFamily(defaults.FontIndex) + ",", ","));
    canvas.Font.Size = defaults.Size > 0 ? defaults.Size : DefaultFontSize;
    canvas.Font.Bold = defaults.HasStyle(tsbBold);
    canvas.Font.Italic = defaults.HasStyle(tsbItalic);
    // A negative colour is not a usable one, and black is drawn instead.
    canvas.Font.Color = defaults.Color < 0 ? 0 : defaults.Color;
    canvas.Brush.Style = bsSolid;
    // Without a background attribute the rectangle is filled with white.
    canvas.Brush.Color = HasAttribute("TBackGroundAttribute") ? GetEffectiveBackgroundColor(*this) : 0x00FFFFFF;
    canvas.FillRect(rect);

    const TAlignmentAttribute& own = AlignmentOf(*this);
    // Through the rich edit: the runs' fonts and the paragraphs' alignment are kept.
    if (gRichTextPainter != nullptr) {
        std::u16string whole;
        for (size_t i = 0; i < lines.size(); ++i) {
            whole += (i == 0 ? u"" : u"\r\n") + ModelTextToWide(lines[i]);
        }
        // Removes line breaks and other control characters at the end as well as blanks.
        while (!whole.empty() && whole.back() <= u' ') {
            whole.pop_back();
        }
        // Middle is tested first, so it wins when both flags are set.
        const int vAlign = own.Middle ? 1 : own.Bottom ? 2 : 0;
        // When the painter returns false, the plain drawing below takes over.
        if (gRichTextPainter(*text, usedLanguage, whole, canvas, rect, vAlign)) {
            return;
        }
    }
    // Left-aligned lines placed vertically as the item's alignment says.
    TAlignmentAttribute placement;
    // Exactly one of the three flags ends up set, whatever combination the item has: both Middle
    // and Bottom give Middle, neither gives Top.
    placement.Top = !own.Middle && !own.Bottom;
    placement.Middle = own.Middle;
    placement.Bottom = own.Bottom && !own.Middle;
    TWideStringList wide;
    for (const std::string& line : lines) {
        wide.push_back(ModelTextToWide(TrimRightText(line)));
    }
    DrawWideTextLines(wide, rect, placement, canvas);
}

} // namespace oxbrow
