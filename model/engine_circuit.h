#pragma once
// One closed coolant loop (water or oil) through an ordered chain of elements.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/channel.h"
#include "model/document_item.h"
#include "model/element.h"

namespace ox {

class CEngineCircuit : public CDocumentItem {
 public:
  static constexpr const char* kVersion = "C ENGINE CIRCUIT 1.0";
  // Passes of Refresh before it gives up (beeping, as for any other failure).
  static constexpr int kMaxPasses = 1000;

  CEngineCircuit();

  std::string Key() const override { return key_; }
  void SetKey(const std::string& key) { key_ = key; }
  std::string Name() const override { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& text) { description_ = text; }

  int32_t CoolantType() const { return coolantType_; }
  void SetCoolantType(int32_t type);  // 1 water, 2 oil: takes CpWater / CpOil
  double SpecificHeatCapacityCoolant() const { return specificHeatCapacityCoolant_; }
  double MassFlowPrimary = 0;   // kg/s
  double HeatRejection = 0;     // kW
  double TInAir = 0;            // deg C
  double AirSpeed = 0;          // m/s
  // The highest coolant temperature allowed anywhere in the loop (its top tank), deg C;
  // none when unset. Stored only when set, so that a file without one reads and writes
  // as it always did.
  std::optional<double> CoolantLimit;

  // The circuit's own output channels, shown by the Range and Table views like an
  // element's: the hottest coolant temperature of the loop, the margin to the coolant
  // limit and the ambient limit (CCoolingSystem::CircuitGrid). A channel's range is stored
  // in the circuit's block only when it differs from the one a new circuit has.
  static constexpr int16_t kHottestCoolantChannel = 1;
  static constexpr int16_t kMarginChannel = 2;
  static constexpr int16_t kAmbientLimitChannel = 3;
  const std::shared_ptr<CChannels>& Channels() const { return channels_; }

  // Appends the element under a fresh key ("Duct 1", "Engine Block 2", ...), names it
  // after the key when unnamed, builds, and returns it (nullptr for a foreign object).
  CElement* Add(std::unique_ptr<CElement> element);
  // Removes the element and builds; a missing one changes nothing.
  void Remove(const std::string& key);
  void Remove(int position);
  // Moves the element one place up or down (no build); false when nothing moved. A
  // position outside 1..Count beeps.
  bool Move(const std::string& key, bool up);
  bool Move(int position, bool up);
  CElement& Item(const std::string& key);
  CElement& Item(int position);  // 1-based; raises OxError when absent
  int32_t Count() const { return static_cast<int32_t>(elements_.size()); }
  void Clear();
  const std::vector<std::unique_ptr<CElement>>& Elements() const { return elements_; }

  // Pushes mass flow, coolant type, air temperature and speed into the elements and
  // shares the heat rejection among the engine blocks.
  void Build();
  // Solves the loop for its inlet temperature. Never throws: any failure beeps and leaves
  // the elements as they were when it occurred.
  void Refresh();

  // How the solution at the current operating point went: 0 when the loop closed and no
  // element's solution failed; otherwise a set of the bits below. Element solutions that
  // fail when their results are read after Refresh count as well, until the next Refresh.
  static constexpr uint8_t kElementFailed = 1;  // an element beeped and kept earlier values
  static constexpr uint8_t kLoopFailed = 2;     // the loop iteration itself failed
  static constexpr uint8_t kPassLimit = 4;      // the loop did not close within kMaxPasses
  static constexpr uint8_t kIterationLimit = 8;  // an element's root finder reached its limit
  uint8_t SolveFailure() const;
  // The failure bits in words, joined by "; " ("" for 0).
  static std::string SolveFailureText(uint8_t failure);
  // The failure at the current operating point in words: each element whose solution
  // failed and why ("Radiator: no air flow (car velocity is 0)"), or, when no element
  // failed, why the loop did ("the loop did not close within 1000 passes"); "" when the
  // point has a solution.
  std::string SolveFailureReason() const;
  // The clamped lookups behind the elements' latest results, each reason named after
  // its element ("Left Radiator: car heat transfer: ..."): what the coolant temperatures
  // of the loop rest on. Empty when every lookup lay inside its data.
  std::vector<std::string> LoopExtrapolation() const;
  // Adds failure bits found outside Refresh (the range sweep's reads of the results).
  void NoteFailure(uint8_t failure) { loopFailure_ |= failure; }
  // Every element's results to 0 and stale (CElement::ClearResults); failure marks stay.
  void ClearResults();

  // --- Exchangers stacked in one duct (set up by CCoolingSystem::LinkStacks) ---
  // A stacked exchanger of this loop and the exchanger in front of it in its duct, by
  // their keys: in this loop, or in the upstream circuit.
  struct StackFeed {
    std::string rear, front;
    bool upstream = false;
  };
  const std::vector<StackFeed>& Stacks() const { return stacks_; }
  // The feeds, and for fronts in another circuit a copy of that circuit, which every
  // solve of this loop solves first at the same air speed and air temperature and at
  // the same share of its heat rejection as this loop's of its own (both as they are
  // now), unless UpstreamHeatRejection says otherwise.
  void SetStacks(std::vector<StackFeed> feeds, std::unique_ptr<CEngineCircuit> upstream);
  const CEngineCircuit* Upstream() const { return upstream_.get(); }
  // The upstream circuit's heat rejection at the next solves (kW), where a caller keeps
  // both circuits on one grid of heat steps. Not copied.
  std::optional<double> UpstreamHeatRejection;

  // The keys that the last ReadData or Clone gave elements, by the key each had before
  // (in the file, or in the circuit cloned): elements are keyed afresh by their places,
  // and a reference to one by its old key (an exchanger's InDuctOf) is mended with this
  // (CCoolingSystem::MendDuctReferences).
  const std::map<std::string, std::string>& Rekeyed() const { return rekeyed_; }
  void ForgetRekeyed() { rekeyed_.clear(); }

  std::unique_ptr<CEngineCircuit> Clone() const;
  // An exact copy of the loop and its elements (CElement::CopyForSweep) for the range
  // sweep; nullptr when an element offers none.
  std::unique_ptr<CEngineCircuit> CopyForSweep() const;
  // Takes over the operating point and every element's state from such a copy.
  void TakeSweepState(const CEngineCircuit& copy);
  std::unique_ptr<CDocumentItem> CloneItem() const override;
  bool IsValid(std::string& messages) override;
  void GetPrintData(std::string& text) override;
  // With a reference circuit, each element shows the values of the reference's element
  // of the same name and kind in brackets.
  void Draw(DrawingSurface& target, int16_t scale, float margin, float row, CEngineCircuit* reference = nullptr);
  void ReadData(const std::string& fileName, const std::string& section) override;
  void WriteData(const std::string& fileName, const std::string& section) override;

 private:
  // Add without the build: a file read adopts every element and builds once at the end.
  CElement* Adopt(std::unique_ptr<CElement> element);
  int PositionOf(const std::string& key) const;  // 1-based; 0 when absent
  void FailLoop(uint8_t more = 0);  // beeps and marks the loop failed (kLoopFailed | more)
  // Gives the stacked exchangers fed from the upstream circuit their air, solving that
  // first, and answers for each element position the position + 1 of the exchanger of
  // this loop in front of it (0 for none).
  std::vector<std::size_t> FeedStacks();
  // Copies the stack set-up into a copy of this loop.
  void CopyStacksTo(CEngineCircuit& copy) const;

  std::string key_, name_, description_;
  int16_t coolantType_ = 0;
  double specificHeatCapacityCoolant_ = 0;
  std::vector<std::unique_ptr<CElement>> elements_;
  int16_t ductCount_ = 0, intercoolerCount_ = 0, engineCount_ = 0, sourceCount_ = 0;
  uint8_t loopFailure_ = 0;  // kLoopFailed, kPassLimit of the last Refresh
  std::shared_ptr<CChannels> channels_;
  std::vector<StackFeed> stacks_;
  std::unique_ptr<CEngineCircuit> upstream_;
  double stackHeatBase_ = 0, upstreamHeatBase_ = 0;  // both heat rejections when linked
  // Whether SetStacks has run: until then (a circuit being read) an exchanger that names a
  // duct to sit in keeps its air inlet temperature as read, the front's at the last solve.
  bool stacksLinked_ = false;
  std::map<std::string, std::string> rekeyed_;
};

}  // namespace ox
