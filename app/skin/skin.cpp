#include "app/skin/skin.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>
#include <vector>

#include "app/skin/embedded_block.h"
#include "app/skin/hidden_file.h"
#include "outside/outside_functions.h"
#include "process/run_directory.h"

namespace sorvelin {

std::span<const unsigned char> SkinLibraryImage() {
  const skin_data::EmbeddedBlock& block = skin_data::kSkinLibraryBlocks[0];
  return {block.data, block.size};
}

std::span<const unsigned char> SkinImage(int number) {
  if (number < 1 || number > kSkinImageCount) {
    return {};
  }
  const skin_data::EmbeddedBlock& block = skin_data::kSkinImageBlocks[number - 1];
  return {block.data, block.size};
}

DeployOutcome DeployFileIfAbsent(const std::string& path, std::span<const unsigned char> image) {
  const QString file_path = QString::fromStdString(path);
  const QFileInfo existing(file_path);
  // isSymLink catches a link whose target is gone: an entry of that name all the same.
  if (existing.exists() || existing.isSymLink()) {
    return DeployOutcome::kAlreadyPresent;
  }
  // QSaveFile writes to a temporary file beside the target and renames it only on commit, so a
  // write that fails half way (a full disk, a size limit) never leaves a partial library that
  // would count as present at every later start.
  QSaveFile file(file_path);
  if (!file.open(QIODevice::WriteOnly)) {
    return DeployOutcome::kFailed;
  }
  const auto size = static_cast<qint64>(image.size());
  if (file.write(reinterpret_cast<const char*>(image.data()), size) != size) {
    file.cancelWriting();
    return DeployOutcome::kFailed;
  }
  if (!file.commit()) {
    return DeployOutcome::kFailed;
  }
  MarkFileHidden(path);
  return DeployOutcome::kWritten;
}

void DeploySkinLibrary() {
  const std::string& run_directory = OutsideFunctionTable::Instance().RunDirectory();
  // Without a known run directory the path would fall to the file system's root.
  if (run_directory.empty()) {
    return;
  }
  DeployFileIfAbsent(PathInRunDirectory(run_directory, kSkinLibraryFile), SkinLibraryImage());
}

void ApplySkin(int number) {
  DeploySkinLibrary();
  const std::span<const unsigned char> image = SkinImage(number);
  // The library reads the image only during the call; a copy of its own keeps the built-in
  // block out of its reach.
  std::vector<unsigned char> buffer(image.begin(), image.end());
  outside::SkinH_AttachRes(buffer.empty() ? nullptr : buffer.data(),
                           static_cast<int>(buffer.size()), "", 0, 0, 0);
}

}  // namespace sorvelin
