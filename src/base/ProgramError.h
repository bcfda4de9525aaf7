#pragma once
// The program's error kind: raised with a message for the participant (UTF-8),
// shown in the program's own message box by the forms' error display.

#include <stdexcept>
#include <string>

class EProgramError : public std::runtime_error {
 public:
  explicit EProgramError(const std::string& message) : std::runtime_error(message) {}
};
