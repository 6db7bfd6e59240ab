#pragma once
// Test doubles made by a stored class name: for the life of the object the model class registry
// makes the doubles under the names given (stored names, such as the item factory's table
// names), in place of the classes registered there; the registry is put back afterwards.
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Commun/ModelObject.h"

namespace oxbrow {

class TScopedModelClasses {
public:
    TScopedModelClasses(std::initializer_list<TModelClassEntry> entries) {
        for (const TModelClassEntry& entry : entries) {
            fReplaced.emplace_back(std::string(entry.Name), ReplaceModelClass(entry.Name, entry.Factory));
        }
    }
    ~TScopedModelClasses() {
        for (auto it = fReplaced.rbegin(); it != fReplaced.rend(); ++it) {
            ReplaceModelClass(it->first, it->second);
        }
    }
    TScopedModelClasses(const TScopedModelClasses&) = delete;
    TScopedModelClasses& operator=(const TScopedModelClasses&) = delete;

private:
    std::vector<std::pair<std::string, TModelObjectFactory>> fReplaced;
};

} // namespace oxbrow
