#include "CommandLine.h"

#include <exception>
#include <iostream>

#include "ToolError.h"
#include "storage/Header.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

int WrongCommandLine(std::string_view usage, const std::string& problem) {
  std::cerr << problem << "\n\n" << usage;
  return 2;
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::string_view usage,
                   const std::vector<TCommand>& commands) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // line ends exactly as written
#endif
  const std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty()) return WrongCommandLine(usage, "Не указана команда.");
  if (words[0] == "--help" || words[0] == "-h") {
    std::cout << usage;
    return 0;
  }
  for (const TCommand& command : commands) {
    if (words[0] != command.Name) continue;
    if (words.size() - 1 != command.Args)
      return WrongCommandLine(usage, "Неверное число аргументов команды " + words[0] + ".");
    try {
      return command.Run({words.begin() + 1, words.end()});
    } catch (const std::exception& e) {
      std::cout.flush();
      std::cerr << e.what() << '\n';
      return 1;
    }
  }
  return WrongCommandLine(usage, "Неизвестная команда: " + words[0]);
}

std::int32_t ParsePassword(const std::string& text) {
  std::int32_t password = 0;
  if (!TryParseInteger(text, password))
    throw TToolError("Пароль должен быть целым числом: " + text);
  return password;
}
