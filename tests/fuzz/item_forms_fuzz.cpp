// libFuzzer target: both stream forms of every item class, read into an item that holds
// something; a refused read must leave it unchanged.
#include <cstdlib>

#include "tests/support/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!oxbrow::fuzz::ItemFormsKeepRefusedItems(data, size))
        std::abort();
    return 0;
}
