#pragma once

#include <QtGlobal>

namespace platform {

// Files are read and written in blocks of this many bytes. The fuzz build
// makes them tiny, so that every case at the edge of a block comes up.
#ifndef QZ_FILE_BLOCK_BYTES
#define QZ_FILE_BLOCK_BYTES (64 * 1024)
#endif
constexpr qsizetype kFileBlockBytes = QZ_FILE_BLOCK_BYTES;

} // namespace platform
