/*
 * Shows a single-choice question as a slider, with hidden radio inputs holding the actual choice.
 * The answers write those inputs, while the slider item reads its three pictures and the number of
 * answers from the question around it. ComputeLayout turns the inner size into cursor, track and
 * tick positions, so it has to run before painting or writing HTML. The script drives two sliders:
 * one for the unanswered state, with room to rest before the first tick, and one whose values are
 * the answer positions. Both find a radio input by its position among the slider answers, so this
 * order must agree everywhere.
 */
#include "items/SliderItems.h"

#include <algorithm>
#include <vector>

#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "items/ImageContainers.h"
#include "items/ItemFactory.h"
#include "items/ItemSupport.h"
#include "items/TextItem.h"
#include "styling/CssStyleEngine.h"
#include "styling/DesignerDrawing.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "styling/PageSettingAttributes.h"

namespace oxbrow {

namespace {

const TDrawingItemClassRegistrar registerSliderItems{
    {"TSliderAnswerItem", NewDrawingItem<TSliderAnswerItem>},
    {"TSliderItem", NewDrawingItem<TSliderItem>},
};
const TItemKindRegistrar sliderItemKinds{
    {"TSliderAnswerItem", IsItemOf<TSliderAnswerItem>},
    {"TSliderItem", IsItemOf<TSliderItem>},
};

// Lies between the segments of neighbouring answers, so n answers use n - 1 gaps.
constexpr int32_t SegmentGap = 10;
constexpr int32_t BaseCursorWidth = 20;
// Upper limit for Start, the stretch between the resting cursor and the first tick.
constexpr int32_t StartCap = 20;

int32_t Rnd(double value) {
    return static_cast<int32_t>(Round(value));
}

// Ends with a separator and a space so that the next style declaration can follow directly.
std::string Px(int64_t value) {
    return IntToStr(value) + "px; ";
}

// The element ids of the question's slider answers, in position order.
std::vector<std::string> SliderElementIds(const TDrawingItem* question) {
    std::vector<std::string> ids;
    const std::string q = IntToStr(QuestionIdOf(question));
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        if (const auto* answer = dynamic_cast<const TSliderAnswerItem*>(question->GetChild(i))) {
            // Must equal the ID that TSliderAnswerItem::GetHtml gives its radio input, as the
            // script looks the inputs up by it. The index in this list is also the slider value of
            // the answer.
            ids.push_back("Id_" + q + "_" + answer->GetAnswerIdText());
        }
    }
    return ids;
}

} // namespace

int32_t CountSliderAnswers(const TDrawingItem& question) {
    int32_t count = 0;
    for (int i = 0; i < question.ChildCount(); ++i) {
        if (IsItemOfClass(question.GetChild(i), "TSliderAnswerItem")) {
            ++count;
        }
    }
    return count;
}

// The pictures are recognised by position: children 2, 3 and 4 when a text item comes first,
// otherwise 1, 2 and 3. A position that is beyond the end or holds another class leaves a null
// entry, so the other pictures keep their index.
std::array<TDrawingItem*, 3> GetSliderImageItems(const TDrawingItem& question) {
    std::array<TDrawingItem*, 3> items{};
    const int first = question.ChildCount() > 0 && IsItemOfClass(question.GetChild(0), "TTextItem") ? 2 : 1;
    for (int i = 0; i < 3; ++i) {
        const int position = first + i;
        if (position < question.ChildCount() && IsItemOfClass(question.GetChild(position), "TNonVisibleImageItem")) {
            items[i] = question.GetChild(position);
        }
    }
    return items;
}

// ---- TSliderAnswerItem ----

TSliderAnswerItem::TSliderAnswerItem() {
    if (auto* alignment = FindAttr<TAlignmentAttribute>(*this, "TAlignmentAttribute")) {
        alignment->Left = false;
        alignment->Center = true;
    }
}

void TSliderAnswerItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    const auto* type = FindAttr<const TFormFieldDisplayTypeAttribute>(*this, "TFormFieldDisplayTypeAttribute");
    const auto* image = FindAttr<const TImageAttribute>(*this, "TImageAttribute");
    // A nonzero display type shows the picture and nothing else: if there is no graphic, the text
    // is not drawn in its place. Without the attribute the answer is painted as text.
    if (type != nullptr && type->DT != 0) {
        if (image != nullptr && image->GetPicture() != nullptr && image->GetPicture()->Graphic() != nullptr) {
            canvas.StretchDraw(GetImageRect(*image, AlignmentOf(*this), inner), *image->GetPicture()->Graphic());
        }
    } else {
        PaintText(canvas, inner, options);
    }
}

// Counts the slider answers before this one, so titles, pictures and other children do not shift
// the result. The first answer has position 0, and an answer without a parent gets -1.
int32_t TSliderAnswerItem::GetPosition() const {
    const TDrawingItem* question = GetParent();
    int32_t position = 0;
    for (int i = 0; question != nullptr && i < question->ChildCount(); ++i) {
        const TDrawingItem* child = question->GetChild(i);
        if (child == this) {
            return position;
        }
        if (IsItemOfClass(child, "TSliderAnswerItem")) {
            ++position;
        }
    }
    return -1;
}

std::string TSliderAnswerItem::GetInitScriptTag() const {
    // The rank counts answers in the same child order as SliderElementIds, so it fits the value
    // range of the slider.
    return "<#SliderInitScript IDAnswer=" + GetAnswerIdText() + " RankAnswer=" + IntToStr(GetPosition()) +
           " IDSlider=" + IntToStr(QuestionIdOf(GetParent())) + ">\r\n";
}

void TSliderAnswerItem::GetHtml(bool isStatic, std::string_view /*title*/, bool /*responsive*/, bool /*forEmail*/,
                                uint8_t mode, int32_t /*colSpan*/, int32_t /*rowSpan*/, std::string& html) {
    html.clear();
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // The radio input exists only for live pages in mode 0. A missing style engine also yields
    // nothing, because the class that hides the input comes from it.
    if (isStatic || mode != 0 || engine == nullptr) {
        return;
    }
    std::string hidden;
    engine->GetHiddenClass(hidden);
    const std::string q = IntToStr(QuestionIdOf(GetParent()));
    const std::string& a = GetAnswerIdText();
    // The input carries the answer's id as its value and is what the slider script checks and
    // unchecks. The checked and QuestionDisable tags set its starting state.
    html = "<input type=\"radio\" class=\"" + hidden + "\" name=\"" + GetGroupName() + "\" ID=\"Id_" + q + "_" + a +
           "\" value=\"" + a + "\"<#checked ID=" + a + "><#QuestionDisable IDQuestion=" + q + ">>";
}

std::unique_ptr<TDrawingItem> TSliderAnswerItem::Clone() const {
    return CloneAs(std::make_unique<TSliderAnswerItem>());
}

// ---- TSliderItem ----

TSliderItem::TSliderItem() {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
}

std::array<TDrawingItem*, 3> TSliderItem::GetImageItems() const {
    const TDrawingItem* question = GetQuestion();
    return question != nullptr ? GetSliderImageItems(*question) : std::array<TDrawingItem*, 3>{};
}

int32_t TSliderItem::CountAnswers() const {
    const TDrawingItem* question = GetQuestion();
    return question != nullptr ? CountSliderAnswers(*question) : 0;
}

// Index 0 is the track, 1 the tick and 2 the cursor, as PaintItem and GetHtml use them. The index
// is not checked and must stay within 0 to 2.
const TImageAttribute* TSliderItem::ImageOf(int index) const {
    const TDrawingItem* holder = GetImageItems()[static_cast<size_t>(index)];
    return holder != nullptr ? FindAttr<const TImageAttribute>(*holder, "TImageAttribute") : nullptr;
}

// Divides the inner width into a cursor area and one segment per answer, with the tick in the
// middle of its segment. For a width of 520, no border and five answers: TrackWidth is 500, a
// segment (500 - 40) / 5 = 92, Margin 36, Spacing 102, EndWidth 428 and Start 20.
void TSliderItem::ComputeLayout() {
    const TRect r = GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(*this, "TBorderAttribute");
    const int32_t bw = border != nullptr ? border->Width : 0;
    int32_t width = r.Right - r.Left;
    int32_t height = r.Bottom - r.Top;
    if (border != nullptr) {
        // Only the sides that have a border take away its width.
        width -= (border->Left ? bw : 0) + (border->Right ? bw : 0);
        height -= (border->Top ? bw : 0) + (border->Bottom ? bw : 0);
    }
    // The fields still hold the layout for this size, so repeated paints skip the calculation.
    if (width == CachedWidth && height == CachedHeight) {
        return;
    }
    CachedWidth = width;
    CachedHeight = height;
    Width = width;
    Height = height;
    // At least one segment is assumed, which keeps the division below valid for a question without
    // answers.
    const int32_t n = std::max(CountAnswers(), 1);
    // A left border takes its width out of the cursor, so a border of 2 leaves 18. StepWidth
    // follows, as ticks are as wide as the cursor.
    CursorWidth = border != nullptr && border->Left ? BaseCursorWidth - bw : BaseCursorWidth;
    StepWidth = CursorWidth;
    TrackWidth = Width - CursorWidth;
    const double segment = static_cast<double>(TrackWidth - (n - 1) * SegmentGap) / n;
    // When a segment is narrower than a tick the difference is negative, and the margin stays at
    // 0. Start then becomes 0 as well.
    Margin = std::max((Rnd(segment) - StepWidth) / 2, 0);
    // Distance from one tick's left edge to the next, kept as a fraction so that rounding errors
    // do not add up over many answers.
    Spacing = segment - StepWidth + SegmentGap + StepWidth;
    // Reaches from the left edge of the first tick to the right edge of the last: with the numbers
    // above, 4 * 102 + 20 = 428.
    EndWidth = TrackWidth - (Rnd(segment) - StepWidth);
    Start = std::min(StartCap, Margin);
}

void TSliderItem::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem::PaintItem(canvas, options);
    // The positions used below are fields, so they must be brought up to date first.
    ComputeLayout();
    const TRect inner = PaintBorderAndBackground(*this, canvas);
    // With CursorWidth 20, Margin 36 and EndWidth 428 the track runs from 56 to 484, counted from
    // the inner left edge.
    const TRect track{inner.Left + CursorWidth + Margin, inner.Top, inner.Left + CursorWidth + Margin + EndWidth,
                      inner.Bottom};
    if (const TImageAttribute* trackImage = ImageOf(0)) {
        DrawImageTiled(*trackImage, track, canvas);
    }
    if (const TImageAttribute* cursor = ImageOf(2);
        cursor != nullptr && cursor->GetPicture() != nullptr && cursor->GetPicture()->Graphic() != nullptr) {
        // Leaves Start pixels between cursor and track: 36 - 20 = 16, so the cursor covers 16 to
        // 36 and the track begins at 56.
        const int32_t left = inner.Left + Margin - Start;
        canvas.StretchDraw(TRect{left, inner.Top, left + CursorWidth, inner.Bottom}, *cursor->GetPicture()->Graphic());
    }
    // Drawn after the track, so that the ticks lie on top of it.
    if (const TImageAttribute* tick = ImageOf(1)) {
        DrawImageRepeated(*tick, track, StepWidth, CountAnswers(), Spacing, canvas);
    }
}

// Writes the track as nested boxes with fixed pixel sizes and, unless static, the script behind
// it, then puts both into the shell of the base class. The boxes repeat the geometry of PaintItem.
void TSliderItem::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail, uint8_t mode,
                          int32_t colSpan, int32_t rowSpan, std::string& html) {
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    if (html.empty()) {
        return;
    }
    ComputeLayout();
    const std::string s = IntToStr(QuestionIdOf(GetQuestion()));
    const int32_t n = CountAnswers();
    const std::string h = IntToStr(Height);
    const std::string track = GetImageSource(ImageOf(0), isStatic);
    const std::string tick = GetImageSource(ImageOf(1), isStatic);
    const std::string cursor = GetImageSource(ImageOf(2), isStatic);
    const std::string cw = IntToStr(CursorWidth);
    const std::string sw = IntToStr(StepWidth);
    const bool printed = mode != 0;
    std::string c;
    c += "<div style=\"width: " + Px(Width) + "height: " + h + "px;\">\r\n";
    // The three floating parts fill the whole width exactly. For the width of 520 they are 16,
    // then 20 + 20 + 428 = 468, then the closing margin of 36.
    c += "<div style=\"float: left; width: " + Px(Margin - Start) + "height: " + h + "px;\"></div>\r\n";
    c += "<div id=\"track" + s + "init\" style=\"z-index: 80; float: left; width: " +
         Px(CursorWidth + Start + EndWidth) + "height: " + h + "px;\">\r\n";
    c += "<div style=\"float: left; width: " + Px(CursorWidth) + "height: " + h + "px; \"><img id=\"slider" + s +
         "init\" style=\"z-index: 100;\" src=\"" + cursor + "\" width=\"" + cw + "\" height=\"" + h + "\"/></div>\r\n";
    c += "<div style=\"float: left; width: " + Px(Start) + "height: " + h + "px;\"></div>\r\n";
    // Relative positioning makes this box the origin for the ticks, whose left values start at 0.
    c += "<div id=\"track" + s + "answered\" style=\"z-index: 82; position: relative; float: left; width: " +
         Px(EndWidth) + "height: " + h + "px; \">\r\n";
    // Hidden at first; the script shows this cursor and hides the resting one as soon as an answer
    // is set.
    c += "<div id=\"slider" + s + "answered\" style=\"z-index: 100; position: absolute; width: " + Px(CursorWidth) +
         "height: " + h + "px; display: none;\"><img src=\"" + cursor + "\" width=\"" + cw + "\" height=\"" + h +
         "\" /></div>\r\n";
    for (int32_t i = 0; i < n; ++i) {
        // Each tick is rounded from the exact multiple: a spacing of 102 gives 0, 102, 204, 306
        // and 408.
        const int32_t left = Rnd(i * Spacing);
        c += "<div style=\"z-index: 85; position: absolute; left: " + Px(left) + "top: 0px; width: " + Px(StepWidth) +
             "height: " + h + "px;\" ";
        if (!isStatic && !printed) {
            c += "onClick=\"SetSlider" + s + "Value(" + IntToStr(i) + ");\"";
        }
        c += ">\r\n<img src=\"" + tick + "\" width=\"" + sw + "\" height=\"" + h + "\" />\r\n</div>\r\n";
        if (i < n - 1) {
            // Taken from the two rounded tick positions and not from Spacing, so the piece of
            // track meets both ticks without a gap or overlap. Here it is 102 - 0 - 20 = 82.
            const std::string gap = IntToStr(Rnd((i + 1) * Spacing) - left - StepWidth);
            c += "<div style=\"z-index: 85; position: absolute; left: " + Px(left + StepWidth) +
                 "top: 0px; width: " + gap + "px; height: " + h + "px;\">\r\n<img src=\"" + track + "\" width=\"" +
                 gap + "\" height=\"" + h + "\">\r\n</div>\r\n";
        }
    }
    c += "</div>\r\n</div>\r\n";
    c += "<div style=\"float: left; width: " + Px(Margin) + "height: " + h + "px;\"></div>\r\n</div>\r\n";
    if (!isStatic) {
        std::vector<std::string> lines;
        auto add = [&lines](std::string line) { lines.push_back(std::move(line)); };
        const std::vector<std::string> elements = SliderElementIds(GetQuestion());
        if (!printed) {
            // Translates a slider value into the id of its radio input; the handlers below depend
            // on it.
            add(" var inputSlider" + s + " = [];");
            for (size_t i = 0; i < elements.size(); ++i) {
                add(" inputSlider" + s + "[" + IntToStr(static_cast<int64_t>(i)) + "] = '" + elements[i] + "';");
            }
            // With fewer than two answers the slider still has the values 0 and 1, so both entries
            // name the same input.
            if (n < 2) {
                add(" inputSlider" + s + "[1] = '" + (elements.empty() ? std::string() : elements[0]) + "';");
            }
        }
        add(" var slider" + s + "i;");
        // The slider for the unanswered state uses a percentage scale over the whole box,
        // including the resting place of the cursor. Control.Slider comes from script.aculo.us,
        // and the dollar helpers from Prototype.
        add(" slider" + s + "i = new Control.Slider('slider" + s + "init', 'track" + s + "init', {");
        add("   values: $R(0, 100),");
        add("   range: $R(0, 100),");
        const std::string b = IntToStr(CursorWidth + Start + EndWidth);
        // Shared by both handlers; it turns the percentage into an answer position. With a box of
        // 468, spanWidth is 40 * 100 / 468 = 8.5 and spaceWidth 21.8, so v = 52 gives (52 - 8.5) /
        // 21.8, rounded to 2. The block it opens is closed by the lines each handler adds.
        const std::vector<std::string> v{
            "     var spanWidth = ((" + IntToStr(CursorWidth + Start) + ") * 100) / " + b + ";",
            "     var spaceWidth = ((" + IntToStr(Rnd(Spacing)) + ") * 100) / " + b + ";",
            "     var valueInit = Math.round((v - spanWidth) / spaceWidth);",
            "     if ((v>=spanWidth) && (valueInit>=0) && (valueInit<" + IntToStr(n) + ")){"};
        const std::string refresh = "RefreshFields('TSingleChoiceAnswerItemX" + s + "_');";
        const std::string update = "UpdateQuestion('" + s + "');";
        add("   onChange: function(v){");
        lines.insert(lines.end(), v.begin(), v.end());
        // The input is unchecked first because SetSlider acts only on an unchecked one, and
        // sliding may have checked it already. A release outside the ticks sends the cursor back
        // to 0, and the test for v other than 0 stops that from repeating.
        for (const char* line : {"       $(inputSlider#[valueInit]).checked = false;", "       SetSlider#Value(valueInit);",
                                 "     } else if(v!=0) {", "       slider#i.setValue(0);", "     }", "   },",
                                 "   onSlide: function(v){"}) {
            add(StringReplaceAll(line, "#", s));
        }
        lines.insert(lines.end(), v.begin(), v.end());
        // Sliding fires often, so the refresh runs only when minHECall has passed since the last
        // one.
        add("       if ((lastHECall + minHECall) < GetClientTime()){");
        add("         if($(inputSlider" + s + "[valueInit]).checked == false){");
        add("           $(inputSlider" + s + "[valueInit]).checked = true;");
        add("           " + refresh);
        add("           " + update);
        add("           lastHECall = GetClientTime();");
        add("         }");
        add("       }");
        add("     } else {");
        // Checking one radio input clears the others in its group, and unchecking it again leaves
        // the question with no answer.
        add("       $(inputSlider" + s + "[0]).checked = true;");
        add("       $(inputSlider" + s + "[0]).checked = false;");
        add("       if ((lastHECall + minHECall) < GetClientTime()){");
        add("         " + refresh);
        add("         " + update);
        add("         lastHECall = GetClientTime();");
        add("       }");
        add("     }");
        add("   }");
        add(" });");
        if (!printed) {
            add(" if ($(inputSlider" + s + "[0]).disabled == true){ slider" + s + "i.setDisabled(); }");
        }
        add(" var slider" + s + ";");
        add(" slider" + s + " = new Control.Slider('slider" + s + "answered', 'track" + s + "answered', {");
        // The values are the answer positions, 0 to 4 for five answers. Below two answers the
        // range is stretched to 0 to 1, because a range of length zero would give the slider
        // nothing to scale by.
        add(n < 2 ? "  range : $R(0,1)," : "  range : $R(0," + IntToStr(n - 1) + "),");
        std::string values = "  values : [0";
        for (int32_t i = 1; i < std::max(n, 2); ++i) {
            values += "," + IntToStr(i);
        }
        values += "]";
        // Common start of both handlers: it selects the answer and swaps the resting cursor for
        // the answered one. An input that is already checked ends it, so repeated events for one
        // value do nothing. Two blocks stay open for the caller to close.
        const std::vector<std::string> w{
            "   if (slider" + s + ".disabled == false){",
            "    if(document.getElementById(inputSlider" + s + "[v]).checked == false){",
            "     $(inputSlider" + s + "[v]).checked = true;", "     $('slider" + s + "init').style.display = 'none';",
            "     $('slider" + s + "answered').style.display = 'block';"};
        // Mode 1 gets no handlers, so the call is closed right after the values.
        if (mode != 1) {
            add(values + ",");
            add("  onChange: function(v){");
            lines.insert(lines.end(), w.begin(), w.end());
            add("     " + refresh);
            add("     " + update);
            add("    }");
            add("   }");
            add("  }");
            add(",");
            // Differs from onChange in that refreshing is limited by time, while the selection
            // itself follows at once.
            add("  onSlide: function(v){");
            lines.insert(lines.end(), w.begin(), w.end());
            add("     if ((lastHECall + minHECall) < GetClientTime()){");
            add("       " + refresh);
            add("       " + update);
            add("        lastHECall = GetClientTime();");
            add("      }");
            add("    }");
            add("   }");
            add("  }");
            add(" });");
        } else {
            add(values + " });");
        }
        add("");
        // Called by a click on a tick and by the first slider on release. The selection test makes
        // a second click on the same answer harmless.
        if (mode != 1) {
            add(" function SetSlider" + s + "Value(v){");
            add("  if (slider" + s + ".disabled == false){");
            add("   if(document.getElementById(inputSlider" + s + "[v]).checked == false){");
            add("    slider" + s + ".setValue(v);");
            add("    $(inputSlider" + s + "[v]).checked = true;");
            add("    $('slider" + s + "init').style.display = 'none';");
            add("    $('slider" + s + "answered').style.display = 'block';");
            add("    " + refresh);
            add("    " + update);
            add("   }");
            add("  }");
            add(" }");
        }
        // Places the cursor on a given answer without calling RefreshFields directly, unlike the
        // click function.
        add(" function InitSlider" + s + "Value(v){");
        add("  slider" + s + ".setValue(v);");
        if (mode != 1) {
            add("  $(inputSlider" + s + "[v]).checked = true;");
        }
        add("  $('slider" + s + "init').style.display = 'none';");
        add("  $('slider" + s + "answered').style.display = 'block';");
        if (!printed) {
            add("  " + update);
        }
        add(" }");
        // In mode 0 the slider follows the state of its first radio input. In other modes it is
        // disabled regardless, after the PrintSlider tag.
        if (!printed) {
            add(" if ($(inputSlider" + s + "[0]).disabled == true){ slider" + s + ".setDisabled(); }");
        } else {
            add("  <#PrintSlider IDSlider=" + s + " >");
            add("  slider" + s + ".setDisabled();");
        }
        add("");
        c += "\r\n\r\n<script type=\"text/javascript\">\r\n";
        for (const std::string& line : lines) {
            c += line + "\r\n";
        }
        c += "</script>";
    }
    ReplaceFirst(html, "#CONTENT#", c);
}

std::unique_ptr<TDrawingItem> TSliderItem::Clone() const {
    auto copy = std::make_unique<TSliderItem>();
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
