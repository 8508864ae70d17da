#include "model/parameters.h"

#include <cmath>
#include <functional>
#include <map>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/error.h"

namespace ox {

namespace {

constexpr const char* kSource = "Parameters";

// One parameter of the document as it stands: its path, unit and how to read and write it.
struct Slot {
  std::string path;
  std::string unit;
  std::function<double()> get;
  std::function<void(double)> set;
  bool listed = true;  // false: found by its path, but not listed (a limit not yet set)
};

int16_t ToCount(double value) {
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < -32768 || rounded > 32767)
    throw OxError(err::Overflow, kSource, "a step count must be a whole number up to 32767");
  return static_cast<int16_t>(rounded);
}

// A property of an element given by its getter and setter members (of its class or a base).
template <class T, class B>
void Member(std::vector<Slot>& slots, const std::string& prefix, T& object, const char* name, const char* unit,
            double (B::*get)() const, void (B::*set)(double)) {
  slots.push_back({prefix + name, unit, [&object, get] { return (object.*get)(); },
                   [&object, set](double v) { (object.*set)(v); }});
}

void Field(std::vector<Slot>& slots, const std::string& prefix, double& field, const char* name, const char* unit) {
  slots.push_back({prefix + name, unit, [&field] { return field; }, [&field](double v) { field = v; }});
}

// A duct fan's numbers: its efficiency, switching speed and every point of its curve
// ("FanCurve2Flow", "FanCurve2Rise"), each set through SetFan so that the air flow is
// solved again.
void FanSlots(std::vector<Slot>& slots, const std::string& prefix, CDuctedHeatExchanger& duct) {
  auto fanField = [&](const std::string& name, const char* unit, std::function<double&(DuctFan&)> field) {
    CDuctedHeatExchanger* d = &duct;
    slots.push_back({prefix + name, unit, [d, field] { DuctFan fan = *d->Fan(); return field(fan); },
                     [d, field](double v) {
                       DuctFan fan = d->Fan().value_or(DuctFan{});
                       field(fan) = v;
                       d->SetFan(std::move(fan));
                     }});
  };
  fanField("FanEfficiency", "", [](DuctFan& f) -> double& { return f.efficiency; });
  fanField("FanSwitchSpeed", "m/s", [](DuctFan& f) -> double& { return f.switchSpeed; });
  for (std::size_t i = 0; i < duct.Fan()->curve.size(); ++i) {
    const std::string point = "FanCurve" + std::to_string(i + 1);
    fanField(point + "Flow", "m3/s", [i](DuctFan& f) -> double& { return f.curve.at(i).flow; });
    fanField(point + "Rise", "Pa", [i](DuctFan& f) -> double& { return f.curve.at(i).rise; });
  }
}

// An exchanger that can sit in another's duct, and the reference that names it there.
struct Front {
  CDuctedHeatExchanger* duct;
  std::string ref;  // "<circuit key>:<element key>", as InDuctOf holds it
};

// "In the duct of" as a number: 0 for a duct of its own, k for the k-th of the exchangers
// it can sit behind, every other ducted exchanger of the document in the document's order
// (circuits as listed, each circuit's exchangers in loop order). Listed for an exchanger
// that sits in another's duct, so that files without stacks list what they always did;
// found by its path for any ducted exchanger with somewhere to go. A reference that names
// none of them reads as NaN. Validation and SolveVariant refuse a line the choice breaks.
void InDuctOfSlot(std::vector<Slot>& slots, const std::string& prefix, CDuctedHeatExchanger& duct,
                  const std::vector<Front>& all) {
  std::vector<std::string> fronts;
  for (const Front& front : all)
    if (front.duct != &duct) fronts.push_back(front.ref);
  if (fronts.empty()) return;
  CDuctedHeatExchanger* d = &duct;
  const std::string path = prefix + "InDuctOf";
  Slot slot{path, "",
            [d, fronts] {
              if (d->InDuctOf().empty()) return 0.0;
              for (std::size_t k = 0; k < fronts.size(); ++k)
                if (fronts[k] == d->InDuctOf()) return double(k + 1);
              return double(NAN);
            },
            [d, fronts, path](double v) {
              const double k = std::nearbyint(v);
              if (!(k >= 0 && k <= double(fronts.size())))
                throw OxError(err::InvalidArgument, kSource,
                              path + " must be 0 (a duct of its own) to " + std::to_string(fronts.size()) +
                                  " (the exchangers it can sit behind)");
              d->SetInDuctOf(k == 0 ? std::string() : fronts[static_cast<std::size_t>(k) - 1]);
            }};
  slot.listed = !duct.InDuctOf().empty();
  slots.push_back(std::move(slot));
}

void ElementSlots(std::vector<Slot>& slots, const std::string& prefix, CElement& element,
                  const std::vector<Front>& fronts) {
  if (auto* source = dynamic_cast<CHeatSource*>(&element)) {
    // An engine block's heat is its circuit's, shared among the blocks at every build.
    if (!source->IsEngine())
      Member(slots, prefix, *source, "HeatRejection", "kW", &CHeatSource::HeatRejection, &CHeatSource::SetHeatRejection);
  } else if (auto* duct = dynamic_cast<CDuctedHeatExchanger*>(&element)) {
    using D = CDuctedHeatExchanger;
    Member(slots, prefix, *duct, "MatrixWidth", "m", &D::MatrixWidth, &D::SetMatrixWidth);
    Member(slots, prefix, *duct, "MatrixHeight", "m", &D::MatrixHeight, &D::SetMatrixHeight);
    Member(slots, prefix, *duct, "Angle", "deg", &D::Angle, &D::SetAngle);
    Member(slots, prefix, *duct, "ModelAirSpeed", "m/s", &D::ModelAirSpeed, &D::SetModelAirSpeed);
    Member(slots, prefix, *duct, "ModelAirTemperature", "deg C", &D::ModelAirTemperature, &D::SetModelAirTemperature);
    Member(slots, prefix, *duct, "ModelPressureFront", "Pa", &D::ModelPressureFront, &D::SetModelPressureFront);
    Member(slots, prefix, *duct, "ModelPressureFrontBlanked", "Pa", &D::ModelPressureFrontBlanked,
           &D::SetModelPressureFrontBlanked);
    Member(slots, prefix, *duct, "ModelPressureBack", "Pa", &D::ModelPressureBack, &D::SetModelPressureBack);
    if (duct->Fan()) FanSlots(slots, prefix, *duct);
    InDuctOfSlot(slots, prefix, *duct, fronts);
  } else if (auto* cooler = dynamic_cast<CIntercooledHeatExchanger*>(&element)) {
    using I = CIntercooledHeatExchanger;
    Member(slots, prefix, *cooler, "MatrixWidth", "m", &I::MatrixWidth, &I::SetMatrixWidth);
    Member(slots, prefix, *cooler, "MatrixHeight", "m", &I::MatrixHeight, &I::SetMatrixHeight);
    Member(slots, prefix, *cooler, "MassFlowSecondary", "kg/s", &I::MassFlowSecondary, &I::SetMassFlowSecondary);
    Member(slots, prefix, *cooler, "HeatRejection", "kW", &I::HeatRejection, &I::SetHeatRejection);
  }
}

std::vector<Slot> Slots(CCoolingSystem& doc) {
  std::vector<Slot> slots;
  std::vector<Front> fronts;
  for (const auto& item : doc.Items())
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get()))
      for (const auto& element : circuit->Elements())
        if (auto* duct = element->AsDucted()) fronts.push_back({duct, circuit->Key() + ":" + element->Key()});
  for (const auto& item : doc.Items()) {
    if (auto* env = dynamic_cast<CEnvironment*>(item.get())) {
      const std::string prefix = EscapePathPart(env->Name()) + "/";
      Field(slots, prefix, env->AirTemperature, "AirTemperature", "deg C");
      Field(slots, prefix, env->AirSpeedMax, "AirSpeedMax", "m/s");
      Field(slots, prefix, env->AirSpeedMinPC, "AirSpeedMinPC", "%");
      Field(slots, prefix, env->HeatRejectionMinPC, "HeatRejectionMinPC", "%");
      for (int16_t* steps : {&env->RangeSpeedSteps, &env->RangeHeatSteps})
        slots.push_back({prefix + (steps == &env->RangeSpeedSteps ? "RangeSpeedSteps" : "RangeHeatSteps"), "",
                         [steps] { return double(*steps); }, [steps](double v) { *steps = ToCount(v); }});
      for (OperatingPoint& point : env->OperatingPoints) {
        const std::string at = prefix + EscapePathPart(point.Name) + "/";
        Field(slots, at, point.AirSpeed, "AirSpeed", "m/s");
        Field(slots, at, point.HeatRejectionPC, "HeatRejectionPC", "%");
        Field(slots, at, point.AirTemperature, "AirTemperature", "deg C");
      }
    } else if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) {
      const std::string prefix = EscapePathPart(circuit->Name()) + "/";
      Field(slots, prefix, circuit->MassFlowPrimary, "MassFlowPrimary", "kg/s");
      Field(slots, prefix, circuit->HeatRejection, "HeatRejection", "kW");
      // Listed where the circuit has a limit (after the elements where it has none); set,
      // it gives the circuit one.
      auto& limit = circuit->CoolantLimit;
      Slot limitSlot{prefix + "CoolantLimit", "deg C", [&limit] { return limit.value_or(NAN); },
                     [&limit](double v) { limit = v; }};
      if (limit) slots.push_back(limitSlot);
      std::map<std::string, int> names;
      for (const auto& element : circuit->Elements()) ++names[element->Name()];
      for (const auto& element : circuit->Elements()) {
        const std::string& name = names[element->Name()] == 1 ? element->Name() : element->Key();
        ElementSlots(slots, prefix + EscapePathPart(name) + "/", *element, fronts);
      }
      if (!limit) {
        limitSlot.listed = false;
        slots.push_back(std::move(limitSlot));
      }
    }
  }
  return slots;
}

// The slot of a path, as the user may have written it (escapes where they are needed).
Slot& Find(std::vector<Slot>& slots, const std::string& path) {
  std::string canonical;
  for (const std::string& part : SplitPath(path)) canonical += (canonical.empty() ? "" : "/") + EscapePathPart(part);
  for (Slot& slot : slots)
    if (slot.path == canonical) return slot;
  throw OxError(err::InvalidArgument, kSource, "no parameter \"" + path + "\" in this cooling system");
}

}  // namespace

std::vector<ParameterInfo> ListParameters(CCoolingSystem& doc) {
  std::vector<ParameterInfo> list;
  for (const Slot& slot : Slots(doc))
    if (slot.listed) list.push_back({slot.path, slot.unit, slot.get()});
  return list;
}

ParameterInfo GetParameter(CCoolingSystem& doc, const std::string& path) {
  auto slots = Slots(doc);
  Slot& slot = Find(slots, path);
  return {slot.path, slot.unit, slot.get()};
}

void SetParameter(CCoolingSystem& doc, const std::string& path, double value) {
  auto slots = Slots(doc);
  Find(slots, path).set(value);
}

std::string EscapePathPart(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (c == '/' || c == '\\' || c == '@') out += '\\';
    out += c;
  }
  return out;
}

std::vector<std::string> SplitPath(const std::string& path) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '\\' && i + 1 < path.size()) {
      parts.back() += path[++i];
    } else if (path[i] == '/') {
      parts.emplace_back();
    } else {
      parts.back() += path[i];
    }
  }
  return parts;
}

}  // namespace ox
