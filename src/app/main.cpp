// brastel: flags in, loop out. Everything else lives in the libraries.
#include <iostream>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/app_run.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const brastel::ParsedOptions parsed = brastel::parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "brastel: " << parsed.error << "\n";
        return 2;
    }
    if (parsed.options.help) {
        std::cout << brastel::helpText();
        return 0;
    }
    return brastel::runApp(parsed.options);
}
