// Marking a file as hidden, the one platform-dependent step of putting the skin library in place.
#pragma once

#include <string>

namespace sorvelin {

// Hides the file from ordinary folder listings where the platform has such a mark. Failure is
// not reported: the file works the same either way.
void MarkFileHidden(const std::string& path);

}  // namespace sorvelin
