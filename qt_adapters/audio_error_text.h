// What a Qt Multimedia audio error means, in words for an error message.
#pragma once

#include <QAudio>

#include <string>

namespace sorvelin {

inline std::string AudioErrorText(QAudio::Error error) {
  switch (error) {
    case QAudio::NoError:
      return "no error";
    case QAudio::OpenError:
      return "the device could not be opened";
    case QAudio::IOError:
      return "writing to the device failed";
    case QAudio::UnderrunError:
      return "the device ran out of samples";
    case QAudio::FatalError:
      return "the sound server failed";
  }
  return "unknown error " + std::to_string(static_cast<int>(error));
}

}  // namespace sorvelin
