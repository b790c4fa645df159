// How the program asks the C library to give the memory of sounds back to the system.
#pragma once

namespace sorvelin {

// Large buffers (a run's audio, the player's copies of sounds) get mappings of their own, which
// go back to the system as soon as they are freed. glibc otherwise raises its mapping threshold
// once the first such buffer is freed and serves the next ones from the heap, which keeps their
// memory long after the sounds have ended. Call once at start.
void UseOwnMappingsForLargeBuffers();

// Hands the free pages of the heaps back to the system. Playing leaves many small freed blocks
// (the sinks', the sound server's stream buffers) spread over the heaps of the threads involved,
// which the C library would otherwise keep for good; the player calls this when it falls silent.
void ReturnFreedMemory();

}  // namespace sorvelin
