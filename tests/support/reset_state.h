#pragma once

namespace oxtest {

// Puts the process-wide state back to a first start: the recording platform installed
// and emptied, default options with the repository's sample data folder, in-memory
// settings, no document, no results and no channel selection.
void ResetCoreState();

}  // namespace oxtest
