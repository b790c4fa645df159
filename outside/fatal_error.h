// Fatal errors: a message for the user, then the process ends with exit code -1.
// The window program shows a message box; a command-line program writes to standard error.
#pragma once

#include <memory>
#include <string>

namespace sorvelin {

inline constexpr int kFatalExitCode = -1;
inline constexpr char kFatalErrorTitle[] = "错误";

class FatalErrorReporter {
 public:
  virtual ~FatalErrorReporter() = default;
  // Shows the message and returns once the user has seen it.
  virtual void Show(const std::string& title, const std::string& message) = 0;
};

// Replaces the reporter; the default one writes to standard error.
void SetFatalErrorReporter(std::unique_ptr<FatalErrorReporter> reporter);

// Shows the message through the current reporter, then ends the process with kFatalExitCode.
// Nothing of the program's own runs afterwards: no end-of-program hook, no destructors.
[[noreturn]] void ReportFatalError(const std::string& message);

}  // namespace sorvelin
