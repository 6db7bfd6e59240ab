#pragma once
// The exception classes shared by the whole system. Every failure is an exception
// carrying an English message; the classes keep the names their callers test for.
#include <stdexcept>
#include <string>

namespace oxbrow {

// The general exception class.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is not a number or a date (StrToInt, StrToFloat and their kin).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value of an unexpected type, or a length or count the data cannot hold, in a value stream.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// A stream that ends inside a value, or a file that cannot be opened, read or written.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
public:
    using Exception::Exception;
};

} // namespace oxbrow
