// Files written whole or not at all, through Qt's QSaveFile: the bytes go to a temporary file
// beside the target, which replaces the target only once everything has been written.
#pragma once

#include "engine/synthesis_run.h"

namespace sorvelin {

class QtFileSaver : public FileSaver {
 public:
  std::string Save(const std::string& path, std::span<const std::uint8_t> bytes) override;
};

}  // namespace sorvelin
