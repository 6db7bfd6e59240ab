#pragma once
// The base of every model object, and the table that makes model objects by their stored
// class name.
//
// Each class that is rebuilt from a stream by its class name registers a factory under that
// exact name, usually at namespace scope in its own .cpp or in a *Tables.cpp:
//
//     const TModelClassRegistrar registerPageItems{
//         {"TPageItem", NewModelObject<TPageItem>},
//         {"TTextItem", NewModelObject<TTextItem>},
//     };
//
// Registration runs during static initialisation; lookups run afterwards and only read the
// table. Names compare exactly (case-sensitive, byte for byte).
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

namespace oxbrow {

// The one polymorphic base of the model: objects are freed through it, and every concrete
// class gives the class name that is stored for it.
class TModelObject {
public:
    TModelObject() = default;
    TModelObject(const TModelObject&) = default;
    TModelObject& operator=(const TModelObject&) = default;
    virtual ~TModelObject();

    // The exact class name stored for this object ("TStringObject", "TPageItem", ...).
    virtual std::string ClassName() const = 0;
};

using TModelObjectFactory = std::unique_ptr<TModelObject> (*)();

// A factory for a default-constructed T, for use in registrations.
template <class T> std::unique_ptr<TModelObject> NewModelObject() {
    return std::make_unique<T>();
}

struct TModelClassEntry {
    std::string_view Name;
    TModelObjectFactory Factory;
};

// Registers a factory under a class name. Registering the same name again with the same
// factory does nothing; with another factory it raises Exception. One factory may stand
// under several names (an old name read as a newer class).
void RegisterModelClass(std::string_view name, TModelObjectFactory factory);

// The factory registered under the name, or nullptr.
TModelObjectFactory FindModelClass(std::string_view name);

// A new object of the class registered under the name; an unknown name raises Exception
// "Unknown model class name: <name>".
std::unique_ptr<TModelObject> CreateModelObject(std::string_view name);

// For test doubles only, at run time: puts the factory (nullptr: none) under the name in place of
// whatever stands there, and gives what stood there (nullptr: nothing), to be put back afterwards.
TModelObjectFactory ReplaceModelClass(std::string_view name, TModelObjectFactory factory);

// Registers a list of entries when constructed; meant for namespace-scope constants.
class TModelClassRegistrar {
public:
    TModelClassRegistrar(std::initializer_list<TModelClassEntry> entries);
};

} // namespace oxbrow
