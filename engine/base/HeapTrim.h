#pragma once
// Freed memory that the C library's heap keeps for itself still counts as the program's: closing
// the developer tools or a pop-up frees megabytes in many small blocks that would otherwise stay
// with the process. UI thread only.

namespace HeapTrim {

// Hands the heap's free pages back to the system a moment from now, once the engine's own
// deferred clean-up has run. Calls made meanwhile share that one trim.
void soon();

} // namespace HeapTrim
