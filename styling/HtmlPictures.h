#pragma once
// The HTML of an item's picture: its source (a temporary file name or the page tag the local
// survey server turns into the picture's address), the image element itself and the order of a
// picture and its text.
#include <cstdint>
#include <string>
#include <string_view>

namespace oxbrow {

class TAlignmentAttribute;
class TBackGroundAttributeImage;
class TImageAttribute;

// What the image element needs of the page's CSS style engine: the class of the rule set of a
// picture's display size, registered in the engine as it is asked for.
class IImageClassSource {
public:
    virtual std::string GetImageClass(const TImageAttribute& imageAttr) = 0;

protected:
    ~IImageClassSource() = default;
};

// Empty without an attribute. With tempName and a linked container: "imtmp" + picture id + the
// container's extension. Otherwise, for a picture id other than -1: "<#Image ID=" + id, then
// " ext=" + extension when a container is linked, then " width=" + real width + " height=" +
// real height + " >"; empty for id -1.
std::string GetImageSource(const TImageAttribute* imageAttr, bool tempName);

// Empty without an attribute. With tempName and a linked container: "imtmp" + picture id + the
// container's extension; otherwise "<#Image ID=" + id + ">".
std::string GetBackgroundImageSource(const TBackGroundAttributeImage* bgImageAttr, bool tempName);

// The picture as an "<img" element, or as an image input when asInput; nothing without an
// attribute. Inline (e-mails): its size and the padding that places it in a cell of cellHeight
// (-1: none) are written into the element; otherwise it carries the engine's image class. The
// element's id is "imgid" + picture id + "i". `name` gives a name attribute when not empty;
// `extra` is markup the caller built. The alternative text is written with its double quotes,
// "<" and ">" as entities, and a double quote in the source as "&quot;".
std::string BuildImageElement(IImageClassSource& engine, const TImageAttribute* imageAttr, bool tempName,
                              bool inlineStyle, bool asInput, std::string_view name, std::string_view extra,
                              int32_t cellHeight, const TAlignmentAttribute* alignment);

// text + image when the alignment is right, or centred without top or middle (the picture to the
// right or centred below); image + text otherwise, and without an alignment.
std::string JoinImageAndText(std::string_view imageHtml, std::string_view textHtml,
                             const TAlignmentAttribute* alignment);

} // namespace oxbrow
