#pragma once
// Output channels: one result quantity of an element that the views can show, with
// the display range and contour step the Range chart uses.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ox {

class CChannel {
 public:
  double ContourStep = 0;
  int16_t Index = 0;       // slot of the quantity in the range results, 1..8
  std::string Key;         // unique within the element
  std::string LongName;
  double Max = 0;
  double Min = 0;
  std::string Units;       // not stored in the file

  void ReadData(const std::string& fileName, const std::string& section);
  void WriteData(const std::string& fileName, const std::string& section) const;
};

class CChannels {
 public:
  // Creates a channel and adds it under its key; a key already present raises
  // OxError 457.
  CChannel& Add(const std::string& longName, const std::string& key, const std::string& units, double min,
                double max, double contourStep, int16_t index);
  int Count() const { return static_cast<int>(items_.size()); }
  // By key, or by 1-based position; a missing one raises OxError.
  CChannel& Item(const std::string& key);
  CChannel& Item(int position);
  const CChannel& Item(const std::string& key) const;
  const CChannel& Item(int position) const;
  bool Contains(const std::string& key) const;
  void Remove(const std::string& key);
  void Remove(int position);

  auto begin() { return items_.begin(); }
  auto end() { return items_.end(); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  void ReadData(const std::string& fileName, const std::string& section);
  void WriteData(const std::string& fileName, const std::string& section) const;

 private:
  std::vector<std::unique_ptr<CChannel>> items_;
 public:
  using iterator = decltype(items_)::iterator;
};

// The channel's name in plain words ("Coolant out"). A long name the program gave (equal
// to the key) is replaced by the quantity's name for the element's class (its ClassName,
// "" when unknown); a long name a user set by hand in a file is shown as it stands.
std::string ChannelDisplayName(const CChannel& channel, const std::string& elementClass = "");
// What an output of one channel is headed with: circuit, element and channel with its
// unit, "Water Circuit · Left Radiator · Coolant out [deg C]" (no brackets without a unit).
std::string ChannelHeading(const std::string& circuitName, const std::string& elementName, const std::string& channelName,
                           const std::string& units);
// The separator of those headings, a middle dot in UTF-8.
inline constexpr const char* kHeadingSeparator = " \u00b7 ";

}  // namespace ox
