// zorkan-prot: prints session protocols and gathers their results into a table.

#include <iostream>

#include "toolkit/CommandLine.h"
#include "toolkit/ProtCommands.h"

namespace {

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
  zorkan-prot --help
      Эта справка.

Тексты выводятся в UTF-8. Коды завершения: 0 - успешно; 1 - ошибка
(сообщение в потоке ошибок; для csv - хотя бы один файл не открылся);
2 - неверная командная строка.
)";

}  // namespace

int main(int argc, char** argv) {
  return RunCommandLine(
      argc, argv, kUsage,
      {{"dump", 1, [](const auto& a) { return DumpProtocol(a[0], std::cout); }},
       {"csv", 1, [](const auto& a) { return WriteProtocolTable(a[0], std::cout, std::cerr); }}});
}
