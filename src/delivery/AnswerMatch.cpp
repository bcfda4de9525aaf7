/*
 * Splits an answer key into accepted answers, one per line, and matches a response against them by
 * upper-casing both.
 */
#include "AnswerMatch.h"

#include "storage/Cp1251.h"

std::string AcceptedAnswers(std::string_view key) {
  std::string lines;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (key[i] != '=') {
      lines += key[i];
    } else if (i + 1 < key.size() && key[i + 1] == '=') {
      lines += '=';  // the second "=" is the literal and is not examined again
      ++i;
    } else {
      lines += '\n';
    }
  }
  return lines;
}

bool AnswerMatches(std::string_view key, std::string_view response) {
  // The line feeds around both strings make find match only a whole line: key "a=b" becomes
  // "\nA\nB\n", and "b" matches as "\nB\n".
  const std::string accepted = '\n' + UpperCase(AcceptedAnswers(key)) + '\n';
  const std::string wanted = '\n' + UpperCase(response) + '\n';
  return accepted.find(wanted) != std::string::npos;
}
