#pragma once
// What the anchor names and the image and document collectors read of items and attributes
// whose classes live elsewhere. Each class named below implements its view; the collectors find
// an attribute under its class-name key and read it through the view (an attribute under the key
// that does not implement the view counts as missing), and find an item's kind with
// IsItemOfClass before reading it through its view.
//
// The question id of a question item is read through IConditionQuestionItem
// (survey/ExpressionContext.h), which every question item implements.
#include <cstdint>

#include "Commun/StringList.h"

namespace oxbrow {

class TMultiLingualDocument;

// TAnswerItem and every class derived from it: the answer's id.
class IAnswerIdView {
public:
    virtual int32_t GetAnswerId() const = 0;

protected:
    ~IAnswerIdView() = default;
};

// TImageAttribute (with TWeb2InputImageNormalAttribute, TWeb2InputImageHoverAttribute and
// TWeb2InputImageSelectedAttribute), TFlashAttribute and TBackGroundAttributeImage: the stored
// image id, -1 for no picture.
class IImageIdView {
public:
    virtual int32_t GetImageId() const = 0;

protected:
    ~IImageIdView() = default;
};

// TDocumentAttribute: its multilingual document.
class IDocumentView {
public:
    virtual const TMultiLingualDocument& GetDocument() const = 0;

protected:
    ~IDocumentView() = default;
};

// TEmailQuestionLink: the image ids of its answer pictures as decimal texts, in the order of its
// collection of pictures.
class IImageIdListView {
public:
    virtual TStringList GetImageIds() const = 0;

protected:
    ~IImageIdListView() = default;
};

} // namespace oxbrow
