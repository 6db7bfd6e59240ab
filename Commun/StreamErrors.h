#pragma once
// The two kinds of stream failure that come from the system rather than from the bytes read: a
// file that cannot be opened or created, and a read, write or move that the system refuses. A
// caller that must tell a failing disk from a damaged file tests for these; everyone else catches
// them as EStreamError.
#include <exception>

#include "Commun/Exception.h"

namespace oxbrow {

// A file that cannot be opened or created.
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// The system refused a read, a write or a move within an open file (a disk or device fault).
class EInOutError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// A file of this computer that could not be opened, created, read or written.
inline bool IsLocalFileFailure(const std::exception& e) {
    return dynamic_cast<const EFOpenError*>(&e) != nullptr || dynamic_cast<const EInOutError*>(&e) != nullptr;
}

} // namespace oxbrow
