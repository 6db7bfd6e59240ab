// libFuzzer target: formula texts; every evaluation ends within its run's limits with a result or
// a status code.
#include <cstdlib>

#include "tests/support/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!oxbrow::fuzz::FormulaRunsWithinItsBounds(data, size))
        std::abort();
    return 0;
}
