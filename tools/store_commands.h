// The commands of veltrano-store. Each returns the process exit code.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace store_tool {

enum ExitCode { kOk = 0, kBadData = 1, kUsage = 2 };

// argv without the program name.
int runStoreTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);

}  // namespace store_tool
