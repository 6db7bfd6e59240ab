#pragma once
// The messages of a campaign: its three e-mails (TEMail) and three SMS (TSMS), one of each per
// message kind (0, 1, 2), and the table of merge-field tokens that a message body may hold.
//
// The server defines the messages; the client keeps them and writes them back unchanged. An
// e-mail written before formatted bodies existed gets its formatted body built from its plain
// body lines when it is read, with the merge-field tokens marked.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/StringList.h"

namespace oxbrow {

class TDrawingItem;
class TMLFormattedText;

inline constexpr int MergeFieldTokenCount = 107;

// "#flfcLink#", "#flfcSurName#", "#flfcFirstName#", "#flfcField1#" .. "#flfcField100#",
// "#login#", "#password#", "#url#", "#OptOutURL#", in this order.
const std::array<std::string, MergeFieldTokenCount>& MergeFieldTokens();

// The language code of a formatted body built from plain lines.
inline constexpr const char* LegacyBodyLanguage = "xx";

// Marks every merge-field token of the formatted text of language "xx" (see MergeFieldTokens):
// "#flfcLink#" bold, underlined and blue, "#OptOutURL#" bold and blue, the others plain.
void MarkMergeFields(TMLFormattedText& body);

// One campaign e-mail.
//
// Tag form: a property list K, F, L, S, B (the body lines as comma text), G, A, BL, BF (true), I,
// BT; then the body page's tag form when G is true, and the formatted body's tag form. G is
// written true when the e-mail holds a body page. Binary form: K, F, L, S, B, A, BL, I, BT, the
// body page (Exception when the e-mail holds none), the formatted body. Reading either form is
// whole or nothing: a failure leaves the e-mail as it was.
class TEMail : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    // A new message of the kind; the body page is a new "TPageItem" when that class is known.
    explicit TEMail(uint8_t kind = 0);
    ~TEMail() override;
    TEMail(const TEMail&) = delete;
    TEMail& operator=(const TEMail&) = delete;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    TDrawingItem* BodyPage() const { return fBodyPage.get(); } // G; may be null
    void SetBodyPage(std::unique_ptr<TDrawingItem> page);
    // Rebuilds, item before children, the formatted text of every text attribute and hint text of
    // the body page from its plain text (trailing blanks and line ends trimmed) with the item's
    // alignment, then prepares the page for the language "xx". Reading a message stored before
    // formatted bodies existed does it.
    void UpgradeBodyTexts();

    TMLFormattedText& FormattedBody() { return *fFormattedBody; } // BF
    const TMLFormattedText& FormattedBody() const { return *fFormattedBody; }

    int32_t TextIdCounter = 0; // I
    uint8_t Kind = 0;          // K
    uint8_t F = 0;             // F
    std::string L;             // L
    std::string Subject;       // S
    TStringList PlainBody;     // B
    bool A = true;             // A
    std::string BL;            // BL
    std::string BT;            // BT

private:
    std::unique_ptr<TDrawingItem> fBodyPage;
    std::unique_ptr<TMLFormattedText> fFormattedBody;
};

// Numbers the text attributes and hint texts of the item's tree, item before children (its text
// before its hint), each with the e-mail's text id counter raised by one.
void RenumberTextAttributes(TEMail& email, TDrawingItem& item);

// One campaign SMS. Tag form: a property list BW, BZ (body lines as comma text), MX, BF (true),
// SS, LS, then the formatted body's tag form, read only when BF is true. Whole or nothing.
class TSMS : public TModelObject, public IEncodedSerializable {
public:
    explicit TSMS(uint8_t kind = 0);
    ~TSMS() override;
    TSMS(const TSMS&) = delete;
    TSMS& operator=(const TSMS&) = delete;

    std::string ClassName() const override;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;

    TMLFormattedText& FormattedBody() { return *fFormattedBody; }
    const TMLFormattedText& FormattedBody() const { return *fFormattedBody; }

    uint8_t Kind = 0;      // BW
    std::string SS;        // SS
    TStringList Body;      // BZ
    int32_t MX = 1;        // MX: 0 when absent on reading
    std::string LS;        // LS

private:
    std::unique_ptr<TMLFormattedText> fFormattedBody;
};

} // namespace oxbrow
