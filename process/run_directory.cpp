/*
 * Takes the folder part of an executable's path and joins file names to a folder with exactly one
 * separator.
 */
#include "process/run_directory.h"

namespace sorvelin {

std::string RunDirectoryOf(std::string_view executable_path) {
  const auto last = executable_path.find_last_of(kPathSeparator);
  // A bare file name yields ".", the current directory.
  if (last == std::string_view::npos) {
    return ".";
  }
  return std::string(executable_path.substr(0, last));
}

std::string PathInRunDirectory(std::string_view run_directory, std::string_view file_name) {
  std::string path(run_directory);
  while (!path.empty() && path.back() == kPathSeparator) {
    path.pop_back();
  }
  path += kPathSeparator;
  path += file_name;
  return path;
}

}  // namespace sorvelin
