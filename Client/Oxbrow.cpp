// The program block of the field client.
#include <cstring>
#include <iostream>

#include "Commun/GlobalConst.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << oxbrow::BuildVersion << '\n';
        return 0;
    }
    std::cout << "Oxbrow " << oxbrow::BuildVersion
              << ": the client windows are not built yet; the model library and its tests are.\n";
    return 0;
}
