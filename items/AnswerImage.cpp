/*
 * Stores an answer id with an optional picture in two stream forms. The tag form has a flag saying
 * whether a picture follows, while the fixed-order form has picture fields in every case. Both
 * readers set the id only after the picture has been read, so a read that throws midway keeps the
 * old id.
 */
#include "items/AnswerImage.h"

#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"
#include "styling/ImageAttributes.h"

namespace oxbrow {

TAnswerImage::TAnswerImage() = default;
TAnswerImage::~TAnswerImage() = default;

void TAnswerImage::SetImage(std::unique_ptr<TImageAttribute> image) {
    fImage = std::move(image);
}

void TAnswerImage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("A", AnswerId);
    properties.SetBoolean("I", fImage != nullptr);
    properties.SaveToWriter(writer);
    if (fImage) {
        fImage->SaveToWriter(writer);
    }
}

void TAnswerImage::LoadFromReader(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    const int32_t answerId = properties.GetInteger("A", -1);
    if (properties.GetBoolean("I", false)) {
        if (fImage) {
            fImage->LoadFromReader(reader); // all or nothing
        } else {
            // Filled as a local first, so a read that throws leaves fImage null.
            auto image = std::make_unique<TImageAttribute>();
            image->LoadFromReader(reader);
            fImage = std::move(image);
        }
    }
    AnswerId = answerId;
}

// A missing picture is written as a default one, because ReadBinary expects its fields after the
// id.
void TAnswerImage::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(AnswerId);
    (fImage ? *fImage : TImageAttribute()).WriteBinary(writer);
}

void TAnswerImage::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t answerId = reader.ReadInteger();
    auto image = std::make_unique<TImageAttribute>();
    image->ReadBinary(reader);
    AnswerId = answerId;
    fImage = std::move(image);
}

} // namespace oxbrow
