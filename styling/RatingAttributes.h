#pragma once
// The looks of star-rating and digital-scale questions: the icon-font characters, colours and
// sizes of the stars, and the colours and cell size of the numbered cells. The CSS style engine
// turns each into a shared rating or digital style. Colours are $00BBGGRR. Both classes are
// registered under their class names for CreateAttribute.
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/StringList.h"
#include "styling/AttributeList.h"
#include "styling/Canvas.h"

namespace oxbrow {

class TStarRatingQuestionAttribute : public TAttribute {
public:
    std::string ClassName() const override;

    // Tag form: "IB", "IS" (absent empty), "CB", "CS", "FM", "F" (absent 0). Fixed-order form:
    // IB, IS, CB, CS, FM, F.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    std::string IB = "g"; // icon-font character of an unselected star
    std::string IS = "h"; // of a selected star
    int32_t F = 1;        // symbol size in pixels, wide screens
    int32_t FM = 1;       // in hundredths of the viewport width, narrow screens
    TColor CB = 0;        // unselected star
    TColor CS = 0;        // selected star
};

class TDigitalQuestionAttribute : public TAttribute {
public:
    TDigitalQuestionAttribute();
    std::string ClassName() const override;

    // Tag form: "CB", "CS", "FM", "F", "BB", "BS", "SR", "CZ" (absent 0), "AC" (comma text; absent
    // empty), "AB", "IZ" (absent false). Fixed-order form: CB, CS, FM, F, BB, BS, SR, the comma
    // text of AC, AB, IZ, CZ.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t F = 1;          // font size of the numbers in pixels, wide screens
    int32_t FM = 1;         // in hundredths of the viewport width, narrow screens
    TColor CB = 0;          // number colour of an unselected cell
    TColor BB = 0x00E8E8E8; // background of an unselected cell
    TColor CS = 0;          // number colour of the selected cell
    TColor BS = 0x00BCBCBC; // background of the selected cell
    int32_t SR = 0;         // cell width and height in pixels
    TStringList AC;         // decimal colours of the cells, from the first answer on
    bool AB = true;         // colour the cells with AC
    bool IZ = false;        // a zero cell with a colour of its own
    TColor CZ = 4542949;    // colour of the zero cell
};

} // namespace oxbrow
