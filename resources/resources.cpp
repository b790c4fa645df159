// The program's built-in data is compiled into this library through Qt's resource system; this
// file gives the library a translation unit of its own.
namespace sorvelin {
void LinkResources() {}
}  // namespace sorvelin
