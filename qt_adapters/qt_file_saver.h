// Files written whole or not at all, through Qt's QSaveFile: the bytes go to a temporary file
// beside the target, which replaces the target only once everything has been written.
#pragma once

#include <QIODevice>

#include <functional>

#include "pipeline/synthesis_run.h"

namespace sorvelin {

class QtFileSaver : public FileSaver {
 public:
  // How the bytes are written to the open temporary file; tests put a failing writer here.
  using WriteFunction = std::function<qint64(QIODevice& file, const char* data, qint64 size)>;

  QtFileSaver();
  explicit QtFileSaver(WriteFunction write);

  SaveResult Save(const std::string& path, std::span<const std::uint8_t> bytes) override;

 private:
  WriteFunction write_;
};

}  // namespace sorvelin
