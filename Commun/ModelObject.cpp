/*
 * Keeps one process-wide table from class names to factories and makes model objects through it.
 * Registrars fill it during static initialisation, and CreateModelObject later looks a name up and
 * calls the factory it finds. A null factory is refused at registration because nullptr is the
 * answer for an unknown name.
 */
#include "Commun/ModelObject.h"

#include <unordered_map>

#include "Commun/Exception.h"

namespace oxbrow {

TModelObject::~TModelObject() = default;

namespace {

// Together with equal_to<> this lets find take a string_view as it is, without building a
// std::string for the lookup.
struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
};

using ClassTable = std::unordered_map<std::string, TModelObjectFactory, NameHash, std::equal_to<>>;

// Built on first use, so registrars in any translation unit may run before or after this one.
ClassTable& Classes() {
    static ClassTable table;
    return table;
}

} // namespace

void RegisterModelClass(std::string_view name, TModelObjectFactory factory) {
    if (factory == nullptr)
        throw Exception("No factory given for model class " + std::string(name));
    // try_emplace leaves an existing entry alone, so after a clash the first factory still stands.
    // Thrown during static initialisation, the exception ends the program.
    auto [it, added] = Classes().try_emplace(std::string(name), factory);
    if (!added && it->second != factory)
        throw Exception("Model class registered twice: " + std::string(name));
}

TModelObjectFactory FindModelClass(std::string_view name) {
    const ClassTable& table = Classes();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

TModelObjectFactory ReplaceModelClass(std::string_view name, TModelObjectFactory factory) {
    ClassTable& table = Classes();
    auto it = table.find(name);
    // Saved before the entry is erased or overwritten, so the caller can pass it back later;
    // passing nullptr back removes the name again.
    const TModelObjectFactory previous = it == table.end() ? nullptr : it->second;
    if (factory == nullptr) {
        if (it != table.end())
            table.erase(it);
    } else if (it == table.end()) {
        table.emplace(std::string(name), factory);
    } else {
        it->second = factory;
    }
    return previous;
}

std::unique_ptr<TModelObject> CreateModelObject(std::string_view name) {
    TModelObjectFactory factory = FindModelClass(name);
    if (factory == nullptr)
        throw Exception("Unknown model class name: " + std::string(name));
    return factory();
}

TModelClassRegistrar::TModelClassRegistrar(std::initializer_list<TModelClassEntry> entries) {
    for (const TModelClassEntry& entry : entries)
        RegisterModelClass(entry.Name, entry.Factory);
}

} // namespace oxbrow
