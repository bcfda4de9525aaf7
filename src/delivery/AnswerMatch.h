#pragma once
// Whether a response matches a variant's answer key. The key lists the
// accepted answers separated by "="; "==" stands for a literal "=" inside an
// answer. A response is right when it equals one accepted answer as a whole,
// ignoring case (Windows-1251 rules, ё/Ё included); blanks count and nothing
// is trimmed. Key and response are Windows-1251 bytes.

#include <string>
#include <string_view>

// The key's accepted answers, one per line (separated by line feeds).
std::string AcceptedAnswers(std::string_view key);

bool AnswerMatches(std::string_view key, std::string_view response);
