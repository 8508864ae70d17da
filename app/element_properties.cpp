/*
 * Moves values between the document and the text of the properties pages, and edits the system
 * outline. Each page is loaded into a struct of strings. On storing, the page as the user left it
 * is compared with the page as loaded, and only fields whose text changed are parsed and written;
 * values shown rounded are therefore not overwritten by their rounded text. Each Store function
 * returns whether a stored value actually changed. SystemOutline flattens the document into
 * numbered nodes, and AddElement, RemoveElement and MoveElement change the document, rebuild the
 * outline and give the node to select.
 */
#include "app/element_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <memory>

#include "app/matrix_editor.h"
#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/checked.h"
#include "numerics/error.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"

namespace ox {
namespace {

std::string Text(double x) { return FormatGeneral(x); }

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  // Sizes must agree first; then byte by byte after tolower, so matrix file names differing only
  // in case match.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const std::string& Entry(const std::vector<std::string>& entries, int index) {
  // An index outside the list gives the no-matrix entry instead of reading past the end.
  static const std::string none = kNoMatrixEntry;
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)] : none;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shown as / stored as

std::string MillimetresText(double metres) { return Text(metres * 1000); }

// Text that is no number reads as 0 metres.
double MetresFromText(const std::string& millimetres) { return ToNumber(millimetres) / 1000; }

std::string FaceAreaText(const std::string& widthMm, const std::string& heightMm) {
  // Square millimetres to square metres: 400 by 250 mm gives 0.1000.
  const double area = ToNumber(widthMm) * ToNumber(heightMm) / 1'000'000;
  // A product that is not finite shows as 0.
  return FormatNumber(std::isfinite(area) ? area : 0, "0.0000");
}

double DynamicPressureOf(double tunnelTemperature, double tunnelVelocity) {
  try {
    // q = ½ρv², with the density taken from the tunnel temperature. A failing density lookup or a
    // result that is not finite gives 0, which the pressure functions treat as no q.
    const double q = 0.5 * AirDensity(Sng(tunnelTemperature)) * tunnelVelocity * tunnelVelocity;
    return std::isfinite(q) ? q : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

double DynamicPressure(const std::string& tunnelTemperature, const std::string& tunnelVelocity) {
  return DynamicPressureOf(ToNumber(tunnelTemperature), ToNumber(tunnelVelocity));
}

std::string PressureText(double pascals, bool isPascals, double q) {
  if (isPascals) return FormatNumber(pascals, "0.0");
  // Coefficient mode shows pressures divided by q; without a usable q the field shows 0.
  if (q <= 0) return "0";
  // 150 Pa at q 300 Pa shows 0.500.
  return FormatNumber(pascals / q, "0.000");
}

std::optional<double> PressureFromText(const std::string& text, bool isPascals, double q) {
  if (isPascals) return ToNumber(text);
  // A coefficient cannot become pascals without q, so nothing is given to store.
  if (q <= 0) return std::nullopt;
  const double pascals = ToNumber(text) * q;
  if (!std::isfinite(pascals)) return std::nullopt;
  return pascals;
}

int MatrixListEntry(const std::vector<std::string>& entries, const std::string& fileName) {
  // Entry 0 is the no-matrix entry, which an empty name also selects.
  if (fileName.empty() || fileName == kNoMatrixEntry) return 0;
  // The search starts at 1 to skip the no-matrix entry, and an exact match is preferred over one
  // differing only in case.
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i] == fileName) return static_cast<int>(i);
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (SameIgnoringCase(entries[i], fileName)) return static_cast<int>(i);
  // -1 means the file is not listed; MatrixEntryText then shows it with kMissingSuffix.
  return -1;
}

std::string MissingEntry(const std::string& fileName) { return fileName + kMissingSuffix; }

std::string MatrixEntryText(const std::vector<std::string>& entries, const std::string& fileName) {
  const int entry = MatrixListEntry(entries, fileName);
  return entry < 0 ? MissingEntry(fileName) : Entry(entries, entry);
}

// ---------------------------------------------------------------------------------------
// Pages

void TypedAgain(std::string& loadedText, const std::string& text) {
  // Makes the loaded text differ from the page's, so a field that shows exactly what was loaded
  // still counts as edited.
  if (loadedText == text) loadedText = text + '\x01';
}

EnvironmentPage LoadEnvironmentPage(const CEnvironment& env) {
  EnvironmentPage page;
  page.name = env.Name();
  page.description = env.Description;
  page.airTemperature = Text(env.AirTemperature);
  page.carVelocity = Text(env.AirSpeedMax);
  page.speedMinPC = Text(env.AirSpeedMinPC);
  page.speedSteps = Text(env.RangeSpeedSteps);
  page.heatMinPC = Text(env.HeatRejectionMinPC);
  // Each operating point becomes a row of four strings: name, air speed, heat rejection percentage
  // and air temperature.
  for (const OperatingPoint& point : env.OperatingPoints)
    page.operatingPoints.push_back(
        {point.Name, Text(point.AirSpeed), Text(point.HeatRejectionPC), Text(point.AirTemperature)});
  page.heatSteps = Text(env.RangeHeatSteps);
  return page;
}

namespace {
// Writes `next` with `set` when the field was edited and the value is another; answers
// whether it wrote.
template <typename T, typename Set>
bool Put(bool edited, const T& now, const T& next, Set&& set) {
  // A field typed back to the stored value writes nothing and does not count as a change.
  if (!edited || now == next) return false;
  set(next);
  return true;
}
}  // namespace

bool StoreEnvironmentPage(const EnvironmentPage& page, const EnvironmentPage& loaded, CEnvironment& env) {
  // The environment's name is fixed.
  bool changed = false;
  auto number = [&](const std::string& text, const std::string& shown, double& value) {
    // The text is parsed only when it differs from what loading showed.
    changed |= Put(text != shown, value, ToNumber(text), [&](double v) { value = v; });
  };
  changed |= Put(page.description != loaded.description, env.Description, page.description,
                 [&](const std::string& v) { env.Description = v; });
  number(page.airTemperature, loaded.airTemperature, env.AirTemperature);
  number(page.carVelocity, loaded.carVelocity, env.AirSpeedMax);
  number(page.speedMinPC, loaded.speedMinPC, env.AirSpeedMinPC);
  number(page.heatMinPC, loaded.heatMinPC, env.HeatRejectionMinPC);
  // A step count beyond what the document can hold is refused with the rule it breaks;
  // one that fits is stored and left to validation.
  auto steps = [](const std::string& text, const char* range) {
    try {
      // A value ToInt16 refuses raises OxError. The handler rethrows it with the same number and
      // source and a message naming the broken rule.
      return ToInt16(ToNumber(text));
    } catch (const OxError& e) {
      // Negative text is told to be 0 or more; any other refusal is reported against
      // kMaxRangeSteps.
      const std::string rule = ToNumber(text) < 0
                                   ? "must be 0 or greater"
                                   : "must not be greater than " + std::to_string(CEnvironment::kMaxRangeSteps);
      throw OxError(e.Number(), e.Source(), std::string("The number of steps in the ") + range + " range " + rule);
    }
  };
  // The count is parsed only when its text changed, so an untouched field can never throw.
  if (page.heatSteps != loaded.heatSteps)
    changed |= Put(true, env.RangeHeatSteps, steps(page.heatSteps, "heat rejection"),
                   [&](int16_t v) { env.RangeHeatSteps = v; });
  if (page.speedSteps != loaded.speedSteps)
    changed |= Put(true, env.RangeSpeedSteps, steps(page.speedSteps, "speed"),
                   [&](int16_t v) { env.RangeSpeedSteps = v; });
  if (page.operatingPoints != loaded.operatingPoints) {
    // Rows left wholly empty are dropped; a row edited stores what was typed, the others
    // keep their numbers as they were (the page shows them rounded).
    std::vector<OperatingPoint> points;
    for (std::size_t r = 0; r < page.operatingPoints.size(); ++r) {
      const OperatingPointRow& row = page.operatingPoints[r];
      // A row is empty when every cell holds nothing but spaces and tabs.
      if (std::all_of(row.begin(), row.end(), [](const std::string& cell) {
            return cell.find_first_not_of(" \t") == std::string::npos;
          }))
        continue;
      // An unchanged row keeps the stored point to the last digit, as long as the environment
      // still has a point at that index.
      if (r < loaded.operatingPoints.size() && row == loaded.operatingPoints[r] && r < env.OperatingPoints.size()) {
        points.push_back(env.OperatingPoints[r]);
        continue;
      }
      // Edited or new rows are parsed; cells that are no number become 0.
      points.push_back({row[0], ToNumber(row[1]), ToNumber(row[2]), ToNumber(row[3])});
    }
    // The list is replaced only when the result differs, so rows that parse back to the stored
    // points report no change.
    if (points != env.OperatingPoints) {
      env.OperatingPoints = std::move(points);
      changed = true;
    }
  }
  return changed;
}

CircuitPage LoadCircuitPage(const CEngineCircuit& circuit) {
  // A circuit without a coolant limit loads as an empty field.
  return {circuit.Name(), circuit.Description(), Text(circuit.HeatRejection), Text(circuit.MassFlowPrimary),
          circuit.CoolantLimit ? Text(*circuit.CoolantLimit) : std::string()};
}

bool StoreCircuitPage(const CircuitPage& page, const CircuitPage& loaded, CEngineCircuit& circuit) {
  bool changed = false;
  changed |= Put(page.name != loaded.name, circuit.Name(), page.name,
                 [&](const std::string& v) { circuit.SetName(v); });
  changed |= Put(page.description != loaded.description, circuit.Description(), page.description,
                 [&](const std::string& v) { circuit.SetDescription(v); });
  changed |= Put(page.heatRejection != loaded.heatRejection, circuit.HeatRejection, ToNumber(page.heatRejection),
                 [&](double v) { circuit.HeatRejection = v; });
  changed |= Put(page.massFlow != loaded.massFlow, circuit.MassFlowPrimary, ToNumber(page.massFlow),
                 [&](double v) { circuit.MassFlowPrimary = v; });
  if (page.coolantLimit != loaded.coolantLimit) {
    // An empty field (blanks only) takes the limit away.
    const bool blank = page.coolantLimit.find_first_not_of(" \t") == std::string::npos;
    // Blank text clears the limit; any other text is parsed, with text that is no number read as
    // 0.
    const std::optional<double> limit = blank ? std::nullopt : std::optional<double>(ToNumber(page.coolantLimit));
    if (limit != circuit.CoolantLimit) {
      circuit.CoolantLimit = limit;
      changed = true;
    }
  }
  return changed;
}

DuctedPage LoadDuctedPage(const CDuctedHeatExchanger& dhe, bool isPascals, const std::vector<std::string>& entries) {
  DuctedPage page;
  page.name = dhe.Name();
  page.description = dhe.Description();
  page.angle = FormatNumber(dhe.Angle(), "0");
  page.height = MillimetresText(dhe.MatrixHeight());
  page.width = MillimetresText(dhe.MatrixWidth());
  // The face area is worked out from the formatted millimetre texts, not from the stored metres.
  page.faceArea = FaceAreaText(page.width, page.height);
  // A file name not in the list shows with kMissingSuffix.
  page.carFile = MatrixEntryText(entries, dhe.VKQFilenameCar());
  page.modelFile = MatrixEntryText(entries, dhe.ModelVKQFilename());
  page.tunnelVelocity = Text(dhe.ModelAirSpeed());
  page.tunnelTemperature = Text(dhe.ModelAirTemperature());
  // q from the stored tunnel conditions converts the three pressures when the page shows
  // coefficients.
  const double q = DynamicPressureOf(dhe.ModelAirTemperature(), dhe.ModelAirSpeed());
  page.pressureFront = PressureText(dhe.ModelPressureFront(), isPascals, q);
  page.pressureBack = PressureText(dhe.ModelPressureBack(), isPascals, q);
  page.pressureFrontBlanked = PressureText(dhe.ModelPressureFrontBlanked(), isPascals, q);
  // The fan fields are filled only when the element has a fan; otherwise hasFan stays false.
  if (const auto& fan = dhe.Fan()) {
    page.hasFan = true;
    for (const FanPoint& p : fan->curve) page.fanCurve.push_back({Text(p.flow), Text(p.rise)});
    page.fanEfficiency = Text(fan->efficiency);
    page.fanSwitchSpeed = Text(fan->switchSpeed);
    page.fanMode = fan->mode;
  }
  page.inDuctOf = dhe.InDuctOf();
  return page;
}

namespace {

std::optional<DuctFan> FanOfPage(const DuctedPage& page) {
  if (!page.hasFan) return std::nullopt;
  // Fan cells are read with ReadDecimal; one it cannot read becomes NaN rather than 0.
  const auto number = [](const std::string& text) { return ReadDecimal(text).value_or(std::nan("")); };
  DuctFan fan;
  for (const auto& row : page.fanCurve) {
    // Rows with both cells empty are skipped.
    if (row[0].empty() && row[1].empty()) continue;
    fan.curve.push_back({number(row[0]), number(row[1])});
  }
  // An empty efficiency takes DuctFan::kDefaultEfficiency, and an empty switch speed takes 0.
  fan.efficiency = page.fanEfficiency.empty() ? DuctFan::kDefaultEfficiency : number(page.fanEfficiency);
  fan.switchSpeed = page.fanSwitchSpeed.empty() ? 0 : number(page.fanSwitchSpeed);
  fan.mode = page.fanMode;
  return fan;
}

}  // namespace

namespace {
// A file box's choice: stored when it differs from what loading showed, never as the
// entry of a missing file (that name stays as it is).
bool FileChosen(const std::string& text, const std::string& loadedText) {
  // A choice ending in kMissingSuffix is the entry of a missing file, whose name must stay as it
  // is. The text must be longer than the suffix to count.
  const bool missing = text.size() > std::string(kMissingSuffix).size() &&
                       text.compare(text.size() - std::string(kMissingSuffix).size(), std::string::npos,
                                    kMissingSuffix) == 0;
  return text != loadedText && !missing;
}

// Writes an element's edited fields through its setters and notes whether any value
// changed.
template <typename T>
class Writer {
 public:
  explicit Writer(T& element) : element_(element) {}
  void Text(const std::string& typed, const std::string& shown, const std::string& now,
            void (T::*set)(const std::string&)) {
    changed_ |= Put(typed != shown, now, typed, [&](const std::string& v) { (element_.*set)(v); });
  }
  void Number(bool edited, double now, double next, void (T::*set)(double)) {
    changed_ |= Put(edited, now, next, [&](double v) { (element_.*set)(v); });
  }
  // A file chosen, even the one shown, is loaded again, as the user asked.
  void File(const std::string& chosen, const std::string& shown, void (T::*set)(const std::string&)) {
    // There is no test against the stored name, so a file chosen again is set again and always
    // counts as a change.
    if (!FileChosen(chosen, shown)) return;
    (element_.*set)(chosen);
    changed_ = true;
  }
  void Changed(bool changed) { changed_ |= changed; }
  bool Changed() const { return changed_; }

 private:
  T& element_;
  bool changed_ = false;
};
}  // namespace

bool StoreDuctedPage(const DuctedPage& page, const DuctedPage& loaded, CDuctedHeatExchanger& dhe, bool isPascals) {
  using D = CDuctedHeatExchanger;
  Writer<D> w(dhe);
  w.Text(page.name, loaded.name, dhe.Name(), &D::SetName);
  w.Text(page.description, loaded.description, dhe.Description(), &D::SetDescription);
  // Sizes are typed in millimetres and stored in metres.
  w.Number(page.width != loaded.width, dhe.MatrixWidth(), MetresFromText(page.width), &D::SetMatrixWidth);
  w.Number(page.height != loaded.height, dhe.MatrixHeight(), MetresFromText(page.height), &D::SetMatrixHeight);
  w.File(page.carFile, loaded.carFile, &D::SetVKQFilenameCar);
  w.Number(page.tunnelVelocity != loaded.tunnelVelocity, dhe.ModelAirSpeed(), ToNumber(page.tunnelVelocity),
           &D::SetModelAirSpeed);
  w.Number(page.tunnelTemperature != loaded.tunnelTemperature, dhe.ModelAirTemperature(),
           ToNumber(page.tunnelTemperature), &D::SetModelAirTemperature);
  w.File(page.modelFile, loaded.modelFile, &D::SetModelVKQFilename);
  w.Number(page.angle != loaded.angle, dhe.Angle(), ToNumber(page.angle), &D::SetAngle);
  // The tunnel conditions now stored, each typed or as it was to the last digit.
  const double q = DynamicPressureOf(dhe.ModelAirTemperature(), dhe.ModelAirSpeed());
  auto pressure = [&](const std::string& typed, const std::string& shown, double now, void (D::*set)(double)) {
    // An untouched pressure keeps its stored pascals, even when the tunnel conditions changed.
    if (typed == shown) return;
    // A pressure that cannot be converted (coefficient mode without q) is left as it was.
    if (auto p = PressureFromText(typed, isPascals, q)) w.Number(true, now, *p, set);
  };
  pressure(page.pressureFrontBlanked, loaded.pressureFrontBlanked, dhe.ModelPressureFrontBlanked(),
           &D::SetModelPressureFrontBlanked);
  pressure(page.pressureFront, loaded.pressureFront, dhe.ModelPressureFront(), &D::SetModelPressureFront);
  pressure(page.pressureBack, loaded.pressureBack, dhe.ModelPressureBack(), &D::SetModelPressureBack);
  w.Text(page.inDuctOf, loaded.inDuctOf, dhe.InDuctOf(), &D::SetInDuctOf);
  // Editing any fan field rebuilds the whole fan from the page; a page with hasFan cleared yields
  // no fan.
  if (page.hasFan != loaded.hasFan || page.fanCurve != loaded.fanCurve || page.fanEfficiency != loaded.fanEfficiency ||
      page.fanSwitchSpeed != loaded.fanSwitchSpeed || page.fanMode != loaded.fanMode) {
    std::optional<DuctFan> fan = FanOfPage(page);
    if (fan != dhe.Fan()) {
      dhe.SetFan(std::move(fan));
      // Returning here is fine, as every other field has already been written above.
      return true;
    }
  }
  return w.Changed();
}

std::vector<DuctChoice> DuctChoices(CCoolingSystem& doc, const CDuctedHeatExchanger& dhe) {
  // The first choice is the element's own duct, stored as an empty reference.
  std::vector<DuctChoice> choices{{kOwnDuctEntry, "", ""}};
  const std::string& stored = dhe.InDuctOf();
  // An empty stored reference is already covered by the first choice.
  bool listed = stored.empty();
  std::optional<DuctChoice> named;  // the element the stored reference finds, listed or not
  for (const auto& item : doc.Items()) {
    const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get());
    if (!circuit) continue;
    for (const auto& element : circuit->Elements()) {
      // A reference is the circuit key and the element key joined by ':'.
      DuctChoice choice{element->Name() + " (" + circuit->Name() + ")", circuit->Key() + ":" + element->Key(),
                        element->Name()};
      // The stored reference is sought among every element, so one naming this element or a
      // non-ducted one can still be shown.
      if (!named && choice.ref == stored) named = choice;
      // Only the other ducted heat exchangers are offered as ducts.
      if (element.get() == &dhe || !dynamic_cast<const CDuctedHeatExchanger*>(element.get())) continue;
      listed = listed || choice.ref == stored;
      choices.push_back(std::move(choice));
    }
  }
  // A stored reference not offered is appended: as the element it names, or marked with
  // kMissingSuffix when it names none.
  if (!listed) choices.push_back(named ? *named : DuctChoice{MissingEntry(stored), stored, MissingEntry(stored)});
  return choices;
}

IntercooledPage LoadIntercooledPage(const CIntercooledHeatExchanger& ihe, const std::vector<std::string>& entries) {
  IntercooledPage page;
  page.name = ihe.Name();
  page.description = ihe.Description();
  page.heatRejection = Text(ihe.HeatRejection());
  const int32_t type = ihe.CoolantTypeSecondary();
  // A secondary coolant other than water or oil loads as 0, selecting neither.
  page.coolant = type == kCoolantWater || type == kCoolantOil ? type : 0;
  page.height = MillimetresText(ihe.MatrixHeight());
  page.width = MillimetresText(ihe.MatrixWidth());
  page.faceArea = FaceAreaText(page.width, page.height);
  page.file = MatrixEntryText(entries, ihe.VKQFilename());
  page.massFlow = Text(ihe.MassFlowSecondary());
  return page;
}

bool StoreIntercooledPage(const IntercooledPage& page, const IntercooledPage& loaded, CIntercooledHeatExchanger& ihe) {
  using I = CIntercooledHeatExchanger;
  Writer<I> w(ihe);
  w.Text(page.name, loaded.name, ihe.Name(), &I::SetName);
  w.Text(page.description, loaded.description, ihe.Description(), &I::SetDescription);
  w.Number(page.massFlow != loaded.massFlow, ihe.MassFlowSecondary(), ToNumber(page.massFlow),
           &I::SetMassFlowSecondary);
  w.Number(page.width != loaded.width, ihe.MatrixWidth(), MetresFromText(page.width), &I::SetMatrixWidth);
  w.Number(page.height != loaded.height, ihe.MatrixHeight(), MetresFromText(page.height), &I::SetMatrixHeight);
  w.File(page.file, loaded.file, &I::SetVKQFilename);
  w.Number(page.heatRejection != loaded.heatRejection, ihe.HeatRejection(), ToNumber(page.heatRejection),
           &I::SetHeatRejection);
  // A page coolant of 0 is never stored, so a type the page cannot show stays in the document.
  if (page.coolant == kCoolantWater || page.coolant == kCoolantOil)
    w.Changed(Put(page.coolant != loaded.coolant, ihe.CoolantTypeSecondary(), int32_t{page.coolant},
                  [&](int32_t v) { ihe.SetCoolantTypeSecondary(v); }));
  return w.Changed();
}

HeatSourcePage LoadHeatSourcePage(const CHeatSource& source) {
  HeatSourcePage page;
  page.name = source.Name();
  // An engine block's page loads disabled.
  page.enabled = !source.IsEngine();
  page.description = source.Description();
  page.heatRejection = Text(source.HeatRejection());
  return page;
}

bool StoreHeatSourcePage(const HeatSourcePage& page, const HeatSourcePage& loaded, CHeatSource& source) {
  using H = CHeatSource;
  Writer<H> w(source);
  w.Text(page.name, loaded.name, source.Name(), &H::SetName);
  w.Text(page.description, loaded.description, source.Description(), &H::SetDescription);
  // An engine block's heat rejection is its share of the circuit's.
  if (!source.IsEngine())
    w.Number(page.heatRejection != loaded.heatRejection, source.HeatRejection(), ToNumber(page.heatRejection),
             &H::SetHeatRejection);
  return w.Changed();
}

// ---------------------------------------------------------------------------------------
// Outline

int PageOf(const EditTarget& target) {
  if (target.element) {
    // The casts are tried in order: ducted, then intercooled, then heat source; any other element
    // has no page.
    if (dynamic_cast<const CDuctedHeatExchanger*>(target.element)) return kPageDucted;
    if (dynamic_cast<const CIntercooledHeatExchanger*>(target.element)) return kPageIntercooled;
    if (dynamic_cast<const CHeatSource*>(target.element)) return kPageHeatSource;
    return kNoPage;
  }
  // An element takes precedence over its circuit, and a circuit over the environment.
  if (target.circuit) return kPageCircuit;
  if (target.environment) return kPageEnvironment;
  return kNoPage;
}

void SystemOutline::Build(CCoolingSystem& doc) {
  nodes_.clear();
  for (const auto& item : doc.Items()) {
    // Item nodes keep the item's key and parent 0; element nodes have no key and hold their item's
    // node number.
    nodes_.push_back({item->Name(), item->Key(), 0});
    // Read right after the item's node is added, so the elements below point back at it.
    const int itemNode = Count();
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get()))
      for (const auto& element : circuit->Elements()) nodes_.push_back({element->Name(), "", itemNode});
  }
}

// Renames nodes in place, walking the document in the same order as Build. Names beyond the
// outline's size are skipped, so numbering and selection stay as they are.
void SystemOutline::RefreshNames(CCoolingSystem& doc) {
  std::size_t n = 0;
  auto name = [&](const std::string& text) {
    if (n < nodes_.size()) nodes_[n].text = text;
    ++n;
  };
  for (const auto& item : doc.Items()) {
    name(item->Name());
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get()))
      for (const auto& element : circuit->Elements()) name(element->Name());
  }
}

// Node numbers are 1-based.
const OutlineNode& SystemOutline::Node(int index) const { return At(nodes_, index - 1); }

int SystemOutline::CircuitNode(int index) const {
  const OutlineNode& node = Node(index);
  // An item node is its own circuit node.
  return node.parent != 0 ? node.parent : index;
}

int SystemOutline::Position(int index) const {
  const OutlineNode& node = Node(index);
  // Elements follow their circuit's node directly, so the distance is the 1-based position: node 5
  // under circuit node 3 is element 2.
  return node.parent != 0 ? index - node.parent : 0;
}

EditTarget SystemOutline::Target(CCoolingSystem& doc, int index) const {
  const OutlineNode& node = Node(index);
  EditTarget target;
  if (node.parent == 0) {
    // The environment is reached by its fixed key rather than through Item.
    if (node.key == "Environment") {
      target.environment = &doc.Environment();
      return target;
    }
    CDocumentItem& item = doc.Item(node.key);
    target.circuit = dynamic_cast<CEngineCircuit*>(&item);
    // An item that is not a circuit is tried as an environment; anything else leaves both pointers
    // null.
    if (!target.circuit) target.environment = dynamic_cast<CEnvironment*>(&item);
    return target;
  }
  // An element's circuit is found by its parent node's key.
  target.circuit = &doc.Circuit(Node(node.parent).key);
  target.element = &target.circuit->Item(Position(index));
  return target;
}

std::optional<int> AddElement(CCoolingSystem& doc, SystemOutline& outline, int selected, int kind) {
  std::unique_ptr<CElement> element;
  switch (kind) {
    case kAddHeatSource:
      element = std::make_unique<CHeatSource>();
      break;
    case kAddEngineBlock: {
      auto engine = std::make_unique<CHeatSource>();
      engine->SetIsEngine(true);
      element = std::move(engine);
      break;
    }
    case kAddDucted:
      element = std::make_unique<CDuctedHeatExchanger>();
      break;
    case kAddIntercooled:
      element = std::make_unique<CIntercooledHeatExchanger>();
      break;
    default:
      return std::nullopt;
  }
  // A selected element adds to its own circuit, and a selected circuit to itself.
  const int circuitNode = outline.CircuitNode(selected);
  const std::string key = outline.Node(circuitNode).key;
  // Selecting the environment node raises an error and adds nothing.
  if (!dynamic_cast<CEngineCircuit*>(&doc.Item(key)))
    Raise(err::InvalidArgument, "AddElement", "Elements are added to circuits only");
  if (!doc.AddHex(key, std::move(element))) Raise(err::InvalidArgument, "AddElement", "The element could not be added");
  outline.Build(doc);
  // The new element goes last, so its node is the circuit node plus the circuit's element count.
  return circuitNode + doc.CountHex(key);
}

std::optional<int> RemoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected) {
  // Only element nodes within the outline can be removed; anything else returns nullopt without
  // touching the document.
  if (selected < 1 || selected > outline.Count() || !outline.IsChildNode(selected)) return std::nullopt;
  const std::string key = outline.Node(outline.CircuitNode(selected)).key;
  doc.RemoveHex(key, outline.Position(selected));
  outline.Build(doc);
  // The node before the removed one is selected.
  return selected > 1 ? selected - 1 : selected;
}

std::optional<MoveOutcome> MoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected, bool up) {
  if (selected < 1 || selected > outline.Count() || !outline.IsChildNode(selected)) return std::nullopt;
  const std::string key = outline.Node(outline.CircuitNode(selected)).key;
  MoveOutcome outcome;
  outcome.moved = doc.MoveHex(key, outline.Position(selected), up);
  // The selection follows the element when it moved and stays put when MoveHex refused.
  outcome.selected = outcome.moved ? (up ? selected - 1 : selected + 1) : selected;
  // The outline is rebuilt whether or not the element moved.
  outline.Build(doc);
  return outcome;
}

}  // namespace ox
