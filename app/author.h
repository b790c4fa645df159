// The author's contact details shown by the window.
#pragma once

namespace sorvelin {

inline constexpr char kAuthorMessengerNumber[] = "314159265";
inline constexpr char kAuthorPage[] = "https://mevirk.example.com/sorvelin/";

}  // namespace sorvelin
