// Failed solutions in the range sweep, on the race car example: every way an element's
// solution can fail marks the grid points of its circuit as without a solution, the
// design point's failure names the element and the reason, and the values kept at such
// points are the same whatever was solved before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"

namespace {

using ox::CCoolingSystem;
using oxtest::Fake;

const std::string kRaceCar = std::string(OX_SOURCE_DIR) + "/examples/race-car.csy";

class SolveFailureTest : public testing::Test {
 protected:
  void SetUp() override {
    Fake().Reset();
    ox::Options().DataPath = std::string(OX_SOURCE_DIR) + "/data";
  }

  static std::unique_ptr<CCoolingSystem> RaceCar() {
    auto doc = CCoolingSystem::MakeDefault();
    doc->ReadData(kRaceCar);
    return doc;
  }
  template <typename T>
  static T& Element(CCoolingSystem& doc, const char* circuit, int position) {
    return dynamic_cast<T&>(doc.Circuit(circuit).Item(position));
  }
};

// Every stored result of every element (what the System view and the tool's tables show).
std::vector<double> StoredResults(CCoolingSystem& doc) {
  std::vector<double> values;
  for (const char* key : {"Water Circuit", "Oil Circuit"}) {
    for (const auto& element : doc.Circuit(key).Elements()) {
      if (auto* d = dynamic_cast<ox::CDuctedHeatExchanger*>(element.get())) {
        for (double v : {d->StoredTOutPrimary(), d->StoredTOutSecondary(), d->HeatExchanged(), d->HeatTransferCoeff(),
                         d->FaceVelocity(), d->VelocityRatio(), d->PressureDrop(), d->Drag(),
                         d->StoredMassFlowSecondary()})
          values.push_back(v);
      } else if (auto* i = dynamic_cast<ox::CIntercooledHeatExchanger*>(element.get())) {
        for (double v : {i->StoredTOutPrimary(), i->StoredTOutSecondary(), i->HeatTransferCoeff()}) values.push_back(v);
      } else if (auto* s = dynamic_cast<ox::CHeatSource*>(element.get())) {
        values.push_back(s->StoredTOutPrimary());
      }
    }
  }
  return values;
}

TEST_F(SolveFailureTest, EveryFailurePathMarksItsCircuitWithTheReason) {
  struct Case {
    const char* what;
    std::function<void(CCoolingSystem&)> edit;
    bool waterFails, oilFails;
    const char* reason;  // part of each failed circuit's design point reason
  };
  const std::vector<Case> cases = {
      {"coolant flow 0 (heat source and radiators)",
       [](CCoolingSystem& d) { d.Circuit("Water Circuit").MassFlowPrimary = 0; }, true, false,
       "Engine: no coolant flow"},
      {"car velocity 0 (the ducts' air flow)", [](CCoolingSystem& d) { d.Environment().AirSpeedMax = 0; }, true, true,
       ": no air flow (car velocity is 0)"},
      {"no intercooling fluid flow",
       [](CCoolingSystem& d) { Element<ox::CIntercooledHeatExchanger>(d, "Oil Circuit", 3).SetMassFlowSecondary(0); },
       false, true, "Intercooler: no intercooling fluid flow"},
      {"an intercooler heat load beyond the numbers",
       [](CCoolingSystem& d) { Element<ox::CIntercooledHeatExchanger>(d, "Oil Circuit", 3).SetHeatRejection(1e308); },
       false, true, "Intercooler: a value beyond the range of numbers"},
      {"a radiator without matrix data",
       [](CCoolingSystem& d) { Element<ox::CDuctedHeatExchanger>(d, "Water Circuit", 2).SetVKQFilenameCar(""); }, true,
       false, "Left Radiator: the matrix data cannot be used"},
      {"a root finder at its iteration limit",
       [](CCoolingSystem& d) {
         // Less than the front pressure: the duct loses less than nothing ahead of the matrix.
         Element<ox::CDuctedHeatExchanger>(d, "Water Circuit", 3).SetModelPressureFrontBlanked(200);
       },
       true, false, "Right Radiator: the air flow did not converge within the root finder's iteration limit"},
  };
  for (const Case& c : cases) {
    Fake().Reset();
    SCOPED_TRACE(c.what);
    auto doc = RaceCar();
    c.edit(*doc);
    ASSERT_TRUE(doc->Refresh());
    for (int circuit : {1, 2}) {
      const bool fails = circuit == 1 ? c.waterFails : c.oilFails;
      const ox::FlagGrid* failed = doc->FailedGrid(circuit);
      ASSERT_NE(failed, nullptr);
      EXPECT_EQ(failed->Count(), fails ? failed->Speeds() * failed->Heats() : 0) << "circuit " << circuit;
      const std::string reason = doc->DesignPointFailure(circuit);
      if (!fails) {
        EXPECT_EQ(reason, "");
        continue;
      }
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
      // No value of a point without a solution passes for a result.
      const int elements = doc->Circuit(circuit == 1 ? "Water Circuit" : "Oil Circuit").Count();
      for (int k = 1; k <= elements; ++k)
        for (int channel = 1; channel <= 8; ++channel)
          for (const auto& row : doc->Range(circuit, k, channel))
            for (double v : row) EXPECT_EQ(v, 0.0) << "element " << k << " channel " << channel;
    }
  }
}

// The same inputs give the same values at a failed design point, whether the document
// was just read or had been solved with other inputs before (an Apply after editing).
TEST_F(SolveFailureTest, ValuesAtAFailedDesignPointDoNotDependOnWhatWasSolvedBefore) {
  for (const auto& edit : std::vector<std::function<void(CCoolingSystem&)>>{
           [](CCoolingSystem& d) { d.Environment().AirSpeedMax = 0; },
           [](CCoolingSystem& d) { d.Circuit("Water Circuit").MassFlowPrimary = 0; }}) {
    auto fresh = RaceCar();
    edit(*fresh);
    ASSERT_TRUE(fresh->Refresh());

    auto edited = RaceCar();
    ASSERT_TRUE(edited->Refresh());
    edit(*edited);
    ASSERT_TRUE(edited->Refresh());

    EXPECT_FALSE(fresh->DesignPointFailure(1).empty());
    EXPECT_EQ(StoredResults(*edited), StoredResults(*fresh));
    EXPECT_EQ(edited->RangeData(), fresh->RangeData());
    EXPECT_EQ(edited->Flags(), fresh->Flags());
    EXPECT_EQ(edited->DesignPointFailure(1), fresh->DesignPointFailure(1));
    EXPECT_EQ(edited->DesignPointFailure(2), fresh->DesignPointFailure(2));
  }
}

// Failures at other points than the design point mark those points only; the design
// point's query stays empty.
TEST_F(SolveFailureTest, AFailureBelowTheDesignPointLeavesItsQueryEmpty) {
  auto doc = RaceCar();
  doc->Environment().AirSpeedMinPC = 0;  // the lowest speed of the range is 0 m/s
  ASSERT_TRUE(doc->Refresh());
  const ox::FlagGrid* failed = doc->FailedGrid(1);
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->Count(), failed->Heats());  // the row at 0 m/s
  for (int j = 0; j < failed->Heats(); ++j) EXPECT_NE(failed->At(0, j), 0);
  EXPECT_EQ(doc->DesignPointFailure(1), "");
  EXPECT_EQ(doc->DesignPointFailure(2), "");
}


// At a failed design point the drawing shows none of the circuit's values as a result:
// every value of its elements is printed struck through (grey), the legend says "no
// solution" with the reason, and names and the circuit's own coolant flow (typed by the
// user) stay plain. A circuit that has its solution draws as before. On the screen and on
// the printer alike.
TEST_F(SolveFailureTest, TheDrawingStrikesThroughTheValuesOfACircuitWithoutASolution) {
  struct Case {
    const char* name;
    std::function<void(CCoolingSystem&)> edit;
    bool waterFails, oilFails;
  };
  const std::vector<Case> cases = {
      {"as given", [](CCoolingSystem&) {}, false, false},
      {"coolant flow 0", [](CCoolingSystem& d) { d.Circuit("Water Circuit").MassFlowPrimary = 0; }, true, false},
      {"car velocity 0", [](CCoolingSystem& d) { d.Environment().AirSpeedMax = 0; }, true, true},
  };
  for (const Case& c : cases) {
    for (bool picture : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (picture ? ", picture" : ", printer"));
      auto doc = RaceCar();
      c.edit(*doc);
      ASSERT_TRUE(doc->Refresh());
      EXPECT_EQ(!doc->DesignPointFailure(1).empty(), c.waterFails);
      EXPECT_EQ(!doc->DesignPointFailure(2).empty(), c.oilFails);
      oxtest::RecordingSurface surface(picture, 40000, 30000);
      doc->Draw(surface);
      EXPECT_FALSE(surface.struck) << "the text mode is left as it was found";

      std::vector<std::string> names, flows;
      for (const char* key : {"Water Circuit", "Oil Circuit"}) {
        ox::CEngineCircuit& circuit = doc->Circuit(key);
        names.push_back(circuit.Name());
        flows.push_back(ox::FormatGeneral(circuit.MassFlowPrimary) + " kg/s");
        for (const auto& element : circuit.Elements()) names.push_back(element->Name());
      }
      auto listed = [](const std::vector<std::string>& list, const std::string& text) {
        return std::find(list.begin(), list.end(), text) != list.end();
      };
      int struck = 0, plainValues = 0;
      std::string legend;
      for (const auto& call : surface.Of("Print")) {
        if (listed(names, call.text) || listed(flows, call.text)) {
          EXPECT_FALSE(call.struck) << call.text;
          continue;
        }
        const bool value = !call.text.empty() && (std::isdigit(static_cast<unsigned char>(call.text[0])) ||
                                                  call.text[0] == '-');
        if (call.struck) {
          EXPECT_TRUE(value) << call.text;
          ++struck;
        } else if (value) {
          ++plainValues;
        } else {
          legend += (legend.empty() ? "" : " ") + call.text;
        }
      }
      const bool anyFails = c.waterFails || c.oilFails;
      EXPECT_EQ(struck > 0, anyFails);
      EXPECT_EQ(plainValues > 0, !(c.waterFails && c.oilFails)) << "only a circuit with a solution shows values";
      for (int circuit : {1, 2}) {
        const std::string entry = std::string(circuit == 1 ? "Water Circuit" : "Oil Circuit") + ": no solution: " +
                                  doc->DesignPointFailure(circuit);
        EXPECT_EQ(legend.find(entry) != std::string::npos, circuit == 1 ? c.waterFails : c.oilFails) << legend;
      }
    }
  }
}

}  // namespace
