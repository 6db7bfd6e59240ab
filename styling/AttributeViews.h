#pragma once
// What the drawing-item base reads of a few attribute classes, whatever class stands under the
// key: each attribute class named below implements its view, and the item base finds it by the
// class name key and reads it through the view. An attribute under the key that does not
// implement the view counts as missing.
#include <cstdint>

#include "Commun/StringList.h"

namespace oxbrow {

// TAnchorAttribute: the parent's edges to which the item's rectangle keeps its distance.
struct TAnchorFlags {
    bool Left = true;
    bool Right = false;
    bool Top = true;
    bool Bottom = false;
};

class IAnchorView {
public:
    virtual TAnchorFlags GetAnchorFlags() const = 0;

protected:
    ~IAnchorView() = default;
};

// TBorderAttribute (and its family): the sides that have a border and the border's width.
struct TBorderSides {
    bool Top = false;
    bool Left = false;
    bool Bottom = false;
    bool Right = false;
    int32_t Width = 0;
};

class IBorderView {
public:
    virtual TBorderSides GetBorderSides() const = 0;

protected:
    ~IBorderView() = default;
};

// TBackGroundAttribute (and its family): whether no background is painted.
class IBackgroundView {
public:
    virtual bool IsTransparent() const = 0;

protected:
    ~IBackgroundView() = default;
};

// TLinkAttribute: whether the link's address is not blank.
class ILinkView {
public:
    virtual bool IsActive() const = 0;

protected:
    ~ILinkView() = default;
};

// TQuestionIDListAttribute and the other id lists: the ids, as decimal texts.
class IIdListView {
public:
    virtual const TStringList& GetIdList() const = 0;

protected:
    ~IIdListView() = default;
};

// TDnDRankAnswerIDListAttribute: the rank number of a drag-and-drop rank answer.
class IRankView {
public:
    virtual int32_t GetRankNumber() const = 0;

protected:
    ~IRankView() = default;
};

} // namespace oxbrow
