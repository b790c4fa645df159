/*
 * Builds skin images for tests in memory and finds the shipped skin files on disk.
 * ValidDescription supplies the key lines, MakeImage puts a six-byte header before them and an
 * ending after them, and ValidImage joins the two. ReadFileBytes and SkinFilePaths read the real
 * files under SORVELIN_SKIN_DIR.
 */
#include "platform/skin-library/tests/skin_test_images.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace sorvelin::skin::testing {

std::string ValidDescription() {
  return "# a test skin\n"
         "name = Test\n"
         "tone = light\n"
         "window = #EEEEEE\n"
         "window-text = #111111\n"
         "heading = #223344\n"
         "base = #FFFFFF\n"
         "alternate-base = #F4F4F4\n"
         "text = #101010\n"
         "placeholder-text = #666666\n"
         "button = #FAFAFA\n"
         "button-text = #121212\n"
         "highlight = #2255AA\n"
         "highlighted-text = #FFFFFE\n"
         "disabled-text = #707070\n"
         "link = #1144AA\n"
         "tooltip-base = #202020\n"
         "tooltip-text = #F0F0F0\n"
         "border = #BBBBBB\n"
         "status-bar = #E0E0E0\n"
         "radius = 4\n"
         "relief = 5\n"
         "tint #FF00FF = #A02090\n"
         "tint #FF0000 = #C02020\n";
}

std::string MakeImage(const std::string& description, const std::string& ending) {
  // The count of 6 takes exactly the four letters, the version byte 1 and the line feed.
  return std::string(".SHE\x01\n", 6) + description + ending;
}

std::string ValidImage() {
  return MakeImage(ValidDescription());
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that failed to open yields an empty range, so a missing path gives an empty vector
  // rather than an exception.
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

std::vector<std::string> SkinFilePaths() {
  std::vector<std::string> paths;
  for (const auto& entry : std::filesystem::directory_iterator(SORVELIN_SKIN_DIR)) {
    // The comparison is case-sensitive, so a file ending in ".SHE" is not listed.
    if (entry.path().extension() == ".she") {
      paths.push_back(entry.path().string());
    }
  }
  // directory_iterator visits entries in no set order, so sorting makes the list, and the order in
  // which tests apply the skins, the same on every run.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace sorvelin::skin::testing
