/*
 * Tests the lookup and loading of picture resources, and the decoding of PNG, JPEG and bitmap data
 * behind them. The first group checks names, extensions, MIME types and what the outputs hold
 * after a failure. The second group feeds the decoders good, cut and falsified bytes, made by the
 * picture helpers or patched by hand, and checks that a refused load leaves the graphic as it was.
 * The tests share no changing state, so they can run in any order.
 */
#include "styling/ImageResources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "Commun/BytesAndFiles.h"
#include "styling/Pictures.h"
#include "tests/support/PictureBytes.h"

namespace oxbrow {
namespace {

using namespace picturebytes;

// The order matters: the list is compared as a whole with the built-in table, so a new picture has
// to be added here at the place where the table carries it.
const std::vector<std::string> BuiltInNames{
    "DEFAULT_IMAGE_DESKTOP_PNG",  "DEFAULT_IMAGE_SMARTPHONE_PNG", "DEFAULT_IMAGE_TABLET_PNG",
    "DEFAULT_QUESTION_IMAGE_PNG", "DEFAULT_SMILEY_1_PNG",         "DEFAULT_SMILEY_2_PNG",
    "DEFAULT_SMILEY_3_PNG",       "DEFAULT_SMILEY_4_PNG",         "STATE_CCB_PNG",
    "STATE_CR_PNG",               "STATE_UCB_PNG",                "STATE_UR_PNG",
};

// ---- Resources ----

TEST(ImageResourcesTest, ResourceNameExtensionIsTheTailFromTheLastUnderscore) {
    EXPECT_EQ("_PNG", GetResourceNameExtension("DEFAULT_SMILEY_3_PNG"));
    // The last underscore is the last character, at position 4, so the tail is that one character
    // and not an empty string.
    EXPECT_EQ("_", GetResourceNameExtension("NAME_"));
    EXPECT_EQ("NOUNDERSCORE", GetResourceNameExtension("NOUNDERSCORE"));
}

TEST(ImageResourcesTest, EveryBuiltInPictureLoadsAsAPngWithItsRawBytes) {
    std::vector<std::string> carried;
    for (const TPictureResource& resource : BuiltInPictureResources()) {
        carried.emplace_back(resource.Name);
    }
    // Vector equality covers count, order and spelling. It also guards the loop below, which walks
    // the expected names and would not notice an extra resource.
    EXPECT_EQ(BuiltInNames, carried);

    for (const std::string& name : BuiltInNames) {
        SCOPED_TRACE(name);
        // The extension and the bytes start with old contents to show that a load replaces them
        // and does not append.
        std::string extension = "old";
        std::unique_ptr<TGraphic> graphic;
        TBytes bytes{1, 2, 3};
        LoadGraphicFromResource(name, extension, graphic, bytes);
        EXPECT_EQ("png", extension);
        // An ASSERT, because the lines below dereference the graphic.
        ASSERT_NE(nullptr, graphic);
        EXPECT_EQ(TGraphicKind::gkPng, graphic->Kind());
        EXPECT_FALSE(graphic->Empty());
        const std::span<const uint8_t> resource = FindPictureResource(name);
        EXPECT_EQ(TBytes(resource.begin(), resource.end()), bytes);
        // The PNG signature begins with these four bytes, so the output is the encoded resource
        // and not decoded pixels.
        EXPECT_EQ((TBytes{0x89, 'P', 'N', 'G'}), TBytes(bytes.begin(), bytes.begin() + 4));
    }
}

TEST(ImageResourcesTest, ResourceNamesCompareWithoutCase) {
    std::string extension;
    std::unique_ptr<TGraphic> graphic;
    TBytes bytes;
    // The table holds upper-case names, so this finds its picture through the caseless lookup, and
    // the lower-case tail also has to select the PNG kind.
    LoadGraphicFromResource("default_image_tablet_png", extension, graphic, bytes);
    EXPECT_EQ("png", extension);
    EXPECT_EQ(64, graphic->Width());
    EXPECT_EQ(64, graphic->Height());
}

TEST(ImageResourcesTest, TheExtensionChoosesTheGraphicAndJpgBecomesJpeg) {
    struct Case {
        const char* Name;
        TBytes Resource;
        const char* Extension;
        TGraphicKind Kind;
    };
    // The second row has a lower-case tail and the full spelling; both JPEG rows must report
    // "jpeg". The 8 by 4 size differs in its two sides, so swapped width and height would show.
    const std::vector<Case> cases{
        {"PHOTO_JPG", SolidJpeg(8, 4, 0xFFFF0000), "jpeg", TGraphicKind::gkJpeg},
        {"PHOTO_jpeg", SolidJpeg(8, 4, 0xFFFF0000), "jpeg", TGraphicKind::gkJpeg},
        {"ICON_BMP", Bitmap24(8, 4, [](int, int) { return 0xFFFF0000u; }), "bmp", TGraphicKind::gkBitmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string extension;
        std::unique_ptr<TGraphic> graphic;
        TBytes bytes;
        LoadGraphicFromResourceBytes(c.Name, c.Resource, extension, graphic, bytes);
        EXPECT_EQ(c.Extension, extension);
        ASSERT_NE(nullptr, graphic);
        EXPECT_EQ(c.Kind, graphic->Kind());
        EXPECT_EQ(8, graphic->Width());
        EXPECT_EQ(4, graphic->Height());
        EXPECT_EQ(c.Resource, bytes);
    }
}

TEST(ImageResourcesTest, UnknownResourcesAndTypesFailWithoutResults) {
    // Old contents again, so that the empty results below prove the clearing done ahead of the
    // failed lookup.
    std::string extension = "x";
    std::unique_ptr<TGraphic> graphic;
    TBytes bytes{9};
    try {
        LoadGraphicFromResource("NO_SUCH_PICTURE_PNG", extension, graphic, bytes);
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_STREQ("Resource NO_SUCH_PICTURE_PNG not found", e.what());
    }
    EXPECT_EQ("", extension);
    EXPECT_TRUE(bytes.empty());

    const std::span<const uint8_t> png = FindPictureResource("DEFAULT_SMILEY_1_PNG");
    try {
        // The bytes are a good PNG, but the kind comes from the name alone, so the "_GIF" tail is
        // refused before any decoding.
        LoadGraphicFromResourceBytes("DEFAULT_SMILEY_1_GIF", png, extension, graphic, bytes);
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound&) {
        // EResNotFound derives from Exception, so its handler has to stand first; otherwise the
        // wrong error type would reach the handler below.
        ADD_FAILURE() << "wrong error";
    } catch (const Exception& e) {
        EXPECT_STREQ("Invalide resource extension : gif", e.what());
    }
    EXPECT_EQ(nullptr, graphic);
    // Here the name is accepted and the decoder fails. The temporary bytes live until the end of
    // the full expression, so the span made from them stays valid during the call.
    EXPECT_THROW(LoadGraphicFromResourceBytes("BROKEN_PNG", TBytes{1, 2, 3}, extension, graphic, bytes),
                 EInvalidGraphic);
    EXPECT_EQ(nullptr, graphic);
    EXPECT_EQ("", extension);
}

TEST(ImageResourcesTest, GraphicsForMimeTypesAreChosenByTheExactText) {
    struct Case {
        const char* Mime;
        bool Made;
        TGraphicKind Kind;
    };
    // The last three rows expect no graphic, so their Kind is a filler that is not compared.
    // "image/JPEG" shows that case counts here, unlike in resource names.
    for (const Case& c :
         {Case{"image/png", true, TGraphicKind::gkPng}, Case{"image/jpg", true, TGraphicKind::gkJpeg},
          Case{"image/jpeg", true, TGraphicKind::gkJpeg}, Case{"image/bmp", true, TGraphicKind::gkBitmap},
          Case{"image/JPEG", false, {}}, Case{"image/gif", false, {}}, Case{"", false, {}}}) {
        SCOPED_TRACE(c.Mime);
        std::unique_ptr<TGraphic> graphic = CreateGraphicForMimeType(c.Mime);
        ASSERT_EQ(c.Made, graphic != nullptr);
        if (graphic != nullptr) {
            EXPECT_EQ(c.Kind, graphic->Kind());
            // The factory picks the kind and decodes nothing, so a new graphic holds no picture
            // yet.
            EXPECT_TRUE(graphic->Empty());
        }
    }
}

// ---- Decoding ----

TEST(PicturesTest, DecodersGiveSizesAndPixels) {
    TGraphic png(TGraphicKind::gkPng);
    const std::span<const uint8_t> smiley = FindPictureResource("DEFAULT_SMILEY_4_PNG");
    LoadGraphicFromBytes(TBytes(smiley.begin(), smiley.end()), png);
    EXPECT_EQ(32, png.Width());
    EXPECT_EQ(32, png.Height());
    // Pixels are 32-bit values with alpha in the top byte, then red, green and blue; a shift by 24
    // leaves the alpha.
    EXPECT_EQ(0u, png.PixelAt(0, 0) >> 24);     // a transparent corner
    EXPECT_EQ(0xFF6EBE50u, png.PixelAt(16, 4)); // the green face
    // Valid columns are 0 to 31, so column 32 is the first one outside and reads as 0.
    EXPECT_EQ(0u, png.PixelAt(32, 0));          // outside

    TGraphic jpeg(TGraphicKind::gkJpeg);
    LoadGraphicFromBytes(SolidJpeg(16, 8, 0xFF2040C0), jpeg);
    EXPECT_EQ(16, jpeg.Width());
    EXPECT_EQ(8, jpeg.Height());
    const uint32_t p = jpeg.PixelAt(5, 5);
    EXPECT_EQ(0xFFu, p >> 24);
    // JPEG is lossy, so each colour channel may differ by up to 4 from the 0x20, 0x40 and 0xC0
    // that were encoded, while alpha must be exactly 0xFF.
    EXPECT_NEAR(0x20, static_cast<int>((p >> 16) & 0xFF), 4);
    EXPECT_NEAR(0x40, static_cast<int>((p >> 8) & 0xFF), 4);
    EXPECT_NEAR(0xC0, static_cast<int>(p & 0xFF), 4);

    // Bitmaps: bottom-up and top-down rows, padded to four bytes; and a palette.
    const auto pattern = [](int x, int y) { return 0xFF000000u | (x * 40u) << 16 | (y * 60u) << 8 | 7u; };
    // The pattern gives each of the six pixels its own colour: (2, 1) has red 80, green 60 and
    // blue 7. Flipped rows or swapped channels would therefore show. A row is 3 pixels of 3 bytes,
    // 9 bytes padded to 12.
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        TGraphic bitmap(TGraphicKind::gkBitmap);
        LoadGraphicFromBytes(Bitmap24(3, 2, pattern, topDown), bitmap);
        ASSERT_EQ(3, bitmap.Width());
        ASSERT_EQ(2, bitmap.Height());
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(pattern(x, y), bitmap.PixelAt(x, y)) << x << "," << y;
            }
        }
    }
    TGraphic paletted(TGraphicKind::gkBitmap);
    LoadGraphicFromBytes(Bitmap8(5, 3, {0xFF102030, 0xFFA0B0C0}, [](int x, int y) { return (x + y) % 2; }),
                         paletted);
    EXPECT_EQ(0xFF102030u, paletted.PixelAt(0, 0));
    // The index is (4 + 1) % 2 = 1, the second palette entry. A row of five one-byte pixels is
    // padded to 8 bytes, so reading row 1 correctly depends on skipping that padding.
    EXPECT_EQ(0xFFA0B0C0u, paletted.PixelAt(4, 1));
}

TEST(PicturesTest, BadOrCutBytesAreRefusedAndTheGraphicKeepsWhatItHeld) {
    const std::span<const uint8_t> smiley = FindPictureResource("DEFAULT_SMILEY_2_PNG");
    struct Case {
        TGraphicKind Kind;
        TBytes Good;
    };
    for (const Case& c :
         {Case{TGraphicKind::gkPng, TBytes(smiley.begin(), smiley.end())},
          Case{TGraphicKind::gkJpeg, SolidJpeg(9, 9, 0xFF00FF00)},
          Case{TGraphicKind::gkBitmap, Bitmap24(9, 9, [](int, int) { return 0xFF00FF00u; })}}) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        TGraphic graphic(c.Kind);
        LoadGraphicFromBytes(c.Good, graphic);
        // Taken after the good load and compared after the failed ones, to show that none of them
        // disturbed the picture.
        const std::vector<uint32_t> pixels = graphic.Pixels();
        EXPECT_THROW(LoadGraphicFromBytes(TBytes{}, graphic), EInvalidGraphic);
        EXPECT_THROW(LoadGraphicFromBytes(TBytes(200, 0x5A), graphic), EInvalidGraphic);
        // Cut inside the headers, and inside the pixels (a PNG needs no end chunk, and a JPEG
        // whose rows are all there decodes without its end marker).
        std::vector<size_t> cuts{1, 8, 30, c.Good.size() / 2};
        // Uncompressed rows have no end marker that could be missed harmlessly, so a bitmap must
        // be refused even when one byte short.
        if (c.Kind == TGraphicKind::gkBitmap) {
            cuts.push_back(c.Good.size() - 1);
        }
        for (size_t cut : cuts) {
            EXPECT_THROW(LoadGraphicFromBytes(TBytes(c.Good.begin(), c.Good.begin() + cut), graphic),
                         EInvalidGraphic)
                << cut;
        }
        EXPECT_EQ(pixels, graphic.Pixels());
    }

    // A bitmap header claiming a picture too large to hold is refused before anything is made.
    TBytes huge = Bitmap24(1, 1, [](int, int) { return 0u; });
    // Bytes 18 to 21 of a bitmap file hold the width, low byte first: FF FF FF 7F is 2147483647,
    // the largest positive 32-bit value.
    huge[18] = 0xFF;
    huge[19] = 0xFF;
    huge[20] = 0xFF;
    huge[21] = 0x7F;
    TGraphic bitmap(TGraphicKind::gkBitmap);
    EXPECT_THROW(LoadGraphicFromBytes(huge, bitmap), EInvalidGraphic);
    EXPECT_TRUE(bitmap.Empty());

    // A JPEG cut anywhere inside its image data is refused, even just before its end marker.
    const TBytes jpeg = SolidJpeg(9, 9, 0xFF00FF00);
    // Confirms that the data ends with the end marker FF D9. The cut of 3 bytes below then removes
    // the marker and the last byte of image data before it.
    ASSERT_EQ(0xD9, jpeg.back());
    TGraphic unmarked(TGraphicKind::gkJpeg);
    EXPECT_THROW(LoadGraphicFromBytes(TBytes(jpeg.begin(), jpeg.end() - 3), unmarked), EInvalidGraphic);
    EXPECT_TRUE(unmarked.Empty());
}

// A PNG chunk: length, type, data and checksum.
void AddPngChunk(TBytes& out, const char* type, const TBytes& data) {
    // Type and data are kept together because the checksum covers both, but not the length.
    TBytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    // PNG stores its integers with the high byte first.
    const auto put32 = [&out](uint32_t v) {
        out.insert(out.end(), {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                               static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    };
    // The length counts the data alone: a 13-byte header chunk writes 13, although it takes 25
    // bytes in the file.
    put32(static_cast<uint32_t>(data.size()));
    out.insert(out.end(), body.begin(), body.end());
    put32(static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

TEST(PicturesTest, HeadersClaimingMorePictureThanTheDataHoldsAreRefused) {
    // A PNG of 16384 x 16384 RGBA pixels whose image data is 12 bytes: refused before a buffer of
    // the claimed size is made.
    TBytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 0x4000 is 16384 for width and height. At 4 bytes a pixel that claims 1073741824 bytes.
    AddPngChunk(png, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    AddPngChunk(png, "IDAT", {0x78, 0xDA, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01});
    AddPngChunk(png, "IEND", {});
    // 8 bytes of signature, then 12 bytes of framing for each chunk plus 13, 12 and 0 bytes of
    // data: 8 + 25 + 24 + 12 = 69.
    EXPECT_EQ(69u, png.size());
    TGraphic pngGraphic(TGraphicKind::gkPng);
    try {
        LoadGraphicFromBytes(png, pngGraphic);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        // The exact text shows that the size check refused the picture, and not a checksum or some
        // other fault in the handmade chunks.
        EXPECT_EQ("Invalid PNG picture: the image data is too short for its size", std::string(e.what()));
    }
    EXPECT_TRUE(pngGraphic.Empty());

    // A JPEG whose frame header claims 16384 x 16384 pixels over the scan of 16 x 16: its data ends
    // long before its rows, and it is refused.
    TBytes jpeg = SolidJpeg(16, 16, 0xFF102030);
    // Skips the two-byte start marker, then looks for FF C0, the baseline frame header. The bound
    // of frame + 9 keeps the writes up to frame + 8 inside the data.
    size_t frame = 2;
    while (frame + 9 < jpeg.size() && !(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) {
        ++frame;
    }
    // If the search found no header, frame + 9 has reached the size and the test stops here before
    // patching anything.
    ASSERT_LT(frame + 9, jpeg.size());
    // After the marker come two length bytes and one precision byte, so height starts at offset 5
    // and width at offset 7, high byte first.
    jpeg[frame + 5] = 0x40; // height
    jpeg[frame + 6] = 0x00;
    jpeg[frame + 7] = 0x40; // width
    jpeg[frame + 8] = 0x00;
    TGraphic jpegGraphic(TGraphicKind::gkJpeg);
    EXPECT_THROW(LoadGraphicFromBytes(jpeg, jpegGraphic), EInvalidGraphic);
    EXPECT_TRUE(jpegGraphic.Empty());
}

TEST(PicturesTest, PictureLoadsAFileByItsExtension) {
    // The process id in the folder name keeps test runs at the same time apart.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("oxbrow-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The upper-case extension must still select the bitmap kind.
    const std::string bmp = (folder / "a.BMP").string();
    SaveBytesToFile(Bitmap24(6, 5, [](int, int) { return 0xFF000000u; }), bmp);
    const std::string gif = (folder / "a.gif").string();
    SaveBytesToFile(TBytes{'G', 'I', 'F'}, gif);

    TPicture picture;
    EXPECT_EQ(nullptr, picture.Graphic());
    EXPECT_EQ(0, picture.Width());
    picture.LoadFromFile(bmp);
    ASSERT_NE(nullptr, picture.Graphic());
    EXPECT_EQ(TGraphicKind::gkBitmap, picture.Graphic()->Kind());
    EXPECT_EQ(6, picture.Width());
    EXPECT_EQ(5, picture.Height());

    try {
        picture.LoadFromFile(gif);
        ADD_FAILURE() << "no error";
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ("Unknown picture file extension (.gif)", e.what());
    }
    // The extension is a known one, so the failure comes from opening the file and has another
    // type than the unknown extension above.
    EXPECT_THROW(picture.LoadFromFile((folder / "missing.png").string()), EStreamError);
    // The width is still that of the bitmap, so neither failed load replaced the picture.
    EXPECT_EQ(6, picture.Width());

    const TPicture copy = picture;
    picture.Clear();
    // The copy keeps its picture when the source is cleared.
    EXPECT_EQ(6, copy.Width());
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace oxbrow
