#pragma once

namespace vorlane {

// Calls `cin` of the maker's library (libmetra.so beside the executable or on
// the library path) with the value; skipped when the library or the function
// is not there. The result is not used.
void callMakerCin(int value);

} // namespace vorlane
