#pragma once
// The built-in functions, constants and type names of the script language, for its compiler.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "survey/ScriptLanguage.h"

namespace oxbrow::script_detail {

// The arguments of a built-in call: each points at a temporary, or at the variable itself for an
// argument passed by reference.
using TBuiltinArgs = std::vector<TScriptValue*>;
using TBuiltinProc = TScriptValue (*)(TBuiltinArgs& args);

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

// The longest text a script may build.
inline constexpr size_t MaxScriptText = 16u * 1024u * 1024u;
void CheckTextSize(size_t size); // EScriptLimitError

} // namespace oxbrow::script_detail
