/*
 * Turns embedded picture resources, stored bytes or a MIME type into graphic objects. A load by
 * name finds the bytes in the built-in table, picks the graphic kind from the tail of the name,
 * decodes, and then hands over the extension, the graphic and a copy of the bytes.
 */
#include "styling/ImageResources.h"

#include <utility>

#include "Commun/RunTimeText.h"
#include "styling/Pictures.h"

namespace oxbrow {

std::span<const uint8_t> FindPictureResource(std::string_view name) {
    for (const TPictureResource& resource : BuiltInPictureResources()) {
        if (SameText(resource.Name, name)) {
            return resource.Bytes;
        }
    }
    throw EResNotFound("Resource " + std::string(name) + " not found");
}

std::string GetResourceNameExtension(std::string_view name) {
    const size_t pos = name.rfind('_');
    return std::string(pos == std::string_view::npos ? name : name.substr(pos));
}

void LoadGraphicFromResource(std::string_view name, std::string& extension,
                             std::unique_ptr<TGraphic>& graphic, TBytes& bytes) {
    // Cleared here as well as in the callee, because the lookup in the call below runs first and
    // may throw.
    extension.clear();
    bytes.clear();
    LoadGraphicFromResourceBytes(name, FindPictureResource(name), extension, graphic, bytes);
}

void LoadGraphicFromResourceBytes(std::string_view name, std::span<const uint8_t> resource,
                                  std::string& extension, std::unique_ptr<TGraphic>& graphic, TBytes& bytes) {
    // The resource must not be a view of bytes, nor name a view of extension: both outputs are
    // emptied before the inputs are read.
    extension.clear();
    bytes.clear();
    const std::string nameExtension = GetResourceNameExtension(name);
    // Drops the underscore, so "_PNG" gives "png". The empty check is needed because substr(1) on
    // an empty view throws std::out_of_range.
    std::string kind = LowerCase(std::string_view(nameExtension).substr(nameExtension.empty() ? 0 : 1));
    TGraphicKind graphicKind;
    if (kind == "png") {
        graphicKind = TGraphicKind::gkPng;
    } else if (kind == "jpg" || kind == "jpeg") {
        kind = "jpeg";
        graphicKind = TGraphicKind::gkJpeg;
    } else if (kind == "bmp") {
        graphicKind = TGraphicKind::gkBitmap;
    } else {
        throw Exception("Invalide resource extension : " + kind);
    }
    TBytes raw(resource.begin(), resource.end());
    auto made = std::make_unique<TGraphic>(graphicKind);
    made->LoadFromBytes(raw);
    // No output is filled until the decode has succeeded, so a throw there leaves nothing to undo.
    extension = std::move(kind);
    bytes = std::move(raw);
    graphic = std::move(made);
}

void LoadGraphicFromBytes(const TBytes& bytes, TGraphic& graphic) {
    graphic.LoadFromBytes(bytes);
}

std::unique_ptr<TGraphic> CreateGraphicForMimeType(std::string_view mimeType) {
    if (mimeType == "image/png") {
        return std::make_unique<TGraphic>(TGraphicKind::gkPng);
    }
    if (mimeType == "image/jpg" || mimeType == "image/jpeg") {
        return std::make_unique<TGraphic>(TGraphicKind::gkJpeg);
    }
    if (mimeType == "image/bmp") {
        return std::make_unique<TGraphic>(TGraphicKind::gkBitmap);
    }
    return nullptr;
}

} // namespace oxbrow
