// The line-count pass and the column read of a data file made in pieces on a worker pool: the
// file is cut just after white space, the pieces are scanned at the same time and joined in
// file order, so that counts, values, offsets and failures are those of the single pass.
#pragma once

#include "NumScan.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CPoolShare;

// The pass of ScanTextData in pieces of about pieceBytes, on pool's threads. A file that is not
// a regular one, or that makes one piece only, is read by the single pass. A file that ends
// before its size said, or whose bytes beside a cut are no longer white space, sets bChanged.
std::unique_ptr<TextScanSummary> ScanTextDataInChunks(int fd, std::int64_t maxLines,
                                                      const std::atomic<int>* stop,
                                                      const CPoolShare& pool, std::int64_t pieceBytes,
                                                      const ScanPieceHook* hook = nullptr);

// For a pass made in pieces (s.chunks not empty): stores the values of 0-based column j of the
// items cut into rows of c (0 <= j < c), at most count of them, each piece read on the pool
// from what it kept, or from the file past that. Returns how many were stored; *stopped is
// true when the stop flag ended a reading (or was set while the kept values completed the
// count), *changed true when a piece found fewer values than the pass did.
int ReadColumnInChunks(int fd, TextScanSummary& s, double* out, std::int64_t j, std::int64_t c,
                       int count, const std::atomic<int>* stop, const CPoolShare& pool,
                       bool* stopped, bool* changed);
