#include "process/heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sorvelin {

void UseOwnMappingsForLargeBuffers() {
#if defined(__GLIBC__)
  // A fixed threshold also turns off glibc's dynamic raising of it.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace sorvelin
