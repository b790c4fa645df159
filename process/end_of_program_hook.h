// One slot for one routine that runs once after the message loop has ended.
#pragma once

#include <functional>
#include <utility>

namespace sorvelin {

class EndOfProgramHook {
 public:
  void Register(std::function<void()> routine) { routine_ = std::move(routine); }
  // Runs the routine, if any, and empties the slot, so that it runs exactly once.
  void Run() {
    std::function<void()> routine = std::move(routine_);
    routine_ = nullptr;
    if (routine)
      routine();
  }

 private:
  std::function<void()> routine_;
};

}  // namespace sorvelin
