/*
 * Exercises the picture, flash and document attributes and the image container through their
 * public members, comparing what they write with byte sequences spelled out by hand. A table of
 * cases drives the plain attributes through writing, reading back and reading a record without
 * tags; the document and the older background layout have tests of their own because a second body
 * follows their first record. Further tests cover cloning, linking to a container, sizes and the
 * container's file handling. Attributes hold plain pointers to containers, so a test keeps a
 * linked container alive for as long as the attribute uses it.
 */
#include "styling/ImageAttributes.h"

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Commun/BytesAndFiles.h"
#include "Commun/Documents.h"
#include "Commun/Exception.h"
#include "styling/ImageResources.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/StreamBytes.h"

namespace oxbrow {
namespace {

using namespace streambytes;
using namespace picturebytes;

// Casting to a reference throws std::bad_cast when the object is of another class, so a factory or
// Clone that yields the wrong class fails the test at once.
template <class T> T& As(TAttribute& attribute) {
    return dynamic_cast<T&>(attribute);
}

// Builds an expected tag record from its texts: "*", the number of tags as text, then the tags in
// alphabetical order. A tag added to a class therefore changes both the count and the list, as "7"
// does for the seven image tags.
TBytes TagBytes(const std::vector<std::string>& texts) {
    TBytes out;
    for (const std::string& text : texts) {
        Str(out, text);
    }
    return out;
}

// Puts the parts end to end with nothing between them, which is how a container or document body
// follows the record of its attribute in the stream.
TBytes Join(std::initializer_list<TBytes> parts) {
    TBytes out;
    for (const TBytes& part : parts) {
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

// A container holding a picture of the given size, decoded from bitmap bytes.
std::unique_ptr<TImageContainer> BitmapContainer(int32_t id, int width, int height) {
    auto container = std::make_unique<TImageContainer>();
    container->ImageId = id;
    container->MimeType = "image/bmp";
    // The bytes must be a real bitmap that agrees with the MIME type, because SetContainer takes
    // the real size from them and not from the decoded picture.
    container->Bytes = Bitmap24(width, height, [](int, int) { return 0xFF808080u; });
    // The decoded picture is filled separately from the bytes: FitToRect measures this one.
    // Loading comes before the move, since the pointer is empty once it has been handed over.
    auto graphic = std::make_unique<TGraphic>(TGraphicKind::gkBitmap);
    graphic->LoadFromBytes(container->Bytes);
    container->Picture.SetGraphic(std::move(graphic));
    return container;
}

// A folder of its own under the temporary folder, removed afterwards.
class TWorkFolder {
public:
    // The process id keeps test processes that run side by side out of each other's files. Two
    // objects alive in one process would share the folder, and the first one destroyed would empty
    // it for both, so a test holds one at a time.
    TWorkFolder()
        : fPath(std::filesystem::temp_directory_path() / ("oxbrow-images-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(fPath);
    }
    ~TWorkFolder() { std::filesystem::remove_all(fPath); }
    std::string File(const std::string& name) const { return (fPath / name).string(); }
    // The order of the names is unspecified, as directory_iterator promises none; sort them before
    // comparing with a list. The tests here only ask whether the folder is empty.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(fPath)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path fPath;
};

// ---- Both forms of each attribute class against fixed bytes ----

struct TFormCase {
    const char* Name;
    // Sets the fields to values that differ from a new attribute's, so that a field left out by a
    // writer or a reader shows up in the comparison.
    std::function<void(TAttribute&)> Fill;
    // The tag form expected after Fill; also the input from which a second attribute is read.
    std::vector<std::string> Tags;
    // The fixed-order form of the same values, with no tag names or count, so the order of the
    // fields alone gives the bytes their meaning.
    TBytes Binary;
    std::vector<std::string> Constructed; // what a new attribute writes
    std::vector<std::string> Absent;      // what it writes after reading a record without tags
};

// Takes the base class so that it fits TFormCase::Fill and serves the three input-image subclasses
// too. The numbers all differ, so two fields swapped in a stream cannot cancel out. The "&" in the
// text tests escaping: the tag form carries it as its character code, "&38;", while the
// fixed-order form holds "a&b" unchanged.
void FillImage(TAttribute& a) {
    auto& image = As<TImageAttribute>(a);
    image.ImageId = 7;
    image.Stretch = true;
    image.Width = 100;
    image.Height = 50;
    image.RealWidth = 200;
    image.RealHeight = 80;
    image.AltText = "a&b";
}

std::vector<TFormCase> FormCases() {
    TBytes image;
    // Nested calls run from the inside out, so read this from the innermost call: I 7, S true, W
    // 100, H 50, IW 200, IH 80 and last the text A. This is the order of the fixed-order form, not
    // the alphabetical order of the tags below.
    Str(Int(Int(Int(Int(Bool(Int(image, 7), true), 100), 50), 200), 80), "a&b");
    // A true flag is written as -1 and a false one as 0, hence "S=-1" here and "S=0" in the two
    // lists below.
    const std::vector<std::string> imageTags{"*",     "7",      "A=&a&38;b", "H=50", "I=7",
                                             "IH=80", "IW=200", "S=-1",      "W=100"};
    const std::vector<std::string> imageNew{"*", "7", "A=", "H=0", "I=-1", "IH=0", "IW=0", "S=0", "W=0"};
    // Differs from the list of a new attribute in the id alone: the constructor sets -1, no
    // picture, whereas a record without "I" gives 0.
    const std::vector<std::string> imageAbsent{"*", "7", "A=", "H=0", "I=0", "IH=0", "IW=0", "S=0", "W=0"};
    TBytes background;
    // From the inside out: IE true, IT 2, RX false, RY true, F false, T 60, ID 9. The id comes
    // last here, although it comes first in the image and flash forms.
    Int(Int(Bool(Bool(Bool(Int(Bool(background, true), 2), false), true), false), 60), 9);
    TBytes flash;
    Int(Int(Int(flash, 3), 640), 480);
    return {
        {"TImageAttribute", FillImage, imageTags, image, imageNew, imageAbsent},
        {"TWeb2InputImageNormalAttribute", FillImage, imageTags, image, imageNew, imageAbsent},
        {"TWeb2InputImageHoverAttribute", FillImage, imageTags, image, imageNew, imageAbsent},
        {"TWeb2InputImageSelectedAttribute", FillImage, imageTags, image, imageNew, imageAbsent},
        {"TBackGroundAttributeImage",
         [](TAttribute& a) {
             auto& b = As<TBackGroundAttributeImage>(a);
             // The four flags are set to the opposite of their constructed values, so a flag that
             // is not carried through the stream cannot pass unnoticed.
             b.UseImage = true;
             b.ImageId = 9;
             b.Layout = bilTiled;
             b.RepeatX = false;
             b.RepeatY = true;
             b.Fixed = false;
             b.Opacity = 60;
         },
         {"*", "8", "F=0", "IC=0", "ID=9", "IE=-1", "IT=2", "RX=0", "RY=-1", "T=60"},
         background,
         {"*", "8", "F=-1", "IC=0", "ID=-1", "IE=0", "IT=0", "RX=-1", "RY=0", "T=85"},
         {"*", "8", "F=0", "IC=0", "ID=0", "IE=0", "IT=0", "RX=0", "RY=0", "T=0"}},
        {"TFlashAttribute",
         [](TAttribute& a) {
             auto& f = As<TFlashAttribute>(a);
             f.ImageId = 3;
             f.Width = 640;
             f.Height = 480;
         },
         {"*", "3", "H=480", "I=3", "W=640"},
         flash,
         {"*", "3", "H=0", "I=-1", "W=0"},
         {"*", "3", "H=0", "I=0", "W=0"}},
    };
}

TEST(ImageAttributesTest, EachClassWritesFixedBytesAndReadsThemBack) {
    for (const TFormCase& c : FormCases()) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(c.Name);
        ASSERT_NE(nullptr, attribute);
        EXPECT_EQ(c.Name, attribute->ClassName());
        // Has to come before Fill, as it checks the values given by the constructor.
        EXPECT_EQ(TagBytes(c.Constructed), WrittenEncoded(*attribute));

        c.Fill(*attribute);
        const TBytes tags = TagBytes(c.Tags);
        EXPECT_EQ(tags, WrittenEncoded(*attribute));
        EXPECT_EQ(c.Binary, WrittenBinary(*attribute));

        std::unique_ptr<TAttribute> fromTags = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadEncoded(tags, *fromTags));
        EXPECT_EQ(tags, WrittenEncoded(*fromTags));
        std::unique_ptr<TAttribute> fromBinary = CreateAttribute(c.Name);
        EXPECT_EQ(0, LoadBinary(c.Binary, *fromBinary));
        // The attribute read from the fixed-order form is compared through its tag form, which
        // shows that both forms carry the same fields.
        EXPECT_EQ(tags, WrittenEncoded(*fromBinary));

        std::unique_ptr<TAttribute> absent = CreateAttribute(c.Name);
        // A record that announces no tags still overwrites the fields. For the background picture
        // the opacity goes from the constructed 85 to 0 and Fixed from true to false, so
        // constructor defaults do not survive reading.
        EXPECT_EQ(0, LoadEncoded(Strs({"*", "0"}), *absent));
        EXPECT_EQ(TagBytes(c.Absent), WrittenEncoded(*absent));
    }
}

TEST(ImageAttributesTest, CollectorsReadImageIdsAndTheDocumentThroughTheirViews) {
    for (const char* name :
         {"TImageAttribute", "TWeb2InputImageNormalAttribute", "TWeb2InputImageHoverAttribute",
          "TWeb2InputImageSelectedAttribute", "TBackGroundAttributeImage", "TFlashAttribute"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(name);
        // The view is a second base class, unrelated to TAttribute, so it can be reached from a
        // TAttribute pointer only by dynamic_cast. It points into the same object and therefore
        // sees the values read later.
        const auto* view = dynamic_cast<const IImageIdView*>(attribute.get());
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(-1, view->GetImageId());
        LoadBinary(WrittenBinary(*attribute), *attribute); // unchanged
        // One record serves all six classes: the background picture takes its id from "ID" and the
        // others from "I". The tag a class does not know must be passed over without disturbing
        // the rest.
        EXPECT_EQ(0, LoadEncoded(Strs({"*", "2", "I=6", "ID=6"}), *attribute));
        EXPECT_EQ(6, view->GetImageId());
    }
    TDocumentAttribute document;
    // Going through TAttribute first makes the cast start from the base class, as it would for
    // code that holds only a list of attributes.
    const auto* view = dynamic_cast<const IDocumentView*>(static_cast<TAttribute*>(&document));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(&document.Document(), &view->GetDocument());
}

// ---- Clones ----

TEST(ImageAttributesTest, ClonesTakeTheLinkedContainersIdAndAreNotLinked) {
    const std::unique_ptr<TImageContainer> container = BitmapContainer(12, 4, 4);
    TImageAttribute image;
    FillImage(image);
    // The stored id is 7 and the container's is 12, so the clone shows which one wins. Linking
    // also replaces the real size 200 by 80 with the bitmap's 4 by 4, while the display size stays
    // 100 by 50.
    image.SetContainer(container.get());
    std::unique_ptr<TAttribute> clone = image.Clone();
    auto& copy = As<TImageAttribute>(*clone);
    EXPECT_EQ("TImageAttribute", copy.ClassName());
    EXPECT_EQ(12, copy.ImageId);
    EXPECT_EQ(nullptr, copy.GetContainer());
    EXPECT_TRUE(copy.Stretch);
    EXPECT_EQ(100, copy.Width);
    EXPECT_EQ(50, copy.Height);
    EXPECT_EQ(4, copy.RealWidth); // taken from the container when it was linked
    EXPECT_EQ("a&b", copy.AltText);

    image.SetContainer(nullptr);
    // Linking did not overwrite the stored id: with the container gone, a clone carries 7 again.
    EXPECT_EQ(7, As<TImageAttribute>(*image.Clone()).ImageId);

    TFlashAttribute flash;
    flash.ImageId = 3;
    // Width is 110 - 10 = 100 and height 70 - 20 = 50; the position of the rectangle plays no
    // part.
    flash.SetSize(TRect{10, 20, 110, 70});
    flash.SetContainer(container.get());
    std::unique_ptr<TAttribute> flashClone = flash.Clone();
    EXPECT_EQ(TagBytes({"*", "3", "H=50", "I=12", "W=100"}), WrittenEncoded(*flashClone));
    EXPECT_EQ(nullptr, As<TFlashAttribute>(*flashClone).GetContainer());
}

TEST(ImageAttributesTest, InputImageClonesKeepOnlyIdStretchAndDisplaySize) {
    const std::unique_ptr<TImageContainer> container = BitmapContainer(21, 2, 2);
    for (const char* name : {"TWeb2InputImageNormalAttribute", "TWeb2InputImageHoverAttribute",
                             "TWeb2InputImageSelectedAttribute"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TAttribute> attribute = CreateAttribute(name);
        FillImage(*attribute);
        std::unique_ptr<TAttribute> clone = attribute->Clone();
        EXPECT_EQ(name, clone->ClassName());
        // The source holds 200, 80 and "a&b", but the clone writes IW, IH and A at their
        // constructed values. Copying them here as TImageAttribute does would change this result.
        EXPECT_EQ(TagBytes({"*", "7", "A=", "H=50", "I=7", "IH=0", "IW=0", "S=-1", "W=100"}),
                  WrittenEncoded(*clone));
        As<TImageAttribute>(*attribute).SetContainer(container.get());
        EXPECT_EQ(21, As<TImageAttribute>(*attribute->Clone()).ImageId);
    }
}

TEST(ImageAttributesTest, BackgroundImageCloneCopiesEveryFieldButTheContainer) {
    TBackGroundAttributeImage background;
    background.UseImage = true;
    background.ImageId = 4;
    background.Layout = bilCentred;
    background.Opacity = 30;
    // The container's id 99 differs from the stored 4. Equal tag forms therefore show that the
    // linked source and the unlinked clone write the same id.
    const std::unique_ptr<TImageContainer> container = BitmapContainer(99, 1, 1);
    background.SetContainer(container.get());
    std::unique_ptr<TAttribute> clone = background.Clone();
    EXPECT_EQ(WrittenEncoded(background), WrittenEncoded(*clone));
    EXPECT_EQ(nullptr, As<TBackGroundAttributeImage>(*clone).GetContainer());
}

// ---- Linking and sizes ----

TEST(ImageAttributesTest, LinkingAContainerTakesTheRealSizeOfItsPicture) {
    TImageAttribute image;
    image.RealWidth = 1;
    image.RealHeight = 2;

    // A PNG container: the size comes from its bytes.
    TImageContainer png;
    png.MimeType = "image/png";
    const std::span<const uint8_t> smiley = FindPictureResource("DEFAULT_SMILEY_1_PNG");
    // Only the bytes are filled and the container's picture stays undecoded, so the 32 by 32 below
    // can come from nowhere but the bytes. GetPicture still returns the address of that picture,
    // as it depends on the link alone.
    png.Bytes.assign(smiley.begin(), smiley.end());
    image.SetContainer(&png);
    EXPECT_EQ(&png, image.GetContainer());
    EXPECT_EQ(&png.Picture, image.GetPicture());
    EXPECT_EQ(32, image.RealWidth);
    EXPECT_EQ(32, image.RealHeight);

    // A JPEG under "image/jpg"; sizes kept for another type or for bytes that do not decode.
    TImageContainer jpeg;
    jpeg.MimeType = "image/jpg";
    jpeg.Bytes = SolidJpeg(30, 10, 0xFF000000);
    image.SetContainer(&jpeg);
    EXPECT_EQ(30, image.RealWidth);
    EXPECT_EQ(10, image.RealHeight);
    // The first entry holds PNG bytes of 32 by 32 under "image/gif": the sizes stay at 30 by 10,
    // so the MIME type decides whether the bytes are looked at.
    for (const auto& [mime, bytes] : std::vector<std::pair<std::string, TBytes>>{
             {"image/gif", TBytes(png.Bytes)}, {"image/png", TBytes{1, 2, 3}}, {"image/JPEG", jpeg.Bytes}}) {
        SCOPED_TRACE(mime);
        TImageContainer other;
        other.MimeType = mime;
        other.Bytes = bytes;
        // The container of the previous round has already been destroyed here, so linking a new
        // one must not reach into the old one. The link is made even when no size can be read.
        image.SetContainer(&other);
        EXPECT_EQ(&other, image.GetContainer());
        EXPECT_EQ(30, image.RealWidth);
        EXPECT_EQ(10, image.RealHeight);
    }
    image.SetContainer(nullptr);
    EXPECT_EQ(nullptr, image.GetContainer());
    EXPECT_EQ(nullptr, image.GetPicture());
}

TEST(ImageAttributesTest, FitToRectTakesTheRectangleWhereThePictureIsLargerOrStretched) {
    struct Case {
        bool Linked;
        bool Stretch;
        TRect Rect;
        int32_t Width;
        int32_t Height;
    };
    // The picture is 200 by 100 and the sides are decided independently. A rectangle of 150 by 300
    // limits the width only, giving 150 by 100, or 150 by 300 when stretched. One of 300 by 50
    // limits the height only, giving 200 by 50, and one of 400 by 400 limits neither. Without a
    // container the result is 0 by 0 even when stretched.
    const std::unique_ptr<TImageContainer> container = BitmapContainer(1, 200, 100);
    for (const Case& c : {Case{true, false, TRect{0, 0, 150, 300}, 150, 100},
                          Case{true, true, TRect{0, 0, 150, 300}, 150, 300},
                          Case{true, false, TRect{10, 10, 310, 60}, 200, 50},
                          Case{true, false, TRect{0, 0, 400, 400}, 200, 100},
                          Case{false, true, TRect{0, 0, 150, 300}, 0, 0}}) {
        TImageAttribute image;
        // No case expects 77, so a side that FitToRect leaves untouched is noticed.
        image.Width = image.Height = 77;
        image.Stretch = c.Stretch;
        if (c.Linked) {
            image.SetContainer(container.get());
        }
        image.FitToRect(c.Rect);
        EXPECT_EQ(c.Width, image.Width);
        EXPECT_EQ(c.Height, image.Height);
    }
}

// ---- Older background layout and the document ----

TEST(ImageAttributesTest, AnOlderBackgroundBodyBringsAContainerOfItsOwn) {
    const TBytes body =
        Join({Strs({"*", "3", "IC=-1", "ID=5", "IE=-1"}), Strs({"*", "2", "I=5", "M=$image/png"})});
    TBackGroundAttributeImage background;
    EXPECT_EQ(0, LoadEncoded(body, background));
    ASSERT_NE(nullptr, background.GetContainer());
    EXPECT_EQ(5, background.GetContainer()->ImageId);
    EXPECT_EQ("image/png", background.GetContainer()->MimeType);
    EXPECT_TRUE(background.UseImage);
    // It writes the current layout: no container.
    EXPECT_EQ(TagBytes({"*", "8", "F=0", "IC=0", "ID=5", "IE=-1", "IT=0", "RX=0", "RY=0", "T=0"}),
              WrittenEncoded(background));

    // Into a linked attribute the body goes to the linked container.
    TImageContainer linked;
    TBackGroundAttributeImage other;
    // The link must be set before reading: the reader then fills this container, whose id goes
    // from 0 to 5, and makes none of its own.
    other.SetContainer(&linked);
    EXPECT_EQ(0, LoadEncoded(body, other));
    EXPECT_EQ(&linked, other.GetContainer());
    EXPECT_EQ(5, linked.ImageId);
}

TEST(ImageAttributesTest, DocumentAttributeBothFormsAndTheBodyReadWhateverMSays) {
    TDocumentAttribute empty;
    EXPECT_EQ(-1, empty.DocumentId);
    EXPECT_FALSE(empty.Document().OwnsContainers());
    empty.DocumentId = 5;
    // The document's own record is followed by the number of languages, here "0". With one
    // language, as in the French body below, the language code and the record of its container
    // come after the count.
    const TBytes documentBody = Strs({"*", "1", "D=-1", "0"});
    EXPECT_EQ(Join({Strs({"*", "2", "I=5", "M=-1"}), documentBody}), WrittenEncoded(empty));
    TBytes binary;
    Int(binary, 5);
    // Only the id is in fixed-order form; the document body after it has the same tag-form bytes
    // as above, and there is no counterpart to "M".
    EXPECT_EQ(Join({binary, documentBody}), WrittenBinary(empty));

    // "M" false, and one language: the document body is read all the same.
    const TBytes frenchBody = Join({Strs({"*", "1", "D=-1", "1", "fr"}),
                                    Strs({"*", "4", "I=3", "M=$application/pdf", "N=$a.pdf", "S=10"})});
    for (bool binaryForm : {false, true}) {
        SCOPED_TRACE(binaryForm);
        TDocumentAttribute document;
        TBytes head;
        if (binaryForm) {
            Int(head, 8);
        } else {
            // Were "M=0" taken to mean that no document follows, the French body would stay unread
            // and the lookup of "fr" below would return nothing.
            head = Strs({"*", "2", "I=8", "M=0"});
        }
        const TBytes bytes = Join({head, frenchBody});
        EXPECT_EQ(0, binaryForm ? LoadBinary(bytes, document) : LoadEncoded(bytes, document));
        EXPECT_EQ(8, document.DocumentId);
        const TDocumentContainer* french = document.Document().GetDocument("fr");
        ASSERT_NE(nullptr, french);
        EXPECT_EQ(3, french->Id());
        EXPECT_EQ("a.pdf", french->Name());
    }

    // A body without "I" reads the id as 0.
    TDocumentAttribute absent;
    EXPECT_EQ(0, LoadEncoded(Join({Strs({"*", "0"}), documentBody}), absent));
    EXPECT_EQ(0, absent.DocumentId);
}

TEST(ImageAttributesTest, DocumentCloneOutlivesItsSource) {
    // Held by pointer so that the source can be destroyed before its clone is examined.
    auto source = std::make_unique<TDocumentAttribute>();
    LoadEncoded(Join({Strs({"*", "1", "I=8"}), Strs({"*", "1", "D=-1", "1", "de"}),
                      Strs({"*", "4", "I=3", "M=$text/plain", "N=$b.txt", "S=4"})}),
                *source);
    std::unique_ptr<TAttribute> clone = source->Clone();
    // Has to be written before the source goes; the clone is compared with these bytes afterwards,
    // which makes it write its containers when the original ones no longer exist.
    const TBytes written = WrittenEncoded(*source);
    source.reset();
    auto& copy = As<TDocumentAttribute>(*clone);
    EXPECT_EQ(8, copy.DocumentId);
    ASSERT_NE(nullptr, copy.Document().GetDocument("de"));
    EXPECT_EQ("b.txt", copy.Document().GetDocument("de")->Name());
    EXPECT_EQ(written, WrittenEncoded(copy));
}

// ---- Image container ----

TEST(ImageContainerTest, BothFormsHoldOnlyTheIdAndTheMimeType) {
    TImageContainer container;
    container.ImageId = 12;
    container.MimeType = "image/png";
    // Filled so that the expected forms, which have no place for them, prove that the bytes are
    // not written.
    container.Bytes = {1, 2, 3};
    const TBytes tags = Strs({"*", "2", "I=12", "M=$image/png"});
    TBytes binary;
    Str(Int(binary, 12), "image/png");
    EXPECT_EQ(tags, WrittenEncoded(container));
    EXPECT_EQ(binary, WrittenBinary(container));

    TImageContainer fromTags;
    EXPECT_EQ(0, LoadEncoded(tags, fromTags));
    EXPECT_EQ(12, fromTags.ImageId);
    EXPECT_EQ("image/png", fromTags.MimeType);
    EXPECT_TRUE(fromTags.Bytes.empty());
    TImageContainer fromBinary;
    EXPECT_EQ(0, LoadBinary(binary, fromBinary));
    EXPECT_EQ(12, fromBinary.ImageId);
    EXPECT_EQ("image/png", fromBinary.MimeType);

    // Reading into a container already in use must reset it: the id 4 becomes 0 and the MIME type
    // left from the first reading becomes empty.
    fromTags.ImageId = 4;
    EXPECT_EQ(0, LoadEncoded(Strs({"*", "0"}), fromTags));
    EXPECT_EQ(0, fromTags.ImageId);
    EXPECT_EQ("", fromTags.MimeType);
}

TEST(ImageContainerTest, FileExtensionFollowsTheMimeType) {
    // The text after the first "/" must match a known type as a whole. "image/png/../../x" yields
    // "png/../../x", which is no match although it begins with "png". A type without a "/" is
    // compared entire, so "png" passes and "noslash" does not.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"image/png", ".png"},   {"application/x-shockwave-flash", ".swf"},
        {"image/jpeg", ".jpeg"}, {"image/svg+xml", ".svg+xml"},
        {"image/gif", ".gif"},   {"png", ".png"},
        // Anything else, paths and markup above all, gives a fixed extension.
        {"noslash", ".bin"},     {"", ".bin"},
        {"image/../x", ".bin"},  {"image/png/../../x", ".bin"},
        {"image/", ".bin"},      {"image/x\" onerror=\"alert(1)", ".bin"},
    };
    for (const auto& [mime, extension] : cases) {
        TImageContainer container;
        container.MimeType = mime;
        EXPECT_EQ(extension, container.GetFileExt()) << mime;
    }
}

TEST(ImageContainerTest, SameBytesComparesLengthAndContent) {
    TImageContainer a, b;
    EXPECT_TRUE(a.SameBytes(b));
    a.Bytes = {1, 2, 3};
    // The shorter sequence is a prefix of the longer, so comparing only the common length would
    // wrongly call them equal; the next pair has equal length and differs in the last byte.
    b.Bytes = {1, 2};
    EXPECT_FALSE(a.SameBytes(b));
    b.Bytes = {1, 2, 4};
    EXPECT_FALSE(a.SameBytes(b));
    b.Bytes = {1, 2, 3};
    EXPECT_TRUE(a.SameBytes(b));
}

TEST(ImageContainerTest, LoadFromResourceTakesPictureBytesAndMimeType) {
    TImageContainer container;
    container.LoadFromResource("DEFAULT_QUESTION_IMAGE_PNG");
    EXPECT_EQ("image/png", container.MimeType);
    const std::span<const uint8_t> resource = FindPictureResource("DEFAULT_QUESTION_IMAGE_PNG");
    EXPECT_EQ(TBytes(resource.begin(), resource.end()), container.Bytes);
    EXPECT_EQ(64, container.Picture.Width());

    TImageContainer again;
    // Resource names are found regardless of case.
    again.LoadFromResource("default_question_image_png");
    EXPECT_TRUE(container.SameBytes(again));

    // The container already holds a picture, so the checks after the failed lookup show that its
    // MIME type and picture are left as they were.
    EXPECT_THROW(container.LoadFromResource("NOT_CARRIED_PNG"), EResNotFound);
    EXPECT_EQ("image/png", container.MimeType);
    EXPECT_EQ(64, container.Picture.Width());
}

TEST(ImageContainerTest, LoadPictureFromBytesGoesThroughAWorkFileAndSwallowsErrors) {
    TWorkFolder folder;
    TImageContainer container;
    container.MimeType = "image/png";
    const std::span<const uint8_t> smiley = FindPictureResource("DEFAULT_SMILEY_2_PNG");
    container.Bytes.assign(smiley.begin(), smiley.end());
    container.LoadPictureFromBytes(folder.File("work.tmp"));
    EXPECT_EQ(32, container.Picture.Width());
    EXPECT_TRUE(folder.Names().empty());

    // Bytes that do not decode, a type no picture reads, a folder that does not exist: the picture
    // keeps what it held and no work file is left.
    for (const auto& [mime, bytes, file] : std::vector<std::tuple<std::string, TBytes, std::string>>{
             {"image/png", TBytes{1, 2, 3}, folder.File("work")},
             {"application/x-shockwave-flash", TBytes{1, 2, 3}, folder.File("work.tmp")},
             {"image/png", container.Bytes, folder.File("missing/work.tmp")}}) {
        SCOPED_TRACE(mime + " " + file);
        TImageContainer other;
        // Starts with a picture 32 wide, so a failed load that cleared or replaced it would change
        // the width checked below.
        other.Picture = container.Picture;
        other.MimeType = mime;
        other.Bytes = bytes;
        other.LoadPictureFromBytes(file);
        EXPECT_EQ(32, other.Picture.Width());
        // Looks at the whole folder and not at one name, because the work file gets its extension
        // from the MIME type and need not bear the name passed in.
        EXPECT_TRUE(folder.Names().empty());
    }
}

TEST(ImageContainerTest, SaveToFileWritesTheBytes) {
    TWorkFolder folder;
    TImageContainer container;
    container.Bytes = {7, 8, 9};
    container.SaveToFile(folder.File("12.png"));
    EXPECT_EQ(container.Bytes, LoadFileToBytes(folder.File("12.png"), true));
    // Missing parent folders are not created, and unlike LoadPictureFromBytes this method lets the
    // error reach the caller.
    EXPECT_THROW(container.SaveToFile(folder.File("no/such/12.png")), EStreamError);
}

} // namespace
} // namespace oxbrow
