#pragma once
// The script language of formulas: a small Pascal-like language whose if statement is spelled
// IFPASCAL (so that IF can be a function) and whose logical operators also have French spellings,
// with a set of built-in functions, each formula function under an English and a French name.
//
// A script object holds the script text, compiles it into a tree and runs its functions by name.
// One compiled script may be called from one thread at a time; its owner serialises the calls.
//
// Scripts come from outside (survey authors), so a run is bounded: it stops with
// EScriptLimitError after 1,000,000 loop steps and calls, after 50,000,000 units of work (one
// per node of the script evaluated and one per 16 bytes of text or per array item made, copied,
// compared or searched), at 4000 nested evaluations, at an array of a million items or a text
// over 16 MiB, and when the texts and arrays it holds at once pass 128 MiB (16 bytes an item); an
// expression nested deeper than a run may walk does not compile, and scripts read no unit files.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// Integer arithmetic that leaves the 64-bit range (Inc, Dec) or an integer argument outside the
// range its function takes (Random).
class EIntOverflow : public Exception {
public:
    EIntOverflow() : Exception("Integer overflow") {}
};

namespace script_detail {
struct THeapValue;
struct THeapAccess;
} // namespace script_detail

// A value of the script language: empty, null, a boolean, an integer, a double, a date-time, an
// 8-bit string or an array (with its low bound). Texts and arrays are shared between copies and
// copied on the first change of a shared one, so copying a value costs the same for every kind.
class TScriptValue {
public:
    enum TKind : uint8_t { vkEmpty, vkNull, vkBoolean, vkInteger, vkDouble, vkDate, vkString, vkArray };

    TScriptValue() noexcept : fInt(0) {}
    TScriptValue(const TScriptValue& other) noexcept : fKind(other.fKind), fInt(other.fInt) {
        if (fKind >= vkString)
            Retain();
    }
    TScriptValue(TScriptValue&& other) noexcept : fKind(other.fKind), fInt(other.fInt) {
        other.fKind = vkEmpty;
    }
    TScriptValue& operator=(const TScriptValue& other) noexcept {
        TScriptValue copy(other);
        Swap(copy);
        return *this;
    }
    TScriptValue& operator=(TScriptValue&& other) noexcept {
        if (this != &other) {
            // What this value held is let go only after the other is taken (it may live inside it).
            TScriptValue old;
            old.fKind = fKind;
            old.fInt = fInt;
            fKind = other.fKind;
            fInt = other.fInt;
            other.fKind = vkEmpty;
        }
        return *this;
    }
    ~TScriptValue() {
        if (fKind >= vkString)
            Release();
    }
    void Swap(TScriptValue& other) noexcept {
        std::swap(fKind, other.fKind);
        std::swap(fInt, other.fInt);
    }

    static TScriptValue Null();
    static TScriptValue Boolean(bool value);
    static TScriptValue Integer(int64_t value);
    static TScriptValue Double(double value);
    static TScriptValue Date(double value);
    static TScriptValue String(std::string value);
    // An array whose first item has the index low.
    static TScriptValue Array(std::vector<TScriptValue> items, int64_t low = 0);

    // Makes the value the integer.
    void SetInteger(int64_t value) noexcept {
        if (fKind >= vkString)
            Release();
        fKind = vkInteger;
        fInt = value;
    }

    TKind Kind() const { return fKind; }
    bool IsNumeric() const { return fKind == vkInteger || fKind == vkDouble || fKind == vkDate; }

    bool AsBoolean() const;       // EVariantTypeCastError
    int64_t AsInteger() const;    // a double rounds with ties to even; EVariantTypeCastError
    double AsDouble() const;      // a string converts with the process's decimal separator
    std::string AsString() const; // numbers in the general format, dates in the process's formats
    // A string's own bytes, without a copy (the empty text for every other kind).
    const std::string& StringRef() const;
    // A string's bytes to change in place; the value becomes a string (its text) when it is not one.
    std::string& MutableString();
    const std::vector<TScriptValue>& Items() const; // an array's items (empty otherwise)
    std::vector<TScriptValue>& MutableItems();      // the value becomes an array when it is not one
    int64_t ArrayLow() const;                       // the index of an array's first item (0 otherwise)
    // Whether this value is the only holder of its text or array.
    bool IsSoleOwner() const;
    // The type name shown in conversion errors ("String", "Double", ...).
    std::string TypeName() const;

    // The payload of an integer, boolean or double value, unchecked (the interpreter's fast paths).
    int64_t RawInteger() const { return fInt; }
    bool RawBoolean() const { return fBool; }
    double RawDouble() const { return fDouble; }

private:
    friend struct script_detail::THeapAccess;
    void Retain() const noexcept;
    void Release() noexcept;

    TKind fKind = vkEmpty;
    union {
        bool fBool;
        int64_t fInt;
        double fDouble;
        script_detail::THeapValue* fHeap;
    };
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

    // The loop steps and calls (1,000,000 unless set) and the units of work (50,000,000 unless
    // set) a run may take.
    void SetStepLimit(int64_t steps) { fStepLimit = steps; }
    void SetWorkLimit(uint64_t units) { fWorkLimit = units; }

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
    int64_t fStepLimit = 1000000;
    uint64_t fWorkLimit = 50000000;
};

} // namespace oxbrow
