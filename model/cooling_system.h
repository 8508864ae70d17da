#pragma once
// The document: the environment, the engine circuits and the results of the last
// range sweep.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/design_limits.h"
#include "model/document_item.h"
#include "model/drawing_surface.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/range_flags.h"

namespace ox {

class CDuctedHeatExchanger;

// One result value per grid point, speed index first.
using RangeGrid = std::vector<std::vector<double>>;
// [circuit 0..2][element 0..M][channel 0..9] -> grid, M the largest element count. Slot 0
// of the circuit and element levels is empty. Only the channels an element's type
// produces hold a grid; every other channel slot is an empty grid, which Range answers
// with a zero-filled grid of the sweep's size.
using RangeResults = std::vector<std::vector<std::vector<RangeGrid>>>;

class CCoolingSystem {
 public:
  static constexpr const char* kVersion = "C COOLING SYSTEM 1.0";
  // Largest step count of either sweep axis the sweep accepts.
  static constexpr int kMaxRangeSteps = CEnvironment::kMaxRangeSteps;
  // Most memory the results of one sweep may take, in bytes.
  static constexpr double kRangeMemoryBudget = 1024.0 * 1024 * 1024;

  // Stores the item under its own Key (the key argument is not used), replacing (and
  // moving to the end) an item with the same key, then builds. The item stays added when
  // the build fails (no "Environment" yet); the build's error is passed on.
  void AddItem(const std::string& key, std::unique_ptr<CDocumentItem> item);
  CDocumentItem& Item(const std::string& key);
  CDocumentItem& Item(int position);  // 1-based
  bool HasItem(const std::string& key) const;
  int ItemCount() const { return static_cast<int>(items_.size()); }
  const std::vector<std::unique_ptr<CDocumentItem>>& Items() const { return items_; }
  CEnvironment& Environment();            // raises OxError when missing
  CEngineCircuit& Circuit(const std::string& key);  // raises OxError when missing or not a circuit

  CElement* AddHex(const std::string& circuitKey, std::unique_ptr<CElement> element);
  bool RemoveHex(const std::string& circuitKey, int position);
  bool RemoveHex(const std::string& circuitKey, const std::string& elementKey);
  bool MoveHex(const std::string& circuitKey, int position, bool up);
  bool MoveHex(const std::string& circuitKey, const std::string& elementKey, bool up);
  int32_t CountHex(const std::string& circuitKey);

  int16_t GetFirstCircuit();
  std::string GetFirstElement() const { return "1"; }
  std::string GetFirstKey();

  // Gives every circuit the environment's air temperature and builds it; raises
  // OxError when the document has no "Environment".
  void Build();
  // Sets up the exchangers stacked in one duct (CDuctedHeatExchanger::InDuctOf) for
  // solving: the exchangers' links and each circuit's feeds, with a copy of the circuit
  // in front where a line crosses circuits. While StackProblems finds anything, no line
  // is linked and every exchanger has its own duct. Build and Refresh call it.
  void LinkStacks();
  // After a file read or a clone, which key the elements afresh: every exchanger's
  // reference to the one in front of it follows its front's new key.
  void MendDuctReferences();
  // What is wrong with the stacks, a line each naming the exchangers; "" for nothing.
  std::string StackProblems();
  // The linked lines as pairs, each exchanger and the one in front of it in its duct,
  // with their circuits; none while the lines are not linked (see LinkStacks).
  struct DuctPair {
    CDuctedHeatExchanger* front = nullptr;
    CEngineCircuit* frontCircuit = nullptr;
    CDuctedHeatExchanger* rear = nullptr;
    CEngineCircuit* rearCircuit = nullptr;
  };
  std::vector<DuctPair> LinkedDucts();

  // The range sweep over every circuit, with the hourglass shown and its progress
  // reported; sets ResultsAvailable. Rows of the grid are solved on SweepThreads()
  // threads, each on its own copy of the circuits, with results, beeps and messages (in
  // their order) the same as one thread solving them in turn. The document (its circuits'
  // state, results and ResultsAvailable) changes only when the sweep completes.
  // Raises OxError (source "CCoolingSystem.Refresh") before anything is solved when a
  // step count is negative or above kMaxRangeSteps, the document holds more than two
  // circuits (the results have room for two), or the results would take more than
  // kRangeMemoryBudget (error 7). An error out of an element's result getter (error
  // 10000) ends the sweep and is passed on unchanged. Answers false, changing nothing,
  // when the user stopped the sweep through the platform's Progress.
  bool Refresh();
  // Threads the sweep uses: 0 (the default) for one per processor the program may run
  // on, 1 for solving every row in turn on the calling thread.
  static void SetSweepThreads(int threads);
  static int SweepThreads();
  // Memory the results of a sweep over the document as it stands would take, in bytes.
  double RangeMemory();
  // The grid of one element's channel (element = position in its circuit, channel =
  // CChannel::Index); raises a subscript error outside the results.
  const RangeGrid& Range(int circuit, int element, int channel) const;
  const RangeResults& RangeData() const { return range_; }
  void SetRange(const RangeResults& results);
  // What the sweep noted beside the results: per element the grid points whose results
  // rest on clamped matrix lookups, per circuit those where its solution failed. nullptr
  // where the last sweep made no such grid (no sweep yet, no such element or circuit).
  const FlagGrid* ExtrapolatedGrid(int circuit, int element) const;
  const FlagGrid* FailedGrid(int circuit) const;
  const RangeFlags& Flags() const { return flags_; }
  // The channel a coolant temperature is kept in (TOutPrimary of every element kind).
  static constexpr int kCoolantTemperatureChannel = 2;
  // The points where a channel's values rest on clamped matrix lookups: for a coolant
  // temperature those of any element of the circuit's loop (the whole loop sets it); for
  // every other channel (air side, heat transfer) the element's own. nullptr as
  // ExtrapolatedGrid.
  const FlagGrid* ChannelExtrapolatedGrid(int circuit, int element, int channel) const;
  // Why a channel's value at grid point (i, j) is so marked, each reason named after the
  // element whose lookup clamped ("Left Radiator: car heat transfer: ..."); empty when it
  // is not marked.
  std::vector<std::string> ChannelExtrapolationAt(int circuit, int element, int channel, int i, int j) const;
  // The element grids ChannelExtrapolationAt reads: two points whose bits agree in every
  // one of them have the same reasons, so a view makes each distinct text once.
  std::vector<const FlagGrid*> ChannelExtrapolationSources(int circuit, int element, int channel) const;
  // The design point (full heat rejection at the maximum air speed, the last point of the
  // grid) of the last sweep: "" when circuit (1 or 2) has a solution there or no sweep
  // made results; otherwise why it has none, in words naming the elements that failed
  // ("Radiator: no air flow (car velocity is 0)"). The values shown there are then 0 and
  // mean nothing: views show the circuit as "no solution: " + this text.
  std::string DesignPointFailure(int circuit) const;
  // How the drawing's legend and the views name such a circuit: "Water Circuit: no
  // solution: " + DesignPointFailure.
  static constexpr const char* kNoSolutionText = "no solution";

  // The figures of a circuit's coolant limit worked out by the last sweep (circuit 1 or
  // 2); nullptr where the last sweep made none (no sweep, no such circuit).
  const CircuitLimits* Limits(int circuit) const;
  // The grid of a circuit's own channel (CEngineCircuit::kHottestCoolantChannel ...):
  // nullptr where the last sweep made none (no limit for the margin and the ambient limit).
  // Values without meaning (no solution, no ambient limit) are NaN.
  const RangeGrid* CircuitGrid(int circuit, int channel) const;
  // The operating points as the last sweep solved them, in the environment's order.
  const std::vector<OperatingPointResult>& OperatingResults() const { return operatingResults_; }

  // A deep copy with the results. The environment goes first whatever the order here.
  std::unique_ptr<CCoolingSystem> Clone() const;
  bool IsValid(std::string& messages);
  // Errors are passed on as ReadData does, with source "CCoolingSystem.PrintData".
  void GetPrintData(std::string& text);
  // With a reference, every element shows the values of the reference's element of the
  // same circuit, name and kind in brackets (not where the reference's circuit has no
  // solution at the design point).
  void Draw(DrawingSurface& target, CCoolingSystem* reference = nullptr);
  // Reads the items of a file into this document (replacing items of the same key).
  // Errors are passed on with source "CCoolingSystem.ReadData", their number, and their
  // description followed by " (in " + the failing part's source + ")"; items read
  // before the error stay.
  void ReadData(const std::string& fileName);
  // Writes the whole document through WriteFileAtomicallyVia (store/atomic_write.h): a
  // temporary file beside the target renamed over it once complete, a symbolic link
  // followed, a pipe or device written directly, a folder refused. On failure the
  // temporary file is removed, the previous file is untouched and the error is passed on as
  // ReadData does, with source "CCoolingSystem.WriteData".
  void WriteData(const std::string& fileName);

  // A new default document: "Environment", "Water Circuit" (water), "Oil Circuit" (oil).
  static std::unique_ptr<CCoolingSystem> MakeDefault();

 private:
  std::vector<CEngineCircuit*> SweptCircuits();
  std::vector<std::unique_ptr<CDocumentItem>> items_;
  RangeResults range_;
  RangeGrid zero_;  // what Range answers for a channel slot without a grid
  RangeFlags flags_;
  std::vector<std::string> designFailures_;  // [circuit 0..2], see DesignPointFailure
  std::vector<CircuitLimits> limits_;          // [circuit 0..2], see Limits
  std::vector<OperatingPointResult> operatingResults_;
  // While ReadData adds the items one by one, the stacks are linked only once all of them
  // are there: a line naming a circuit not read yet is not refused on the way.
  bool reading_ = false;
};

}  // namespace ox
