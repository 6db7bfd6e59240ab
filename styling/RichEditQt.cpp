/*
 * Implements a rich edit control on top of a QTextDocument, keeping character and paragraph
 * formats as twip-based records beside the Qt formatting that displays them. Setters fill a
 * record, mark the affected fields in its Mask and pass it through ToQt, which merges just those
 * fields into the document; getters rebuild a record from the format at the selection start. The
 * edit's selection and its list of CR LF pairs are shared state, since text positions count a pair
 * as two characters while the document holds one break. The transfer functions at the end copy raw
 * attributes in and out by moving the selection and calling these setters.
 */
#include "styling/RichEdit.h"

#include <QtGui/QBrush>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextList>

#include <algorithm>
#include <cmath>
#include <vector>

#include "styling/CairoCanvas.h"
#include "styling/ColorQt.h"
#include "styling/FormattedText.h"
#include "styling/RawAttributes.h"
#include "styling/SystemColors.h"
#include "styling/TextAttributes.h"
#include "styling/WebFonts.h"

namespace oxbrow {

namespace {

// Character-format mask bits.
constexpr uint32_t CFM_BOLD = 0x0001;
constexpr uint32_t CFM_ITALIC = 0x0002;
constexpr uint32_t CFM_UNDERLINE = 0x0004;
constexpr uint32_t CFM_STRIKEOUT = 0x0008;
constexpr uint32_t CFM_IMPRINT = 0x1000;
constexpr uint32_t CFM_OFFSETS = 0x30000; // subscript and superscript
// The animation field carries the low byte of a web font index here: SetName writes it and
// FontIndex reads it back.
constexpr uint32_t CFM_ANIMATION = 0x00040000;
constexpr uint32_t CFM_WEIGHT = 0x00400000;
constexpr uint32_t CFM_BACKCOLOR = 0x04000000;
constexpr uint32_t CFM_CHARSET = 0x08000000;
constexpr uint32_t CFM_FACE = 0x20000000;
constexpr uint32_t CFM_COLOR = 0x40000000;
constexpr uint32_t CFM_SIZE = 0x80000000;

// Paragraph-format mask bits.
constexpr uint32_t PFM_STARTINDENT = 0x0001;
constexpr uint32_t PFM_RIGHTINDENT = 0x0002;
constexpr uint32_t PFM_OFFSET = 0x0004;
constexpr uint32_t PFM_ALIGNMENT = 0x0008;
constexpr uint32_t PFM_TABSTOPS = 0x0010;
constexpr uint32_t PFM_NUMBERING = 0x0020;
constexpr uint32_t PFM_SPACEBEFORE = 0x0040;
constexpr uint32_t PFM_SPACEAFTER = 0x0080;
constexpr uint32_t PFM_LINESPACING = 0x0100;
constexpr uint32_t PFM_NUMBERINGSTYLE = 0x2000;
constexpr uint32_t PFM_NUMBERINGSTART = 0x8000;

// Indexed with style & 3 in SetNumberingStyle, so it must keep four entries.
constexpr uint16_t NumberingStyles[4] = {0x0000, 0x0200, 0x0100, 0x0300};

// Where the format records live in Qt's formats.
enum : int {
    // These ids start above QTextFormat::UserProperty so they cannot collide with Qt's own. They
    // keep the exact record values, so a getter does not have to recompute twips from Qt's points
    // or find a place for fields such as the charset that are not set through a Qt property here.
    // Character and block formats share the one range.
    PropHeight = QTextFormat::UserProperty + 1,
    PropTextColor,
    PropBackColor,
    PropCharSet,
    PropPitch,
    PropAnimation,
    PropWeight,
    PropImprint,
    PropAutoColor,
    PropAutoBackColor,
    PropStartIndent,
    PropRightIndent,
    PropOffset,
    PropAlignment,
    PropTabs,
    PropNumbering,
    PropNumberingStart,
    PropNumberingStyle,
    PropSpaceBefore,
    PropSpaceAfter,
    PropLineSpacing,
    PropLineSpacingRule,
};

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string ToU16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

std::u16string Utf8ToU16(std::string_view text) {
    return ToU16(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// A property that was never set reads as 0, which is how untouched record fields come out.
// QTextFormat::intProperty also gives 0 for a variant that is not an int, so values read here must
// be stored as int; the narrower record fields promote to int in ToQt.
int32_t IntProperty(const QTextFormat& format, int property) {
    return format.hasProperty(property) ? format.intProperty(property) : 0;
}

// Rebuilds a full record from a Qt format. Flags with a Qt counterpart come from Qt's properties,
// the others from the Prop values that ToQt stored beside them.
TCharFormat FromQt(const QTextCharFormat& f) {
    TCharFormat r;
    // Every mask bit is set because every field is filled, so the result can go straight back into
    // SetCharFormat, as Assign does. Callers that want to write a single field must narrow the
    // mask first.
    r.Mask = 0xFFFFFFFF;
    // Bold is judged from Qt's weight, at QFont::Bold or above, and not from the separately stored
    // Weight number.
    if (f.hasProperty(QTextFormat::FontWeight) && f.fontWeight() >= QFont::Bold) {
        r.Effects |= CFE_BOLD;
    }
    if (f.fontItalic()) {
        r.Effects |= CFE_ITALIC;
    }
    if (f.fontUnderline()) {
        r.Effects |= CFE_UNDERLINE;
    }
    if (f.fontStrikeOut()) {
        r.Effects |= CFE_STRIKEOUT;
    }
    if (f.boolProperty(PropImprint)) {
        r.Effects |= CFE_IMPRINT;
    }
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        r.Effects |= CFE_SUBSCRIPT;
    } else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        r.Effects |= CFE_SUPERSCRIPT;
    }
    if (f.boolProperty(PropAutoColor)) {
        r.Effects |= CFE_AUTOCOLOR;
    }
    if (f.boolProperty(PropAutoBackColor)) {
        r.Effects |= CFE_AUTOBACKCOLOR;
    }
    r.Height = IntProperty(f, PropHeight);
    r.TextColor = IntProperty(f, PropTextColor);
    r.BackColor = IntProperty(f, PropBackColor);
    r.CharSet = static_cast<uint8_t>(IntProperty(f, PropCharSet));
    r.PitchAndFamily = static_cast<uint8_t>(IntProperty(f, PropPitch));
    r.Animation = static_cast<uint8_t>(IntProperty(f, PropAnimation));
    r.Weight = static_cast<uint16_t>(IntProperty(f, PropWeight));
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        r.FaceName = ToU16(families.first());
    }
    return r;
}

// A Qt format holding only the masked parts of the record.
QTextCharFormat ToQt(const TCharFormat& r) {
    QTextCharFormat f;
    // A masked effect is written whether it is on or off. Leaving it out when off would make the
    // later merge keep the old value, so bold could never be removed.
    if (r.Mask & CFM_BOLD) {
        f.setFontWeight((r.Effects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    }
    if (r.Mask & CFM_ITALIC) {
        f.setFontItalic((r.Effects & CFE_ITALIC) != 0);
    }
    if (r.Mask & CFM_UNDERLINE) {
        f.setFontUnderline((r.Effects & CFE_UNDERLINE) != 0);
    }
    if (r.Mask & CFM_STRIKEOUT) {
        f.setFontStrikeOut((r.Effects & CFE_STRIKEOUT) != 0);
    }
    if (r.Mask & CFM_IMPRINT) {
        f.setProperty(PropImprint, (r.Effects & CFE_IMPRINT) != 0);
    }
    // Subscript and superscript are one Qt property, so one mask covers both. Subscript wins if
    // both effect bits are set, and neither bit gives normal alignment.
    if (r.Mask & CFM_OFFSETS) {
        f.setVerticalAlignment((r.Effects & CFE_SUBSCRIPT)     ? QTextCharFormat::AlignSubScript
                               : (r.Effects & CFE_SUPERSCRIPT) ? QTextCharFormat::AlignSuperScript
                                                               : QTextCharFormat::AlignNormal);
    }
    if (r.Mask & CFM_SIZE) {
        f.setProperty(PropHeight, r.Height);
        // A height of 0 is recorded but sets no point size, so a merge leaves the size Qt already
        // shows. A height of 165 twips gives 165 / 20 = 8.25 points.
        if (r.Height > 0) {
            f.setFontPointSize(r.Height / 20.0);
        }
    }
    if (r.Mask & CFM_COLOR) {
        // The automatic flag is stored apart from the colour, so reading back can tell automatic
        // text from text that was given black explicitly.
        const bool automatic = (r.Effects & CFE_AUTOCOLOR) != 0;
        f.setProperty(PropAutoColor, automatic);
        f.setProperty(PropTextColor, r.TextColor);
        f.setForeground(automatic ? QBrush(Qt::black) : QBrush(ToQColor(r.TextColor)));
    }
    if (r.Mask & CFM_BACKCOLOR) {
        const bool automatic = (r.Effects & CFE_AUTOBACKCOLOR) != 0;
        f.setProperty(PropAutoBackColor, automatic);
        f.setProperty(PropBackColor, r.BackColor);
        // An automatic background is painted with no brush, which leaves whatever lies below the
        // text visible.
        f.setBackground(automatic ? QBrush(Qt::NoBrush) : QBrush(ToQColor(r.BackColor)));
    }
    if (r.Mask & CFM_CHARSET) {
        f.setProperty(PropCharSet, r.CharSet);
    }
    if (r.Mask & CFM_FACE) {
        // The family is cut to 31 UTF-16 units, the same limit SetName and AssignFont use. Pitch
        // belongs to the face mask, so setting a face also replaces the stored pitch.
        f.setFontFamilies(QStringList{ToQString(r.FaceName.substr(0, 31))});
        f.setProperty(PropPitch, r.PitchAndFamily);
    }
    if (r.Mask & CFM_ANIMATION) {
        f.setProperty(PropAnimation, r.Animation);
    }
    if (r.Mask & CFM_WEIGHT) {
        f.setProperty(PropWeight, r.Weight);
    }
    return f;
}

TParaFormat FromQt(const QTextBlockFormat& f) {
    TParaFormat r;
    r.Mask = 0xFFFFFFFF;
    r.Numbering = static_cast<uint16_t>(IntProperty(f, PropNumbering));
    r.NumberingStart = static_cast<uint16_t>(IntProperty(f, PropNumberingStart));
    r.NumberingStyle = static_cast<uint16_t>(IntProperty(f, PropNumberingStyle));
    r.StartIndent = IntProperty(f, PropStartIndent);
    r.RightIndent = IntProperty(f, PropRightIndent);
    r.Offset = IntProperty(f, PropOffset);
    r.Alignment = static_cast<uint16_t>(IntProperty(f, PropAlignment));
    const QList<QVariant> tabs = f.property(PropTabs).toList();
    // Reads at most 32 stops, matching the index range 0 to 31 that Tab and SetTab accept. Entries
    // past TabCount are not filled here.
    r.TabCount = static_cast<int16_t>(std::min<qsizetype>(tabs.size(), 32));
    for (int i = 0; i < r.TabCount; ++i) {
        r.Tabs[i] = tabs[i].toInt();
    }
    r.SpaceBefore = IntProperty(f, PropSpaceBefore);
    r.SpaceAfter = IntProperty(f, PropSpaceAfter);
    r.LineSpacing = IntProperty(f, PropLineSpacing);
    r.LineSpacingRule = static_cast<uint8_t>(IntProperty(f, PropLineSpacingRule));
    return r;
}

// Builds a block format with just the masked fields, meant for merging. Each value is stored in
// twips for reading back and, where Qt has a matching setting, also applied in units of 20 twips.
QTextBlockFormat ToQt(const TParaFormat& r) {
    QTextBlockFormat f;
    if (r.Mask & PFM_STARTINDENT) {
        f.setProperty(PropStartIndent, r.StartIndent);
    }
    if (r.Mask & PFM_OFFSET) {
        f.setProperty(PropOffset, r.Offset);
    }
    // Either mask bit recomputes both Qt values from both fields, so a caller must fill
    // StartIndent and Offset together. StartIndent is where the first line begins, and Offset is
    // how far later lines sit from it. With StartIndent 600 and Offset -200, the left margin is 20
    // and the first line is indented by another 10.
    if (r.Mask & (PFM_STARTINDENT | PFM_OFFSET)) {
        // Shown as points: the paragraph's left edge and its first line's indent.
        f.setLeftMargin((r.StartIndent + r.Offset) / 20.0);
        f.setTextIndent(-r.Offset / 20.0);
    }
    if (r.Mask & PFM_RIGHTINDENT) {
        f.setProperty(PropRightIndent, r.RightIndent);
        f.setRightMargin(r.RightIndent / 20.0);
    }
    if (r.Mask & PFM_ALIGNMENT) {
        f.setProperty(PropAlignment, r.Alignment);
        switch (r.Alignment) {
        case 2:
            // AlignAbsolute keeps left and right literal. Without it Qt would mirror them in
            // right-to-left paragraphs, on top of the swap SetParaFormat makes.
            f.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
            break;
        case 3:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case 4:
            f.setAlignment(Qt::AlignJustify);
            break;
        default:
            f.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
            break;
        }
    }
    if (r.Mask & PFM_TABSTOPS) {
        QList<QVariant> tabs;
        QList<QTextOption::Tab> positions;
        // The clamp turns a negative count into no stops. An empty list is still written, so a
        // merge with no stops clears the old ones.
        for (int i = 0; i < std::clamp<int>(r.TabCount, 0, 32); ++i) {
            tabs.append(r.Tabs[i]);
            // The low 24 bits of a stop are its position in twips; the full value, upper byte
            // included, is what goes into PropTabs. A low part of 720 becomes a stop at 36.
            positions.append(QTextOption::Tab((r.Tabs[i] & 0xFFFFFF) / 20.0, QTextOption::LeftTab));
        }
        f.setProperty(PropTabs, tabs);
        f.setTabPositions(positions);
    }
    if (r.Mask & PFM_NUMBERING) {
        f.setProperty(PropNumbering, r.Numbering);
    }
    if (r.Mask & PFM_NUMBERINGSTART) {
        f.setProperty(PropNumberingStart, r.NumberingStart);
    }
    if (r.Mask & PFM_NUMBERINGSTYLE) {
        f.setProperty(PropNumberingStyle, r.NumberingStyle);
    }
    if (r.Mask & PFM_SPACEBEFORE) {
        f.setProperty(PropSpaceBefore, r.SpaceBefore);
        f.setTopMargin(r.SpaceBefore / 20.0);
    }
    if (r.Mask & PFM_SPACEAFTER) {
        f.setProperty(PropSpaceAfter, r.SpaceAfter);
        f.setBottomMargin(r.SpaceAfter / 20.0);
    }
    if (r.Mask & PFM_LINESPACING) {
        f.setProperty(PropLineSpacing, r.LineSpacing);
        f.setProperty(PropLineSpacingRule, r.LineSpacingRule);
    }
    return f;
}

// Numbering 1 and any value without its own case show as a disc. Zero means no list and does not
// reach this function, because SetParaFormat tests for it first.
QTextListFormat::Style ListStyleOf(uint16_t numbering) {
    switch (numbering) {
    case 2:
        return QTextListFormat::ListDecimal;
    case 3:
        return QTextListFormat::ListLowerAlpha;
    case 4:
        return QTextListFormat::ListUpperAlpha;
    case 5:
        return QTextListFormat::ListLowerRoman;
    case 6:
        return QTextListFormat::ListUpperRoman;
    default:
        return QTextListFormat::ListDisc;
    }
}

} // namespace

// Holds the document together with what is needed to translate between text positions, used by the
// public methods, and document positions, used by Qt cursors.
struct TKivoCustomRichEdit::Impl {
    // Qt gives a document a margin by default; with 0, DrawToCanvas can place the text by its own
    // rectangle alone.
    Impl() { Document.setDocumentMargin(0); }

    QTextDocument Document;
    // The format SetText puts on new text. Scope 0 attributes read it and merge into it.
    QTextCharFormat DefaultFormat;
    // The text positions of the CR of each CR LF pair: the text counts the pair as two
    // characters, the document holds one paragraph break for it.
    std::vector<int32_t> PairedBreaks;

    // characterCount includes the final paragraph separator, so the last cursor position is one
    // less: "ab" counts 3 and gives 2.
    int32_t LastPosition() const { return std::max(0, Document.characterCount() - 1); }
    int32_t TextLength() const { return LastPosition() + static_cast<int32_t>(PairedBreaks.size()); }

    // The document position of a text position (one inside a CR LF pair gives the break).
    int32_t ToDocument(int32_t position) const {
        // Subtracts the pairs whose CR lies before the position. This needs PairedBreaks in
        // ascending order. For "a\r\nb" the list is {1}: position 1 stays 1, position 2 (the LF)
        // also becomes 1, and position 3 (the b) becomes 2.
        const auto before = std::lower_bound(PairedBreaks.begin(), PairedBreaks.end(), position);
        return position - static_cast<int32_t>(before - PairedBreaks.begin());
    }

    // Both ends are converted separately, because pairs inside the range shorten it in the
    // document. They are then clamped, since QTextCursor does not accept positions outside the
    // document. A negative length counts as empty.
    QTextCursor Selection(int32_t start, int32_t length) {
        QTextCursor cursor(&Document);
        const int32_t last = LastPosition();
        cursor.setPosition(std::clamp(ToDocument(start), 0, last));
        cursor.setPosition(std::clamp(ToDocument(start + std::max(length, 0)), 0, last),
                           QTextCursor::KeepAnchor);
        return cursor;
    }
};

// ---- TKivoCustomRichEdit -------------------------------------------------------------------

TKivoCustomRichEdit::TKivoCustomRichEdit()
    : impl_(std::make_unique<Impl>()), fSelectionAttributes(std::make_unique<TKivoTextAttributes>(*this, 1)),
      fDefaultAttributes(std::make_unique<TKivoTextAttributes>(*this, 0)),
      fWordAttributes(std::make_unique<TKivoTextAttributes>(*this, 2)),
      fParagraphAttributes(std::make_unique<TKivoParaAttributes>(*this)) {}

// Defaulted here because deleting the unique_ptr to Impl needs the complete type, which exists in
// this source file.
TKivoCustomRichEdit::~TKivoCustomRichEdit() = default;

// Replaces the whole text, gives it the default format and resets the selection. The pairs are
// collected from the original text, before line breaks are normalised.
void TKivoCustomRichEdit::SetText(const std::u16string& text) {
    impl_->PairedBreaks.clear();
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'\r' && text[i + 1] == u'\n') {
            impl_->PairedBreaks.push_back(static_cast<int32_t>(i));
            ++i;
        }
    }
    QString plain = ToQString(text);
    // Pairs must be replaced before single CRs; the other way round, each pair would turn into two
    // paragraph breaks.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QChar(u'\r'), QChar(u'\n'));
    impl_->Document.setPlainText(plain);
    QTextCursor all(&impl_->Document);
    all.select(QTextCursor::Document);
    // setPlainText brings in bare text, so the default format has to be applied again over all of
    // it.
    all.setCharFormat(impl_->DefaultFormat);
    fSelStart = 0;
    fSelLength = 0;
}

std::u16string TKivoCustomRichEdit::Text() const {
    std::u16string text = ToU16(impl_->Document.toPlainText());
    // The CR of each pair goes back before its break, from the last so that earlier places hold.
    const std::vector<int32_t>& pairs = impl_->PairedBreaks;
    // pairs[j] is a position in the full text, where j earlier CRs also stand; none of those is
    // back yet, so j is subtracted. For "a\r\nb\r\nc" the pairs are {1, 4}: the second CR goes in
    // at 4 - 1 = 3, then the first at 1.
    for (size_t j = pairs.size(); j-- > 0;) {
        const size_t at = static_cast<size_t>(pairs[j]) - j;
        // Inserts only where a break still stands. The document can be changed through Document()
        // without the pair list following, and a CR must not land in the middle of a line.
        if (at < text.size() && text[at] == u'\n') {
            text.insert(at, 1, u'\r');
        }
    }
    return text;
}

int32_t TKivoCustomRichEdit::TextLength() const {
    return impl_->TextLength();
}

// Clears the length as well, so a caller setting both must set the start first and the length
// second.
void TKivoCustomRichEdit::SetSelStart(int32_t start) {
    fSelStart = std::clamp(start, 0, TextLength());
    fSelLength = 0;
}

void TKivoCustomRichEdit::SetSelLength(int32_t length) {
    // The upper limit depends on the current start, which keeps start plus length within the text.
    fSelLength = std::clamp(length, 0, TextLength() - fSelStart);
}

void TKivoCustomRichEdit::SelectAll() {
    fSelStart = 0;
    fSelLength = TextLength();
}

std::string TKivoCustomRichEdit::FontName() const {
    return impl_->Document.defaultFont().family().toStdString();
}

// Changes the document's default font, which shows wherever a character format names no family of
// its own.
void TKivoCustomRichEdit::SetFontName(std::string_view name) {
    QFont font = impl_->Document.defaultFont();
    font.setFamilies(QStringList{QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))});
    impl_->Document.setDefaultFont(font);
}

void TKivoCustomRichEdit::EnableJustify() {
    fJustify = true;
}

// Lays the text out to the rectangle's width, paints it into a transparent image the size of the
// canvas and blends that onto the canvas pixel by pixel. Positions are worked out in twips, 15 to
// a pixel at 96 pixels per inch: a Left of 10 gives 11 * 15 = 165.
void TKivoCustomRichEdit::DrawToCanvas(const TRect& rect, TCairoCanvas& canvas, int vAlign) {
    constexpr int64_t P = 96; // pixels per inch
    const auto twips = [](int64_t pixels) { return pixels * 1440 / P; };
    const auto pixels = [](int64_t twips) { return static_cast<double>(twips) * P / 1440.0; };
    const int64_t left = twips(rect.Left + 1);
    const int64_t t0 = twips(rect.Top + 1);
    const int64_t right = twips(rect.Right - 1);
    const int64_t b0 = twips(rect.Bottom - 3);
    // Leaves before the document's text width is touched, so there is nothing to restore on this
    // path.
    if (right <= left) {
        return;
    }
    QTextDocument& document = impl_->Document;
    // The layout width is changed just for this drawing and put back afterwards, as the document
    // is shared with the rest of the edit.
    const qreal keptWidth = document.textWidth();
    document.setTextWidth(pixels(right - left));
    const int64_t laidOut = static_cast<int64_t>(document.size().height() * 1440.0 / P);
    const int64_t free = (b0 - t0) - laidOut;
    int64_t top = t0;
    // 1 centres the text, 2 puts it at the bottom with a gap of 5 twips, and other values keep it
    // at the top. With t0 15, b0 1500 and a laid-out height of 300, centring gives 15 + 1185 / 2 =
    // 607 and bottom gives 1195.
    if (vAlign == 1) {
        top = t0 + free / 2;
    } else if (vAlign == 2) {
        top = b0 - laidOut - 5;
    }
    QImage image(canvas.Width(), canvas.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        // The clip is set before the translation, so it is given in image coordinates, while the
        // document draws from its own origin.
        painter.setClipRect(QRectF(pixels(left), pixels(top), pixels(right - left), pixels(b0 - top)));
        painter.translate(pixels(left), pixels(top));
        document.drawContents(&painter);
    }
    document.setTextWidth(keptWidth);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = row[x];
            const int alpha = qAlpha(pixel);
            // Untouched pixels are skipped, so the canvas is read and written only where text or
            // its background was painted.
            if (alpha == 0) {
                continue;
            }
            // Premultiplied colour over what the canvas holds.
            const uint32_t below = static_cast<uint32_t>(canvas.PixelAt(x, y));
            const auto blend = [&](int channel, int shift) {
                const int under = static_cast<int>((below >> shift) & 0xFF);
                // The source channel already contains its alpha, so only the pixel below is
                // scaled. With channel 128, alpha 128 and 100 below, the result is 128 + 100 * 127
                // / 255 = 177. Canvas colours hold red in the low byte, hence the shifts 0, 8 and
                // 16.
                return static_cast<uint32_t>(std::clamp(channel + under * (255 - alpha) / 255, 0, 255))
                       << shift;
            };
            canvas.SetPixel(x, y,
                            static_cast<TColor>(blend(qRed(pixel), 0) | blend(qGreen(pixel), 8) |
                                                blend(qBlue(pixel), 16)));
        }
    }
}

QTextDocument& TKivoCustomRichEdit::Document() {
    return impl_->Document;
}

// ---- TKivoTextAttributes -------------------------------------------------------------------

TKivoTextAttributes::TKivoTextAttributes(TKivoCustomRichEdit& edit, uint8_t scope)
    : fEdit(edit), fScope(scope) {}

TCharFormat TKivoTextAttributes::GetCharFormat() const {
    auto& impl = *fEdit.impl_;
    if (fScope == 0) {
        return FromQt(impl.DefaultFormat);
    }
    QTextCursor cursor(&impl.Document);
    // QTextCursor::charFormat describes the character before the cursor, so one is added to read
    // the character at the selection start. At the end of the text the position is held at the
    // last valid one.
    cursor.setPosition(std::min(impl.ToDocument(fEdit.SelStart()) + 1, impl.LastPosition()));
    return FromQt(cursor.charFormat());
}

// Merges the masked fields into the range that the scope selects; fields outside the mask keep
// their values. All setters of this class end up here.
void TKivoTextAttributes::SetCharFormat(const TCharFormat& format) {
    auto& impl = *fEdit.impl_;
    const QTextCharFormat change = ToQt(format);
    if (fScope == 0) {
        // Defaults go to two places: the stored format, for text set later, and the whole of the
        // current text.
        impl.DefaultFormat.merge(change);
        QTextCursor all(&impl.Document);
        all.select(QTextCursor::Document);
        all.mergeCharFormat(change);
        return;
    }
    QTextCursor cursor = impl.Selection(fEdit.SelStart(), fEdit.SelLength());
    if (fScope == 2) {
        // The end is remembered before the cursor collapses to its start. The anchor then moves
        // back to the start of the first word, and the position is carried out to the end of the
        // last one.
        const int end = cursor.selectionEnd();
        cursor.setPosition(cursor.selectionStart());
        cursor.movePosition(QTextCursor::StartOfWord);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
    }
    cursor.mergeCharFormat(change);
}

int32_t TKivoTextAttributes::Size() const {
    // Twips to points with the fraction dropped: a height of 165, set as 8.25 points by
    // AssignFont, reads as 8.
    return GetCharFormat().Height / 20;
}

void TKivoTextAttributes::SetSize(int32_t points) {
    TCharFormat f;
    f.Mask = CFM_SIZE;
    f.Height = points * 20;
    SetCharFormat(f);
}

int32_t TKivoTextAttributes::Color() const {
    const TCharFormat f = GetCharFormat();
    return (f.Effects & CFE_AUTOCOLOR) ? clWindowText : f.TextColor;
}

void TKivoTextAttributes::SetColor(int32_t color) {
    TCharFormat f;
    f.Mask = CFM_COLOR;
    // Both the window text colour and the default colour mean automatic, and Color reports either
    // as clWindowText.
    if (color == clWindowText || color == clDefault) {
        f.Effects = CFE_AUTOCOLOR;
    } else {
        f.TextColor = ColorToRGB(color);
    }
    SetCharFormat(f);
}

int32_t TKivoTextAttributes::BackColor() const {
    const TCharFormat f = GetCharFormat();
    return (f.Effects & CFE_AUTOBACKCOLOR) ? clWindow : f.BackColor;
}

void TKivoTextAttributes::SetBackColor(int32_t color) {
    TCharFormat f;
    f.Mask = CFM_BACKCOLOR;
    if (color == clWindow || color == clDefault) {
        f.Effects = CFE_AUTOBACKCOLOR;
    } else {
        f.BackColor = ColorToRGB(color);
    }
    SetCharFormat(f);
}

uint8_t TKivoTextAttributes::Charset() const {
    return GetCharFormat().CharSet;
}

void TKivoTextAttributes::SetCharset(uint8_t charset) {
    TCharFormat f;
    f.Mask = CFM_CHARSET;
    f.CharSet = charset;
    SetCharFormat(f);
}

std::string TKivoTextAttributes::Name() const {
    const std::u16string face = GetCharFormat().FaceName;
    return QString::fromUtf16(face.data(), static_cast<qsizetype>(face.size())).toStdString();
}

void TKivoTextAttributes::SetName(std::string_view name) {
    TCharFormat f;
    f.Mask = CFM_FACE | CFM_ANIMATION;
    f.FaceName = Utf8ToU16(name).substr(0, 31);
    // Stores the cached index with the face, so the cache must be current before this is called;
    // SetFontIndex sets it first for that reason. FontIndex can then return a non-zero value
    // without a name lookup.
    f.Animation = static_cast<uint8_t>(CachedFontIndex & 0xFF);
    SetCharFormat(f);
}

bool TKivoTextAttributes::MergeField() const {
    return HasEffect(CFE_IMPRINT);
}

void TKivoTextAttributes::SetMergeField(bool on) {
    SetEffect(CFE_IMPRINT, on);
}

uint8_t TKivoTextAttributes::Style() const {
    const TCharFormat f = GetCharFormat();
    return static_cast<uint8_t>(f.Effects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT));
}

void TKivoTextAttributes::SetStyle(uint8_t style) {
    TCharFormat f;
    f.Mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // The low four bits of the style are used directly as effect bits. All four are in the mask,
    // so a style of 0 switches every one of them off.
    f.Effects = style & 0x0F;
    SetCharFormat(f);
}

uint8_t TKivoTextAttributes::VerticalOffset() const {
    const TCharFormat f = GetCharFormat();
    return (f.Effects & CFE_SUBSCRIPT) ? 1 : (f.Effects & CFE_SUPERSCRIPT) ? 2 : 0;
}

void TKivoTextAttributes::SetVerticalOffset(uint8_t offset) {
    TCharFormat f;
    f.Mask = CFM_OFFSETS;
    // 1 is subscript, 2 is superscript, and anything else returns the text to the baseline,
    // because the mask covers both effects.
    f.Effects = offset == 1 ? CFE_SUBSCRIPT : offset == 2 ? CFE_SUPERSCRIPT : 0;
    SetCharFormat(f);
}

uint8_t TKivoTextAttributes::Pitch() const {
    // Only the low two bits hold the pitch. Their value 3 reads as 0.
    const int pitch = GetCharFormat().PitchAndFamily & 3;
    return pitch == 1 ? 1 : pitch == 2 ? 2 : 0;
}

int32_t TKivoTextAttributes::FontIndex() {
    const TCharFormat f = GetCharFormat();
    int32_t index = f.Animation;
    // A stored 0 may mean index 0 or no index at all, so it is settled by looking the face name
    // up. The result is also cached for the next SetName, which is why this getter is not const.
    if (fEdit.WebFonts != nullptr && f.Animation == 0) {
        index = fEdit.WebFonts->IndexOfFontName(Name());
    }
    CachedFontIndex = index;
    return index;
}

void TKivoTextAttributes::SetFontIndex(int32_t index) {
    CachedFontIndex = index;
    // An index of -1 is cached but leaves the text's font as it is. Without a WebFonts list there
    // is no family to look up, so nothing is applied either.
    if (fEdit.WebFonts != nullptr && index != -1) {
        SetName(FirstInstalledFont(fEdit.WebFonts->GetFamily(index)));
    }
}

void TKivoTextAttributes::AssignFont(const TCanvasFont& font) {
    TCharFormat f;
    // Underline and strikeout are in the mask although the effects below never set them, so
    // assigning a font clears both.
    f.Mask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE |
             CFM_CHARSET | CFM_WEIGHT;
    f.Effects = (font.Bold ? CFE_BOLD : 0) | (font.Italic ? CFE_ITALIC : 0);
    // Rounded to the nearest twip, so fractional sizes survive in the record: 8.25 becomes 165.
    f.Height = static_cast<int32_t>(std::lround(font.Size * 20));
    if (font.Color == clWindowText || font.Color == clDefault) {
        f.Effects |= CFE_AUTOCOLOR;
    } else {
        f.TextColor = ColorToRGB(font.Color);
    }
    f.PitchAndFamily = 2; // variable
    f.FaceName = Utf8ToU16(font.Name).substr(0, 31);
    f.Weight = font.Bold ? 700 : 400;
    SetCharFormat(f);
}

void TKivoTextAttributes::AssignTo(TCanvasFont& font) const {
    const TCharFormat f = GetCharFormat();
    font.Color = (f.Effects & CFE_AUTOCOLOR) ? clWindowText : f.TextColor;
    font.Name = Name();
    font.Bold = (f.Effects & CFE_BOLD) != 0;
    font.Italic = (f.Effects & CFE_ITALIC) != 0;
    font.Size = f.Height / 20;
}

bool TKivoTextAttributes::HasEffect(uint32_t bits) const {
    return (GetCharFormat().Effects & bits) != 0;
}

void TKivoTextAttributes::SetEffect(uint32_t bits, bool on) {
    TCharFormat f;
    // The same bits serve as mask and as value, which relies on an effect sharing its bit with its
    // mask constant. When switching off, the mask still names the effect, so it is cleared and not
    // merely left alone.
    f.Mask = bits;
    f.Effects = on ? bits : 0;
    SetCharFormat(f);
}

void TKivoTextAttributes::Assign(const TKivoTextAttributes& source) {
    // The record that was read has its whole mask set, so every field of the source is written,
    // including those at their defaults.
    SetCharFormat(source.GetCharFormat());
}

// ---- TKivoParaAttributes -------------------------------------------------------------------

TKivoParaAttributes::TKivoParaAttributes(TKivoCustomRichEdit& edit) : fEdit(edit) {}

TParaFormat TKivoParaAttributes::GetParaFormat() const {
    auto& impl = *fEdit.impl_;
    QTextCursor cursor(&impl.Document);
    cursor.setPosition(std::min(impl.ToDocument(fEdit.SelStart()), impl.LastPosition()));
    return FromQt(cursor.blockFormat());
}

void TKivoParaAttributes::SetParaFormat(const TParaFormat& format) {
    TParaFormat sent = format;
    // Left (1) and right (2) trade places in a right-to-left edit, on a copy of the caller's
    // record. Centred (3) and justified (4) pass unchanged.
    if (fEdit.RightToLeft && (sent.Mask & PFM_ALIGNMENT)) {
        if (sent.Alignment == 1) {
            sent.Alignment = 2;
        } else if (sent.Alignment == 2) {
            sent.Alignment = 1;
        }
    }
    auto& impl = *fEdit.impl_;
    QTextCursor cursor = impl.Selection(fEdit.SelStart(), fEdit.SelLength());
    cursor.mergeBlockFormat(ToQt(sent));
    // Everything below concerns the visible list alone; other format changes must not disturb the
    // list a paragraph already belongs to.
    if (!(sent.Mask & PFM_NUMBERING)) {
        return;
    }
    // The numbering shows as a Qt list over the selected paragraphs.
    QTextBlock block = impl.Document.findBlock(cursor.selectionStart());
    // The last block is compared after it has been handled, so the range includes it. With an
    // empty selection both blocks are the same, and one paragraph is processed.
    const QTextBlock last = impl.Document.findBlock(cursor.selectionEnd());
    QTextList* list = nullptr;
    while (block.isValid()) {
        // A paragraph leaves its old list first, so a change of numbering does not leave it in a
        // list with the former style.
        if (QTextList* current = block.textList()) {
            current->remove(block);
        }
        if (sent.Numbering != 0) {
            // The first paragraph creates the list and the others join it, so the selection counts
            // through as one list and does not restart at each paragraph.
            if (list == nullptr) {
                QTextCursor at(block);
                QTextListFormat listFormat;
                listFormat.setStyle(ListStyleOf(sent.Numbering));
                list = at.createList(listFormat);
            } else {
                list->add(block);
            }
        } else {
            QTextCursor at(block);
            // setBlockFormat replaces the whole format, so it starts from the current one to keep
            // indents and alignment. Object index -1 cuts the tie to any list.
            QTextBlockFormat plain = at.blockFormat();
            plain.setObjectIndex(-1);
            at.setBlockFormat(plain);
        }
        if (block == last) {
            break;
        }
        block = block.next();
    }
}

uint8_t TKivoParaAttributes::Alignment() const {
    return static_cast<uint8_t>(GetParaFormat().Alignment - 1);
}

void TKivoParaAttributes::SetAlignment(uint8_t alignment) {
    if (alignment == 3) {
        fEdit.EnableJustify();
    }
    TParaFormat f;
    f.Mask = PFM_ALIGNMENT;
    // Attribute values 0 to 3 are stored as 1 to 4, so justified comes in as 3 and is stored as 4.
    // Alignment subtracts the one again.
    f.Alignment = static_cast<uint16_t>(alignment + 1);
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::FirstIndent() const {
    return -GetParaFormat().Offset / 20;
}

void TKivoParaAttributes::SetFirstIndent(int32_t points) {
    TParaFormat f;
    f.Mask = PFM_STARTINDENT | PFM_OFFSET;
    // StartIndent is the sum of both indents, so the left indent is read and written back with the
    // new value. With a left indent of 20, setting 10 stores StartIndent 600 and Offset -200, and
    // LeftIndent still gives 400 / 20 = 20.
    f.StartIndent = (points + LeftIndent()) * 20;
    f.Offset = -points * 20;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::LeftIndent() const {
    const TParaFormat f = GetParaFormat();
    return (f.StartIndent + f.Offset) / 20;
}

void TKivoParaAttributes::SetLeftIndent(int32_t points) {
    // The first-line indent is relative to the left one and must be carried over. With a first
    // indent of 10, setting 30 stores StartIndent 800 and Offset -200.
    const int32_t first = FirstIndent();
    TParaFormat f;
    f.Mask = PFM_STARTINDENT | PFM_OFFSET;
    f.StartIndent = (points + first) * 20;
    f.Offset = -first * 20;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::RightIndent() const {
    return GetParaFormat().RightIndent / 20;
}

void TKivoParaAttributes::SetRightIndent(int32_t points) {
    TParaFormat f;
    f.Mask = PFM_RIGHTINDENT;
    f.RightIndent = points * 20;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::LineSpacing() const {
    return GetParaFormat().LineSpacing / 20;
}

void TKivoParaAttributes::SetLineSpacing(int32_t points) {
    // The spacing mask covers amount and rule together, so the current record is read first to
    // preserve the rule. The mask is then narrowed, or every other paragraph field would be
    // written back too.
    TParaFormat f = GetParaFormat();
    f.Mask = PFM_LINESPACING;
    f.LineSpacing = points * 20;
    SetParaFormat(f);
}

uint8_t TKivoParaAttributes::LineSpacingRule() const {
    return GetParaFormat().LineSpacingRule;
}

void TKivoParaAttributes::SetLineSpacingRule(uint8_t rule) {
    TParaFormat f = GetParaFormat();
    f.Mask = PFM_LINESPACING;
    f.LineSpacingRule = rule;
    // Like SetLineSpacing, this starts from the current record, here so that the amount is kept.
    SetParaFormat(f);
}

uint8_t TKivoParaAttributes::Numbering() const {
    return static_cast<uint8_t>(GetParaFormat().Numbering & 0xFF);
}

void TKivoParaAttributes::SetNumbering(uint8_t numbering) {
    // Turning numbering off also takes the left indent back to 0, while turning it on guarantees
    // at least 10 points for the marker. A caller that wants another indent must set it after this
    // call.
    if (numbering == 0) {
        SetLeftIndent(0);
    } else if (LeftIndent() < 10) {
        SetLeftIndent(10);
    }
    TParaFormat f;
    f.Mask = PFM_NUMBERING;
    f.Numbering = numbering;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::NumberingStart() const {
    return GetParaFormat().NumberingStart;
}

void TKivoParaAttributes::SetNumberingStart(int32_t start) {
    TParaFormat f;
    f.Mask = PFM_NUMBERINGSTART;
    f.NumberingStart = static_cast<uint16_t>(start);
    SetParaFormat(f);
}

void TKivoParaAttributes::SetNumberingStyle(uint8_t style) {
    TParaFormat f;
    f.Mask = PFM_NUMBERINGSTYLE;
    f.NumberingStyle = NumberingStyles[style & 3];
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::SpaceBefore() const {
    return GetParaFormat().SpaceBefore / 20;
}

void TKivoParaAttributes::SetSpaceBefore(int32_t points) {
    TParaFormat f;
    f.Mask = PFM_SPACEBEFORE;
    f.SpaceBefore = points * 20;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::SpaceAfter() const {
    return GetParaFormat().SpaceAfter / 20;
}

void TKivoParaAttributes::SetSpaceAfter(int32_t points) {
    TParaFormat f;
    f.Mask = PFM_SPACEAFTER;
    f.SpaceAfter = points * 20;
    SetParaFormat(f);
}

int32_t TKivoParaAttributes::Tab(int index) const {
    if (index < 0 || index > 31) {
        return 0;
    }
    // The upper byte of a stop is not part of its position and is masked off before the conversion
    // to points.
    return (GetParaFormat().Tabs[index] & 0xFFFFFF) / 20;
}

void TKivoParaAttributes::SetTab(int index, int32_t points) {
    if (index < 0 || index > 31) {
        return;
    }
    TParaFormat f = GetParaFormat();
    f.Mask = PFM_TABSTOPS;
    // Setting a stop beyond the count fills the gap with zeros, since the record read back fills
    // only TabCount entries. With one stop present, setting index 2 clears entries 1 and 2 and
    // raises the count to 3.
    if (index >= f.TabCount) {
        for (int i = std::max<int>(f.TabCount, 0); i <= index; ++i) {
            f.Tabs[i] = 0;
        }
        f.TabCount = static_cast<int16_t>(index + 1);
    }
    // Only the low 24 bits are replaced; the upper byte of an existing stop is kept. 36 points are
    // stored as 720.
    f.Tabs[index] = static_cast<int32_t>((static_cast<uint32_t>(f.Tabs[index]) & 0xFF000000U) |
                                         (static_cast<uint32_t>(points * 20) & 0xFFFFFFU));
    SetParaFormat(f);
}

void TKivoParaAttributes::Assign(const TKivoParaAttributes& source) {
    SetParaFormat(source.GetParaFormat());
}

// ---- Transfer ------------------------------------------------------------------------------

void AssignFromRichEdit(TRawTextAttributes& target, TKivoTextAttributes& source) {
    target.FontIndex = source.FontIndex();
    target.Size = source.Size();
    target.Color = source.Color();
    target.BackColor = source.BackColor();
    const TCharFormat format = source.GetCharFormat();
    uint8_t style = 0;
    if (format.Effects & CFE_BOLD) {
        style |= AttributeBit(tsbBold);
    }
    if (format.Effects & CFE_ITALIC) {
        style |= AttributeBit(tsbItalic);
    }
    if (format.Effects & CFE_UNDERLINE) {
        style |= AttributeBit(tsbUnderline);
    }
    if (format.Effects & CFE_STRIKEOUT) {
        style |= AttributeBit(tsbLineThrough);
    }
    const uint8_t offset = source.VerticalOffset();
    if (offset == 1) {
        style |= AttributeBit(tsbSubscript);
    } else if (offset == 2) {
        style |= AttributeBit(tsbSuperscript);
    }
    target.Style = style;
    target.MergeField = source.MergeField();
    // No link field is filled above, so the three link bits are passed separately from the
    // attributes being marked as set.
    target.SetAll(true,
                  AttributeBit(tabLinkUrl) | AttributeBit(tabLinkTarget) | AttributeBit(tabLinkOnClick));
}

// Applies only the attributes marked as set, each through its own setter, so the rest of the
// target's formatting stays.
void AssignToRichEdit(const TRawTextAttributes& source, TKivoTextAttributes& target) {
    if (source.IsSet(tabFont)) {
        target.SetFontIndex(source.FontIndex);
    }
    if (source.IsSet(tabSize)) {
        target.SetSize(source.Size);
    }
    if (source.IsSet(tabColor)) {
        target.SetColor(source.Color);
    }
    if (source.IsSet(tabBackColor)) {
        target.SetBackColor(source.BackColor);
    }
    if (source.IsSet(tabMergeField)) {
        target.SetMergeField(source.MergeField);
    }
    if (!source.IsSet(tabStyle)) {
        return;
    }
    // StyleMask names the styles the source decides on. A style outside it is left as it is in the
    // text, while one inside it is switched on or off.
    const auto inMask = [&source](TTextStyleBit bit) { return (source.StyleMask & AttributeBit(bit)) != 0; };
    const struct {
        TTextStyleBit Bit;
        uint32_t Effect;
    } styles[] = {{tsbBold, CFE_BOLD},
                  {tsbItalic, CFE_ITALIC},
                  {tsbUnderline, CFE_UNDERLINE},
                  {tsbLineThrough, CFE_STRIKEOUT}};
    for (const auto& s : styles) {
        if (inMask(s.Bit)) {
            target.SetEffect(s.Effect, source.HasStyle(s.Bit));
        }
    }
    if (inMask(tsbSubscript) || inMask(tsbSuperscript)) {
        // Both offsets share one property, so it is reset first and then raised. If the source has
        // both styles, superscript is written last and wins.
        target.SetVerticalOffset(0);
        if (source.HasStyle(tsbSubscript)) {
            target.SetVerticalOffset(1);
        }
        if (source.HasStyle(tsbSuperscript)) {
            target.SetVerticalOffset(2);
        }
    }
}

void AssignFromRichEdit(TRawParaAttributes& target, TKivoParaAttributes& source) {
    target.LeftIndent = source.LeftIndent();
    target.FirstIndent = source.FirstIndent();
    target.Alignment = source.Alignment();
    target.RightIndent = source.RightIndent();
    target.LineSpacing = source.LineSpacing();
    target.LineSpacingRule = source.LineSpacingRule();
    target.Numbering = source.Numbering();
    target.NumberingStart = source.NumberingStart();
    target.SpaceBefore = source.SpaceBefore();
    target.SpaceAfter = source.SpaceAfter();
    target.SetAll(true);
}

void AssignToRichEdit(const TRawParaAttributes& source, TKivoParaAttributes& target) {
    // Remembered up front because SetNumbering changes the left indent. The value is written back
    // at the very end, replaced by the source's own if that is set. A target at 4 that gets
    // numbering goes to 10 on the way and ends at 4 again.
    int32_t left = target.LeftIndent();
    if (source.IsSet(pabFirstIndent)) {
        target.SetFirstIndent(source.FirstIndent);
    }
    if (source.IsSet(pabAlignment)) {
        target.SetAlignment(source.Alignment);
    }
    if (source.IsSet(pabRightIndent)) {
        target.SetRightIndent(source.RightIndent);
    }
    if (source.IsSet(pabLineSpacing)) {
        target.SetLineSpacing(source.LineSpacing);
    }
    if (source.IsSet(pabLineSpacingRule)) {
        target.SetLineSpacingRule(source.LineSpacingRule);
    }
    if (source.IsSet(pabNumberingStart)) {
        target.SetNumberingStart(source.NumberingStart);
    }
    if (source.IsSet(pabNumbering)) {
        target.SetNumbering(source.Numbering);
    }
    // Applied whether or not the source sets any numbering; index 1 picks 0x0200 from
    // NumberingStyles.
    target.SetNumberingStyle(1);
    if (source.IsSet(pabSpaceBefore)) {
        target.SetSpaceBefore(source.SpaceBefore);
    }
    if (source.IsSet(pabSpaceAfter)) {
        target.SetSpaceAfter(source.SpaceAfter);
    }
    if (source.IsSet(pabLeftIndent)) {
        left = source.LeftIndent;
    }
    target.SetLeftIndent(left);
}

// Formats the text the edit already holds: nothing here sets the text, so run positions must refer
// to what is in the edit. The runs are reached by moving the selection, which is saved first and
// restored at the end.
void LoadIntoRichEdit(const TFormattedText& text, TKivoCustomRichEdit& edit, std::string_view fontStack) {
    edit.HideSelection = true;
    const int32_t selStart = edit.SelStart();
    const int32_t selLength = edit.SelLength();
    const bool enabled = edit.Enabled;
    edit.Enabled = false;
    const std::string stack(fontStack);
    // A blank font stack leaves the edit's font name unchanged.
    if (!QString::fromUtf8(stack.data(), static_cast<qsizetype>(stack.size())).trimmed().isEmpty()) {
        edit.SetFontName(FirstInstalledFont(stack));
    }
    // Defaults are laid over the whole text before the runs, so that a run's own attributes
    // override them.
    if (text.DefaultTextAttributes != nullptr || text.DefaultParaAttributes != nullptr) {
        edit.SetSelStart(0);
        edit.SelectAll();
        if (text.DefaultTextAttributes != nullptr) {
            AssignToRichEdit(*text.DefaultTextAttributes, edit.SelectionAttributes());
        }
        if (text.DefaultParaAttributes != nullptr) {
            AssignToRichEdit(*text.DefaultParaAttributes, edit.ParagraphAttributes());
        }
    }
    for (int p = 0; p < text.ParagraphCount(); ++p) {
        const TParagraph& paragraph = text.ParagraphAt(p);
        for (int r = 0; r < paragraph.RunCount(); ++r) {
            const TTextRun& run = paragraph.RunAt(r);
            // Run positions count a CR LF pair as two characters, as the edit's selection does;
            // the conversion to document positions happens in Impl::Selection.
            edit.SetSelStart(run.Start);
            edit.SetSelLength(run.Length);
            // Paragraph attributes reach the paragraphs that the run's selection touches, and they
            // are applied again with each run of the paragraph.
            AssignToRichEdit(paragraph.Attributes(), edit.ParagraphAttributes());
            AssignToRichEdit(run.Attributes(), edit.SelectionAttributes());
        }
    }
    edit.Enabled = enabled;
    edit.HideSelection = false;
    // The start has to be restored before the length, because setting the start clears the length.
    edit.SetSelStart(selStart);
    edit.SetSelLength(selLength);
}

void ShowTextInRichEdit(TKivoCustomRichEdit& edit, TTextAttributeBase& textAttribute,
                        std::string_view language) {
    // Goes to the defaults, which changes both the stored default format and all text now in the
    // edit.
    AssignToRichEdit(textAttribute.CharacterDefaults(), edit.DefaultAttributes());
    TFormattedText* text = textAttribute.FormattedText().FindText(language) != nullptr
                               ? textAttribute.FormattedText().GetText(language)
                               : nullptr;
    if (text != nullptr) {
        // The text is given the addresses of the attribute's defaults, not copies, and this
        // function does not reset them afterwards. The attribute must therefore outlive any later
        // use of those pointers.
        text->DefaultTextAttributes = &textAttribute.CharacterDefaults();
        text->DefaultParaAttributes = &textAttribute.ParagraphDefaults();
        LoadIntoRichEdit(*text, edit, "");
    } else {
        // With no text for the language, only the paragraph defaults are applied, to the
        // paragraphs of the current selection.
        AssignToRichEdit(textAttribute.ParagraphDefaults(), edit.ParagraphAttributes());
    }
}

} // namespace oxbrow
