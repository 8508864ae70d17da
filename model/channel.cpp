/*
 * Stores each output channel as a versioned block of a keyed data file, keeps an element's
 * channels in order, and names them for display. CChannel reads and writes one block, and
 * CChannels finds its channels by key or by 1-based position. On read, CChannels adds a new
 * channel for each numbered block, then lays each keyed block over the channel of that key.
 * Failures pass on through PassOnAs under the routine's name.
 */
#include "model/channel.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "model/element.h"
#include "numerics/checked.h"
#include "numerics/error.h"
#include "store/data_file.h"

namespace ox {

namespace {
// Written as each block's FILEVERSION and handed to CheckBlockVersion when a block is read.
constexpr const char* kChannelVersion = "C CHANNEL 1.0";
// Passed to GetText as the default for a missing key, so getting it back means the key is absent.
constexpr const char* kNotFound = "NotFound";

[[noreturn]] void RaiseNoSuchChannel(const std::string& source) {
  Raise(err::ItemNotFound, source, "Invalid procedure call or argument");
}
}  // namespace

// Loads the whole file into a fresh store on every call. Units is neither read nor changed, so the
// channel keeps whatever units it had.
void CChannel::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);
    CheckBlockVersion(store, section, fileName, kChannelVersion);
    ContourStep = store.GetNumber(section + ":CONTOURSTEP");
    Index = store.GetInt16(section + ":INDEX");
    Key = store.GetText(section + ":KEY");
    LongName = store.GetText(section + ":LONG NAME");
    Max = store.GetNumber(section + ":MAX");
    Min = store.GetNumber(section + ":MIN");
  } catch (...) {
    PassOnAs("CChannel.ReadData");
  }
}

// Units is not written, so it does not survive a save and reload.
void CChannel::WriteData(const std::string& fileName, const std::string& section) const {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.SetValue(section + ":FILEVERSION", kChannelVersion);
    store.SetValue(section + ":CONTOURSTEP", ContourStep);
    store.SetValue(section + ":INDEX", Index);
    store.SetValue(section + ":KEY", Key);
    store.SetValue(section + ":LONG NAME", LongName);
    store.SetValue(section + ":MAX", Max);
    store.SetValue(section + ":MIN", Min);
    store.SaveFile(fileName, true);
  } catch (...) {
    PassOnAs("CChannel.WriteData");
  }
}

namespace {
// With no elementClass, a row matches any class. A class-specific row must come before the general
// row for the same key, or it is never reached.
struct PlainName {
  const char* key;
  const char* elementClass;  // nullptr: any element
  const char* name;
};
// The first row whose key and class match names the quantity.
constexpr PlainName kPlainNames[] = {
    {"TInPrimary", nullptr, "Coolant in"},
    {"TOutPrimary", nullptr, "Coolant out"},
    {"TOutAir", nullptr, "Air out"},
    {"TInSecondary", nullptr, "Fluid in"},
    {"TOutSecondary", "CDuctedHeatExchanger", "Air out"},
    {"TOutSecondary", nullptr, "Fluid out"},
    {"HeatRejected", "CIntercooledHeatExchanger", "Heat rejection"},
    {"HeatRejected", nullptr, "Heat exchanged"},
    {"HeatRejection", nullptr, "Heat rejection"},
    {"VAir", nullptr, "Face velocity"},
    {"PressureDrop", nullptr, "Pressure drop coefficient"},
    {"HeatTransferCoeff", nullptr, "Heat transfer coefficient"},
    {"Drag", nullptr, "Drag"},
    {"VRatio", nullptr, "Velocity ratio"},
    {"AirMassFlow", nullptr, "Air mass flow"},
};
}  // namespace

// Example: Key and LongName both "TOutSecondary" with class "CDuctedHeatExchanger" give "Air out",
// while any other class gives "Fluid out". A key with no row falls through to LongName.
std::string ChannelDisplayName(const CChannel& channel, const std::string& elementClass) {
  if (channel.LongName != channel.Key) return channel.LongName;
  for (const PlainName& row : kPlainNames)
    if (channel.Key == row.key && (!row.elementClass || elementClass == row.elementClass)) return row.name;
  return channel.LongName;
}

std::string ChannelHeading(const std::string& circuitName, const std::string& elementName, const std::string& channelName,
                           const std::string& units) {
  // A circuit's own channel has no element between the circuit and the channel.
  std::string heading = circuitName + kHeadingSeparator;
  // With no element, "Water Circuit" and "Coolant out" give "Water Circuit · Coolant out".
  if (!elementName.empty()) heading += elementName + kHeadingSeparator;
  heading += channelName;
  // Units "deg C" give the ending "Coolant out [deg C]".
  if (!units.empty()) heading += " [" + units + "]";
  return heading;
}

CChannel& CChannels::Add(const std::string& longName, const std::string& key, const std::string& units, double min,
                         double max, double contourStep, int16_t index) {
  // The key is checked before anything is created, so a duplicate leaves the collection as it was.
  if (Contains(key))
    Raise(err::KeyExists, "CChannels.Add", "This key is already associated with an element of this collection");
  auto channel = std::make_unique<CChannel>();
  channel->LongName = longName;
  channel->Units = units;
  channel->Min = min;
  channel->Max = max;
  channel->ContourStep = contourStep;
  channel->Key = key;
  channel->Index = index;
  items_.push_back(std::move(channel));
  // Each channel lives in its own heap allocation, so this reference stays valid when later Adds
  // grow the vector.
  return *items_.back();
}

bool CChannels::Contains(const std::string& key) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& c) { return c->Key == key; });
}

const CChannel& CChannels::Item(const std::string& key) const {
  for (const auto& c : items_)
    if (c->Key == key) return *c;
  // RaiseNoSuchChannel never returns, so control cannot fall off the end of this function.
  RaiseNoSuchChannel("CChannels.Item");
}

const CChannel& CChannels::Item(int position) const {
  // Position 1 is items_[0]. Both 0 and Count()+1 raise.
  if (position < 1 || position > Count()) RaiseNoSuchChannel("CChannels.Item");
  return *items_[static_cast<std::size_t>(position - 1)];
}

CChannel& CChannels::Item(const std::string& key) {
  // Shares the lookup and its error with the const overload. The object itself is non-const here.
  return const_cast<CChannel&>(static_cast<const CChannels&>(*this).Item(key));
}

CChannel& CChannels::Item(int position) {
  return const_cast<CChannel&>(static_cast<const CChannels&>(*this).Item(position));
}

void CChannels::Remove(const std::string& key) {
  auto it = std::find_if(items_.begin(), items_.end(), [&](const auto& c) { return c->Key == key; });
  if (it == items_.end()) RaiseNoSuchChannel("CChannels.Remove");
  // Erasing shifts the channels after it down by one position.
  items_.erase(it);
}

void CChannels::Remove(int position) {
  if (position < 1 || position > Count()) RaiseNoSuchChannel("CChannels.Remove");
  items_.erase(items_.begin() + (position - 1));
}

void CChannels::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);

    // Channels stored by number: a form this program never writes, but reads.
    // Their keys must differ from one another and from the element's own channels.
    std::vector<std::pair<std::string, std::string>> numbered;  // key, block
    // Reading stops at the first missing number. If CHANNEL1, CHANNEL2 and CHANNEL4 exist,
    // CHANNEL4 is never read.
    for (int n = 1; store.GetText(section + ":CHANNEL" + std::to_string(n), kNotFound) != kNotFound; ++n) {
      const std::string block = section + ":CHANNEL" + std::to_string(n);
      CChannel read;
      read.ReadData(fileName, block);
      // Numbered channels read earlier are already in items_, so this test also catches a key
      // repeated between two blocks. The loop below then names which block used it first.
      if (Contains(read.Key)) {
        std::string first = "the element's own channel of that key";
        for (const auto& [key, earlier] : numbered)
          if (key == read.Key) first = "the block \"" + earlier + "\"";
        Raise(err::KeyExists, "CChannels.ReadData",
              fileName + ": the channel block \"" + block + "\" holds the key \"" + read.Key + "\" (key \"" + block +
                  ":KEY\"), which " + first +
                  " already has. Each channel of an element needs a key of its own: change the key or remove "
                  "the block.");
      }
      // read.Units is empty, because CChannel::ReadData does not set it.
      Add(read.LongName, read.Key, read.Units, read.Min, read.Max, read.ContourStep, read.Index);
      numbered.emplace_back(read.Key, block);
    }

    // Channels stored by key restore the user's display settings of the channels the
    // element created; blocks of keys the element does not have are ignored.
    for (auto& channel : items_) {
      // "CHANNEL " with a space plus the key is a different block name from the numbered "CHANNEL"
      // form. Channels just added from numbered blocks are looked for here as well.
      const std::string block = section + ":CHANNEL " + channel->Key;
      // A channel without a keyed block keeps the settings it had.
      if (store.GetText(block + ":KEY", kNotFound) == kNotFound) continue;
      const std::string key = channel->Key;
      channel->ReadData(fileName, block);
      // The collection finds the channel by the key it was created with; a hand-edited
      // block must not give two channels the same key.
      channel->Key = key;
    }
  } catch (...) {
    PassOnAs("CChannels.ReadData");
  }
}

void CChannels::WriteData(const std::string& fileName, const std::string& section) const {
  try {
    // Each channel saves its own store, and only in the keyed form. A channel read from a numbered
    // block is therefore written back under its key.
    for (const auto& channel : items_) channel->WriteData(fileName, section + ":CHANNEL " + channel->Key);
  } catch (...) {
    PassOnAs("CChannels.WriteData");
  }
}

}  // namespace ox
