#pragma once
// The output channel the Range and Table views show: a circuit, an element of it and one
// of the element's channels. One instance for the life of the program, read whether or
// not the channel selection dialog has ever been shown.
#include <cstdint>
#include <string>

namespace ox {

class CCoolingSystem;

// The element index of a selection of one of the circuit's own channels (hottest coolant,
// margin, ambient limit) rather than an element's.
inline constexpr int16_t kCircuitChannels = -1;

class ChannelSelection {
 public:
  // The read members fill an unset part of the selection from the document first
  // (circuit: GetFirstCircuit, element: GetFirstElement, channel: GetFirstKey).
  int16_t CircuitIndex(CCoolingSystem& doc);
  int16_t ElementIndex(CCoolingSystem& doc);
  std::string ChannelKey(CCoolingSystem& doc);
  // The same on the current document (App().CurrentSystem); without one they return the
  // stored values unchanged.
  int16_t CircuitIndex();
  int16_t ElementIndex();
  std::string ChannelKey();

  void SetCircuitIndex(int16_t index) { circuitIndex_ = index; }
  void SetElementIndex(int16_t index) { elementIndex_ = index; }
  void SetChannelKey(const std::string& key) { channelKey_ = key; }

  // Points the selection at the document's first circuit, element and channel.
  void ResetSelection(CCoolingSystem& doc);
  // Back to the unset state (0, 0, "").
  void Clear();

  // The stored values as they are, without filling anything in.
  int16_t StoredCircuitIndex() const { return circuitIndex_; }
  int16_t StoredElementIndex() const { return elementIndex_; }
  const std::string& StoredChannelKey() const { return channelKey_; }

 private:
  int16_t circuitIndex_ = 0;  // 1 water circuit, 2 oil circuit, as they stand in the document
  int16_t elementIndex_ = 0;  // 1-based position within that circuit
  std::string channelKey_;
};

// The application's one selection.
ChannelSelection& Selection();

}  // namespace ox
