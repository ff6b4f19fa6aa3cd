#include "cli/memory_policy.h"

// Any C library header says whether this is glibc.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace cli {

void KeepFreedMemoryInProcess() {
#if defined(__GLIBC__)
  // A conversion frees blocks of a few hundred KB to 2 MB all the time:
  // the bytes of every game file it reads, and each worker's planes and
  // packing room when its last picture is done. By default glibc maps such
  // blocks one by one and unmaps them on free, and it hands the top of each
  // thread's heap back as soon as it is free. Each unmap stops every
  // running thread of the process to flush its address translations, and
  // the next block faults its pages in again. On 15 threads that cost about
  // a twentieth of the conversion's wall time. Kept, the blocks are reused
  // by the next file or picture; the peak stays the same, since no more is
  // ever in use at once. (The one exception is chosen, not left to glibc:
  // a worker's planes, whose pages it hands back itself when its last
  // picture is done, while the job commits the database; see
  // job/system_memory.h.) 32 MB is the largest mapping threshold glibc
  // accepts on 64-bit systems, and no block of the conversion comes near
  // it; the trim threshold is twice that, as glibc itself would set it.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Each thread's heap also grows in steps of at least 16 MB. Every step
  // is a change of the process's mappings, and while one is made, every
  // other thread that touches a page for the first time waits for it: at
  // the start of a conversion, with each of 15 threads setting up its
  // planes and buffers, grown block by block, the threads spent more time
  // waiting on each other than working. The steps only reserve addresses;
  // a page takes memory once it is touched, so the peak stays the same.
  mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace cli
