/*
 * Writes bytes to a path with QSaveFile, which replaces the target only on commit, returning an
 * empty string on success or the error followed by the path.
 */
#include "engine/qt_file_saver.h"

#include <QSaveFile>

namespace sorvelin {

std::string QtFileSaver::Save(const std::string& path, std::span<const std::uint8_t> bytes) {
  QSaveFile file(QString::fromStdString(path));
  const auto failure = [&file, &path] {
    return file.errorString().toStdString() + "（" + path + "）";
  };
  if (!file.open(QIODevice::WriteOnly)) {
    return failure();
  }
  const auto size = static_cast<qint64>(bytes.size());
  if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
    // The message is taken before cancelWriting, so it describes the failed write.
    std::string error = failure();
    file.cancelWriting();
    return error;
  }
  if (!file.commit()) {
    return failure();
  }
  return {};
}

}  // namespace sorvelin
