/*
 * Implements the image, flash, page background and document attributes and the container that
 * holds an image's bytes, MIME type and picture. Each has a tagged form, looked up by tag with
 * defaults for missing entries, and a fixed-order form whose writer and reader must keep the same
 * sequence. Readers collect their values in locals before assigning members, so a value that fails
 * to read leaves the old ones in place. Attributes point to a container without copying it, and
 * clones carry the image id instead. The registrar at the end ties class names to factories.
 */
#include "styling/ImageAttributes.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <thread>
#include <typeinfo>
#include <utility>

#include "Commun/AnsiCoder.h"
#include "Commun/BytesAndFiles.h"
#include "Commun/Documents.h"
#include "Commun/LogUtil.h"
#include "Commun/PropertyList.h"
#include "Commun/ValueStream.h"
#include "styling/ImageResources.h"

namespace oxbrow {

namespace {

// Consumes the whole tagged record from the reader. Anything stored after the record, such as a
// container or a document, is next in the reader when this returns.
TPropertyList ReadProperties(TAnsiDecodeReader& reader) {
    TPropertyList properties;
    properties.LoadFromReader(reader);
    return properties;
}

void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The file name with its extension (from the last "." after the last folder separator) replaced
// by the given one, or the given one appended when it has none.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension) {
    // Searching for separators as well as the dot keeps a dot in a folder name from counting:
    // "a.b/photo" stops at the "/" and becomes "a.b/photo.png", while "dir/photo.tmp" becomes
    // "dir/photo.png".
    const size_t pos = fileName.find_last_of("./\\");
    if (pos != std::string::npos && fileName[pos] == '.') {
        return fileName.substr(0, pos) + extension;
    }
    return fileName + extension;
}

// The exception's class name without its namespace ("EInvalidGraphic").
std::string ExceptionClassName(const std::exception& error) {
    // typeid on a reference to a polymorphic class gives the type actually thrown, not
    // std::exception.
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangled text is allocated with malloc and belongs to the caller. It is copied into
    // name before being freed; on failure the pointer is null, which free accepts, and the mangled
    // name is used.
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    const size_t pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

} // namespace

// ---- Image container ----

std::string TImageContainer::ClassName() const {
    return "TImageContainer";
}

// Replaces picture, MIME type and bytes together, and only after the resource has loaded into
// locals, so a load that throws changes nothing. An extension "png" gives "image/png", from which
// GetFileExt gets ".png" again. ImageId is not touched.
void TImageContainer::LoadFromResource(const std::string& resourceName) {
    std::string extension;
    std::unique_ptr<TGraphic> graphic;
    TBytes bytes;
    LoadGraphicFromResource(resourceName, extension, graphic, bytes);
    Picture.SetGraphic(std::move(graphic));
    MimeType = "image/" + extension;
    Bytes = std::move(bytes);
}

// Builds the picture from Bytes by way of a work file. The given name gets the extension of the
// MIME type, so "photo.tmp" with "image/png" is written as "photo.png". That file is deleted at
// the end, so the name must not be one the caller still needs. Failures derived from
// std::exception are swallowed and the caller gets no sign of them. The pauses block the calling
// thread for 50 ms in a successful run.
void TImageContainer::LoadPictureFromBytes(const std::string& fileName) {
    const std::string path = ChangeFileExt(fileName, GetFileExt());
    bool written = false;
    try {
        Pause(15);
        SaveToFile(path);
        // Set after the save has returned, so the handler knows whether there is a work file to
        // delete.
        written = true;
        Pause(20);
        Picture.LoadFromFile(path);
        Pause(15);
        std::remove(path.c_str());
    } catch (const std::exception&) {
        // The picture keeps what it held; a work file left behind would only hold stale bytes.
        if (written) {
            std::remove(path.c_str());
        }
    }
}

void TImageContainer::SaveToFile(const std::string& fileName) const {
    SaveBytesToFile(Bytes, fileName);
}

// Returns the extension with its dot. "image/jpeg" gives ".jpeg"; an empty, unlisted or
// differently cased type such as "image/PNG" gives ".bin", because the comparison is exact.
std::string TImageContainer::GetFileExt() const {
    // Tested on the full type first: its subtype is not in the list below and would end as ".bin".
    if (MimeType == "application/x-shockwave-flash") {
        return ".swf";
    }
    // The MIME type comes from the server and ends up in file names and page markup: only the
    // types of this list give their extension.
    static constexpr std::array<std::string_view, 11> KnownTypes{{
        "png", "jpeg", "jpg", "pjpeg", "gif", "bmp", "x-ms-bmp", "webp", "tiff", "x-icon", "svg+xml",
    }};
    const size_t slash = MimeType.find('/');
    // A type without a slash is compared whole, so a bare "png" works too. The view is made before
    // substr so that it points into MimeType; substr on the string itself would return a temporary
    // and leave the view dangling.
    const std::string_view type =
        slash == std::string::npos ? std::string_view(MimeType) : std::string_view(MimeType).substr(slash + 1);
    if (std::find(KnownTypes.begin(), KnownTypes.end(), type) == KnownTypes.end()) {
        return ".bin";
    }
    return "." + std::string(type);
}

// Compares the content alone; two containers with different ids or MIME types can still be equal
// here.
bool TImageContainer::SameBytes(const TImageContainer& other) const {
    return Bytes == other.Bytes;
}

// Stores the id and the MIME type. Bytes and Picture are not part of either stream form and have
// to be filled separately after loading.
void TImageContainer::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ImageId);
    properties.SetString("M", MimeType);
    properties.SaveToWriter(writer);
}

void TImageContainer::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const int32_t id = properties.GetInteger("I", 0);
    std::string mimeType = properties.GetString("M", "");
    // Assigned after both lookups, so an exception from either leaves the container as it was.
    ImageId = id;
    MimeType = std::move(mimeType);
}

void TImageContainer::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ImageId);
    writer.WriteString(MimeType);
}

// Must read in the order WriteBinary writes, id then MIME type, since this form has no tags to
// tell values apart.
void TImageContainer::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    std::string mimeType = reader.ReadString();
    ImageId = id;
    MimeType = std::move(mimeType);
}

// ---- Image attribute ----

std::string TImageAttribute::ClassName() const {
    return "TImageAttribute";
}

std::string TWeb2InputImageNormalAttribute::ClassName() const {
    return "TWeb2InputImageNormalAttribute";
}

std::string TWeb2InputImageHoverAttribute::ClassName() const {
    return "TWeb2InputImageHoverAttribute";
}

std::string TWeb2InputImageSelectedAttribute::ClassName() const {
    return "TWeb2InputImageSelectedAttribute";
}

// Attaches a container without taking ownership: it must outlive this attribute or be detached
// with null first. The real size is then measured from its bytes. It keeps its former value when
// the container is null, when the MIME type has no graphic class or when decoding fails; in the
// last two cases the container stays attached.
void TImageAttribute::SetContainer(TImageContainer* container) {
    fContainer = container;
    if (container == nullptr) {
        return;
    }
    try {
        std::unique_ptr<TGraphic> graphic = CreateGraphicForMimeType(container->MimeType);
        if (graphic != nullptr) {
            // Decodes into a temporary graphic, so the size is known even if the container's own
            // Picture has not been loaded. The two sizes are set after this call, so a failed
            // decode changes neither.
            LoadGraphicFromBytes(container->Bytes, *graphic);
            RealHeight = graphic->Height();
            RealWidth = graphic->Width();
        }
    } catch (const Exception& error) {
        RootLog(TLogLevel::Error, "Cannot update real size of ImageContainer (" + ExceptionClassName(error) +
                                      " " + error.what() + ")");
    }
}

TPicture* TImageAttribute::GetPicture() const {
    // The picture belongs to the container, so the pointer is valid no longer than the container
    // is.
    return fContainer != nullptr ? &fContainer->Picture : nullptr;
}

// Sets the display size, treating the two axes separately, so proportions are not kept. A 300 x 50
// picture in a 200 x 100 rectangle becomes 200 x 50, or 200 x 100 with Stretch. Without a
// container there is nothing to measure and the size becomes 0 x 0.
void TImageAttribute::FitToRect(const TRect& rect) {
    if (fContainer == nullptr) {
        Width = 0;
        Height = 0;
        return;
    }
    // Widened to 64 bits before subtracting, because edges far apart on both sides of zero could
    // overflow 32 bits.
    const int64_t rectWidth = static_cast<int64_t>(rect.Right) - rect.Left;
    const int64_t rectHeight = static_cast<int64_t>(rect.Bottom) - rect.Top;
    const TPicture& picture = fContainer->Picture;
    Width = picture.Width() > rectWidth || Stretch ? static_cast<int32_t>(rectWidth) : picture.Width();
    Height = picture.Height() > rectHeight || Stretch ? static_cast<int32_t>(rectHeight) : picture.Height();
}

// The id a copy should carry. An attached container's id wins over the stored ImageId; since Clone
// does not pass the container on, this id is the copy's link to the image.
int32_t TImageAttribute::CloneImageId() const {
    return fContainer != nullptr ? fContainer->ImageId : ImageId;
}

// W and H are the display size, IW and IH the size measured by SetContainer. The tags must match
// those in LoadFromReader, where an unknown tag would simply give the default.
void TImageAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ImageId);
    properties.SetBoolean("S", Stretch);
    properties.SetInteger("W", Width);
    properties.SetInteger("H", Height);
    properties.SetInteger("IW", RealWidth);
    properties.SetInteger("IH", RealHeight);
    properties.SetString("A", AltText);
    properties.SaveToWriter(writer);
}

// Missing entries become 0, false or empty text instead of keeping the current value. The members
// are set after the last lookup.
void TImageAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const int32_t id = properties.GetInteger("I", 0);
    const bool stretch = properties.GetBoolean("S", false);
    const int32_t width = properties.GetInteger("W", 0);
    const int32_t height = properties.GetInteger("H", 0);
    const int32_t realWidth = properties.GetInteger("IW", 0);
    const int32_t realHeight = properties.GetInteger("IH", 0);
    std::string altText = properties.GetString("A", "");
    ImageId = id;
    Stretch = stretch;
    Width = width;
    Height = height;
    RealWidth = realWidth;
    RealHeight = realHeight;
    AltText = std::move(altText);
}

// The sequence of these calls is the format itself: a field added or moved here needs the same
// change in ReadBinary, or the values after it are misread.
void TImageAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ImageId);
    writer.WriteBoolean(Stretch);
    writer.WriteInteger(Width);
    writer.WriteInteger(Height);
    writer.WriteInteger(RealWidth);
    writer.WriteInteger(RealHeight);
    writer.WriteString(AltText);
}

void TImageAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    const bool stretch = reader.ReadBoolean();
    const int32_t width = reader.ReadInteger();
    const int32_t height = reader.ReadInteger();
    const int32_t realWidth = reader.ReadInteger();
    const int32_t realHeight = reader.ReadInteger();
    std::string altText = reader.ReadString();
    ImageId = id;
    Stretch = stretch;
    Width = width;
    Height = height;
    RealWidth = realWidth;
    RealHeight = realHeight;
    AltText = std::move(altText);
}

// Copies the stored fields but not the container, so GetPicture on the copy needs a SetContainer
// call first.
std::unique_ptr<TAttribute> TImageAttribute::Clone() const {
    auto clone = std::make_unique<TImageAttribute>();
    clone->ImageId = CloneImageId();
    clone->Stretch = Stretch;
    clone->Width = Width;
    clone->Height = Height;
    clone->RealWidth = RealWidth;
    clone->RealHeight = RealHeight;
    clone->AltText = AltText;
    return clone;
}

namespace {

// Shared body of the three input-image clones. The caller passes the result of CloneImageId, so an
// attached container's id is used. Real size and alternative text are not copied and stay as a new
// T has them.
template <class T> std::unique_ptr<TAttribute> CloneInputImage(const T& source, int32_t imageId) {
    auto clone = std::make_unique<T>();
    clone->ImageId = imageId;
    clone->Stretch = source.Stretch;
    clone->Width = source.Width;
    clone->Height = source.Height;
    return clone;
}

} // namespace

std::unique_ptr<TAttribute> TWeb2InputImageNormalAttribute::Clone() const {
    // *this has its concrete type here, which makes the template create the same class; the two
    // clones below rely on this too.
    return CloneInputImage(*this, CloneImageId());
}

std::unique_ptr<TAttribute> TWeb2InputImageHoverAttribute::Clone() const {
    return CloneInputImage(*this, CloneImageId());
}

std::unique_ptr<TAttribute> TWeb2InputImageSelectedAttribute::Clone() const {
    return CloneInputImage(*this, CloneImageId());
}

// ---- Page background picture ----

TBackGroundAttributeImage::TBackGroundAttributeImage() = default;
TBackGroundAttributeImage::~TBackGroundAttributeImage() = default;

std::string TBackGroundAttributeImage::ClassName() const {
    return "TBackGroundAttributeImage";
}

void TBackGroundAttributeImage::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetBoolean("IE", UseImage);
    properties.SetInteger("IT", Layout);
    properties.SetBoolean("RX", RepeatX);
    properties.SetBoolean("RY", RepeatY);
    properties.SetBoolean("F", Fixed);
    properties.SetInteger("T", Opacity);
    properties.SetInteger("ID", ImageId);
    // Tells LoadFromReader that no container record follows this one.
    properties.SetBoolean("IC", false);
    properties.SaveToWriter(writer);
}

// Reads the record and, when "IC" is true, the container record right behind it. Everything goes
// into temporaries first, so a failure in the second record still leaves the attribute unchanged.
void TBackGroundAttributeImage::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    TBackGroundAttributeImage read;
    read.UseImage = properties.GetBoolean("IE", false);
    // Layout is one byte, so a stored value outside 0 to 255 keeps its low eight bits: 257 becomes
    // 1.
    read.Layout = static_cast<uint8_t>(properties.GetInteger("IT", 0));
    read.RepeatX = properties.GetBoolean("RX", false);
    read.RepeatY = properties.GetBoolean("RY", false);
    read.Fixed = properties.GetBoolean("F", false);
    read.Opacity = properties.GetInteger("T", 0);
    read.ImageId = properties.GetInteger("ID", 0);
    std::unique_ptr<TImageContainer> container;
    if (properties.GetBoolean("IC", false)) {
        container = std::make_unique<TImageContainer>();
        container->LoadFromReader(reader);
    }
    UseImage = read.UseImage;
    Layout = read.Layout;
    RepeatX = read.RepeatX;
    RepeatY = read.RepeatY;
    Fixed = read.Fixed;
    Opacity = read.Opacity;
    ImageId = read.ImageId;
    if (container != nullptr) {
        // An attached container is updated in place, so other holders of the pointer see the new
        // id and type, and its bytes and picture stay. With none attached, the container just read
        // is kept in fOwnContainer, which owns it, and fContainer points to it.
        if (fContainer != nullptr) {
            fContainer->ImageId = container->ImageId;
            fContainer->MimeType = container->MimeType;
        } else {
            fOwnContainer = std::move(container);
            fContainer = fOwnContainer.get();
        }
    }
}

// This form has no counterpart to "IC" and carries no container; the image is known by its id
// alone.
void TBackGroundAttributeImage::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteBoolean(UseImage);
    writer.WriteInteger(Layout);
    writer.WriteBoolean(RepeatX);
    writer.WriteBoolean(RepeatY);
    writer.WriteBoolean(Fixed);
    writer.WriteInteger(Opacity);
    writer.WriteInteger(ImageId);
}

void TBackGroundAttributeImage::ReadBinary(TP_UTF8Reader& reader) {
    const bool useImage = reader.ReadBoolean();
    const auto layout = static_cast<uint8_t>(reader.ReadInteger());
    const bool repeatX = reader.ReadBoolean();
    const bool repeatY = reader.ReadBoolean();
    const bool fixed = reader.ReadBoolean();
    const int32_t opacity = reader.ReadInteger();
    const int32_t id = reader.ReadInteger();
    // Reached after the seventh value has been read, so data that ends early changes no member.
    UseImage = useImage;
    Layout = layout;
    RepeatX = repeatX;
    RepeatY = repeatY;
    Fixed = fixed;
    Opacity = opacity;
    ImageId = id;
}

// No container is handed to the copy. One held in fOwnContainer is deleted along with this
// attribute, so a copied pointer to it would dangle.
std::unique_ptr<TAttribute> TBackGroundAttributeImage::Clone() const {
    auto clone = std::make_unique<TBackGroundAttributeImage>();
    clone->UseImage = UseImage;
    clone->ImageId = ImageId;
    clone->Layout = Layout;
    clone->RepeatX = RepeatX;
    clone->RepeatY = RepeatY;
    clone->Fixed = Fixed;
    clone->Opacity = Opacity;
    return clone;
}

// ---- Flash movie ----

std::string TFlashAttribute::ClassName() const {
    return "TFlashAttribute";
}

TPicture* TFlashAttribute::GetPicture() const {
    return fContainer != nullptr ? &fContainer->Picture : nullptr;
}

// Takes the rectangle's size as it is, without the comparison with the picture that FitToRect
// makes: Left 10 and Right 110 give a width of 100. The subtraction is done in 64 bits to avoid
// overflow.
void TFlashAttribute::SetSize(const TRect& rect) {
    Width = static_cast<int32_t>(static_cast<int64_t>(rect.Right) - rect.Left);
    Height = static_cast<int32_t>(static_cast<int64_t>(rect.Bottom) - rect.Top);
}

void TFlashAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", ImageId);
    properties.SetInteger("W", Width);
    properties.SetInteger("H", Height);
    properties.SaveToWriter(writer);
}

void TFlashAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const int32_t id = properties.GetInteger("I", 0);
    const int32_t width = properties.GetInteger("W", 0);
    const int32_t height = properties.GetInteger("H", 0);
    ImageId = id;
    Width = width;
    Height = height;
}

void TFlashAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(ImageId);
    writer.WriteInteger(Width);
    writer.WriteInteger(Height);
}

void TFlashAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    const int32_t width = reader.ReadInteger();
    const int32_t height = reader.ReadInteger();
    ImageId = id;
    Width = width;
    Height = height;
}

std::unique_ptr<TAttribute> TFlashAttribute::Clone() const {
    auto clone = std::make_unique<TFlashAttribute>();
    // Same rule as in CloneImageId: the attached container's id wins, and the container itself is
    // not passed on.
    clone->ImageId = fContainer != nullptr ? fContainer->ImageId : ImageId;
    clone->Width = Width;
    clone->Height = Height;
    return clone;
}

// ---- Document ----

TDocumentAttribute::TDocumentAttribute() : fDocument(std::make_unique<TMultiLingualDocument>(false)) {}

// Defined here, where the document type is complete, as the unique_ptr needs that to delete it.
TDocumentAttribute::~TDocumentAttribute() = default;

std::string TDocumentAttribute::ClassName() const {
    return "TDocumentAttribute";
}

// The document's own encoded body follows directly after the property record, and LoadFromReader
// takes the two in the same order.
void TDocumentAttribute::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TPropertyList properties;
    properties.SetInteger("I", DocumentId);
    properties.SetBoolean("M", true);
    properties.SaveToWriter(writer);
    fDocument->SaveToWriter(writer);
}

void TDocumentAttribute::LoadFromReader(TAnsiDecodeReader& reader) {
    const TPropertyList properties = ReadProperties(reader);
    const int32_t id = properties.GetInteger("I", 0);
    fDocument->LoadFromReader(reader);
    // Set last, so the old id stays when loading the document throws.
    DocumentId = id;
}

// Mixes the two forms: the id is written as a plain fixed-order integer, then the document in its
// encoded form through an encoder placed on the same writer.
void TDocumentAttribute::WriteBinary(TP_UTF8Writer& writer) const {
    writer.WriteInteger(DocumentId);
    TAnsiEncodeWriter encoder(writer);
    fDocument->SaveToWriter(encoder);
}

void TDocumentAttribute::ReadBinary(TP_UTF8Reader& reader) {
    const int32_t id = reader.ReadInteger();
    // The decoder continues on the same reader, so the id has to be taken off before the document
    // is loaded.
    TAnsiDecodeReader decoder(reader);
    fDocument->LoadFromReader(decoder);
    DocumentId = id;
}

std::unique_ptr<TAttribute> TDocumentAttribute::Clone() const {
    auto clone = std::make_unique<TDocumentAttribute>();
    clone->DocumentId = DocumentId;
    // The containers are those this attribute read for itself, which die with it: the copy gets
    // containers of its own that share their content bytes.
    clone->fDocument = fDocument->Clone(true);
    return clone;
}

// ---- Registration ----

namespace {

// Filled in during static initialization, before main uses the factories. Each name must equal
// what the class returns from ClassName, or an object stored under that name could not be created
// again. A new attribute class in this group needs its own row.
const TModelClassRegistrar registerImageAttributes{
    {"TImageAttribute", NewModelObject<TImageAttribute>},
    {"TWeb2InputImageNormalAttribute", NewModelObject<TWeb2InputImageNormalAttribute>},
    {"TWeb2InputImageHoverAttribute", NewModelObject<TWeb2InputImageHoverAttribute>},
    {"TWeb2InputImageSelectedAttribute", NewModelObject<TWeb2InputImageSelectedAttribute>},
    {"TBackGroundAttributeImage", NewModelObject<TBackGroundAttributeImage>},
    {"TFlashAttribute", NewModelObject<TFlashAttribute>},
    {"TDocumentAttribute", NewModelObject<TDocumentAttribute>},
};

} // namespace

} // namespace oxbrow
