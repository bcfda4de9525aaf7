// zorkan-prot: prints session protocols and gathers their results into a table.

#include <iostream>

#ifdef _WIN32
#include "platform/WinPlatform.h"
#endif

#include "toolkit/Audit.h"
#include "toolkit/CommandLine.h"
#include "toolkit/ProtCommands.h"
#include "toolkit/Report.h"

namespace {

// The usage text handed to RunCommandLine. It documents each command's arguments, output and exit
// codes, so it has to change together with the command table in main.
constexpr char kUsage[] = R"(Использование:
  zorkan-prot dump ФАЙЛ.p
      Печатает протокол так, как его читает программа: разделы [Раздел]
      по порядку их имён (без учёта регистра) со строками ключ=значение;
      из разделов с одинаковым именем остаётся последний. В значениях \
      выводится как \\, перевод строки как \n, возврат каретки как \r.
  zorkan-prot csv ПАПКА
      Печатает таблицу CSV (RFC 4180, UTF-8, запятые, строки CR LF) по всем
      протоколам ННН-ННН.p папки в порядке имён: файл, станция, участник,
      ФИО, шаг, позиция, минут, секунд, верных ответов, баллов, причина
      завершения. Протокол, который не открывается, получает строку с
      сообщением об ошибке, остальные обрабатываются дальше.
  zorkan-prot audit ПАПКА ТЕСТ.tst ПАРОЛЬ
      Проверяет каждый протокол папки по тесту: заново вычисляет по
      записанным ответам (Resp), ключам ответов теста и правилам программы
      задание и вариант каждой позиции, Comp, Mark, OurB, TopB, MaxB, Ball
      и согласованность журнала шагов (счётчики, порядок отметок времени,
      Info/Clip и Info/Step). По строке на протокол: «ИМЯ: OK» или ИМЯ и
      каждое расхождение «Раздел/Ключ: записано X, по пересчёту Y»;
      протокол другого теста помечается так. В конце - строка итога.
      Код 0 - все протоколы сходятся, 1 - нет.
  zorkan-prot report ПАПКА ТЕСТ.tst ПАРОЛЬ
      Печатает страницу HTML (UTF-8, без сценариев, для печати на A4):
      таблица участников с итогом проверки, распределение оценок,
      по каждому заданию - сколько видели, доля верных (и по вариантам),
      среднее время и различение сильных и слабых. Код как у audit.
  zorkan-prot --help
      Эта справка.

Тексты выводятся в UTF-8. Коды завершения: 0 - успешно; 1 - ошибка
(сообщение в потоке ошибок; для csv - хотя бы один файл не открылся);
2 - неверная командная строка.
)";

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  NarrowLibrarySearch(SystemWin32());
#endif
  // Each entry pairs a command word with the number of arguments after it and a handler that
  // receives those arguments as a. The handler's int result is what main returns.
  return RunCommandLine(
      argc, argv, kUsage,
      {{"dump", 1, [](const auto& a) { return DumpProtocol(a[0], std::cout); }},
       {"csv", 1, [](const auto& a) { return WriteProtocolTable(a[0], std::cout, std::cerr); }},
       {"audit", 3,
        [](const auto& a) {
          // The password text goes through ParsePassword. A wrong bank path or password throws
          // TToolError from LoadBankForAudit out of this handler. Otherwise, one line per protocol
          // goes to stdout and a message for each unopenable file goes to stderr.
          return AuditFolder(a[0], a[1], ParsePassword(a[2]), std::cout, std::cerr);
        }},
       {"report", 3, [](const auto& a) {
          // The report takes the same three arguments as audit. The organiser window runs
          // WriteReport on a thread of its own to save the day's report.
          return WriteReport(a[0], a[1], ParsePassword(a[2]), std::cout, std::cerr);
        }}});
}
