/*
 * Turns an item's picture into HTML: the source text, the image element around it, and the order
 * of picture and text. BuildImageElement takes its source from GetImageSource and then goes one of
 * two ways, writing size and padding into the element itself or asking the style engine for a
 * class name. JoinImageAndText works on finished HTML and is independent of the rest.
 */
#include "styling/HtmlPictures.h"

#include "Commun/CodePage.h"
#include "Commun/RunTimeText.h"
#include "Commun/StringFunctions.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"

namespace oxbrow {

namespace {

std::string Str(int64_t value) {
    return IntToStr(value);
}

// The padding that places a picture of the display height inside a taller cell by the vertical
// alignment: the free space halved (ties to even) on both sides when middle, below when top,
// above otherwise. Empty when the picture is not lower than the cell.
std::string CellPadding(int32_t pictureHeight, int32_t cellHeight, const TAlignmentAttribute* alignment) {
    // A cell height of -1 ends here too for a picture height from 0 up, so it gives no padding.
    if (pictureHeight >= cellHeight) {
        return {};
    }
    // The subtraction is done in 64 bits so that extreme int32_t heights cannot overflow.
    const int64_t space = static_cast<int64_t>(cellHeight) - pictureHeight;
    if (alignment != nullptr && alignment->Middle) {
        // A space of 5 gives 2.5 and so 2 on each side, a space of 7 gives 3.5 and so 4; the two
        // sides together can therefore miss the space by one pixel.
        const std::string half = Str(Round(static_cast<double>(space) / 2));
        return "padding:" + half + "px 0px " + half + "px 0px;";
    }
    if (alignment != nullptr && alignment->Top) {
        return "padding:0px 0px " + Str(space) + "px 0px;";
    }
    return "padding:" + Str(space) + "px 0px 0px 0px;";
}

} // namespace

std::string GetImageSource(const TImageAttribute* imageAttr, bool tempName) {
    if (imageAttr == nullptr) {
        return {};
    }
    const TImageContainer* container = imageAttr->GetContainer();
    // This test comes before the one for id -1, so with a linked container that id still gets a
    // temporary name.
    if (tempName && container != nullptr) {
        return "imtmp" + Str(imageAttr->ImageId) + container->GetFileExt();
    }
    if (imageAttr->ImageId == -1) {
        return {};
    }
    std::string source = "<#Image ID=" + Str(imageAttr->ImageId);
    if (container != nullptr) {
        source += " ext=" + container->GetFileExt();
    }
    source += " width=" + Str(imageAttr->RealWidth) + " height=" + Str(imageAttr->RealHeight) + " >";
    return source;
}

std::string GetBackgroundImageSource(const TBackGroundAttributeImage* bgImageAttr, bool tempName) {
    if (bgImageAttr == nullptr) {
        return {};
    }
    const TImageContainer* container = bgImageAttr->GetContainer();
    if (tempName && container != nullptr) {
        return "imtmp" + Str(bgImageAttr->ImageId) + container->GetFileExt();
    }
    return "<#Image ID=" + Str(bgImageAttr->ImageId) + ">";
}

std::string BuildImageElement(IImageClassSource& engine, const TImageAttribute* imageAttr, bool tempName,
                              bool inlineStyle, bool asInput, std::string_view name, std::string_view extra,
                              int32_t cellHeight, const TAlignmentAttribute* alignment) {
    if (imageAttr == nullptr) {
        return {};
    }
    // The extension comes from the stored MIME type: a double quote in it must not end the
    // attribute.
    const std::string source = StringReplaceAll(GetImageSource(imageAttr, tempName), "\"", "&quot;");
    std::string nameAttr;
    // The name is written as given, without escaping, so the caller must pass one that fits
    // between double quotes.
    if (!name.empty()) {
        nameAttr = " name=\"";
        nameAttr += name;
        nameAttr += "\" ";
    }
    std::string tag = asInput ? "<input type=\"image\" " : "<img ";
    std::string className;
    if (inlineStyle) {
        // Stretch takes precedence: cell height and alignment are then not looked at.
        const std::string padding = imageAttr->Stretch
                                        ? std::string("height:100%;")
                                        : CellPadding(imageAttr->Height, cellHeight, alignment);
        const std::string width = Str(imageAttr->Width);
        tag += " style=\"width:100%; max-width:" + width + "px;" + padding + "\" width=\"" + width +
               "\" alt=\"" + EncodeHtmlEntities(MarkedToUTF8(imageAttr->AltText)) + "\"";
    } else {
        // Only this branch calls the engine; an inline element leaves className empty and still
        // carries the empty class attribute.
        className = engine.GetImageClass(*imageAttr);
    }
    std::string html = tag + nameAttr;
    html += extra;
    html += " src=\"" + source + "\" border=\"0\" class=\"" + className + "\" id=\"imgid" +
            Str(imageAttr->ImageId) + "i\">";
    return html;
}

std::string JoinImageAndText(std::string_view imageHtml, std::string_view textHtml,
                             const TAlignmentAttribute* alignment) {
    // Right wins over the vertical flags: right and top together still put the text first.
    const bool textFirst = alignment != nullptr &&
                           (alignment->Right || (alignment->Center && !alignment->Top && !alignment->Middle));
    std::string html;
    if (textFirst) {
        html += textHtml;
        html += imageHtml;
    } else {
        html += imageHtml;
        html += textHtml;
    }
    return html;
}

} // namespace oxbrow
