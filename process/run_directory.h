// The run directory: the folder that holds the program's executable. It is kept without a
// trailing separator, and file names are joined to it with one, so that a program at the root of
// a drive or file system still gets a single separator ("C:\name", "/name").
#pragma once

#include <string>
#include <string_view>

namespace sorvelin {

#if defined(_WIN32)
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder part of an executable's path, without a trailing separator.
std::string RunDirectoryOf(std::string_view executable_path);
// The run directory, a separator and the file name.
std::string PathInRunDirectory(std::string_view run_directory, std::string_view file_name);

}  // namespace sorvelin
