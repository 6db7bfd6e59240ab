// libFuzzer target: the tag form of every chart model kind and of a question's computed result,
// read into one that holds a title and settings; a refused read must leave it unchanged.
#include <cstdlib>

#include "tests/support/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!oxbrow::fuzz::ChartFormsKeepRefusedCharts(data, size))
        std::abort();
    return 0;
}
