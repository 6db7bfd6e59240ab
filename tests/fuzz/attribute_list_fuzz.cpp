// libFuzzer target: both stream forms of an attribute list, read into a list that holds an
// attribute; a refused read must leave it unchanged.
#include <cstdlib>

#include "tests/support/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!oxbrow::fuzz::AttributeListFormsKeepRefusedLists(data, size))
        std::abort();
    return 0;
}
