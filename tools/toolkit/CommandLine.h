#pragma once
// The command line shared by the tools: "TOOL COMMAND ARGS...", "--help".
// Exit status: 0 done, 1 failed (message on standard error), 2 the command
// line itself is wrong.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct TCommand {
  std::string_view Name;
  std::size_t Args;  // how many arguments follow the command's name
  std::function<int(const std::vector<std::string>& args)> Run;
};

int RunCommandLine(int argc, char** argv, std::string_view usage,
                   const std::vector<TCommand>& commands);

// A password typed on the command line as the program reads it (a signed
// 32-bit integer); throws TToolError for anything else.
std::int32_t ParsePassword(const std::string& text);
