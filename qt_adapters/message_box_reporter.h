// Fatal errors in the window program: a modal message box with the error icon.
#pragma once

#include "outside/fatal_error.h"

namespace sorvelin {

class MessageBoxReporter : public FatalErrorReporter {
 public:
  void Show(const std::string& title, const std::string& message) override;
};

}  // namespace sorvelin
