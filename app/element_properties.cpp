#include "app/element_properties.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <memory>

#include "app/file_services.h"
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
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

const std::string& Entry(const std::vector<std::string>& entries, int index) {
  static const std::string none = kNoMatrixEntry;
  return index >= 0 && index < static_cast<int>(entries.size()) ? entries[static_cast<std::size_t>(index)] : none;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Shown as / stored as

std::string MillimetresText(double metres) { return Text(metres * 1000); }

double MetresFromText(const std::string& millimetres) { return ToNumber(millimetres) / 1000; }

std::string FaceAreaText(const std::string& widthMm, const std::string& heightMm) {
  const double area = ToNumber(widthMm) * ToNumber(heightMm) / 1'000'000;
  return FormatNumber(std::isfinite(area) ? area : 0, "0.0000");
}

double DynamicPressure(const std::string& tunnelTemperature, const std::string& tunnelVelocity) {
  try {
    const double v = ToNumber(tunnelVelocity);
    const double q = 0.5 * AirDensity(Sng(ToNumber(tunnelTemperature))) * v * v;
    return std::isfinite(q) ? q : 0;
  } catch (const std::exception&) {
    return 0;
  }
}

std::string PressureText(double pascals, bool isPascals, double q) {
  if (isPascals) return FormatNumber(pascals, "0.0");
  if (q <= 0) return "0";
  return FormatNumber(pascals / q, "0.000");
}

std::optional<double> PressureFromText(const std::string& text, bool isPascals, double q) {
  if (isPascals) return ToNumber(text);
  if (q <= 0) return std::nullopt;
  const double pascals = ToNumber(text) * q;
  if (!std::isfinite(pascals)) return std::nullopt;
  return pascals;
}

int MatrixListEntry(const std::vector<std::string>& entries, const std::string& fileName) {
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (entries[i] == fileName) return static_cast<int>(i);
  for (std::size_t i = 1; i < entries.size(); ++i)
    if (SameIgnoringCase(entries[i], fileName)) return static_cast<int>(i);
  return FindListEntry(entries, fileName);
}

// ---------------------------------------------------------------------------------------
// Pages

EnvironmentPage LoadEnvironmentPage(const CEnvironment& env) {
  EnvironmentPage page;
  page.name = env.Name();
  page.description = env.Description;
  page.airTemperature = Text(env.AirTemperature);
  page.carVelocity = Text(env.AirSpeedMax);
  page.speedMinPC = Text(env.AirSpeedMinPC);
  page.speedSteps = Text(env.RangeSpeedSteps);
  page.heatMinPC = Text(env.HeatRejectionMinPC);
  page.heatSteps = Text(env.RangeHeatSteps);
  return page;
}

void StoreEnvironmentPage(const EnvironmentPage& page, CEnvironment& env) {
  // The environment's name is fixed.
  env.Description = page.description;
  env.AirTemperature = ToNumber(page.airTemperature);
  env.AirSpeedMax = ToNumber(page.carVelocity);
  env.AirSpeedMinPC = ToNumber(page.speedMinPC);
  env.HeatRejectionMinPC = ToNumber(page.heatMinPC);
  env.RangeHeatSteps = ToInt16(ToNumber(page.heatSteps));
  env.RangeSpeedSteps = ToInt16(ToNumber(page.speedSteps));
}

CircuitPage LoadCircuitPage(const CEngineCircuit& circuit) {
  return {circuit.Name(), circuit.Description(), Text(circuit.HeatRejection), Text(circuit.MassFlowPrimary)};
}

void StoreCircuitPage(const CircuitPage& page, CEngineCircuit& circuit) {
  circuit.SetName(page.name);
  circuit.SetDescription(page.description);
  circuit.HeatRejection = ToNumber(page.heatRejection);
  circuit.MassFlowPrimary = ToNumber(page.massFlow);
}

DuctedPage LoadDuctedPage(const CDuctedHeatExchanger& dhe, bool isPascals, const std::vector<std::string>& entries) {
  DuctedPage page;
  page.name = dhe.Name();
  page.description = dhe.Description();
  page.angle = FormatNumber(dhe.Angle(), "0");
  page.height = MillimetresText(dhe.MatrixHeight());
  page.width = MillimetresText(dhe.MatrixWidth());
  page.faceArea = FaceAreaText(page.width, page.height);
  page.carFile = Entry(entries, MatrixListEntry(entries, dhe.VKQFilenameCar()));
  page.modelFile = Entry(entries, MatrixListEntry(entries, dhe.ModelVKQFilename()));
  page.tunnelVelocity = Text(dhe.ModelAirSpeed());
  page.tunnelTemperature = Text(dhe.ModelAirTemperature());
  // The coefficients refer to the tunnel conditions as the page shows them.
  const double q = DynamicPressure(page.tunnelTemperature, page.tunnelVelocity);
  page.pressureFront = PressureText(dhe.ModelPressureFront(), isPascals, q);
  page.pressureBack = PressureText(dhe.ModelPressureBack(), isPascals, q);
  page.pressureFrontBlanked = PressureText(dhe.ModelPressureFrontBlanked(), isPascals, q);
  return page;
}

void StoreDuctedPage(const DuctedPage& page, const DuctedPage& loaded, CDuctedHeatExchanger& dhe, bool isPascals) {
  dhe.SetName(page.name);
  dhe.SetDescription(page.description);
  dhe.SetMatrixWidth(MetresFromText(page.width));
  dhe.SetMatrixHeight(MetresFromText(page.height));
  if (page.carFile != loaded.carFile) dhe.SetVKQFilenameCar(page.carFile);
  dhe.SetModelAirSpeed(ToNumber(page.tunnelVelocity));
  dhe.SetModelAirTemperature(ToNumber(page.tunnelTemperature));
  if (page.modelFile != loaded.modelFile) dhe.SetModelVKQFilename(page.modelFile);
  dhe.SetAngle(ToNumber(page.angle));
  const double q = DynamicPressure(page.tunnelTemperature, page.tunnelVelocity);
  if (auto p = PressureFromText(page.pressureFrontBlanked, isPascals, q)) dhe.SetModelPressureFrontBlanked(*p);
  if (auto p = PressureFromText(page.pressureFront, isPascals, q)) dhe.SetModelPressureFront(*p);
  if (auto p = PressureFromText(page.pressureBack, isPascals, q)) dhe.SetModelPressureBack(*p);
}

IntercooledPage LoadIntercooledPage(const CIntercooledHeatExchanger& ihe, const std::vector<std::string>& entries) {
  IntercooledPage page;
  page.name = ihe.Name();
  page.description = ihe.Description();
  page.heatRejection = Text(ihe.HeatRejection());
  const int32_t type = ihe.CoolantTypeSecondary();
  page.coolant = type == kCoolantWater || type == kCoolantOil ? type : 0;
  page.height = MillimetresText(ihe.MatrixHeight());
  page.width = MillimetresText(ihe.MatrixWidth());
  page.faceArea = FaceAreaText(page.width, page.height);
  page.file = Entry(entries, MatrixListEntry(entries, ihe.VKQFilename()));
  page.massFlow = Text(ihe.MassFlowSecondary());
  return page;
}

void StoreIntercooledPage(const IntercooledPage& page, const IntercooledPage& loaded, CIntercooledHeatExchanger& ihe) {
  ihe.SetName(page.name);
  ihe.SetDescription(page.description);
  ihe.SetMassFlowSecondary(ToNumber(page.massFlow));
  ihe.SetMatrixWidth(MetresFromText(page.width));
  ihe.SetMatrixHeight(MetresFromText(page.height));
  if (page.file != loaded.file) ihe.SetVKQFilename(page.file);
  ihe.SetHeatRejection(ToNumber(page.heatRejection));
  if (page.coolant == kCoolantWater || page.coolant == kCoolantOil) ihe.SetCoolantTypeSecondary(page.coolant);
}

HeatSourcePage LoadHeatSourcePage(const CHeatSource& source) {
  HeatSourcePage page;
  page.name = source.Name();
  page.enabled = !source.IsEngine();
  page.description = source.IsEngine() ? std::string(kEngineBlockDescription) : source.Description();
  page.heatRejection = Text(source.HeatRejection());
  return page;
}

void StoreHeatSourcePage(const HeatSourcePage& page, CHeatSource& source) {
  if (source.IsEngine()) return;
  source.SetName(page.name);
  source.SetDescription(page.description);
  source.SetHeatRejection(ToNumber(page.heatRejection));
}

// ---------------------------------------------------------------------------------------
// Outline

int PageOf(const EditTarget& target) {
  if (target.element) {
    if (dynamic_cast<const CDuctedHeatExchanger*>(target.element)) return kPageDucted;
    if (dynamic_cast<const CIntercooledHeatExchanger*>(target.element)) return kPageIntercooled;
    if (dynamic_cast<const CHeatSource*>(target.element)) return kPageHeatSource;
    return kNoPage;
  }
  if (target.circuit) return kPageCircuit;
  if (target.environment) return kPageEnvironment;
  return kNoPage;
}

void SystemOutline::Build(CCoolingSystem& doc) {
  nodes_.clear();
  for (const auto& item : doc.Items()) {
    nodes_.push_back({item->Name(), item->Key(), 0});
    const int itemNode = Count();
    if (const auto* circuit = dynamic_cast<const CEngineCircuit*>(item.get()))
      for (const auto& element : circuit->Elements()) nodes_.push_back({element->Name(), "", itemNode});
  }
}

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

const OutlineNode& SystemOutline::Node(int index) const { return At(nodes_, index - 1); }

int SystemOutline::CircuitNode(int index) const {
  const OutlineNode& node = Node(index);
  return node.parent != 0 ? node.parent : index;
}

int SystemOutline::Position(int index) const {
  const OutlineNode& node = Node(index);
  return node.parent != 0 ? index - node.parent : 0;
}

EditTarget SystemOutline::Target(CCoolingSystem& doc, int index) const {
  const OutlineNode& node = Node(index);
  EditTarget target;
  if (node.parent == 0) {
    if (node.key == "Environment") {
      target.environment = &doc.Environment();
      return target;
    }
    CDocumentItem& item = doc.Item(node.key);
    target.circuit = dynamic_cast<CEngineCircuit*>(&item);
    if (!target.circuit) target.environment = dynamic_cast<CEnvironment*>(&item);
    return target;
  }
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
  const int circuitNode = outline.CircuitNode(selected);
  const std::string key = outline.Node(circuitNode).key;
  if (!dynamic_cast<CEngineCircuit*>(&doc.Item(key)))
    Raise(err::InvalidArgument, "AddElement", "Elements are added to circuits only");
  if (!doc.AddHex(key, std::move(element))) Raise(err::InvalidArgument, "AddElement", "The element could not be added");
  outline.Build(doc);
  return circuitNode + doc.CountHex(key);
}

std::optional<int> RemoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected) {
  if (selected < 1 || selected > outline.Count() || !outline.IsChildNode(selected)) return std::nullopt;
  const std::string key = outline.Node(outline.CircuitNode(selected)).key;
  doc.RemoveHex(key, outline.Position(selected));
  outline.Build(doc);
  return selected > 1 ? selected - 1 : selected;
}

std::optional<MoveOutcome> MoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected, bool up) {
  if (selected < 1 || selected > outline.Count() || !outline.IsChildNode(selected)) return std::nullopt;
  const std::string key = outline.Node(outline.CircuitNode(selected)).key;
  MoveOutcome outcome;
  outcome.moved = doc.MoveHex(key, outline.Position(selected), up);
  outcome.selected = outcome.moved ? (up ? selected - 1 : selected + 1) : selected;
  outline.Build(doc);
  return outcome;
}

}  // namespace ox
