/*
 * Holds decoded pixels and picks the decoder for them. TPicture::LoadFromFile chooses a kind from
 * the file's extension, reads the bytes and lets a new TGraphic decode them;
 * TGraphic::LoadFromBytes hands them to the decoder of its kind. Both replace what they held only
 * after decoding has succeeded. A TPicture owns its graphic alone, so copying one copies the
 * pixels.
 */
#include "styling/Pictures.h"

#include <utility>

#include "Commun/BytesAndFiles.h"
#include "Commun/RunTimeText.h"
#include "Commun/Stream.h"
#include "styling/PictureCodecs.h"

namespace oxbrow {

// ---- TGraphic ----

uint32_t TGraphic::PixelAt(int32_t x, int32_t y) const {
    // Outside the picture the result is 0, which is also a fully transparent black pixel. An empty
    // graphic gives 0 everywhere.
    if (x < 0 || y < 0 || x >= fWidth || y >= fHeight) {
        return 0;
    }
    return fPixels[static_cast<size_t>(y) * static_cast<size_t>(fWidth) + static_cast<size_t>(x)];
}

void TGraphic::LoadFromStream(TStream& stream) {
    LoadFromBytes(ReadStreamToBytes(stream, 1024));
}

void TGraphic::LoadFromBytes(const std::vector<uint8_t>& bytes) {
    TDecodedPicture decoded;
    // The kind fixed at construction decides, not the bytes: PNG data in a gkJpeg graphic is
    // refused.
    switch (fKind) {
    case TGraphicKind::gkPng:
        decoded = DecodePng(bytes);
        break;
    case TGraphicKind::gkJpeg:
        decoded = DecodeJpeg(bytes);
        break;
    case TGraphicKind::gkBitmap:
        decoded = DecodeBitmap(bytes);
        break;
    }
    // Reached only when the decoder has not thrown; size and pixels change together.
    fWidth = decoded.Width;
    fHeight = decoded.Height;
    fPixels = std::move(decoded.Pixels);
}

// ---- TPicture ----

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

TPicture::TPicture(const TPicture& other)
    : fGraphic(other.fGraphic != nullptr ? std::make_unique<TGraphic>(*other.fGraphic) : nullptr) {}

TPicture& TPicture::operator=(const TPicture& other) {
    if (this != &other) {
        // The copy is complete before the old graphic is released, so a failed allocation leaves
        // this picture unchanged.
        SetGraphic(other.fGraphic != nullptr ? std::make_unique<TGraphic>(*other.fGraphic) : nullptr);
    }
    return *this;
}

void TPicture::SetGraphic(std::unique_ptr<TGraphic> graphic) {
    fGraphic = std::move(graphic);
}

int32_t TPicture::Width() const {
    return fGraphic != nullptr ? fGraphic->Width() : 0;
}

int32_t TPicture::Height() const {
    return fGraphic != nullptr ? fGraphic->Height() : 0;
}

namespace {

// The extension of the path's file name with its dot, or empty.
std::string FileExtension(const std::string& path) {
    // Looking for separators too keeps a dot in a folder name from counting: "a.b/c" stops at the
    // slash and gives "", while "x.tar.PNG" gives ".PNG".
    const size_t pos = path.find_last_of("./\\");
    if (pos == std::string::npos || path[pos] != '.') {
        return "";
    }
    return path.substr(pos);
}

} // namespace

void TPicture::LoadFromFile(const std::string& path) {
    const std::string extension = FileExtension(path);
    const std::string lower = LowerCase(extension);
    TGraphicKind kind;
    if (lower == ".png") {
        kind = TGraphicKind::gkPng;
    } else if (lower == ".jpg" || lower == ".jpeg" || lower == ".jpe" || lower == ".jfif") {
        kind = TGraphicKind::gkJpeg;
    } else if (lower == ".bmp") {
        kind = TGraphicKind::gkBitmap;
    } else {
        throw EInvalidGraphic("Unknown picture file extension (" + extension + ")");
    }
    const TBytes bytes = LoadFileToBytes(path, true);
    // Decoded apart from fGraphic and handed over last; a throw before that drops just the new
    // graphic.
    auto graphic = std::make_unique<TGraphic>(kind);
    graphic->LoadFromBytes(bytes);
    SetGraphic(std::move(graphic));
}

} // namespace oxbrow
