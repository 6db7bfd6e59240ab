/*
 * Creates campaign messages, moves them to and from their stored forms and brings old e-mails up
 * to date. A stored e-mail is a run of properties followed by the body page and the formatted
 * body, and the readers must take these in the order the writers put them. Each reader decodes
 * into locals first and assigns the members at the end. An e-mail stored without the BF flag takes
 * a second path: its formatted body is built from the plain lines, the merge-field tokens in it
 * are marked, and the texts of its page are rebuilt. An SMS has no page and no such upgrade.
 */
#include "respondents/CampaignMessages.h"

#include <vector>

#include "Commun/Exception.h"
#include "Commun/Multilangues.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"
#include "items/DrawingItem.h"
#include "styling/FormattedText.h"
#include "styling/LayoutAttributes.h"
#include "styling/RawAttributes.h"
#include "styling/TextAttributes.h"
#include "survey/LogicPageViews.h"

namespace oxbrow {

namespace {

// Fills 3 + 100 + 4 = 107 entries, which must equal MergeFieldTokenCount because the index is not
// checked. Field n lands at index n + 2, so "#flfcField1#" is at 3 and "#OptOutURL#" at 106.
// MarkMergeFields picks its special styles by the first and last positions, so a new token belongs
// between them.
std::array<std::string, MergeFieldTokenCount> BuildMergeFieldTokens() {
    std::array<std::string, MergeFieldTokenCount> tokens;
    size_t next = 0;
    tokens[next++] = "#flfcLink#";
    tokens[next++] = "#flfcSurName#";
    tokens[next++] = "#flfcFirstName#";
    for (int field = 1; field <= 100; ++field)
        tokens[next++] = "#flfcField" + std::to_string(field) + "#";
    tokens[next++] = "#login#";
    tokens[next++] = "#password#";
    tokens[next++] = "#url#";
    tokens[next++] = "#OptOutURL#";
    return tokens;
}

// An empty page item when the page class is known (a stored body page is read into it);
// otherwise none.
std::unique_ptr<TDrawingItem> BarePageItem() {
    if (FindModelClass("TPageItem") == nullptr)
        return nullptr;
    std::unique_ptr<TModelObject> object = CreateModelObject("TPageItem");
    auto* page = dynamic_cast<TDrawingItem*>(object.get());
    if (page == nullptr)
        return nullptr;
    // Ownership passes from the model pointer to the drawing-item pointer. The release comes after
    // the cast check, so an object of another class is still freed on the early return above.
    object.release();
    return std::unique_ptr<TDrawingItem>(page);
}

// The page format of a new e-mail body: one top container of 620 by 520 pixels.
constexpr int32_t BodyPageFormat = 2;

// A new body page when the page class is known: a page of the body's page format holding its
// empty top container (a bare page while no page maker is installed); otherwise none.
std::unique_ptr<TDrawingItem> NewBodyPage() {
    if (FindModelClass("TPageItem") == nullptr)
        return nullptr;
    if (HasLogicPageItemMaker())
        return CreateLogicPageItem(BodyPageFormat, false);
    return BarePageItem();
}

// A body page that is read must be of the page class.
std::unique_ptr<TDrawingItem> RequireBodyPage() {
    // Throws where NewBodyPage would return none: the page's data come next in the stream and have
    // to be consumed before the formatted body behind them can be read.
    std::unique_ptr<TDrawingItem> page = BarePageItem();
    if (page == nullptr)
        throw Exception("E-mail body page class TPageItem is not available");
    return page;
}

// The formatted body of a message stored before formatted bodies existed.
void BuildLegacyBody(TMLFormattedText& body, const TStringList& lines) {
    TRawParaAttributes para;
    para.SetMask = 903;
    TRawTextAttributes text;
    text.SetMask = 5;
    text.FontIndex = 0;
    text.Size = 11;
    TFormattedText* formatted = body.GetText(LegacyBodyLanguage);
    formatted->LoadFromUtf8Lines(lines, nullptr, &para, &text);
    // Marking searches the loaded text, so it has to follow the load.
    MarkMergeFields(body);
}

// The text attributes of an item that carry repository texts: its own text, then its hint's.
std::vector<TTextAttributeBase*> ItemTexts(TDrawingItem& item) {
    // The order of this list sets the order of the ids in RenumberTextAttributes. A missing
    // attribute gives a null cast and is left out; the pointers still belong to the item.
    std::vector<TTextAttributeBase*> texts;
    if (auto* text = dynamic_cast<TTextAttributeBase*>(item.Attributes().FindAttribute("TTextAttribute")))
        texts.push_back(text);
    if (auto* hint = dynamic_cast<THintAttribute*>(item.Attributes().FindAttribute("THintAttribute"))) {
        if (auto* text = dynamic_cast<TTextAttributeBase*>(&hint->Text()))
            texts.push_back(text);
    }
    return texts;
}

// Every item of the tree, each before its children, without recursion.
template <class Visit> void ForEachItem(TDrawingItem& root, Visit visit) {
    // Children are pushed last to first so that they are popped first to last. For a root with
    // children a and b, the stack holds b, a; a and its whole subtree are visited before b. The
    // visit runs before the children are counted.
    std::vector<TDrawingItem*> pending{&root};
    while (!pending.empty()) {
        TDrawingItem* item = pending.back();
        pending.pop_back();
        visit(*item);
        for (int i = item->ChildCount() - 1; i >= 0; --i)
            pending.push_back(item->GetChild(i));
    }
}

} // namespace

// The counter holds the last id given out and is raised before use: from 40, three texts get 41,
// 42 and 43, and the counter stays at 43. Earlier ids of these texts are overwritten.
void RenumberTextAttributes(TEMail& email, TDrawingItem& item) {
    ForEachItem(item, [&](TDrawingItem& node) {
        for (TTextAttributeBase* text : ItemTexts(node))
            text->ID = ++email.TextIdCounter;
    });
}

// Does nothing without a page. The plain texts are the source and stay as they are, while the
// formatted texts are loaded anew from them.
void TEMail::UpgradeBodyTexts() {
    if (!fBodyPage)
        return;
    ForEachItem(*fBodyPage, [](TDrawingItem& item) {
        TRawParaAttributes para;
        if (const auto* alignment =
                dynamic_cast<const TAlignmentAttribute*>(item.Attributes().FindAttribute("TAlignmentAttribute"))) {
            // The later of the switches wins.
            if (alignment->Left)
                para.Alignment = paLeft;
            if (alignment->Right)
                para.Alignment = paRight;
            if (alignment->Center)
                para.Alignment = paCenter;
            if (alignment->Justify)
                para.Alignment = paJustify;
            // pabAlignment is a bit number, hence the shift. The bit is set whenever the item has
            // an alignment attribute, even with all four switches off; without the attribute the
            // mask keeps its initial value.
            para.SetMask = static_cast<uint16_t>(1u << pabAlignment);
        }
        for (TTextAttributeBase* text : ItemTexts(item)) {
            // Trimming works on a copy, so the item's own plain text keeps its trailing blanks and
            // lines.
            const std::unique_ptr<TMultiLingualText> plain = text->PlainText().Clone();
            plain->TrimRightAll();
            text->FormattedText().LoadFromMultiLingualText(*plain, nullptr, &para, nullptr);
        }
    });
    // Runs once, after the loop has rebuilt the texts of the whole tree.
    fBodyPage->PrepareTree(nullptr, LegacyBodyLanguage, LegacyBodyLanguage, true, false);
}

const std::array<std::string, MergeFieldTokenCount>& MergeFieldTokens() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::array<std::string, MergeFieldTokenCount> tokens = BuildMergeFieldTokens();
    return tokens;
}

// Looks for one token at a time over the whole text, matching case exactly. The closing "#" is
// part of the token, so "#flfcField1#" does not match inside "#flfcField10#".
void MarkMergeFields(TMLFormattedText& body) {
    TFormattedText* formatted = body.GetText(LegacyBodyLanguage);
    const auto& tokens = MergeFieldTokens();
    for (size_t t = 0; t < tokens.size(); ++t) {
        // Tokens are plain ASCII, so a character of the text is one byte of its 8-bit form and
        // positions in the wide text are those of the 8-bit text.
        const std::u16string token(tokens[t].begin(), tokens[t].end());
        // A fresh marker for each token keeps the style and colour of the link token from carrying
        // over to the next ones.
        TRawTextAttributes marker;
        marker.SetMask = 42;
        marker.StyleMask = 9;
        marker.MergeField = true;
        if (t == 0) {
            marker.Style = 9;
            marker.Color = 0xFF0000;
        } else if (t + 1 == tokens.size()) {
            marker.Style = 1;
            marker.Color = 0xFF0000;
        }
        size_t from = 0;
        while (true) {
            const size_t found = formatted->Text.find(token, from);
            if (found == std::u16string::npos)
                break;
            formatted->ApplyTextAttributes(static_cast<int32_t>(found), static_cast<int32_t>(token.size()),
                                           &marker);
            // Going on behind the match finds repeated tokens and guarantees that the loop
            // advances.
            from = found + token.size();
        }
    }
}

// ---- TEMail ----

TEMail::TEMail(uint8_t kind)
    : Kind(kind), fBodyPage(NewBodyPage()), fFormattedBody(std::make_unique<TMLFormattedText>()) {}

// Defined here because the header only forward-declares the page and formatted-text classes, and
// the unique_ptr members need the complete types to delete them.
TEMail::~TEMail() = default;

std::string TEMail::ClassName() const {
    return "TEMail";
}

// Takes ownership and frees the previous page, so pointers obtained earlier from BodyPage() or
// from items inside it become invalid. Null is accepted and leaves the e-mail without a page.
void TEMail::SetBodyPage(std::unique_ptr<TDrawingItem> page) {
    fBodyPage = std::move(page);
}

void TEMail::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("K", Kind);
    properties.SetInteger("F", F);
    properties.SetString("L", L);
    properties.SetString("S", Subject);
    properties.SetString("B", GetCommaText(PlainBody));
    // G tells the reader whether a page stands between the properties and the formatted body; it
    // has to agree with the conditional write below.
    properties.SetBoolean("G", fBodyPage != nullptr);
    properties.SetBoolean("A", A);
    properties.SetString("BL", BL);
    // Written as true because the formatted body always follows. A reader that finds no BF takes
    // the message for an old one and rebuilds its texts.
    properties.SetBoolean("BF", true);
    properties.SetInteger("I", TextIdCounter);
    properties.SetString("BT", BT);
    properties.SaveToWriter(writer);
    if (fBodyPage)
        fBodyPage->SaveToWriter(writer);
    fFormattedBody->SaveToWriter(writer);
}

void TEMail::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t kind = properties.GetInteger("K", 0);
    const int32_t f = properties.GetInteger("F", 0);
    std::string l = properties.GetString("L", "");
    std::string subject = properties.GetString("S", "");
    TStringList plainBody = ParseCommaText(properties.GetString("B", ""));
    const bool hasPage = properties.GetBoolean("G", false);
    // The absent value differs from a new e-mail's: a stored message without A reads as false,
    // while a new TEMail starts with true.
    const bool a = properties.GetBoolean("A", false);
    std::string bl = properties.GetString("BL", "");
    const bool hasFormatted = properties.GetBoolean("BF", false);
    const int32_t counter = properties.GetInteger("I", 0);
    std::string bt = properties.GetString("BT", "");

    std::unique_ptr<TDrawingItem> page;
    if (hasPage) {
        page = RequireBodyPage();
        page->LoadFromReader(reader);
    } else {
        page = NewBodyPage();
    }
    auto formatted = std::make_unique<TMLFormattedText>();
    // Must come after the page, which precedes it in the stream. The old path reads nothing more
    // and uses the plain lines, so it has to run before they are moved into the member.
    if (hasFormatted)
        formatted->LoadFromReader(reader);
    else
        BuildLegacyBody(*formatted, plainBody);

    // Decoding is finished here; a failure further up leaves the members untouched.
    Kind = static_cast<uint8_t>(kind);
    F = static_cast<uint8_t>(f);
    const bool legacy = !hasFormatted;
    L = std::move(l);
    Subject = std::move(subject);
    PlainBody = std::move(plainBody);
    A = a;
    BL = std::move(bl);
    TextIdCounter = counter;
    BT = std::move(bt);
    fBodyPage = std::move(page);
    fFormattedBody = std::move(formatted);
    // Works on fBodyPage, so it has to wait until the page just read has been moved in.
    if (legacy)
        UpgradeBodyTexts();
}

// This form has no flag for a missing page, so the check stands before the first write and nothing
// is written when it throws.
void TEMail::WriteBinary(TP_UTF8Writer& writer) const {
    if (!fBodyPage)
        throw Exception("E-mail without a body page cannot be written in binary form");
    writer.WriteInteger(Kind);
    writer.WriteInteger(F);
    writer.WriteString(L);
    writer.WriteString(Subject);
    writer.WriteString(GetCommaText(PlainBody));
    writer.WriteBoolean(A);
    writer.WriteString(BL);
    writer.WriteInteger(TextIdCounter);
    writer.WriteString(BT);
    fBodyPage->WriteBinary(writer);
    fFormattedBody->WriteBinary(writer);
}

// Takes the fields in the order of WriteBinary; they carry no tags, so a change in one method
// needs the same change in the other. Page and formatted body are both always read, and no
// old-message upgrade takes place.
void TEMail::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t kind = reader.ReadInteger();
    const int32_t f = reader.ReadInteger();
    std::string l = reader.ReadString();
    std::string subject = reader.ReadString();
    TStringList plainBody = ParseCommaText(reader.ReadString());
    const bool a = reader.ReadBoolean();
    std::string bl = reader.ReadString();
    const int32_t counter = reader.ReadInteger();
    std::string bt = reader.ReadString();
    std::unique_ptr<TDrawingItem> page = RequireBodyPage();
    page->ReadBinary(reader);
    auto formatted = std::make_unique<TMLFormattedText>();
    formatted->ReadBinary(reader);

    Kind = static_cast<uint8_t>(kind);
    F = static_cast<uint8_t>(f);
    L = std::move(l);
    Subject = std::move(subject);
    PlainBody = std::move(plainBody);
    A = a;
    BL = std::move(bl);
    TextIdCounter = counter;
    BT = std::move(bt);
    fBodyPage = std::move(page);
    fFormattedBody = std::move(formatted);
}

// ---- TSMS ----

TSMS::TSMS(uint8_t kind) : Kind(kind), fFormattedBody(std::make_unique<TMLFormattedText>()) {}

TSMS::~TSMS() = default;

std::string TSMS::ClassName() const {
    return "TSMS";
}

void TSMS::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("BW", Kind);
    properties.SetString("BZ", GetCommaText(Body));
    properties.SetInteger("MX", MX);
    properties.SetBoolean("BF", true);
    properties.SetString("SS", SS);
    properties.SetString("LS", LS);
    properties.SaveToWriter(writer);
    fFormattedBody->SaveToWriter(writer);
}

// Without BF the formatted body is left new and empty; unlike an e-mail, it is not built from the
// plain lines.
void TSMS::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t kind = properties.GetInteger("BW", 0);
    TStringList body = ParseCommaText(properties.GetString("BZ", ""));
    const int32_t mx = properties.GetInteger("MX", 0);
    const bool hasFormatted = properties.GetBoolean("BF", false);
    std::string ss = properties.GetString("SS", "");
    std::string ls = properties.GetString("LS", "");
    auto formatted = std::make_unique<TMLFormattedText>();
    if (hasFormatted)
        formatted->LoadFromReader(reader);

    // The members change only from here on, once the formatted body has been read as well.
    Kind = static_cast<uint8_t>(kind);
    Body = std::move(body);
    MX = mx;
    SS = std::move(ss);
    LS = std::move(ls);
    fFormattedBody = std::move(formatted);
}

} // namespace oxbrow
