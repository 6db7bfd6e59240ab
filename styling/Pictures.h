#pragma once
// Decoded pictures: a graphic of one kind (PNG, JPEG or bitmap) that decodes its file format into
// pixels, and the picture object that holds at most one graphic and loads it from a file by the
// file's extension.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Commun/Exception.h"

namespace oxbrow {

class TStream;

// Bytes that do not decode as the graphic's format, or a file of a kind no graphic reads.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

enum class TGraphicKind : uint8_t { gkPng, gkJpeg, gkBitmap };

// One picture in memory: its kind, its size and its pixels, row by row from the top, each as
// $AARRGGBB with straight (not premultiplied) alpha. A new graphic is empty (0 by 0).
class TGraphic {
public:
    explicit TGraphic(TGraphicKind kind) : fKind(kind) {}

    TGraphicKind Kind() const { return fKind; }
    int32_t Width() const { return fWidth; }
    int32_t Height() const { return fHeight; }
    bool Empty() const { return fWidth == 0 || fHeight == 0; }
    const std::vector<uint32_t>& Pixels() const { return fPixels; }
    uint32_t PixelAt(int32_t x, int32_t y) const;

    // Decodes the bytes from the stream's position to its end in the graphic's format. On
    // EInvalidGraphic the graphic keeps what it held.
    void LoadFromStream(TStream& stream);
    void LoadFromBytes(const std::vector<uint8_t>& bytes);

private:
    TGraphicKind fKind;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    std::vector<uint32_t> fPixels;
};

// The largest width or height a decoded picture may have; bigger pictures are refused as invalid.
inline constexpr int32_t MaxGraphicSide = 16384;

// The picture object of an image container: empty, or one graphic that it owns.
class TPicture {
public:
    TPicture();
    ~TPicture();
    TPicture(const TPicture& other);
    TPicture& operator=(const TPicture& other);

    // nullptr while empty.
    const TGraphic* Graphic() const { return fGraphic.get(); }
    // Takes the graphic (nullptr empties the picture).
    void SetGraphic(std::unique_ptr<TGraphic> graphic);
    void Clear() { SetGraphic(nullptr); }

    // The graphic's size; 0 while empty.
    int32_t Width() const;
    int32_t Height() const;

    // Loads the file as the graphic its extension names (".png"; ".jpg", ".jpeg", ".jpe", ".jfif";
    // ".bmp"; compared without case). An unknown extension or bytes that do not decode raise
    // EInvalidGraphic, a file that cannot be read EStreamError; the picture then keeps what it held.
    void LoadFromFile(const std::string& path);

private:
    std::unique_ptr<TGraphic> fGraphic;
};

} // namespace oxbrow
