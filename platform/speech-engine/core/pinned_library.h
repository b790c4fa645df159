// Keeps a loaded shared library in memory until the process ends, whoever unloads it.
#pragma once

namespace msc {

// Pins the library that holds `address_inside`. Returns false when the platform cannot.
bool PinLibraryContaining(const void* address_inside);

}  // namespace msc
