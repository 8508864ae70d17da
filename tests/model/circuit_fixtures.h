#pragma once
// Test elements and helpers for the circuit, document and sweep tests.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/heat_source.h"
#include "numerics/error.h"

namespace oxtest {

// An element whose outlet follows a given rule of its inlet. It is a heat source to the
// circuit (a circuit only takes the three element classes), but its outlet ignores the
// heat balance. Every read of TOutPrimary is logged with the inlet it saw.
class RuleElement : public ox::CHeatSource {
 public:
  using Rule = std::function<double(double)>;
  explicit RuleElement(Rule rule, std::string name = "") : rule_(std::move(rule)) { SetName(std::move(name)); }

  double TOutPrimary() override {
    inlets.push_back(TInPrimary());
    outlet = rule_(TInPrimary());
    return outlet;
  }
  std::unique_ptr<ox::CElement> Clone() const override { return std::make_unique<RuleElement>(rule_, Name()); }

  std::vector<double> inlets;
  double outlet = 0;

 private:
  Rule rule_;
};

// A heat source that adds `rise` deg C with the circuit's water at 1 kg/s (cp 4.2).
inline std::unique_ptr<ox::CHeatSource> SourceAdding(double rise, bool engine = false, const std::string& name = "") {
  auto source = std::make_unique<ox::CHeatSource>();
  source->SetIsEngine(engine);
  source->SetHeatRejection(rise * 4.2);
  source->SetName(name);
  return source;
}

// Runs f and returns the OxError it throws; records a failure when it throws none.
template <typename F>
ox::OxError CatchOx(F&& f) {
  try {
    f();
  } catch (const ox::OxError& e) {
    return e;
  }
  ADD_FAILURE() << "expected an OxError";
  return ox::OxError(0, "", "");
}

}  // namespace oxtest
