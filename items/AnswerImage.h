#pragma once
// TAnswerImage: an answer id with its picture, as a question embedded in an e-mail shows each
// answer of the linked question (one per answer, saved with the link).
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"

namespace oxbrow {

class TImageAttribute;

class TAnswerImage : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    TAnswerImage();
    ~TAnswerImage() override;
    std::string ClassName() const override { return "TAnswerImage"; }

    // Tag form: a record {A answer id, I true}, then the picture's tag form (an answer image
    // without a picture writes I false and nothing after). Reading: A (-1 when absent or empty);
    // when I is true the picture (made when missing) reads its tag form.
    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    // Fixed-order form: the answer id, then the picture's fixed-order form; reading replaces the
    // picture by a new one. A read that fails leaves the answer image as it was.
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    TImageAttribute* GetImage() const { return fImage.get(); }
    void SetImage(std::unique_ptr<TImageAttribute> image);

    int32_t AnswerId = -1;

private:
    std::unique_ptr<TImageAttribute> fImage;
};

} // namespace oxbrow
