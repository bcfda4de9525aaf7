// zorkan-bank: builds test banks from a JSON manifest and shows their content.

#include <iostream>

#ifdef _WIN32
#include "platform/windows/WinPlatform.h"
#endif

#include "storage/Header.h"
#include "toolkit/BankCommands.h"
#include "toolkit/CommandLine.h"
#include "toolkit/ToolError.h"

namespace {

// Printed for --help. RunCommandLine receives it together with the command table below.
constexpr char kUsage[] = R"(Использование:
  zorkan-bank build МАНИФЕСТ.json ТЕСТ.tst
      Собирает файл теста из манифеста JSON и файлов рисунков BMP, PNG или JPEG
      (пути к ним считаются от папки манифеста). PNG и JPEG переводятся
      в 24-битный BMP, прозрачные места становятся белыми.
  zorkan-bank show ТЕСТ.tst ПАРОЛЬ
      Показывает заголовок теста так, как его читает программа: разделы
      [Раздел] по порядку их имён (без учёта регистра) со строками
      ключ=значение, из разделов с одинаковым именем - последний; затем
      по строке на каждый рисунок: смещение, длина блока и размер BMP (ширина×высота×бит).
      В значениях \ выводится как \\, перевод строки как \n, возврат
      каретки как \r. Повреждённые рисунки отмечены словом «ОШИБКА».
  zorkan-bank --help
      Эта справка.

Тексты выводятся в UTF-8. Коды завершения: 0 - успешно; 1 - ошибка
(сообщение в потоке ошибок); 2 - неверная командная строка.
)";

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  // Compiled only on Windows, and it runs before any command is dispatched.
  NarrowLibrarySearch(SystemWin32());
#endif
  // Each entry pairs a command word with its argument count and a handler that gets those
  // arguments. The show command first turns the password text into a number with ParsePassword.
  // RunCommandLine's result becomes the process exit code.
  return RunCommandLine(
      argc, argv, kUsage,
      {{"build", 2, [](const auto& a) { return BuildBank(a[0], a[1], std::cout); }},
       {"show", 2,
        [](const auto& a) { return ShowBank(a[0], ParsePassword(a[1]), std::cout, std::cerr); }}});
}
