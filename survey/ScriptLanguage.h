#pragma once
// The script language of formulas: a small Pascal-like language whose if statement is spelled
// IFPASCAL (so that IF can be a function) and whose logical operators also have French spellings,
// with a set of built-in functions, each formula function under an English and a French name.
//
// A script object holds the script text, compiles it into a tree and runs its functions by name.
// One compiled script may be called from one thread at a time; its owner serialises the calls.
//
// Scripts come from outside (survey authors), so a run is bounded: it stops with
// EScriptLimitError after 1,000,000 loop steps and calls, 4000 nested evaluations, an array of a
// million items or a text over 16 MiB; an expression nested deeper than a run may walk does not
// compile, and scripts read no unit files.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Commun/Exception.h"
#include "Commun/StringList.h"

namespace oxbrow {

// The name under which the grammar is known.
inline constexpr std::string_view KivoScriptSyntaxName = "KivoScriptSyntax_Grammar";

// Integer division or modulo by zero.
class EDivByZero : public Exception {
public:
    EDivByZero() : Exception("Division by zero") {}
};

// Floating-point division by zero.
class EZeroDivide : public Exception {
public:
    EZeroDivide() : Exception("Floating point division by zero") {}
};

// A value that cannot take the type an operation needs:
// "Could not convert variant of type (String) into type (Double)".
class EVariantTypeCastError : public Exception {
public:
    using Exception::Exception;
};

// A script that runs past the limits a script may use (call and nesting depth, loop steps, text
// size). Never caught by the script's own try blocks.
class EScriptLimitError : public Exception {
public:
    using Exception::Exception;
};

// A value of the script language: empty, null, a boolean, an integer, a double, a date-time, an
// 8-bit string or an array.
class TScriptValue {
public:
    enum TKind : uint8_t { vkEmpty, vkNull, vkBoolean, vkInteger, vkDouble, vkDate, vkString, vkArray };

    TScriptValue() = default;
    static TScriptValue Null();
    static TScriptValue Boolean(bool value);
    static TScriptValue Integer(int64_t value);
    static TScriptValue Double(double value);
    static TScriptValue Date(double value);
    static TScriptValue String(std::string value);
    static TScriptValue Array(std::vector<TScriptValue> items);

    TKind Kind() const { return fKind; }
    bool IsNumeric() const { return fKind == vkInteger || fKind == vkDouble || fKind == vkDate; }

    bool AsBoolean() const;       // EVariantTypeCastError
    int64_t AsInteger() const;    // a double rounds with ties to even; EVariantTypeCastError
    double AsDouble() const;      // a string converts with the process's decimal separator
    std::string AsString() const; // numbers in the general format, dates in the process's formats
    const std::vector<TScriptValue>& Items() const; // an array's items (empty otherwise)
    std::vector<TScriptValue>& MutableItems();      // the value becomes an array when it is not one
    // The type name shown in conversion errors ("String", "Double", ...).
    std::string TypeName() const;

private:
    TKind fKind = vkEmpty;
    bool fBool = false;
    int64_t fInt = 0;
    double fDouble = 0;
    std::string fString;
    std::shared_ptr<std::vector<TScriptValue>> fArray;
};

namespace script_detail {
struct TProgram;
}

// A script object: its text, its compiled tree, and calls of its functions.
class TScript {
public:
    TScript();
    ~TScript();
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The syntax the text is read with; only KivoScriptSyntaxName is known.
    void SetSyntaxType(std::string_view name) { fSyntaxType = std::string(name); }
    const std::string& SyntaxType() const { return fSyntaxType; }

    // Forgets the compiled items and the text.
    void Clear();
    TStringList& Lines() { return fLines; }
    const TStringList& Lines() const { return fLines; }

    // Compiles the lines; false with ErrorText ("';' expected", ...) and ErrorPos ("line:column").
    bool Compile();
    const std::string& ErrorText() const { return fErrorText; }
    const std::string& ErrorPos() const { return fErrorPos; }

    // Runs the main block of a compiled script.
    void Execute();
    // Calls a function of the compiled script by name with the arguments, giving its result.
    // Errors of the run are raised (EDivByZero, EZeroDivide, EConvertError, ...); Exception
    // "Script is not compiled" / "Undeclared identifier: '<name>'" when there is nothing to call.
    TScriptValue CallFunction(std::string_view name, const std::vector<TScriptValue>& args);

private:
    std::string fSyntaxType;
    TStringList fLines;
    std::string fErrorText;
    std::string fErrorPos;
    std::unique_ptr<script_detail::TProgram> fProgram;
};

} // namespace oxbrow
