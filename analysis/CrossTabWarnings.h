#pragma once
// The size limits of a cross tab and what is shown in place of one that is too large or was not
// computed: the two limit exceptions the computation raises, and TShowableWarning, the message
// that dashboards and reports render instead of the table.
#include <memory>
#include <string>
#include <string_view>

#include "Commun/Boxes.h"
#include "Commun/Exception.h"
#include "Commun/ModelObject.h"

namespace oxbrow {

// "TCD Row number exceded warning value : %d" and its column and cell kinds.
class TTCDWarningLimitException : public Exception {
public:
    using Exception::Exception;
};

// Always "Critical limit".
class TTCDCriticalLimitException : public Exception {
public:
    TTCDCriticalLimitException() : Exception("Critical limit") {}
};

// Objects that render themselves for the client.
class TShowableState {
public:
    virtual ~TShowableState() = default;
    // One line of HTML, UTF-8, for a box of that height in pixels (no style for a negative one).
    virtual std::string RenderDiv(int height) const = 0;
    // The warning page of the folder, UTF-8.
    virtual std::string FormatForClient(std::string_view folder) const = 0;
    virtual std::unique_ptr<TStringObject> AsStringObject() const = 0;
};

class TShowableWarning : public TShowableState {
public:
    explicit TShowableWarning(std::u16string message) : Message(std::move(message)) {}
    // The message of a computation state: 1 too large; 0 and 2 stopped; any other unknown error.
    static std::unique_ptr<TShowableWarning> CreateForKind(int kind);

    // <div class="warning-main" style="height:Hpx;line-height:Hpx;"><div class="warning-container">
    // <div class="warning-image"></div><div class="warning-message">message</div></div></div>,
    // the message inserted as it is.
    std::string RenderDiv(int height) const override;
    // "warning.html" of the folder's "WarningPage\" subfolder, its lines joined, the first
    // "#MESSAGE#" (any letter case) replaced by the message. A file that cannot be read gives
    // what was read (usually nothing) and an error line in the log.
    std::string FormatForClient(std::string_view folder) const override;
    std::unique_ptr<TStringObject> AsStringObject() const override;

    std::u16string Message;
};

} // namespace oxbrow
