/*
 * Saves bytes whole through QSaveFile and turns any failure into a SaveProblem plus Qt's error
 * text. Save opens the temporary file, writes through the stored writer and commits. It clears
 * errno before each step, so that the value read after a failure comes from that step. ProblemOf
 * looks at the disk first, then at the error number, then at Qt's error kind.
 */
#include "qt_adapters/qt_file_saver.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <utility>

namespace sorvelin {
namespace {

// Names the problem from what is on the disk and, where the system says it, the error number
// of the call that failed.
SaveProblem ProblemOf(const QSaveFile& file, const std::string& path, int system_error) {
  const QFileInfo target(QString::fromStdString(path));
  // A folder at the target path, or a missing parent folder, is named from the disk, whatever the
  // error number says.
  if (target.isDir()) {
    return SaveProblem::kFolderInTheWay;
  }
  if (!QFileInfo(target.absolutePath()).isDir()) {
    return SaveProblem::kNoFolder;
  }
  switch (system_error) {
    case ENOSPC:
#if defined(EDQUOT)
    case EDQUOT:
#endif
      return SaveProblem::kDiskFull;
    case EFBIG:
      return SaveProblem::kTooLarge;
    case EACCES:
    case EPERM:
    case EROFS:
      return SaveProblem::kNotWritable;
    case ENOENT:
    case ENOTDIR:
      return SaveProblem::kNoFolder;
    case EISDIR:
      return SaveProblem::kFolderInTheWay;
    default:
      break;
  }
  // An error number that is zero or not handled above falls back to Qt's own error kind.
  switch (file.error()) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
      return SaveProblem::kNotWritable;
    case QFileDevice::WriteError:
    case QFileDevice::ResizeError:
      return SaveProblem::kDiskFull;
    default:
      return SaveProblem::kOther;
  }
}

SaveResult Failed(const QSaveFile& file, const std::string& path, int system_error) {
  return SaveResult{ProblemOf(file, path, system_error), file.errorString().toStdString()};
}

}  // namespace

QtFileSaver::QtFileSaver()
    : QtFileSaver(
          [](QIODevice& file, const char* data, qint64 size) { return file.write(data, size); }) {}

QtFileSaver::QtFileSaver(WriteFunction write) : write_(std::move(write)) {}

SaveResult QtFileSaver::Save(const std::string& path, std::span<const std::uint8_t> bytes) {
  QSaveFile file(QString::fromStdString(path));
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) {
    return Failed(file, path, errno);
  }
  const auto size = static_cast<qint64>(bytes.size());
  errno = 0;
  if (write_(file, reinterpret_cast<const char*>(bytes.data()), size) != size) {
    // errno is read at once, before Failed and cancelWriting make further calls.
    const int system_error = errno;
    SaveResult failed = Failed(file, path, system_error);
    // Dropping the temporary file leaves the target as it was.
    file.cancelWriting();
    return failed;
  }
  errno = 0;
  if (!file.commit()) {
    return Failed(file, path, errno);
  }
  return {};
}

}  // namespace sorvelin
