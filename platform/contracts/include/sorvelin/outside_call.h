// What every outside library and the program agree on before any function: how a function is
// called and how a library makes it visible by name.
#pragma once

// On 32-bit Windows every outside function removes its own arguments from the stack (__stdcall).
// Everywhere else there is only one calling convention, so the declarations need no keyword.
#if defined(_WIN32) && (defined(_M_IX86) || defined(__i386__))
#define SORVELIN_OUTSIDE_CALL __stdcall
#else
#define SORVELIN_OUTSIDE_CALL
#endif

// A library's outside functions are the only names it exports; the program looks them up by name.
#if defined(_WIN32)
#define SORVELIN_OUTSIDE_EXPORT __declspec(dllexport)
#else
#define SORVELIN_OUTSIDE_EXPORT __attribute__((visibility("default")))
#endif
