// The program's skin. The skin library's file image and the skin images are built into the
// program; at start the library file is put in the run directory when it is missing and one skin
// image is handed to it.
#pragma once

#include <span>
#include <string>

namespace sorvelin {

inline constexpr int kSkinImageCount = 33;
// The skin applied at every start.
inline constexpr int kStartSkin = 17;

// The complete file image of the skin library (SkinH_EL.dll).
std::span<const unsigned char> SkinLibraryImage();
// Skin image `number`, 1 to kSkinImageCount; empty for any other number.
std::span<const unsigned char> SkinImage(int number);

// Writes the skin library into the run directory unless an entry of that name (a file or a
// folder, of any content) is already there. A failure leaves no file of that name behind and is
// not reported: the program then finds no library at its first skin call.
void DeploySkinLibrary();

// Puts the skin library in place, then hands it a fresh copy of skin image `number` (null and 0
// for a number outside 1 to kSkinImageCount). The library's answer is ignored: a skin that does
// not apply leaves the window's plain look.
void ApplySkin(int number);

enum class DeployOutcome {
  kWritten,         // the file was written and is complete
  kAlreadyPresent,  // an entry of that name existed and was left as it was
  kFailed,          // nothing was written; no file of that name was left
};

// The deployment step on its own: writes `image` to `path` under a temporary name in the same
// folder and renames it when complete, unless the file system has an entry named `path`.
DeployOutcome DeployFileIfAbsent(const std::string& path, std::span<const unsigned char> image);

}  // namespace sorvelin
