// veltrano-store: builds and checks the article store. See store_commands.h.
#include <iostream>
#include <string>
#include <vector>

#include "tools/store_commands.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return store_tool::runStoreTool(args, std::cin, std::cout, std::cerr);
}
