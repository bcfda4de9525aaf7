#include "CommandLine.h"

#include <algorithm>
#include <exception>
#include <iostream>

#include "ToolError.h"
#include "storage/Header.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include "storage/WinPath.h"
#endif

namespace {

int WrongCommandLine(std::string_view usage, const std::string& problem) {
  std::cerr << problem << "\n\n" << usage;
  return 2;
}

// The words after the program's name, UTF-8. Windows hands main() its
// arguments in the system's code page, which cannot hold every name (and is
// not UTF-8), so there they are taken from the wide command line.
std::vector<std::string> Words(int argc, char** argv) {
#ifdef _WIN32
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    std::vector<std::string> words;
    for (int i = 1; i < count; ++i) words.push_back(Utf8Path(wide[i]));
    ::LocalFree(wide);
    return words;
  }
#endif
  return {argv + std::min(argc, 1), argv + argc};
}

}  // namespace

int RunCommandLine(int argc, char** argv, std::string_view usage,
                   const std::vector<TCommand>& commands) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // line ends exactly as written
  // The texts are UTF-8; a console shows them so once told.
  ::SetConsoleOutputCP(CP_UTF8);
#endif
  const std::vector<std::string> words = Words(argc, argv);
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
