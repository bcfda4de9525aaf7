#pragma once
// The one error kind of the tools: a message for the organiser (UTF-8), shown
// on standard error by the command line, which then exits with status 1.

#include <stdexcept>

class TToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
