// The encodings in which a text can go out to the engine.
#pragma once

namespace sorvelin {

enum class TextEncoding {
  kAnsiCodePage,  // GB18030 outside Windows
  kBig5,
  kUtf16Le,  // no byte-order mark
  kUtf8,
};

}  // namespace sorvelin
