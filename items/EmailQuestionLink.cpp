/*
 * Puts a survey question into an e-mail as a row of answer pictures, each wrapped in a link that
 * carries one answer. SetQuestion takes ownership of the question and PrepareQuestion reduces it
 * to its sorted answers. Painting goes through GetDisplayItem and ApplyLookTo, which place and
 * style the held question. GetHtml lets the base class write the frame, then puts the picture
 * table in place of its "#CONTENT#" mark. Both readers collect all their values in locals before
 * they touch the item, so the order of reading and taking over matters.
 */
#include "items/EmailQuestionLink.h"

#include <algorithm>
#include <vector>

#include "Commun/AnsiCoder.h"
#include "Commun/Exception.h"
#include "Commun/PropertyList.h"
#include "Commun/RunTimeText.h"
#include "Commun/ValueStream.h"
#include "items/AnswerImage.h"
#include "items/AnswerItems.h"
#include "items/Containers.h"
#include "items/ItemFactory.h"
#include "items/ItemStreams.h"
#include "items/ItemSupport.h"
#include "styling/CssStyleEngine.h"
#include "styling/HtmlFragments.h"
#include "styling/HtmlPictures.h"
#include "styling/ImageAttributes.h"
#include "styling/LayoutAttributes.h"
#include "survey/Survey.h"

namespace oxbrow {

namespace {

// Registrars are namespace-level objects, so they run at start-up. The name must stay equal to
// what ClassName() returns, since saved questions are found again by class name.
const TDrawingItemClassRegistrar registerEmailQuestionLink{
    {"TEmailQuestionLink", NewDrawingItem<TEmailQuestionLink>},
};
const TItemKindRegistrar emailQuestionLinkKind{{"TEmailQuestionLink", IsItemOf<TEmailQuestionLink>}};

// A centring alignment stands in the item's list while the scope lasts; an alignment the item had
// goes back to its place however the scope ends.
class TLentAlignment {
public:
    // The item's own alignment is taken out before the centred one goes in, so a lookup by class
    // name finds the centred one.
    explicit TLentAlignment(TDrawingItem& item) : fList(item.Attributes()) {
        fPosition = fList.IndexOf("TAlignmentAttribute");
        if (fPosition >= 0) {
            // Extracting passes ownership to fOwn, so the attribute survives with its settings
            // instead of being rebuilt later.
            fOwn.reset(fList.ExtractAt(fPosition));
        }
        auto centred = std::make_unique<TAlignmentAttribute>(true);
        // The raw pointer is taken before the move empties the unique_ptr. The list owns the
        // attribute from then on, so Centred() is valid only while it stays there.
        fCentred = centred.get();
        fList.AddAttribute(std::move(centred));
    }
    ~TLentAlignment() {
        // The centred attribute is looked up again because it need not stand at fPosition, which
        // is where the item's own one was.
        const int at = fList.IndexOf("TAlignmentAttribute");
        if (at >= 0) {
            fList.Delete(at);
        }
        if (fOwn) {
            // The position is capped at the current count in case the list became shorter
            // meanwhile. An alignment taken from index 1 goes back to index 1 as long as the list
            // still has at least one entry.
            fList.Insert(std::min(fPosition, fList.Count()), "TAlignmentAttribute", fOwn.release());
        }
    }
    TLentAlignment(const TLentAlignment&) = delete;
    TLentAlignment& operator=(const TLentAlignment&) = delete;
    const TAlignmentAttribute& Centred() const { return *fCentred; }

private:
    TAttributeList& fList;
    int fPosition = -1;
    std::unique_ptr<TModelObject> fOwn;
    TAlignmentAttribute* fCentred = nullptr;
};

bool IsRatingQuestion(const TDrawingItem* item) {
    return IsItemOfClass(item, "TStarRatingQuestionItem") || IsItemOfClass(item, "TDigitalQuestionItem");
}

// Without a border attribute the outer rectangle is used unchanged.
TRect InsideBorder(const TDrawingItem& item) {
    const TRect outer = item.GetAbsoluteRectInsideBorder();
    const auto* border = FindAttr<const TBorderAttributeBase>(item, "TBorderAttribute");
    return border != nullptr ? border->GetInnerRect(outer) : outer;
}

} // namespace

TEmailQuestionLink::TEmailQuestionLink(std::unique_ptr<TDrawingItem> question) {
    AddNewAttribute<TAnchorAttribute>(*this);
    AddNewAttribute<TLockAttribute>(*this);
    AddNewAttribute<TBackGroundAttribute>(*this);
    AddNewAttribute<TBorderAttribute>(*this);
    // A link may be built without a question. The default attributes are in place either way.
    if (question) {
        SetQuestion(std::move(question));
    }
}

TEmailQuestionLink::~TEmailQuestionLink() = default;

void TEmailQuestionLink::SetQuestion(std::unique_ptr<TDrawingItem> question) {
    fQuestion = std::move(question);
    PrepareQuestion();
}

void TEmailQuestionLink::PrepareQuestion() {
    if (!fQuestion) {
        return;
    }
    // The walk runs backwards because removing a child shifts the ones after it, and those have
    // been handled already.
    for (int i = fQuestion->ChildCount() - 1; i >= 0; --i) {
        TDrawingItem* child = fQuestion->GetChild(i);
        if (!IsItemOfClass(child, "TAnswerItem")) {
            fQuestion->RemoveChild(child);
            continue;
        }
        TAttributeList& attributes = child->Attributes();
        // The old background and border are deleted first so that the answer ends up with one
        // fresh default of each, whatever the question's designer had set.
        for (const char* key : {"TBackGroundAttribute", "TBorderAttribute"}) {
            const int at = attributes.IndexOf(key);
            if (at >= 0) {
                attributes.Delete(at);
            }
        }
        AddNewAttribute<TBackGroundAttribute>(*child);
        AddNewAttribute<TBorderAttribute>(*child);
    }
    // The children are taken out of the question completely, which makes the vector their owner
    // while they are sorted. Index 0 is taken each time, as the rest move up.
    std::vector<std::unique_ptr<TDrawingItem>> children;
    while (fQuestion->ChildCount() > 0) {
        children.push_back(fQuestion->ExtractChild(fQuestion->GetChild(0)));
    }
    // A stable sort keeps answers at equal positions in the order they had.
    std::stable_sort(children.begin(), children.end(), [](const auto& a, const auto& b) {
        return TSurvey::CompareDrawingItemPosition(*a, *b) < 0;
    });
    for (auto& child : children) {
        fQuestion->AddChild(child.release());
    }
}

TDrawingItem* TEmailQuestionLink::GetDisplayItem() const {
    if (!fQuestion) {
        return nullptr;
    }
    for (int i = 0; i < fQuestion->ChildCount(); ++i) {
        TDrawingItem* child = fQuestion->GetChild(i);
        if (IsItemOfClass(child, "TStarsContainerItem") || IsItemOfClass(child, "TDigitalContainerItem")) {
            return child;
        }
    }
    return fQuestion.get();
}

void TEmailQuestionLink::CopyAttributeTo(std::string_view className, TDrawingItem& target) const {
    const TAttribute* own = Attributes().FindAttribute(className);
    if (own == nullptr) {
        return;
    }
    target.Attributes().ReplaceAttribute(own->Clone());
}

void TEmailQuestionLink::ApplyLookTo(TDrawingItem& target) const {
    CopyAttributeTo("TBackGroundAttribute", target);
    CopyAttributeTo("TBorderAttribute", target);
    if (IsItemOfClass(&target, "TQuestionItem")) {
        if (auto* container = dynamic_cast<TContainerItem*>(&target)) {
            container->Arrange();
        }
    }
}

TStringList TEmailQuestionLink::GetImageIds() const {
    TStringList ids;
    for (int i = 0; i < fAnswerImages.Count(); ++i) {
        const auto* image = dynamic_cast<const TAnswerImage*>(fAnswerImages.ObjectAt(i));
        const TImageAttribute* picture = image != nullptr ? image->GetImage() : nullptr;
        // A picture without an image still yields an entry, "-1", so the ids keep the same indexes
        // as fAnswerImages.
        ids.push_back(IntToStr(picture != nullptr ? picture->ImageId : -1));
    }
    return ids;
}

void TEmailQuestionLink::AddAnswerImage(std::unique_ptr<TAnswerImage> image) {
    // The key is read from the image before release() gives it up. The pointer must not be null.
    const std::string key = IntToStr(image->AnswerId);
    fAnswerImages.Add(key, image.release());
}

void TEmailQuestionLink::PaintItem(TCanvas& canvas, const TPaintOptions& options) {
    TDrawingItem* display = GetDisplayItem();
    if (display == nullptr) {
        return;
    }
    // The held question keeps the rectangle and look given here. They are set again at each paint,
    // so changes to the link's place or style show up without further notice.
    display->SetAbsoluteRect(GetAbsoluteRect());
    ApplyLookTo(*display);
    display->PaintItem(canvas, options);
}

void TEmailQuestionLink::GetHtml(bool isStatic, std::string_view title, bool responsive, bool forEmail,
                                 uint8_t mode, int32_t colSpan, int32_t rowSpan, std::string& html) {
    // This must stand before the base call, which then renders the frame with the centred
    // alignment, and it must live until the pictures below are built, since they use it too.
    const TLentAlignment alignment(*this);
    TDrawingItem::GetHtml(isStatic, title, responsive, forEmail, mode, colSpan, rowSpan, html);
    TCSSStyleEngine* engine = PageStyleEngine(*this);
    // Empty output from the base means there is nothing to fill. Without a style engine the
    // pictures cannot be built, so the frame is dropped as well.
    if (html.empty() || engine == nullptr) {
        html.clear();
        return;
    }
    const TDrawingItem* question = fQuestion.get();
    const IQuestionItemView* view = QuestionViewOf(question);
    std::string table = view != nullptr && view->IsImageChoice() ? "<table style=\"width: 100%\"><tr>" : "<table><tr>";
    const std::string q = IntToStr(QuestionIdOf(question));
    // The link names the control that would hold the answer on the survey page. Question 5 with
    // answer 31 gives "TSingleChoiceAnswerItemX5_=31".
    std::string control = "TSingleChoiceAnswerItemX" + q + "_";
    if (IsRatingQuestion(question)) {
        for (int i = 0; i < question->ChildCount(); ++i) {
            const auto* container = dynamic_cast<const TAnswerItem*>(question->GetChild(i));
            if (container != nullptr && IsItemOfClass(container, "TRatingContainerItem")) {
                // A rating is answered through its container, so the container's name replaces the
                // default. Container 60 of question 6 gives "TStarsContainerItemX6_60", and answer
                // 61 is added as "=61".
                control = container->GetControlName("");
                break;
            }
        }
    }
    const TRect inside = InsideBorder(*this);
    for (int i = 0; i < fAnswerImages.Count(); ++i) {
        const auto* image = dynamic_cast<const TAnswerImage*>(fAnswerImages.ObjectAt(i));
        if (image == nullptr) {
            continue;
        }
        const std::string picture = BuildImageElement(*engine, image->GetImage(), isStatic, forEmail, false, "", "",
                                                      inside.Bottom - inside.Top, &alignment.Centred());
        // The "&" is written as its entity: the attribute means the same address and stays valid HTML.
        const std::string address = "#flfcLink#&amp;" + control + "=" + IntToStr(image->AnswerId);
        table += "<td align=\"center\">" + BuildHtmlLink(picture, "", address, 2, 0) + "</td>";
    }
    table += "</tr></table>";
    ReplaceFirst(html, "#CONTENT#", table);
}

void TEmailQuestionLink::SaveToWriter(TAnsiEncodeWriter& writer) const {
    TDrawingItem::SaveToWriter(writer);
    TPropertyList properties;
    // The reader relies on this flag to know whether a class name and question come next.
    properties.SetBoolean("SQ", fQuestion != nullptr);
    properties.SetBoolean("AI", true);
    properties.SaveToWriter(writer);
    if (fQuestion) {
        SaveItemWithClassName(writer, *fQuestion);
    }
    writer.WriteCodedString(IntToStr(fAnswerImages.Count()));
    for (int i = 0; i < fAnswerImages.Count(); ++i) {
        // The count is already written, so an entry of another type must not be skipped. The
        // reference cast throws std::bad_cast instead.
        dynamic_cast<const TAnswerImage&>(*fAnswerImages.ObjectAt(i)).SaveToWriter(writer);
    }
}

void TEmailQuestionLink::LoadFromReader(TAnsiDecodeReader& reader) {
    TBaseRead base = LoadBase(reader);
    TPropertyList properties;
    properties.LoadFromReader(reader);
    std::unique_ptr<TDrawingItem> question;
    if (properties.GetBoolean("SQ", false)) {
        question = LoadItemWithClassName(reader);
    }
    std::vector<std::unique_ptr<TAnswerImage>> images;
    // A record without "AI" has no picture count after it, so none is read and the pictures
    // already held stay.
    const bool withImages = properties.GetBoolean("AI", false);
    if (withImages) {
        const int32_t count = StrToInt(reader.ReadCodedString());
        for (int32_t i = 0; i < count; ++i) {
            auto image = std::make_unique<TAnswerImage>();
            image->LoadFromReader(reader);
            images.push_back(std::move(image));
        }
    }
    // Reading is over here and the item is changed only from this line on. PrepareQuestion is not
    // run, so the answers keep the order and attributes they were stored with.
    TakeBase(base);
    fQuestion = std::move(question);
    if (withImages) {
        fAnswerImages.Clear();
        for (auto& image : images) {
            AddAnswerImage(std::move(image));
        }
    }
}

void TEmailQuestionLink::WriteBinary(TP_UTF8Writer& writer) const {
    if (fQuestion) {
        WriteItemWithClassName(writer, *fQuestion);
    } else {
        // The empty class name stands for "no question" and ReadBinary tests for it, so it has to
        // be written.
        writer.WriteString("");
    }
    writer.WriteInteger(fAnswerImages.Count());
    for (int i = 0; i < fAnswerImages.Count(); ++i) {
        dynamic_cast<const TAnswerImage&>(*fAnswerImages.ObjectAt(i)).WriteBinary(writer);
    }
    TDrawingItem::WriteBinary(writer);
}

void TEmailQuestionLink::ReadBinary(TP_UTF8Reader& reader) {
    const std::string className = reader.ReadString();
    std::unique_ptr<TDrawingItem> question;
    if (!className.empty()) {
        question = ReadNewItem(className, reader);
    }
    const int32_t count = reader.ReadInteger();
    std::vector<std::unique_ptr<TAnswerImage>> images;
    for (int32_t i = 0; i < count; ++i) {
        auto image = std::make_unique<TAnswerImage>();
        image->ReadBinary(reader);
        images.push_back(std::move(image));
    }
    // The base part comes last in this form but first in the tag form. Moving it would misread
    // every value that follows.
    TBaseRead base = ReadBase(reader);
    TakeBase(base);
    fQuestion = std::move(question);
    fAnswerImages.Clear();
    for (auto& image : images) {
        AddAnswerImage(std::move(image));
    }
}

std::unique_ptr<TDrawingItem> TEmailQuestionLink::Clone() const {
    // The constructor prepares the cloned question again, so its answers get default backgrounds
    // and borders. Assign comes afterwards, so the link's own settings replace the constructor's
    // defaults.
    auto copy = std::make_unique<TEmailQuestionLink>(fQuestion ? fQuestion->Clone() : nullptr);
    Assign(*copy);
    return copy;
}

} // namespace oxbrow
