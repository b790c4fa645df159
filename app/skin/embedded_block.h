// Files built into the program as constant byte arrays (written at build time by
// embed_files.cmake).
#pragma once

#include <cstddef>

namespace sorvelin::skin_data {

struct EmbeddedBlock {
  const unsigned char* data;
  std::size_t size;
};

// The skin library's file, one entry.
extern const EmbeddedBlock kSkinLibraryBlocks[];
// The skin images in their numbers' order: entry 0 is skin number 1.
extern const EmbeddedBlock kSkinImageBlocks[];

}  // namespace sorvelin::skin_data
