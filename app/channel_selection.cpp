/*
 * Keeps the program's one channel selection and fills each unset part from a document on first
 * read. A zero index or an empty key counts as unset, so once a document exists a reader gets a
 * value rather than the empty mark. The readers without arguments route through
 * App().CurrentSystem. ResetSelection and Clear set all three parts at once.
 */
#include "app/channel_selection.h"

#include "app/app_state.h"
#include "model/cooling_system.h"
#include "numerics/checked.h"
#include "numerics/numtext.h"

namespace ox {
namespace {
int16_t FirstElementIndex(CCoolingSystem& doc) { return ToInt16(ToNumber(doc.GetFirstElement())); }
}  // namespace

int16_t ChannelSelection::CircuitIndex(CCoolingSystem& doc) {
  // 0 is the unset mark. While a document is given, a stored circuit 0 is replaced before it is
  // returned and stays replaced afterwards.
  if (circuitIndex_ == 0) circuitIndex_ = doc.GetFirstCircuit();
  return circuitIndex_;
}

int16_t ChannelSelection::ElementIndex(CCoolingSystem& doc) {
  if (elementIndex_ == 0) elementIndex_ = FirstElementIndex(doc);
  return elementIndex_;
}

std::string ChannelSelection::ChannelKey(CCoolingSystem& doc) {
  if (channelKey_.empty()) channelKey_ = doc.GetFirstKey();
  return channelKey_;
}

int16_t ChannelSelection::CircuitIndex() {
  // Without a document nothing can be filled in, so the raw stored value, possibly 0, is returned.
  return App().CurrentSystem ? CircuitIndex(*App().CurrentSystem) : circuitIndex_;
}

int16_t ChannelSelection::ElementIndex() {
  return App().CurrentSystem ? ElementIndex(*App().CurrentSystem) : elementIndex_;
}

std::string ChannelSelection::ChannelKey() {
  return App().CurrentSystem ? ChannelKey(*App().CurrentSystem) : channelKey_;
}

void ChannelSelection::ResetSelection(CCoolingSystem& doc) {
  circuitIndex_ = doc.GetFirstCircuit();
  elementIndex_ = FirstElementIndex(doc);
  channelKey_ = doc.GetFirstKey();
}

void ChannelSelection::Clear() {
  circuitIndex_ = 0;
  elementIndex_ = 0;
  channelKey_.clear();
}

ChannelSelection& Selection() {
  static ChannelSelection selection;
  return selection;
}

}  // namespace ox
