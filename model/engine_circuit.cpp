/*
 * Models one closed coolant loop: an ordered chain of elements (ducted exchangers, intercoolers,
 * engine blocks, other heat sources) whose outlet temperatures feed each other's inlets. Elements
 * come in through Add or ReadData, which key them by kind and count; Build then pushes the loop's
 * flow, coolant type, air data and engine heat share into each one. Refresh solves for the loop
 * inlet temperature by passing the coolant around the chain repeatedly, with one secant step,
 * until outlet meets inlet; stacked exchangers first get their air from the exchanger in front,
 * possibly in a separately solved upstream circuit. Failure bits, texts, copies for range sweeps,
 * drawing, printing and file storage build on that state.
 */
#include "model/engine_circuit.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/checked.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {

// ReadData passes this as the fallback of GetText and stops at the first element number that
// returns it.
constexpr const char* kNotFound = "NotFound";
// A key of its own, written only when a limit is set and read only when present.
constexpr const char* kCoolantLimitTag = ":COOLANT LIMIT";
// First guess of the loop inlet temperature, deg C.
constexpr float kFirstGuess = 85.0f;

// Every failed lookup by key or position raises the same error, tagged with its source.
[[noreturn]] void RaiseNoSuchElement(const std::string& source) {
  Raise(err::ItemNotFound, source, "Invalid procedure call or argument");
}

// Only heat sources marked as engines count as blocks; other sources, and any non-source, give
// nullptr.
CHeatSource* AsEngineBlock(CElement* element) {
  auto* source = element->AsHeatSource();
  return source && source->IsEngine() ? source : nullptr;
}

}  // namespace

namespace {

// The three circuit channels with their default ranges; the last argument is the channel index the
// grid uses.
void AddCircuitChannels(CChannels& channels) {
  channels.Add("Hottest coolant", "Hottest coolant", "deg C", 60, 140, 5, CEngineCircuit::kHottestCoolantChannel);
  channels.Add("Margin", "Margin", "K", -30, 30, 5, CEngineCircuit::kMarginChannel);
  channels.Add("Ambient limit", "Ambient limit", "deg C", -10, 60, 5, CEngineCircuit::kAmbientLimitChannel);
}

// Built once on first use and never changed: the reference ranges that ReadData starts from and
// WriteData compares against.
const CChannels& DefaultCircuitChannels() {
  static const CChannels defaults = [] {
    CChannels c;
    AddCircuitChannels(c);
    return c;
  }();
  return defaults;
}

// A field-by-field copy into a new collection, so that range edits on the copy leave the source
// untouched.
std::shared_ptr<CChannels> CopyOf(const CChannels& channels) {
  auto copy = std::make_shared<CChannels>();
  for (const auto& c : channels) copy->Add(c->LongName, c->Key, c->Units, c->Min, c->Max, c->ContourStep, c->Index);
  return copy;
}

}  // namespace

CEngineCircuit::CEngineCircuit()
    : specificHeatCapacityCoolant_(Options().CpWater), channels_(std::make_shared<CChannels>()) {
  // Sets the type and, through it, the water specific heat again.
  SetCoolantType(kCoolantWater);
  AddCircuitChannels(*channels_);
}

// A type other than water or oil keeps whatever specific heat the circuit had before.
void CEngineCircuit::SetCoolantType(int32_t type) {
  coolantType_ = ToInt16(type);
  if (coolantType_ == kCoolantWater) specificHeatCapacityCoolant_ = Options().CpWater;
  if (coolantType_ == kCoolantOil) specificHeatCapacityCoolant_ = Options().CpOil;
}

CElement* CEngineCircuit::Add(std::unique_ptr<CElement> element) {
  // A rejected element (nullptr) leaves the circuit unbuilt and unchanged.
  CElement* raw = Adopt(std::move(element));
  if (raw) Build();
  return raw;
}

// The dynamic_cast order matters only where a class matches more than one branch; the first match
// chooses the prefix and counter.
CElement* CEngineCircuit::Adopt(std::unique_ptr<CElement> element) {
  CElement* raw = element.get();
  int16_t* counter = nullptr;
  std::string prefix;
  if (dynamic_cast<CDuctedHeatExchanger*>(raw)) {
    prefix = "Duct ";
    counter = &ductCount_;
  } else if (dynamic_cast<CIntercooledHeatExchanger*>(raw)) {
    prefix = "Intercooler ";
    counter = &intercoolerCount_;
  } else if (auto* source = dynamic_cast<CHeatSource*>(raw)) {
    prefix = source->IsEngine() ? "Engine Block " : "Heat Source ";
    counter = source->IsEngine() ? &engineCount_ : &sourceCount_;
  } else {
    Platform().MessageBox("You cannot add an object of this type to this collection", MsgIcon::Information,
                          MsgButtons::OK);
    return nullptr;
  }
  *counter = ToInt16(*counter + 1);

  // Any key the element carried before is replaced; callers that need the old key compare it with
  // the new one, as Clone and ReadData do.
  const std::string key = prefix + std::to_string(*counter);
  raw->SetKey(key);
  if (raw->Name().empty()) raw->SetName(key);
  elements_.push_back(std::move(element));
  return raw;
}

// Linear search; with duplicate keys the first wins.
int CEngineCircuit::PositionOf(const std::string& key) const {
  for (std::size_t i = 0; i < elements_.size(); ++i)
    if (elements_[i]->Key() == key) return static_cast<int>(i) + 1;
  return 0;
}

void CEngineCircuit::Remove(const std::string& key) {
  const int position = PositionOf(key);
  if (position == 0) return;
  Remove(position);
}

void CEngineCircuit::Remove(int position) {
  // Out-of-range positions are ignored silently, with no build.
  if (position < 1 || position > Count()) return;
  elements_.erase(elements_.begin() + (position - 1));
  Build();
}

bool CEngineCircuit::Move(const std::string& key, bool up) {
  const int position = PositionOf(key);
  if (position == 0) return false;
  return Move(position, up);
}

bool CEngineCircuit::Move(int position, bool up) {
  // Moving past either end is a quiet no-op; only a position wholly outside the list beeps below.
  if ((up && position == 1) || (!up && position == Count())) return false;
  if (position < 1 || position > Count()) {
    Platform().Beep();
    return false;
  }
  const auto from = static_cast<std::size_t>(position - 1);
  // For up the checks above guarantee from >= 1, so from - 1 cannot wrap.
  const std::size_t to = up ? from - 1 : from + 1;
  std::swap(elements_[from], elements_[to]);
  return true;
}

CElement& CEngineCircuit::Item(const std::string& key) {
  const int position = PositionOf(key);
  if (position == 0) RaiseNoSuchElement("CEngineCircuit.Item");
  return *elements_[static_cast<std::size_t>(position - 1)];
}

CElement& CEngineCircuit::Item(int position) {
  if (position < 1 || position > Count()) RaiseNoSuchElement("CEngineCircuit.Item");
  return *elements_[static_cast<std::size_t>(position - 1)];
}

void CEngineCircuit::Clear() {
  elements_.clear();
  // Resetting the counters makes the next elements take keys from 1 again.
  ductCount_ = intercoolerCount_ = engineCount_ = sourceCount_ = 0;
}

void CEngineCircuit::Build() {
  int engines = 0;
  for (auto& element : elements_) {
    // Each element gets the loop's flow and coolant type on every build, so edits to the circuit
    // fields take effect only after Build or Refresh.
    element->SetMassFlowPrimary(MassFlowPrimary);
    element->SetCoolantTypePrimary(coolantType_);
    if (auto* duct = element->AsDucted()) {
      // A stacked exchanger's air is the front's outlet air (FeedStacks).
      if (duct->InDuctOf().empty() || (stacksLinked_ && !duct->Stacked())) duct->SetTInSecondary(TInAir);
      duct->SetAirSpeed(AirSpeed);
    }
    if (AsEngineBlock(element.get())) ++engines;
  }
  if (engines > 0) {
    // The engine's heat is shared equally among its blocks; other sources keep their own.
    const double share = HeatRejection / engines;
    for (auto& element : elements_)
      if (auto* block = AsEngineBlock(element.get())) block->SetHeatRejection(share);
  }
}

void CEngineCircuit::Refresh() {
  // Failure marks from the previous solve are cleared before anything can fail again.
  loopFailure_ = 0;
  for (auto& element : elements_) element->ClearSolveFailed();
  try {
    const auto n = static_cast<std::size_t>(Count());
    // The temperature chain around the loop, held in single precision.
    std::vector<float> t(n + 1, 0.0f);
    // t[i] is the outlet of element i and the inlet of element i + 1; t[0] is the loop inlet.
    t[0] = kFirstGuess;
    Build();
    // In a stack, an exchanger's air is the outlet air of the one in front of it.
    const std::vector<std::size_t> frontOf = stacks_.empty() ? std::vector<std::size_t>() : FeedStacks();
    const float tolerance = Sng(0.001 / 100);
    // last stays 0 for an empty loop, so outlet and inlet are then the same value.
    std::size_t last = 0;
    float x1 = 0, f1 = 0;
    for (int pass = 1;; ++pass) {
      // Each pass starts from the previous pass's outlet (or the secant estimate), plain
      // successive substitution; on pass 1 this keeps the first guess.
      t[0] = t[last];
      for (std::size_t i = 1; i <= n; ++i) {
        CElement& element = *elements_[i - 1];
        // frontOf holds 1-based positions, so 0 means no front in this loop.
        if (!frontOf.empty() && frontOf[i - 1] != 0) {
          // The front's latest solution: of this pass when it comes earlier in the loop,
          // of the pass before (or of the first guess) when it comes later.
          auto* front = elements_[frontOf[i - 1] - 1]->AsDucted();
          CDuctedHeatExchanger::StackAir air;
          air.massFlow = front->MassFlowSecondary();
          air.temperature = front->TOutSecondary();
          air.solved = !front->SolveFailed();
          element.AsDucted()->SetStackAir(air);
        }
        element.SetTInPrimary(t[i - 1]);
        // Rounded to single precision so that every pass compares values of the same precision.
        t[i] = Sng(element.TOutPrimary());
        last = i;
      }
      // Pass 1 records inlet and residual (outlet minus inlet) as the first secant point.
      if (pass == 1) {
        x1 = t[0];
        f1 = Sng(double(t[last]) - t[0]);
      } else if (pass == 2) {
        // Secant step: the inlet at which the line through both passes' residuals is zero.
        const float f2 = Sng(double(t[last]) - t[0]);
        const float x2 = t[0];
        // A residual that does not change with the inlet (an element that failed and
        // kept its outlet) leaves no secant: the loop fails here, as the division would
        // make it, without the cost of an exception.
        const float df = Sng(double(f1) - f2), dx = Sng(double(x1) - x2);
        if (DivFault(df, dx)) return FailLoop();
        // Example: inlet 85 gives outlet 90 (f1 = 5), inlet 90 gives outlet 93 (f2 = 3); m = 2 /
        // -5 = -0.4, c = 5 + 34 = 39, and the next inlet is -39 / -0.4 = 97.5.
        const float m = DivF(df, dx);
        const float c = Sng(double(f1) - Sng(double(x1) * m));
        if (DivFault(-double(c), m)) return FailLoop();
        // The estimate replaces the outlet, so the convergence test below measures it against this
        // pass's inlet and the next pass starts from it.
        t[last] = DivF(-double(c), m);
      }
      const float r = Sng(double(t[last]) - t[0]);
      if (DivFault(r, t[0])) return FailLoop();
      // Relative residual: with tolerance 1e-5 an inlet of 90 closes when outlet and inlet differ
      // by at most 0.0009 K.
      const float e = Sng(std::fabs(DivF(r, t[0])));
      if (e <= tolerance) return;
      if (pass >= kMaxPasses) {
        // A loop that neither closes nor fails would otherwise hold the program for ever.
        loopFailure_ = kPassLimit;
        Platform().Beep();
        return;
      }
    }
  } catch (const OxError& e) {
    // Only the iteration-limit error adds its own bit; every other failure marks just the loop.
    FailLoop(e.Number() == err::ExcessiveIteration ? kIterationLimit : 0);
  } catch (...) {
    FailLoop();
  }
}

// Takes ownership of the upstream copy and records both heat rejections as they are now, the bases
// FeedStacks scales from.
void CEngineCircuit::SetStacks(std::vector<StackFeed> feeds, std::unique_ptr<CEngineCircuit> upstream) {
  stacks_ = std::move(feeds);
  upstream_ = std::move(upstream);
  stacksLinked_ = true;
  stackHeatBase_ = HeatRejection;
  // Without an upstream circuit its base is 0 and is never used.
  upstreamHeatBase_ = upstream_ ? upstream_->HeatRejection : 0;
}

void CEngineCircuit::CopyStacksTo(CEngineCircuit& copy) const {
  copy.stacks_ = stacks_;
  copy.stacksLinked_ = stacksLinked_;
  // The copy gets its own upstream circuit, or none when that circuit cannot be copied.
  copy.upstream_ = upstream_ ? upstream_->CopyForSweep() : nullptr;
  copy.stackHeatBase_ = stackHeatBase_;
  copy.upstreamHeatBase_ = upstreamHeatBase_;
}

// Position i (0-based) of the result holds the 1-based position of the front exchanger of this
// loop, or 0 when element i takes no air from this loop.
std::vector<std::size_t> CEngineCircuit::FeedStacks() {
  std::vector<std::size_t> frontOf(elements_.size(), 0);
  bool upstreamSolved = false;
  if (upstream_) {
    CEngineCircuit& up = *upstream_;
    up.TInAir = TInAir;
    up.AirSpeed = AirSpeed;
    // An explicit upstream heat wins; otherwise the upstream heat follows this loop's share: bases
    // 100 and 40 kW with this loop now at 150 kW give 40 * 1.5 = 60 kW.
    if (UpstreamHeatRejection)
      up.HeatRejection = *UpstreamHeatRejection;
    else
      up.HeatRejection = stackHeatBase_ != 0 ? Sng(upstreamHeatBase_ * (HeatRejection / stackHeatBase_))
                                             : upstreamHeatBase_;
    // The upstream circuit is solved in full before any of its air is read.
    up.Refresh();
    upstreamSolved = up.SolveFailure() == 0;
  }
  for (const StackFeed& feed : stacks_) {
    const int rear = PositionOf(feed.rear);
    // A feed whose rear is gone or is not a ducted exchanger is skipped.
    if (rear == 0) continue;
    auto* duct = elements_[static_cast<std::size_t>(rear - 1)]->AsDucted();
    if (!duct) continue;
    if (!feed.upstream) {
      const int front = PositionOf(feed.front);
      if (front == 0 || !elements_[static_cast<std::size_t>(front - 1)]->AsDucted()) continue;
      frontOf[static_cast<std::size_t>(rear - 1)] = static_cast<std::size_t>(front);
      // A front later in the loop is read before it is solved in the first pass: it
      // starts from the loop's first guess, whatever an earlier solve left.
      if (front > rear) elements_[static_cast<std::size_t>(front - 1)]->SetTInPrimary(kFirstGuess);
      continue;
    }
    CDuctedHeatExchanger::StackAir air;
    const int front = upstream_ ? upstream_->PositionOf(feed.front) : 0;
    auto* source = front != 0 ? upstream_->elements_[static_cast<std::size_t>(front - 1)]->AsDucted() : nullptr;
    // When the upstream solve failed or the front is missing, air stays as default-constructed.
    if (upstreamSolved && source) {
      try {
        air.massFlow = source->MassFlowSecondary();
        air.temperature = source->TOutSecondary();
        air.solved = !source->SolveFailed();
      } catch (const OxError&) {
        // An error while reading the front's results marks the air unsolved instead of failing
        // this loop.
        air.solved = false;
      }
    }
    duct->SetStackAir(air);
  }
  return frontOf;
}

// A loop that cannot be closed keeps the state of its last element computations.
void CEngineCircuit::FailLoop(uint8_t more) {
  // Bits already in loopFailure_ are replaced, not added to.
  loopFailure_ = static_cast<uint8_t>(kLoopFailed | more);
  Platform().Beep();
}

void CEngineCircuit::ClearResults() {
  // Failure marks are not touched here, so SolveFailure reports the same after clearing.
  for (auto& element : elements_) element->ClearResults();
}

std::vector<std::string> CEngineCircuit::LoopExtrapolation() const {
  std::vector<std::string> reasons;
  for (const auto& element : elements_)
    for (const std::string& reason : element->Extrapolation()) reasons.push_back(element->Name() + ": " + reason);
  return reasons;
}

std::string CEngineCircuit::SolveFailureReason() const {
  // Each distinct "element: reason" once, with how many elements share it, and the first
  // few of them only: a circuit of 500 elements failing alike says so in one line.
  constexpr std::size_t kShown = 3;
  std::vector<std::pair<std::string, int>> parts;
  for (const auto& element : elements_) {
    if (!element->SolveFailed()) continue;
    // Grouping is on the whole text, so only elements with the same name and the same fault share
    // a line.
    std::string part = element->Name() + ": " + SolveFaultText(element->Fault());
    auto same = std::find_if(parts.begin(), parts.end(), [&](const auto& p) { return p.first == part; });
    if (same != parts.end())
      ++same->second;
    else
      parts.emplace_back(std::move(part), 1);
  }
  std::string text;
  for (std::size_t n = 0; n < parts.size() && n < kShown; ++n) {
    if (!text.empty()) text += "; ";
    text += parts[n].first;
    if (parts[n].second > 1) text += " (" + std::to_string(parts[n].second) + " elements)";
  }
  // Five distinct texts show the first three and then "; and 2 more".
  if (parts.size() > kShown) text += "; and " + std::to_string(parts.size() - kShown) + " more";
  // The loop fails when its elements do: only its own failures are worth telling.
  if (text.empty()) text = SolveFailureText(static_cast<uint8_t>(SolveFailure() & ~kElementFailed));
  return text;
}

uint8_t CEngineCircuit::SolveFailure() const {
  uint8_t failure = loopFailure_;
  for (const auto& element : elements_)
    if (element->SolveFailed()) failure |= kElementFailed;
  return failure;
}

std::string CEngineCircuit::SolveFailureText(uint8_t failure) {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += "; ";
    text += part;
  };
  // The order of the parts is fixed by these checks, not by the order the failures occurred in.
  if (failure & kElementFailed) add("an element's solution failed");
  if (failure & kLoopFailed) add("the loop could not be closed");
  if (failure & kPassLimit) add("the loop did not close within " + std::to_string(kMaxPasses) + " passes");
  if (failure & kIterationLimit) add("a root finder reached its iteration limit");
  return text;
}

std::unique_ptr<CEngineCircuit> CEngineCircuit::Clone() const {
  // Goes through SetCoolantType, so the copy's specific heat comes from the type, not from the
  // source's value.
  auto copy = std::make_unique<CEngineCircuit>();
  copy->AirSpeed = AirSpeed;
  copy->SetCoolantType(coolantType_);
  copy->SetDescription(description_);
  copy->HeatRejection = HeatRejection;
  copy->SetKey(key_);
  copy->MassFlowPrimary = MassFlowPrimary;
  copy->SetName(name_);
  copy->TInAir = TInAir;
  copy->CoolantLimit = CoolantLimit;
  copy->channels_ = CopyOf(*channels_);
  for (const auto& element : elements_)
    if (CElement* added = copy->Add(element->Clone()); added && added->Key() != element->Key())
      copy->rekeyed_[element->Key()] = added->Key();
  CopyStacksTo(*copy);
  return copy;
}

std::unique_ptr<CDocumentItem> CEngineCircuit::CloneItem() const { return Clone(); }

// Unlike Clone, copies every field directly, keeps keys and counters as they are, runs no Build
// and shares the channel collection with the source.
std::unique_ptr<CEngineCircuit> CEngineCircuit::CopyForSweep() const {
  auto copy = std::make_unique<CEngineCircuit>();
  copy->key_ = key_;
  copy->name_ = name_;
  copy->description_ = description_;
  copy->coolantType_ = coolantType_;
  copy->specificHeatCapacityCoolant_ = specificHeatCapacityCoolant_;
  copy->MassFlowPrimary = MassFlowPrimary;
  copy->HeatRejection = HeatRejection;
  copy->TInAir = TInAir;
  copy->AirSpeed = AirSpeed;
  copy->CoolantLimit = CoolantLimit;
  copy->channels_ = channels_;
  copy->ductCount_ = ductCount_;
  copy->intercoolerCount_ = intercoolerCount_;
  copy->engineCount_ = engineCount_;
  copy->sourceCount_ = sourceCount_;
  copy->loopFailure_ = loopFailure_;
  copy->elements_.reserve(elements_.size());
  for (const auto& element : elements_) {
    auto elementCopy = element->CopyForSweep();
    // One element without a sweep copy makes the whole copy fail.
    if (!elementCopy) return nullptr;
    copy->elements_.push_back(std::move(elementCopy));
  }
  CopyStacksTo(*copy);
  return copy;
}

void CEngineCircuit::TakeSweepState(const CEngineCircuit& copy) {
  TInAir = copy.TInAir;
  HeatRejection = copy.HeatRejection;
  AirSpeed = copy.AirSpeed;
  loopFailure_ = copy.loopFailure_;
  // Pairs elements by position, up to the shorter of the two loops.
  for (std::size_t k = 0; k < elements_.size() && k < copy.elements_.size(); ++k)
    elements_[k]->TakeSweepState(*copy.elements_[k]);
}

bool CEngineCircuit::IsValid(std::string& messages) {
  messages.clear();
  try {
    // The texts name the fields as the editor labels them.
    if (!std::isfinite(MassFlowPrimary))
      messages += std::string("Coolant flow rate is not a number") + kCrLf;
    else if (MassFlowPrimary == 0)
      messages += std::string("Coolant flow rate is 0 kg/s: without coolant flow no point of the range has a "
                              "solution") + kCrLf;
    else if (MassFlowPrimary < 0)
      messages += std::string("Coolant flow rate must be greater than 0") + kCrLf;
    // The negated test also rejects NaN.
    if (!(specificHeatCapacityCoolant_ > 0))
      messages += std::string("Specific heat capacity of hot fluid must be greater than 0") + kCrLf;
    if (!std::isfinite(HeatRejection))
      messages += std::string("Heat rejection to coolant is not a number") + kCrLf;
    else if (HeatRejection <= 0)
      messages += std::string("Heat rejection to coolant must be greater than 0") + kCrLf;
    for (auto& element : elements_) {
      std::string own;
      // Each element's own messages follow a line naming circuit and element.
      if (!element->IsValid(own))
        messages += kCrLf + name_ + ": " + element->Name() + ": " + kCrLf + own;
    }
  } catch (...) {
    // Any exception during the checks makes the circuit invalid with a generic message added after
    // what was collected.
    messages += std::string(kValidityTestError) + kCrLf;
    return false;
  }
  return messages.empty();
}

void CEngineCircuit::GetPrintData(std::string& text) {
  // An empty circuit prints nothing, not even its name.
  if (elements_.empty()) return;
  try {
    // Built in a local string and appended at the end, so a failure part way leaves text
    // unchanged.
    std::string lines = name_ + ":" + kCrLf;
    lines += "\tDescription = " + description_ + kCrLf;
    lines += "\tHeat rejection to coolant = " + FormatGeneral(HeatRejection) + " [kW]" + kCrLf;
    lines += "\tCoolant flow rate = " + FormatGeneral(MassFlowPrimary) + " [kg/s]" + kCrLf;
    if (CoolantLimit) lines += "\tCoolant limit = " + FormatGeneral(*CoolantLimit) + " [deg C]" + kCrLf;
    lines += kCrLf;
    for (auto& element : elements_) {
      element->GetPrintData(lines);
      lines += kCrLf;
    }
    text += lines;
  } catch (...) {
    PassOnAs("CEngineCircuit.GetPrintData");
  }
}

void CEngineCircuit::Draw(DrawingSurface& target, int16_t scale, float margin, float row, CEngineCircuit* reference) {
  const double s = scale;
  const double r = double(row) * 2.25;
  // k counts only the elements drawn, so skipped kinds leave no gap in the row.
  int k = -1;
  for (auto& element : elements_) {
    CElement* e = element.get();
    if (!dynamic_cast<CHeatSource*>(e) && !dynamic_cast<CDuctedHeatExchanger*>(e) &&
        !dynamic_cast<CIntercooledHeatExchanger*>(e))
      continue;
    ++k;
    const CElement* counterpart = nullptr;
    // Matching is by name; the first element of that name is taken, and a different class means no
    // counterpart.
    if (reference)
      for (const auto& other : reference->Elements())
        if (other->Name() == e->Name()) {
          if (std::string(other->ClassName()) == e->ClassName()) counterpart = other.get();
          break;  // the first of the name, as comparisons match them
        }
    // Clears the element's reference when the iteration ends, even if Draw throws, so no element
    // keeps pointing into the reference circuit.
    struct Referring {
      CElement* element;
      ~Referring() { element->SetDrawReference(nullptr); }
    } referring{e};
    e->SetDrawReference(counterpart);
    e->Draw(target, float(s * (k + double(margin))), float(s * r), float(s));
  }
  // With nothing drawn there is no pipe or label either.
  if (k < 0) return;

  // The return pipe from the last element's outlet back to the first element's inlet.
  const double c = k + double(margin);
  const double pipeY = s * r + s / 2;
  // c is the column of the last drawn element; the pipe leaves its right side and runs down, left
  // and back up to a quarter cell from the left edge.
  const double rightX = s * c + 1.5 * s;
  const double bottomY = (r + 1.5) * s;
  target.SetForeColor(kRed);
  target.Line(s * c + s, pipeY, rightX, pipeY);
  target.LineTo(rightX, bottomY);
  target.LineTo(0.25 * s, bottomY);
  target.LineTo(0.25 * s, pipeY);

  // The name and the coolant flow the user gave stand as typed, even where the values of
  // the elements are struck through.
  const bool struck = target.TextStruck();
  target.SetTextStruck(false);
  target.SetForeColor(kBlack);
  target.SetFontBold(true);
  target.SetCurrentX(0.27 * s + margin);
  target.SetCurrentY(bottomY);
  target.Print(name_);
  target.SetFontBold(false);

  const std::string flow = FormatGeneral(MassFlowPrimary) + " kg/s";
  // Right-aligned to the pipe with one character's width of space.
  target.SetCurrentX(rightX - target.TextWidth(flow + "X"));
  target.SetCurrentY(bottomY);
  target.Print(flow);
  target.SetTextStruck(struck);
}

void CEngineCircuit::ReadData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);
    CheckBlockVersion(store, section, fileName, kVersion);
    description_ = store.GetText(section + ":DESCRIPTION");
    AirSpeed = store.GetNumber(section + ":AIR SPEED");
    SetCoolantType(store.GetInt16(section + ":COOLANT TYPE"));
    description_ = store.GetText(section + ":DESCRIPTION");
    HeatRejection = store.GetNumber(section + ":HEAT REJECTION");
    key_ = store.GetText(section + ":KEY");
    MassFlowPrimary = store.GetNumber(section + ":MASS FLOW PRIME");
    name_ = store.GetText(section + ":NAME");
    TInAir = store.GetNumber(section + ":T IN COLD");
    // Cleared first so that a block without a limit does not keep the limit of the previous read.
    CoolantLimit.reset();
    if (store.HasKey(section + kCoolantLimitTag)) CoolantLimit = store.GetNumber(section + kCoolantLimitTag);
    // Ranges start from the defaults, and each stored bound overrides its own value only.
    channels_ = CopyOf(DefaultCircuitChannels());
    for (const auto& channel : *channels_) {
      const std::string at = section + ":CHANNEL " + channel->Key;
      if (store.HasKey(at + ":MIN")) channel->Min = store.GetNumber(at + ":MIN");
      if (store.HasKey(at + ":MAX")) channel->Max = store.GetNumber(at + ":MAX");
      if (store.HasKey(at + ":CONTOURSTEP")) channel->ContourStep = store.GetNumber(at + ":CONTOURSTEP");
    }

    // The element list and its counters restart, so elements are keyed afresh in file order.
    Clear();
    rekeyed_.clear();
    for (int n = 1;; ++n) {
      const std::string key = store.GetText(section + ":HEX KEY" + std::to_string(n), kNotFound);
      if (key == kNotFound) break;
      const std::string className = store.GetText(section + ":" + key + ":TYPE");
      std::unique_ptr<CElement> element = MakeElement(className);
      // An unknown class ends the read with the section, key and file named in the message.
      if (!element) {
        Platform().Beep();
        Raise(err::BadFileFormat, "CEngineCircuit.ReadData",
              "Unknown element type \"" + className + "\" for " + section + ":" + key + " (key \"" + section +
                  ":" + key + ":TYPE\" of " + fileName + ")");
      }
      element->ReadData(fileName, section + ":" + key);
      // Adopt, not Add, so Build runs once after all elements are in.
      if (CElement* adopted = Adopt(std::move(element)); adopted && adopted->Key() != key) rekeyed_[key] = adopted->Key();
    }
    Build();
  } catch (...) {
    PassOnAs("CEngineCircuit.ReadData");
  }
}

void CEngineCircuit::WriteData(const std::string& fileName, const std::string& section) {
  try {
    CDataFile store;
    store.InitialiseStore("", {});
    // The circuit's own block is saved before any element's.
    store.SetValue(section + ":FILEVERSION", kVersion);
    store.SetValue(section + ":AIR SPEED", AirSpeed);
    store.SetValue(section + ":COOLANT TYPE", coolantType_);
    store.SetValue(section + ":DESCRIPTION", description_);
    store.SetValue(section + ":HEAT REJECTION", HeatRejection);
    store.SetValue(section + ":KEY", key_);
    store.SetValue(section + ":MASS FLOW PRIME", MassFlowPrimary);
    store.SetValue(section + ":NAME", name_);
    store.SetValue(section + ":T IN COLD", TInAir);
    if (CoolantLimit) store.SetValue(section + kCoolantLimitTag, *CoolantLimit);
    // Only a range the user changed: a file without such changes reads and writes as before.
    for (const auto& channel : *channels_) {
      // Channels unknown to the defaults are never written.
      if (!DefaultCircuitChannels().Contains(channel->Key)) continue;
      const CChannel& initial = DefaultCircuitChannels().Item(channel->Key);
      if (channel->Min == initial.Min && channel->Max == initial.Max && channel->ContourStep == initial.ContourStep)
        continue;
      const std::string at = section + ":CHANNEL " + channel->Key;
      store.SetValue(at + ":MIN", channel->Min);
      store.SetValue(at + ":MAX", channel->Max);
      store.SetValue(at + ":CONTOURSTEP", channel->ContourStep);
    }
    store.SaveFile(fileName, true);

    // Elements are numbered from 1 in loop order, the order ReadData reads them back in.
    int n = 0;
    for (auto& element : elements_) {
      ++n;
      // Each element's keys go in a store of their own: the keys saved before are in the
      // file already, and saving them again with every element made the save quadratic.
      CDataFile keys;
      keys.InitialiseStore("", {});
      // The number-to-key entry and the type entry together let ReadData create the element before
      // it reads its own block.
      keys.SetValue(section + ":HEX KEY" + std::to_string(n), element->Key());
      keys.SetValue(section + ":" + element->Key() + ":TYPE", element->ClassName());
      keys.SaveFile(fileName, true);
      element->WriteData(fileName, section + ":" + element->Key());
    }
  } catch (...) {
    PassOnAs("CEngineCircuit.WriteData");
  }
}

}  // namespace ox
