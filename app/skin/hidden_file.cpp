#include "app/skin/hidden_file.h"

#if defined(_WIN32)
#include <windows.h>

#include <QString>
#endif

namespace sorvelin {

#if defined(_WIN32)
void MarkFileHidden(const std::string& path) {
  // The hidden mark replaces every other attribute, as the file is fresh and only to be hidden.
  const std::wstring wide = QString::fromStdString(path).toStdWString();
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN);
}
#else
// Other systems have no hidden mark: a file is hidden by a name that begins with a dot. Renaming
// the library would make the loader miss it, since it looks for exactly "SkinH_EL.dll", so the
// file is left visible.
void MarkFileHidden(const std::string&) {}
#endif

}  // namespace sorvelin
