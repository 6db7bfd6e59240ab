#pragma once
// A part of an attribute whose class lives in another unit (the formula of a computed item, the
// field view of a merge field, the category of a classification answer), held through the model
// base and made by its stored class name through the model class registry.
//
// While no class is registered under the name, a stand-in keeps the part's stored tag-form body
// as it was read (its property lists, and for a formula its columns), so that reading and writing
// an attribute never loses the part.
#include <memory>
#include <string>
#include <string_view>

#include "Commun/ModelObject.h"

namespace oxbrow {

class TAnsiEncodeWriter;
class TAnsiDecodeReader;

// The stored layout of a part, for the stand-in.
enum TModelPartLayout : uint8_t {
    mplFieldView, // one property list, new: T, I, Q, A and W 0 (a field view)
    mplFormula,   // a property list; when its FC is true a coded count, then per column a coded
                  // key and a property list (a formula)
    mplCategory,  // one property list, new: T empty (the rows of an answer category)
};

class TModelPartHolder {
public:
    // A new, empty part of the class.
    TModelPartHolder(std::string_view className, TModelPartLayout layout);
    ~TModelPartHolder();
    TModelPartHolder(const TModelPartHolder&) = delete;
    TModelPartHolder& operator=(const TModelPartHolder&) = delete;

    // The part: an object of the class registered under the name, or the stand-in.
    TModelObject& Part() { return *fPart; }
    const TModelObject& Part() const { return *fPart; }

    // The part's tag-form body.
    void SaveToWriter(TAnsiEncodeWriter& writer) const;
    // Reads a body into a new part, which replaces the current one only once it is read whole.
    void LoadFromReader(TAnsiDecodeReader& reader);
    // Replaces this part by a copy of the other's (a new part that reads the other's body).
    void CopyFrom(const TModelPartHolder& source);

private:
    std::unique_ptr<TModelObject> NewPart() const;

    std::string fClassName;
    TModelPartLayout fLayout;
    std::unique_ptr<TModelObject> fPart;
};

} // namespace oxbrow
