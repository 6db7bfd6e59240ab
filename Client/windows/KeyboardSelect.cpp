/*
 * Runs the keyboard dialog on a working flag, returning the former choice unless confirmed.
 */
#include "Client/windows/KeyboardSelect.h"

namespace oxbrow {

bool TVirtKeybForm::Execute(int currentChoice) {
    const bool current = currentChoice != 0;
    virtual_ = current;
    if (view_.ShowModal(*this)) {
        return virtual_;
    }
    return current;
}

} // namespace oxbrow
