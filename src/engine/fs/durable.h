#pragma once
// Makes files just written under the data folder survive the process. On a
// desktop the kernel already holds them; in the browser the data folder is
// a file system in memory backed by IndexedDB, and this starts its flush.

namespace engine {

void PersistWrites();

}  // namespace engine
