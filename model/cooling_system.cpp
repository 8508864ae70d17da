#include "model/cooling_system.h"

#include <algorithm>
#include <cmath>

#include "model/ducted_heat_exchanger.h"
#include "model/element.h"
#include "model/file_kind.h"
#include "numerics/checked.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/atomic_write.h"
#include "store/data_file.h"

namespace ox {

namespace {

// A text broken between words into lines no wider than `first` (the first line) and
// `rest` (the others) on the target; a word wider than a line stands on a line of its own.
std::vector<std::string> WrapWords(DrawingSurface& target, const std::string& text, double first, double rest) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    const std::string longer = line.empty() ? word : line + " " + word;
    if (!line.empty() && target.TextWidth(longer) > (lines.empty() ? first : rest)) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    at = end + 1;
  }
  lines.push_back(line);
  return lines;
}

constexpr const char* kEnvironmentKey = "Environment";
constexpr const char* kWaterCircuit = "Water Circuit";
constexpr const char* kOilCircuit = "Oil Circuit";
constexpr const char* kEndOfFile = "EndOfFile";

// Inside a catch block: passes the error on under the document's name with its number.
// The description keeps the name of the routine the error came from ("... (in
// CEngineCircuit.ReadData)"), so the report still tells which part of the file failed.
[[noreturn]] void PassOnFromDocument(const std::string& source) {
  std::string origin;
  try {
    throw;
  } catch (const OxError& e) {
    // The refusal of a file of another kind is the whole message, as it stands.
    if (e.Number() == err::OtherKindOfFile) throw;
    origin = e.Source();
  } catch (...) {
  }
  try {
    PassOnAs(source);
  } catch (const OxError& e) {
    std::string description = e.Description();
    if (!origin.empty() && origin != source) description += " (in " + origin + ")";
    throw OxError(e.Number(), source, description);
  }
}

[[noreturn]] void RaiseNoSuchItem(const std::string& source, const std::string& what) {
  Raise(err::ItemNotFound, source, what);
}

}  // namespace

void CCoolingSystem::AddItem(const std::string& key, std::unique_ptr<CDocumentItem> item) {
  (void)key;  // items are always stored under their own Key
  if (!item) Raise(err::InvalidArgument, "CCoolingSystem.AddItem", "Invalid procedure call or argument");
  const std::string own = item->Key();
  items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& i) { return i->Key() == own; }),
               items_.end());
  items_.push_back(std::move(item));
  Build();
}

bool CCoolingSystem::HasItem(const std::string& key) const {
  return std::any_of(items_.begin(), items_.end(), [&](const auto& i) { return i->Key() == key; });
}

CDocumentItem& CCoolingSystem::Item(const std::string& key) {
  for (auto& item : items_)
    if (item->Key() == key) return *item;
  RaiseNoSuchItem("CCoolingSystem.Item", "The cooling system has no item \"" + key + "\"");
}

CDocumentItem& CCoolingSystem::Item(int position) {
  if (position < 1 || position > ItemCount())
    RaiseNoSuchItem("CCoolingSystem.Item", "The cooling system has no item " + std::to_string(position));
  return *items_[static_cast<std::size_t>(position - 1)];
}

CEnvironment& CCoolingSystem::Environment() {
  for (auto& item : items_)
    if (item->Key() == kEnvironmentKey)
      if (auto* environment = dynamic_cast<CEnvironment*>(item.get())) return *environment;
  RaiseNoSuchItem("CCoolingSystem.Build", "The cooling system has no \"Environment\" item");
}

CEngineCircuit& CCoolingSystem::Circuit(const std::string& key) {
  for (auto& item : items_)
    if (item->Key() == key)
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) return *circuit;
  RaiseNoSuchItem("CCoolingSystem.Circuit", "The cooling system has no engine circuit \"" + key + "\"");
}

CElement* CCoolingSystem::AddHex(const std::string& circuitKey, std::unique_ptr<CElement> element) {
  CElement* added = Circuit(circuitKey).Add(std::move(element));
  Build();
  return added;
}

bool CCoolingSystem::RemoveHex(const std::string& circuitKey, int position) {
  Circuit(circuitKey).Remove(position);
  Build();
  return true;
}

bool CCoolingSystem::RemoveHex(const std::string& circuitKey, const std::string& elementKey) {
  Circuit(circuitKey).Remove(elementKey);
  Build();
  return true;
}

bool CCoolingSystem::MoveHex(const std::string& circuitKey, int position, bool up) {
  return Circuit(circuitKey).Move(position, up);
}

bool CCoolingSystem::MoveHex(const std::string& circuitKey, const std::string& elementKey, bool up) {
  return Circuit(circuitKey).Move(elementKey, up);
}

int32_t CCoolingSystem::CountHex(const std::string& circuitKey) { return Circuit(circuitKey).Count(); }

int16_t CCoolingSystem::GetFirstCircuit() {
  auto holdsElements = [&](const char* key) {
    for (auto& item : items_)
      if (item->Key() == key)
        if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) return circuit->Count() > 0;
    return false;
  };
  if (holdsElements(kWaterCircuit)) return 1;
  if (holdsElements(kOilCircuit)) return 2;
  return 0;
}

std::string CCoolingSystem::GetFirstKey() {
  const int16_t first = GetFirstCircuit();
  if (first == 0) return "0";
  CElement& element = Circuit(first == 1 ? kWaterCircuit : kOilCircuit).Item(1);
  if (!element.Channels())
    RaiseNoSuchItem("CCoolingSystem.GetFirstKey", "The element \"" + element.Name() + "\" has no channels");
  return element.Channels()->Item(1).Key;
}

void CCoolingSystem::Build() {
  CEnvironment& environment = Environment();
  if (!reading_) LinkStacks();
  for (auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
      circuit->TInAir = environment.AirTemperature;
      circuit->Build();
    }
}

const RangeGrid& CCoolingSystem::Range(int circuit, int element, int channel) const {
  const RangeGrid& grid = At(At(At(range_, circuit), element), channel);
  return grid.empty() && channel > 0 ? zero_ : grid;
}

void CCoolingSystem::SetRange(const RangeResults& results) {
  range_ = results;
  zero_.clear();
  for (const auto& elements : range_)
    for (const auto& channels : elements)
      for (const auto& grid : channels)
        if (!grid.empty() && zero_.empty()) zero_.assign(grid.size(), std::vector<double>(grid[0].size(), 0.0));
}

const FlagGrid* CCoolingSystem::ExtrapolatedGrid(int circuit, int element) const {
  if (circuit < 0 || static_cast<std::size_t>(circuit) >= flags_.extrapolated.size()) return nullptr;
  const auto& elements = flags_.extrapolated[static_cast<std::size_t>(circuit)];
  if (element < 0 || static_cast<std::size_t>(element) >= elements.size()) return nullptr;
  const FlagGrid& grid = elements[static_cast<std::size_t>(element)];
  return grid.Empty() ? nullptr : &grid;
}

const FlagGrid* CCoolingSystem::FailedGrid(int circuit) const {
  if (circuit < 0 || static_cast<std::size_t>(circuit) >= flags_.failed.size()) return nullptr;
  const FlagGrid& grid = flags_.failed[static_cast<std::size_t>(circuit)];
  return grid.Empty() ? nullptr : &grid;
}

const FlagGrid* CCoolingSystem::ChannelExtrapolatedGrid(int circuit, int element, int channel) const {
  if (channel != kCoolantTemperatureChannel) return ExtrapolatedGrid(circuit, element);
  if (!ExtrapolatedGrid(circuit, element)) return nullptr;  // no such element in the sweep
  if (circuit < 0 || static_cast<std::size_t>(circuit) >= flags_.loopExtrapolated.size()) return nullptr;
  const FlagGrid& grid = flags_.loopExtrapolated[static_cast<std::size_t>(circuit)];
  return grid.Empty() ? nullptr : &grid;
}

std::vector<std::string> CCoolingSystem::ChannelExtrapolationAt(int circuit, int element, int channel, int i,
                                                                int j) const {
  std::vector<std::string> reasons;
  int index = 0;
  for (const auto& item : items_) {
    const auto* loop = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!loop || ++index != circuit) continue;
    int position = 0;
    for (const auto& e : loop->Elements()) {
      ++position;
      if (channel != kCoolantTemperatureChannel && position != element) continue;
      const FlagGrid* grid = ExtrapolatedGrid(circuit, position);
      if (!grid || i < 0 || j < 0 || i >= grid->Speeds() || j >= grid->Heats() || !grid->At(i, j)) continue;
      for (const std::string& reason : e->ExtrapolationOf(grid->At(i, j))) reasons.push_back(e->Name() + ": " + reason);
    }
  }
  return reasons;
}

std::vector<const FlagGrid*> CCoolingSystem::ChannelExtrapolationSources(int circuit, int element,
                                                                         int channel) const {
  std::vector<const FlagGrid*> grids;
  int index = 0;
  for (const auto& item : items_) {
    const auto* loop = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!loop || ++index != circuit) continue;
    for (int position = 1; position <= loop->Count(); ++position) {
      if (channel != kCoolantTemperatureChannel && position != element) continue;
      if (const FlagGrid* grid = ExtrapolatedGrid(circuit, position)) grids.push_back(grid);
    }
  }
  return grids;
}

std::string CCoolingSystem::DesignPointFailure(int circuit) const {
  if (circuit < 0 || static_cast<std::size_t>(circuit) >= designFailures_.size()) return {};
  return designFailures_[static_cast<std::size_t>(circuit)];
}

const CircuitLimits* CCoolingSystem::Limits(int circuit) const {
  if (circuit < 1 || static_cast<std::size_t>(circuit) >= limits_.size()) return nullptr;
  const CircuitLimits& limits = limits_[static_cast<std::size_t>(circuit)];
  return limits.hottest.empty() ? nullptr : &limits;
}

const RangeGrid* CCoolingSystem::CircuitGrid(int circuit, int channel) const {
  const CircuitLimits* limits = Limits(circuit);
  if (!limits) return nullptr;
  const RangeGrid* grid = channel == CEngineCircuit::kHottestCoolantChannel ? &limits->hottest
                          : channel == CEngineCircuit::kMarginChannel        ? &limits->margin
                          : channel == CEngineCircuit::kAmbientLimitChannel  ? &limits->ambientLimit
                                                                             : nullptr;
  return grid && !grid->empty() ? grid : nullptr;
}

std::unique_ptr<CCoolingSystem> CCoolingSystem::Clone() const {
  auto copy = std::make_unique<CCoolingSystem>();
  // The environment goes first, whatever order a file gave the items, so that every
  // later build of the copy finds it.
  for (const auto& item : items_)
    if (item->Key() == kEnvironmentKey) copy->items_.push_back(item->CloneItem());
  for (const auto& item : items_)
    if (item->Key() != kEnvironmentKey) copy->items_.push_back(item->CloneItem());
  copy->MendDuctReferences();
  if (copy->HasItem(kEnvironmentKey)) copy->Build();
  copy->range_ = range_;
  copy->zero_ = zero_;
  copy->flags_ = flags_;
  copy->designFailures_ = designFailures_;
  copy->limits_ = limits_;
  copy->operatingResults_ = operatingResults_;
  return copy;
}

bool CCoolingSystem::IsValid(std::string& messages) {
  messages.clear();
  try {
    // Air moves standing still where every duct (the front of a line) has a running fan.
    LinkStacks();
    const bool driven = [this] {
      bool any = false;
      for (auto& item : items_)
        if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get()))
          for (const auto& element : circuit->Elements())
            if (auto* duct = element->AsDucted(); duct && !duct->Stacked()) {
              if (!duct->Fan() || !duct->Fan()->RunsAt(0)) return false;
              any = true;
            }
      return any;
    }();
    if (HasItem(kEnvironmentKey)) Environment().DuctsDrivenAtRest = driven;
    bool noElements = true;
    for (auto& item : items_) {
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
        if (circuit->Count() == 0) continue;
        noElements = false;
      }
      std::string own;
      bool valid = item->IsValid(own);
      // The circuit's heat rejection axis of the sweep: a value that does not fit is
      // refused here, not found by the calculation.
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
        const CEnvironment& environment = Environment();
        if (environment.RangeHeatSteps >= 0 && environment.RangeHeatSteps <= CEnvironment::kMaxRangeSteps) {
          try {
            HeatAxis(environment, circuit->HeatRejection, environment.RangeHeatSteps);
          } catch (const OxError& e) {
            own += e.Description() + kCrLf;
            valid = false;
          }
        }
      }
      // A limit the coolant cannot stay under even with the engine off.
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get()); circuit && circuit->CoolantLimit) {
        const double limit = *circuit->CoolantLimit;
        const double air = Environment().AirTemperature;
        if (!std::isfinite(limit)) {
          own += std::string("Coolant limit is not a number") + kCrLf;
          valid = false;
        } else if (!(limit > air)) {
          own += "Coolant limit " + FormatGeneral(limit) + " deg C is not above the air temperature " +
                 FormatGeneral(air) + " deg C" + kCrLf;
          valid = false;
        }
      }
      if (!valid) messages += item->Name() + ": " + kCrLf + own + kCrLf;
    }
    if (noElements) messages += std::string("No heat exchange elements were found") + kCrLf;
    if (const std::string stacks = StackProblems(); !stacks.empty()) messages += std::string("Stacks: ") + kCrLf + stacks + kCrLf;
  } catch (...) {
    messages += std::string(kValidityTestError) + kCrLf;
    return false;
  }
  return messages.empty();
}

namespace {

// For one drawing or print, the exchangers of each line in one duct know each other by
// name: the rear where its air comes from, the front where its air goes; with the circuit
// where another element has that name too.
class LineNames {
 public:
  explicit LineNames(CCoolingSystem& doc) : pairs_(doc.LinkedDucts()) {
    auto shown = [&doc](const CElement& element, const CEngineCircuit& circuit) {
      int same = 0;
      for (const auto& item : doc.Items())
        if (const auto* c = dynamic_cast<const CEngineCircuit*>(item.get()))
          for (const auto& e : c->Elements()) same += e->Name() == element.Name();
      return same > 1 ? element.Name() + " (" + circuit.Name() + ")" : element.Name();
    };
    for (const CCoolingSystem::DuctPair& p : pairs_) {
      p.rear->SetDrawAirFrom(shown(*p.front, *p.frontCircuit));
      p.front->SetDrawAirTo(shown(*p.rear, *p.rearCircuit));
    }
  }
  ~LineNames() {
    for (const CCoolingSystem::DuctPair& p : pairs_) {
      p.front->SetDrawAirTo("");
      p.rear->SetDrawAirFrom("");
    }
  }
  LineNames(const LineNames&) = delete;
  LineNames& operator=(const LineNames&) = delete;

 private:
  std::vector<CCoolingSystem::DuctPair> pairs_;
};

}  // namespace

void CCoolingSystem::GetPrintData(std::string& text) {
  text.clear();
  try {
    // A stacked exchanger's data name the exchanger in front of it.
    const LineNames names(*this);
    for (auto& item : items_) {
      item->GetPrintData(text);
      text += std::string(kCrLf) + kCrLf;
    }
  } catch (...) {
    PassOnFromDocument("CCoolingSystem.PrintData");
  }
}

namespace {
// The summary of a coolant limit that holds.
constexpr Rgb kHolds{0, 140, 0};
}  // namespace

void CCoolingSystem::Draw(DrawingSurface& target, CCoolingSystem* reference) {
  const float margin = 0.25f;
  float gap;
  if (target.IsPicture()) {
    target.Cls();
    target.SetDrawWidth(2);
    gap = 0.1f;
  } else {
    target.SetFontSize(8);
    target.SetFontName("Arial");
    target.SetDrawWidth(3);
    gap = 0.7f;
  }

  int32_t widest = 0;
  int drawn = 0;
  for (auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
      widest = std::max(widest, circuit->Count());
      if (circuit->Count() > 0) ++drawn;
    }
  if (drawn == 0) return;

  // Circuits without a solution at the design point, and elements whose design point
  // rests on extrapolated matrix data, are named, with the reasons, under the drawing,
  // which gives up the room for those lines. An entry too long for the drawing's width
  // runs on over further lines, broken between words. The values of a circuit without a
  // solution are no results: they are struck through, and its elements' lookups say
  // nothing.
  std::vector<std::string> entries;
  std::vector<bool> entryFailed;
  std::vector<bool> circuitFailed;  // by circuit, in the order of the items
  {
    int index = 0;
    for (auto& item : items_)
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
        const std::string failure = DesignPointFailure(++index);
        circuitFailed.push_back(!failure.empty());
        if (failure.empty() || circuit->Count() == 0) continue;  // an empty circuit is not drawn
        entries.push_back(item->Name() + ": " + kNoSolutionText + ": " + failure);
        entryFailed.push_back(true);
      }
  }
  {
    std::size_t index = 0;
    for (auto& item : items_)
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
        if (circuitFailed[index++]) continue;
        for (const auto& element : circuit->Elements()) {
          const std::vector<std::string> reasons = element->Extrapolation();
          if (reasons.empty()) continue;
          std::string line = circuit->Name() + ", " + element->Name() + ": ";
          for (std::size_t r = 0; r < reasons.size(); ++r) line += (r ? "; " : "") + reasons[r];
          entries.push_back(line);
          entryFailed.push_back(false);
        }
      }
  }
  const double lineHeight = entries.empty() ? 0 : 1.2 * target.TextHeight("X");
  const double right = target.ScaleLeft() + target.ScaleWidth();
  // A circuit with a coolant limit has its design-point summary right of the drawings,
  // which give up the room for the widest line.
  std::vector<std::vector<std::string>> summaries;  // per drawn circuit
  std::vector<bool> summaryHolds;
  double summaryWidth = 0;
  {
    int index = 0;
    const double topSpeed = Environment().AirSpeedMax;
    for (auto& item : items_)
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
        ++index;
        if (circuit->Count() == 0) continue;
        const CircuitLimits* limits = Limits(index);
        summaries.push_back(limits && limits->limit ? LimitSummaryLines(*limits, topSpeed, "\u00b0C", true)
                                                    : std::vector<std::string>{});
        summaryHolds.push_back(limits && limits->design.Holds());
        for (const std::string& line : summaries.back()) summaryWidth = std::max(summaryWidth, target.TextWidth(line));
      }
    if (summaryWidth > 0) summaryWidth += 2 * target.TextHeight("X");
  }
  const double across = std::max(0.0, right - summaryWidth) / (2.0 * margin + widest + 0.5);
  auto scaleFor = [&](std::size_t lines) {
    const double reserved = std::min(0.5 * target.ScaleHeight(), lineHeight * (static_cast<double>(lines) + 0.5));
    const double down = (target.ScaleHeight() - reserved) / ((drawn + 1) * double(gap) + drawn * 2.25);
    return ToInt16(std::min(across, down));
  };
  // The legend's lines, each with the entry it belongs to. Text starts after the mark,
  // continuation lines a little further in.
  auto wrap = [&](int16_t drawingScale) {
    const double room = right - (0.25 * drawingScale + lineHeight) - 0.5 * lineHeight;
    std::vector<std::pair<std::size_t, std::string>> lines;
    for (std::size_t e = 0; e < entries.size(); ++e)
      for (std::string& text : WrapWords(target, entries[e], room, room - lineHeight))
        lines.push_back({e, std::move(text)});
    return lines;
  };
  // Room for a line per entry; where entries run on, room for all their lines, which makes
  // the drawing smaller and its margin narrower, so the lines can only get fewer.
  int16_t scale = scaleFor(entries.size());
  if (!entries.empty()) {
    const std::size_t lines = wrap(scale).size();
    if (lines > entries.size()) scale = scaleFor(lines);
  }

  // Exchangers in one duct say where their air comes from and goes to.
  const LineNames names(*this);

  int row = 0;
  std::size_t index = 0;
  for (auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
      const bool failed = circuitFailed[index++];
      if (circuit->Count() == 0) continue;
      target.SetTextStruck(failed);
      CEngineCircuit* counterpart = nullptr;
      if (reference) {
        int position = 0;
        for (const auto& other : reference->Items())
          if (auto* c = dynamic_cast<CEngineCircuit*>(other.get())) {
            ++position;
            if (c->Name() != circuit->Name()) continue;
            if (reference->DesignPointFailure(position).empty()) counterpart = c;
            break;
          }
      }
      circuit->Draw(target, scale, margin, float(row) + gap, counterpart);
      target.SetTextStruck(false);
      if (static_cast<std::size_t>(row) < summaries.size() && !summaries[static_cast<std::size_t>(row)].empty()) {
        // Green where the limit holds at the design point, in the warning colour where not.
        const double summaryLine = 1.2 * target.TextHeight("X");
        const double x = scale * (widest - 1 + double(margin) + 1.5) + target.TextHeight("X");
        double y = scale * (double(row) + gap) * 2.25;
        target.SetForeColor(summaryHolds[static_cast<std::size_t>(row)] ? kHolds : kWarning);
        for (const std::string& line : summaries[static_cast<std::size_t>(row)]) {
          PrintAt(target, line, x, y);
          y += summaryLine;
        }
        target.SetForeColor(kBlack);
      }
      ++row;
    }

  if (entries.empty()) return;
  // Measured again in the type the drawing leaves in force.
  const std::vector<std::pair<std::size_t, std::string>> legend = wrap(scale);
  // Below the last row's name line.
  const double lastRow = (double(row - 1) + gap) * 2.25;
  double y = std::min(scale * (lastRow + 1.5) + 1.5 * lineHeight,
                      target.ScaleHeight() - lineHeight * static_cast<double>(legend.size()));
  const double x = 0.25 * scale;
  for (std::size_t i = 0; i < legend.size(); ++i) {
    const bool first = i == 0 || legend[i - 1].first != legend[i].first;
    const bool failed = entryFailed[legend[i].first];
    if (first && failed) DrawNoSolutionMark(target, x + 0.4 * lineHeight, y + 0.45 * lineHeight, 0.7 * lineHeight);
    if (first && !failed) DrawWarningMark(target, x + 0.4 * lineHeight, y + 0.45 * lineHeight, 0.75 * lineHeight);
    target.SetForeColor(failed ? kBlack : kWarning);
    PrintAt(target, legend[i].second, x + lineHeight * (first ? 1 : 2), y);
    y += lineHeight;
  }
  target.SetForeColor(kBlack);
}

void CCoolingSystem::ReadData(const std::string& fileName) {
  try {
    // Every item, element and channel below loads the file by name; all of them get the
    // one parse made here.
    CDataFile::ReadOnce once(fileName);
    CDataFile store;
    store.InitialiseStore("", {});
    store.LoadFile(fileName);
    // A file of another kind is refused before anything of it is read or adopted.
    if (const FileKind kind = KindOfFile(store); kind != FileKind::CoolingSystem)
      throw OxError(err::OtherKindOfFile, "CCoolingSystem.ReadData", NotACoolingSystemMessage(fileName, kind));
    if (store.GetText("SYSTEM:FILEVERSION") != kVersion)
      Platform().MessageBox("Cannot load cooling system: " + fileName +
                                " since file version does not match required version: " + kVersion,
                            MsgIcon::None, MsgButtons::OK);
    reading_ = true;
    struct ReadingEnds {
      bool& flag;
      ~ReadingEnds() { flag = false; }
    } readingEnds{reading_};
    for (int n = 1;; ++n) {
      const std::string name = store.GetText("SYSTEM:ELEMENT NAME " + std::to_string(n), kEndOfFile);
      if (name == kEndOfFile) break;
      // An item named in the list must have its block; reading on would only warn about
      // the block's version and load zeros.
      if (!store.HasKey(name + ":FILEVERSION") && !store.HasKey(name + ":KEY"))
        Raise(err::BadFileFormat, "CCoolingSystem.ReadData",
              fileName + " names the item \"" + name + "\" (key \"SYSTEM:ELEMENT NAME " + std::to_string(n) +
                  "\") but holds no block for it (no key \"" + name + ":FILEVERSION\")");
      std::unique_ptr<CDocumentItem> item;
      if (name == kEnvironmentKey)
        item = std::make_unique<CEnvironment>();
      else
        item = std::make_unique<CEngineCircuit>();
      item->ReadData(fileName, name);
      const std::string key = item->Key();
      // An item that takes the environment's key would take the environment's place and
      // leave the document without one.
      if (key == kEnvironmentKey && name != kEnvironmentKey)
        Raise(err::BadFileFormat, "CCoolingSystem.ReadData",
              fileName + ": the item \"" + name + "\" holds the key \"" + key + "\" (key \"" + name +
                  ":KEY\"), which belongs to the environment. Give the item its own key, such as \"" + name +
                  "\".");
      AddItem(key, std::move(item));
    }
    reading_ = false;
    MendDuctReferences();
    // The stacks, now that every exchanger they name is there (AddItem built the rest).
    if (!items_.empty()) Build();
  } catch (...) {
    for (auto& item : items_)
      if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) circuit->ForgetRekeyed();
    PassOnFromDocument("CCoolingSystem.ReadData");
  }
}

void CCoolingSystem::WriteData(const std::string& fileName) {
  try {
    // The items append their blocks one by one; only the complete document reaches the
    // file (or the link's file, the pipe or device the name leads to).
    WriteFileAtomicallyVia(
        fileName,
        [&](const std::string& work) {
          // Every block is gathered and the file written once: linear in the document.
          CDataFile::WriteOnce once(work);
          CDataFile store;
          store.InitialiseStore("", {});
          store.SetValue("SYSTEM:FILEVERSION", kVersion);
          int n = 0;
          for (auto& item : items_) store.SetValue("SYSTEM:ELEMENT NAME " + std::to_string(++n), item->Name());
          store.SaveFile(work, false);
          for (auto& item : items_) item->WriteData(work, item->Name());
          once.Commit();
        },
        WriteLabel{"CCoolingSystem.WriteData", "save"});
  } catch (...) {
    PassOnFromDocument("CCoolingSystem.WriteData");
  }
}

std::unique_ptr<CCoolingSystem> CCoolingSystem::MakeDefault() {
  auto document = std::make_unique<CCoolingSystem>();
  document->AddItem(kEnvironmentKey, std::make_unique<CEnvironment>());
  auto water = std::make_unique<CEngineCircuit>();
  water->SetName(kWaterCircuit);
  water->SetKey(kWaterCircuit);
  water->SetCoolantType(kCoolantWater);
  document->AddItem(kWaterCircuit, std::move(water));
  auto oil = std::make_unique<CEngineCircuit>();
  oil->SetName(kOilCircuit);
  oil->SetKey(kOilCircuit);
  oil->SetCoolantType(kCoolantOil);
  document->AddItem(kOilCircuit, std::move(oil));
  return document;
}

}  // namespace ox
