#pragma once

namespace vorlane {

// Commands carry texts of hundreds of kilobytes through several buffers.
// With glibc's defaults every such buffer is handed back to the kernel when
// freed and faulted in again on the next command, which costs more than the
// copying itself; keep freed memory for reuse instead.
void keepFreedMemoryForReuse();

} // namespace vorlane
