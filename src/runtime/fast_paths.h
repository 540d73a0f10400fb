// Whether this build takes the fast routines.  Each fast routine stands beside
// the plain one that states its rule and gives the same bits, the same stop
// number and the same order of stops; it hands every case it does not cover
// to the plain routine.  A build configured with BIMIX_FAST_PATHS=OFF runs
// the plain routines alone, so the two builds can be compared end to end.
#pragma once

#include <bit>

#ifndef BIMIX_FAST_PATHS
#error "BIMIX_FAST_PATHS is set by the build (1 or 0)"
#endif

// The fast routines load and store several bytes at once in little-endian
// order: a big-endian processor runs the plain routines alone.
constexpr bool FastPathsBuilt = BIMIX_FAST_PATHS != 0 && std::endian::native == std::endian::little;
