#pragma once
// The default pictures the program carries (desktop, tablet and smartphone devices, a default
// question picture, four smileys), each named with its file type as the last part of its name
// ("DEFAULT_IMAGE_DESKTOP_PNG", "DEFAULT_SMILEY_3_PNG"), and the making of graphic objects from
// such a resource, from stored bytes or for a MIME type.
//
// The pictures are the files of resources/pictures/, embedded at build time: the file
// "default_smiley_3.png" is the resource "DEFAULT_SMILEY_3_PNG". Resource names compare without
// case, as the platform's resource names do.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Commun/Exception.h"
#include "Commun/Stream.h"

namespace oxbrow {

class TGraphic;

// A resource name that the program does not carry: "Resource <name> not found".
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

struct TPictureResource {
    std::string_view Name; // upper case
    std::span<const uint8_t> Bytes;
};

// Every picture resource the program carries (defined by the build's generated table).
std::span<const TPictureResource> BuiltInPictureResources();

// The bytes of the named resource; EResNotFound when there is none.
std::span<const uint8_t> FindPictureResource(std::string_view name);

// The part of the name from its last "_" to the end, underscore included; the whole name when it
// has no "_".
std::string GetResourceNameExtension(std::string_view name);

// Loads the named picture resource: the extension (lower case, no dot; "jpg" becomes "jpeg"), a new
// graphic decoded from the resource, which the caller owns, and the resource's raw bytes. Raises
// EResNotFound for a name the program does not carry, Exception "Invalide resource extension : "
// + extension for a type other than png, jpg, jpeg or bmp, and EInvalidGraphic for bytes that do
// not decode. On failure the extension and the bytes are left empty and the graphic untouched.
void LoadGraphicFromResource(std::string_view name, std::string& extension,
                             std::unique_ptr<TGraphic>& graphic, TBytes& bytes);

// The same over resource bytes that the caller supplies in place of the program's own.
void LoadGraphicFromResourceBytes(std::string_view name, std::span<const uint8_t> resource,
                                  std::string& extension, std::unique_ptr<TGraphic>& graphic, TBytes& bytes);

// The graphic decodes itself from the bytes (EInvalidGraphic when they do not decode).
void LoadGraphicFromBytes(const TBytes& bytes, TGraphic& graphic);

// A new empty graphic for "image/png", "image/jpg" or "image/jpeg" and "image/bmp", compared
// exactly; nullptr for any other text.
std::unique_ptr<TGraphic> CreateGraphicForMimeType(std::string_view mimeType);

} // namespace oxbrow
