#pragma once
// A copy of the document that shares nothing with it. The model's Clone lets a ducted
// heat exchanger and its clone share one channel collection (and gives a heat source
// a fresh one): right for the editors' working copy, which never touches channels, but
// not for a step of the undo history, where a range stored in the new document must
// leave the old one as it was.
#include <memory>

namespace ox {

class CChannels;
class CCoolingSystem;

std::shared_ptr<CChannels> CopyChannels(const CChannels& channels);

// Clone, then every element given its own copy of the original element's channels
// (ranges, steps and names as they stand). Results are not copied.
std::unique_ptr<CCoolingSystem> CopyDocument(const CCoolingSystem& doc);

}  // namespace ox
