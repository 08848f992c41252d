#pragma once
// The one pool of threads (Qt Concurrent's) on which every notes store does
// its file work: reading, key derivation, decryption, parsing, merging,
// writing and sync jobs. A store runs one operation at a time, so its jobs
// keep their start order.
#include <QThreadPool>

namespace kestrova {

QThreadPool* storagePool();

} // namespace kestrova
