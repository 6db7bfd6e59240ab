#pragma once
// The built-in functions, constants and type names of the script language, for its compiler.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "survey/ScriptLanguage.h"

namespace oxbrow::script_detail {

// The arguments of a built-in call, each a value of its own; what the function leaves in a
// variable argument goes back into the variable when the function returns.
struct TBuiltinArgs {
    TScriptValue* const* Items;
    size_t Count;
    size_t size() const { return Count; }
    TScriptValue* operator[](size_t i) const { return Items[i]; }
};
using TBuiltinProc = TScriptValue (*)(const TBuiltinArgs& args);

struct TBuiltinFunction {
    std::string_view Name;       // the English (or only) name
    std::string_view FrenchName; // empty when the function has no French name
    int8_t MinArgs;
    int8_t MaxArgs;
    uint8_t ByRefArgs; // bit i set: argument i is a variable passed by reference
    std::string_view Category;
    std::string_view Declaration; // as registered for the English name; empty for engine functions
    TBuiltinProc Proc;
};

// The function a script finds under the name (case-insensitive; the later registration of a
// name wins), or nullptr.
const TBuiltinFunction* FindBuiltinFunction(std::string_view name);
// The declaration text registered under the name (the French name standing in place of the
// English one); empty for an unknown name or an engine function.
std::string BuiltinDeclaration(std::string_view name);
// A built-in constant (True, Vrai, Null, varInteger, ...).
bool FindBuiltinConstant(std::string_view name, TScriptValue& value);
// A type name (Integer, String, Variant, ...) and the initial value of a variable of that type.
bool FindTypeName(std::string_view name, TScriptValue& initial);

// Date-time texts in the process's date and time formats.
std::string DateTimeToText(double value);
// EConvertError "'<text>' is not a valid date and time".
double TextToDateTime(std::string_view text);

// The longest text and the largest array a script may build.
inline constexpr size_t MaxScriptText = 16u * 1024u * 1024u;
inline constexpr int64_t MaxArrayItems = 1000000;
void CheckTextSize(size_t size);    // EScriptLimitError "Script text too long"
void CheckArraySize(int64_t items); // EScriptLimitError "Array too large"

// What one run may use: the texts and arrays it holds at once (an array item counts 16 bytes),
// and its work (one unit per node evaluated, per 16 bytes of text or per array item made, copied,
// compared or searched).
inline constexpr int64_t MaxRunMemory = 128 * 1024 * 1024;
inline constexpr int64_t ItemBytes = 16;
inline constexpr uint64_t MaxRunWork = 50000000;

struct TRunBudget {
    uint64_t WorkLimit = MaxRunWork;
    uint64_t Id = 0;   // tells the storage this run made from older storage
    int64_t Live = 0;  // bytes of texts and arrays made by the run and not freed yet
    uint64_t Work = 0; // units of work done
};

// Makes the budget the current one of the calling thread while it lives; texts and arrays made
// meanwhile count against it.
class TRunScope {
public:
    explicit TRunScope(TRunBudget& budget);
    ~TRunScope();
    TRunScope(const TRunScope&) = delete;
    TRunScope& operator=(const TRunScope&) = delete;

private:
    TRunBudget* fSaved;
};

// Work of the current run (nothing outside a run): EScriptLimitError "Script step limit exceeded"
// past its limit.
void ChargeWork(uint64_t units);
// Work for touching a number of bytes of text (compared, searched, copied).
void ChargeTextWork(size_t bytes);
// Refuses, before it is made, storage that would take the current run past MaxRunMemory:
// EScriptLimitError "Script memory limit exceeded".
void ReserveMemory(int64_t bytes);
// Counts bytes a text or an array grew by in place.
void ChargeGrowth(const TScriptValue& value, int64_t bytes);

} // namespace oxbrow::script_detail
