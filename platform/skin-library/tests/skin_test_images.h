// Skin images for the tests: a complete valid description to derive broken ones from, and the
// skin files of the program.
#pragma once

#include <string>
#include <vector>

namespace sorvelin::skin::testing {

// The description lines (without header and end line) of a valid skin that sets every key.
std::string ValidDescription();
// ".SHE", version 1, a line feed, then `description` and `ending`.
std::string MakeImage(const std::string& description, const std::string& ending = "end\n");
// A valid image: MakeImage(ValidDescription()).
std::string ValidImage();
// The bytes of a file, or an empty vector when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::string& path);
// The program's skin files, sorted by name.
std::vector<std::string> SkinFilePaths();

}  // namespace sorvelin::skin::testing
