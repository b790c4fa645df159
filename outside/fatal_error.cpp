#include "outside/fatal_error.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace sorvelin {
namespace {

class StandardErrorReporter : public FatalErrorReporter {
 public:
  void Show(const std::string& title, const std::string& message) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  }
};

std::unique_ptr<FatalErrorReporter>& Reporter() {
  static std::unique_ptr<FatalErrorReporter> reporter = std::make_unique<StandardErrorReporter>();
  return reporter;
}

}  // namespace

void SetFatalErrorReporter(std::unique_ptr<FatalErrorReporter> reporter) {
  Reporter() = reporter ? std::move(reporter) : std::make_unique<StandardErrorReporter>();
}

void ReportFatalError(const std::string& message) {
  Reporter()->Show(kFatalErrorTitle, message);
  std::fflush(stdout);
  std::fflush(stderr);
  // _Exit rather than exit: the window and the libraries are still alive here, and static
  // destructors running under them could crash after the user has already been told.
  std::_Exit(kFatalExitCode);
}

}  // namespace sorvelin
