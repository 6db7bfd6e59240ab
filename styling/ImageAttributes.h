#pragma once
// Pictures, flash movies and documents of a survey: the image container that holds one stored
// picture (its id, MIME type, raw bytes and decoded picture), and the attributes through which
// page items refer to containers by id: the image attribute and its three web-2 input-image
// subclasses, the page background picture, the flash movie and the document.
//
// Containers belong to the survey; after reading a survey it links the attributes to them by id.
// Attributes only refer to containers and never free them (the background picture frees the one
// container it makes itself when reading an older stream).
#include <cstdint>
#include <memory>
#include <string>

#include "Commun/ModelObject.h"
#include "Commun/Serializable.h"
#include "Commun/Stream.h"
#include "items/ItemFactoryViews.h"
#include "styling/AttributeList.h"
#include "styling/Geometry.h"
#include "styling/Pictures.h"

namespace oxbrow {

class TMultiLingualDocument;

// ---- Image container ----

// One stored picture of a survey. Tag form: a property list "I" (image id, absent 0) and "M" (MIME
// type, absent empty); fixed-order form: image id, MIME type. The picture and the bytes travel
// separately.
class TImageContainer : public TModelObject, public IBinarySerializable, public IEncodedSerializable {
public:
    std::string ClassName() const override;

    // Loads the picture and its bytes from the built-in picture resource of that name and sets the
    // MIME type "image/" + its type ("image/png", "image/jpeg", "image/bmp"). Errors of
    // LoadGraphicFromResource pass to the caller; the container then keeps what it held.
    void LoadFromResource(const std::string& resourceName);
    // Writes the bytes to the file name with this container's extension, loads the picture from
    // that file and deletes it, pausing 15, 20 and 15 ms before the steps. Every error is
    // swallowed: the picture then keeps what it held, and a file written is removed.
    void LoadPictureFromBytes(const std::string& fileName);
    // Creates or rewrites the file with the bytes (EStreamError on failure).
    void SaveToFile(const std::string& fileName) const;
    // ".swf" for "application/x-shockwave-flash"; otherwise "." and the text after the first "/"
    // of the MIME type (the whole MIME type when it has none) when that text is one of the picture
    // types png, jpeg, jpg, pjpeg, gif, bmp, x-ms-bmp, webp, tiff, x-icon and svg+xml; ".bin" for
    // any other type, so that no MIME type can reach outside a file name or an attribute value.
    std::string GetFileExt() const;
    // Whether both hold the same bytes.
    bool SameBytes(const TImageContainer& other) const;

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;

    TPicture Picture;     // decoded, for drawing and for its size
    int32_t ImageId = 0;  // the picture's id in the survey
    std::string MimeType; // "image/png", "image/jpeg", "application/x-shockwave-flash", ...
    TBytes Bytes;         // the picture file as stored
};

// ---- Image attribute ----

// The picture of an item. Tag form: "I" (image id, absent 0), "S" (stretch), "W", "H" (display
// size), "IW", "IH" (real size), "A" (alternative text); absent tags read as 0, false or empty.
// Fixed-order form: I, S, W, H, IW, IH, A.
class TImageAttribute : public TAttribute, public IImageIdView {
public:
    std::string ClassName() const override;
    int32_t GetImageId() const override { return ImageId; }

    TImageContainer* GetContainer() const { return fContainer; }
    // Links the container (or none) and, for a PNG, JPEG or bitmap container, takes the real size
    // (IW, IH) from its bytes. A picture that does not decode is logged at ERROR ("Cannot update
    // real size of ImageContainer (<class> <message>)") and the sizes stay as they were.
    void SetContainer(TImageContainer* container);
    // The linked container's picture; nullptr without a container.
    TPicture* GetPicture() const;
    // Without a container the display size becomes 0 by 0. With one, each side becomes the
    // rectangle's when the picture is larger or the picture is stretched, else the picture's.
    void FitToRect(const TRect& rect);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // A TImageAttribute with the image id (the container's when one is linked), S, W, H, IW, IH and
    // A; not linked.
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t Width = 0; // W, H: display size
    int32_t Height = 0;
    int32_t RealWidth = 0; // IW, IH: the picture's own size
    int32_t RealHeight = 0;
    int32_t ImageId = -1; // I; -1: no picture
    bool Stretch = false; // S
    std::string AltText;  // A

protected:
    // The id a copy carries: the linked container's, else the stored one.
    int32_t CloneImageId() const;

private:
    TImageContainer* fContainer = nullptr;
};

// The input pictures that replace an answer's radio button or check box. Clone gives an attribute
// of the same class with the image id (as TImageAttribute's), S, W and H only.
class TWeb2InputImageNormalAttribute : public TImageAttribute {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAttribute> Clone() const override;
};

class TWeb2InputImageHoverAttribute : public TImageAttribute {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAttribute> Clone() const override;
};

class TWeb2InputImageSelectedAttribute : public TImageAttribute {
public:
    std::string ClassName() const override;
    std::unique_ptr<TAttribute> Clone() const override;
};

// ---- Page background picture ----

// Layout values of TBackGroundAttributeImage::Layout.
enum TBackgroundImageLayout : uint8_t { bilCover = 0, bilCentred = 1, bilTiled = 2 };

// Tag form: "IE", "IT" (kept in a byte), "RX", "RY", "F", "T", "ID", and the presence tag "IC",
// written false; absent tags read as false or 0. An older stream with "IC" true carries a container
// body after the record, which is read into a container that this attribute makes and frees itself
// (or into the linked one). Fixed-order form: IE, IT, RX, RY, F, T, ID.
class TBackGroundAttributeImage : public TAttribute, public IImageIdView {
public:
    TBackGroundAttributeImage();
    ~TBackGroundAttributeImage() override;

    std::string ClassName() const override;
    int32_t GetImageId() const override { return ImageId; }

    TImageContainer* GetContainer() const { return fContainer; }
    void SetContainer(TImageContainer* container) { fContainer = container; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // Every field but the container.
    std::unique_ptr<TAttribute> Clone() const override;

    bool UseImage = false;     // IE: the page uses the background picture
    int32_t ImageId = -1;      // ID
    uint8_t Layout = bilCover; // IT
    bool RepeatX = true;       // RX: when tiled, repeat horizontally
    bool RepeatY = false;      // RY: when tiled, repeat vertically
    bool Fixed = true;         // F: stays in place while the page scrolls
    int32_t Opacity = 85;      // T: percent opacity of the survey page over the picture

private:
    TImageContainer* fContainer = nullptr;
    std::unique_ptr<TImageContainer> fOwnContainer; // made by the reader of an older stream
};

// ---- Flash movie ----

// Tag form: "I", "W", "H", 0 when absent; fixed-order form: I, W, H.
class TFlashAttribute : public TAttribute, public IImageIdView {
public:
    std::string ClassName() const override;
    int32_t GetImageId() const override { return ImageId; }

    TImageContainer* GetContainer() const { return fContainer; }
    void SetContainer(TImageContainer* container) { fContainer = container; }
    // The linked container's picture; nullptr without a container.
    TPicture* GetPicture() const;
    // The size becomes the rectangle's.
    void SetSize(const TRect& rect);

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // The image id (the container's when one is linked), W and H; not linked.
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t ImageId = -1; // I
    int32_t Width = 0;    // W
    int32_t Height = 0;   // H

private:
    TImageContainer* fContainer = nullptr;
};

// ---- Document ----

// A document id and a multilingual document, created without owning its containers (those it
// reads it frees with itself; the survey fills their content bytes from its document containers). Tag form:
// "I" (absent 0) and "M" (written true), then the document's tag body, read whatever "M" holds. Fixed-order
// form: I, then the document's tag body written through a tag-form writer over the same stream.
class TDocumentAttribute : public TAttribute, public IDocumentView {
public:
    TDocumentAttribute();
    ~TDocumentAttribute() override;

    std::string ClassName() const override;
    const TMultiLingualDocument& GetDocument() const override { return *fDocument; }

    TMultiLingualDocument& Document() { return *fDocument; }
    const TMultiLingualDocument& Document() const { return *fDocument; }

    void SaveToWriter(TAnsiEncodeWriter& writer) const override;
    void LoadFromReader(TAnsiDecodeReader& reader) override;
    void WriteBinary(TP_UTF8Writer& writer) const override;
    void ReadBinary(TP_UTF8Reader& reader) override;
    // I and a copy of the document whose containers are copies of this one's, sharing their
    // content bytes (so the copy outlives this attribute).
    std::unique_ptr<TAttribute> Clone() const override;

    int32_t DocumentId = -1; // I

private:
    std::unique_ptr<TMultiLingualDocument> fDocument;
};

} // namespace oxbrow
