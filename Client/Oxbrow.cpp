// The program block of the field client.
#include <iostream>
#include <string>
#include <vector>

#include "Commun/GlobalConst.h"

namespace {

constexpr const char* UsageLine = "Usage: oxbrow [--help] [--version]";

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string& argument : arguments) {
        if (argument == "--help" || argument == "-h") {
            std::cout << UsageLine << "\n"
                      << "Starts the Oxbrow survey field client.\n"
                      << "  --help     print this help and exit\n"
                      << "  --version  print the program's name and version and exit\n";
            return 0;
        }
        if (argument == "--version") {
            std::cout << "Oxbrow " << oxbrow::BuildVersion << '\n';
            return 0;
        }
        std::cerr << "oxbrow: unknown option '" << argument << "'\n" << UsageLine << '\n';
        return 2;
    }
    std::cout << "Oxbrow " << oxbrow::BuildVersion
              << ": the client windows are not built yet; the model library and its tests are.\n";
    return 0;
}
