// How the program asks the C library to hold large buffers.
#pragma once

namespace sorvelin {

// Large buffers (a run's audio, the player's copies of sounds) get mappings of their own, which
// go back to the system as soon as they are freed. glibc otherwise raises its mapping threshold
// once the first such buffer is freed and serves the next ones from the heap, which keeps their
// memory long after the sounds have ended. Call once at start.
void UseOwnMappingsForLargeBuffers();

}  // namespace sorvelin
