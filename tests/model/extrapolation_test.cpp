// Results that rest on clamped matrix lookups: what the heat exchangers record, and the
// texts that tell the user.
#include "model/extrapolation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "model/ducted_heat_exchanger.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "support/fake_platform.h"

namespace {

using ox::ClampBit;
using ox::ClampReport;
using ox::LookupAxis;
using Strings = std::vector<std::string>;

TEST(ClampReason, NamesTableQuantityAndBothValues) {
  const ox::AxisName velocity{"car heat transfer", "air face velocity", "m/s"};
  const ox::AxisName flow{"car heat transfer", "coolant flow", "kg/s"};
  struct Case {
    const ox::AxisName& name;
    ClampReport::Side side;
    double argument, edge;
    const char* text;
  } cases[] = {
      {velocity, ClampReport::kAbove, 23.4, 18, "car heat transfer: air face velocity 23.4 m/s above the data's 18.0 m/s"},
      {flow, ClampReport::kBelow, 0.2, 0.5, "car heat transfer: coolant flow 0.2 kg/s below the data's 0.5 kg/s"},
      // More decimals where one would show the edge wrongly or the two alike.
      {flow, ClampReport::kBelow, 0.1, 0.25, "car heat transfer: coolant flow 0.10 kg/s below the data's 0.25 kg/s"},
      {flow, ClampReport::kBelow, 0.46, 0.5, "car heat transfer: coolant flow 0.46 kg/s below the data's 0.50 kg/s"},
      {velocity, ClampReport::kAbove, 30.00001, 30,
       "car heat transfer: air face velocity 30.0000 m/s above the data's 30.0000 m/s"},
  };
  for (const auto& c : cases) EXPECT_EQ(ox::ClampReason(c.name, c.side, c.argument, c.edge), c.text);
  EXPECT_EQ(ox::ClampReason(flow, ClampReport::kAbove, 6), "car heat transfer: coolant flow above the data's 6.0 kg/s");
  EXPECT_EQ(ox::ClampReason(flow, ClampReport::kAbove), "car heat transfer: coolant flow above the data");
}

class ExtrapolationTest : public oxtest::MatrixFolderTest {
 protected:
  // The radiator of the ducted exchanger tests: 20 m/s, 1 kg/s of water, a tunnel
  // model (15 deg C, the reference density) losing 490 Pa, RAD as car and model
  // matrix. Its face velocity is about 11 m/s: inside every table.
  static void Configure(ox::CDuctedHeatExchanger& dhe) { oxtest::ConfigureRadiator(dhe, "RAD", "RAD"); }

  // The heat transfer lookup's row argument: the velocity the air mass flow gives back,
  // referred to the reference density.
  static double ReferredVelocity(ox::CDuctedHeatExchanger& dhe) {
    const float rho = ox::AirDensity(20);
    const float v = static_cast<float>(dhe.StoredMassFlowSecondary() / rho / 0.2);
    return v * static_cast<double>(rho) / 1.225;
  }
};

TEST_F(ExtrapolationTest, ARadiatorInsideItsDataRecordsNothing) {
  ox::CDuctedHeatExchanger dhe;
  Configure(dhe);
  dhe.TOutPrimary();
  EXPECT_EQ(dhe.ExtrapolationMask(), 0);
  EXPECT_EQ(dhe.Extrapolation(), Strings{});
}

TEST_F(ExtrapolationTest, ARadiatorRecordsEachClampedLookupOfItsLatestSolutions) {
  ox::CDuctedHeatExchanger dhe;
  Configure(dhe);

  // Four times the speed: about 44 m/s through the matrix, above the 30 m/s of the car
  // matrix's loss coefficients and heat transfer rows.
  dhe.SetAirSpeed(80);
  const double untouched = dhe.TOutPrimary();
  EXPECT_EQ(dhe.ExtrapolationMask(), ClampBit(LookupAxis::kCarCoefficient, ClampReport::kAbove) |
                                         ClampBit(LookupAxis::kHeatTransferRow, ClampReport::kAbove));
  Strings reasons = dhe.Extrapolation();
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_EQ(reasons[0].rfind("car pressure coefficient: air face velocity ", 0), 0u) << reasons[0];
  EXPECT_EQ(reasons[0].substr(reasons[0].size() - 30), " m/s above the data's 30.0 m/s") << reasons[0];
  EXPECT_EQ(reasons[1], "car heat transfer: air face velocity (referred to 1.225 kg/m3) " + ox::FormatNumber(ReferredVelocity(dhe), "0.0") +
                            " m/s above the data's 30.0 m/s");

  // The record follows the solutions: a coolant flow below the data, the speed back.
  dhe.SetAirSpeed(20);
  dhe.SetMassFlowPrimary(0.2);
  dhe.TOutPrimary();
  EXPECT_EQ(dhe.ExtrapolationMask(), ClampBit(LookupAxis::kHeatTransferCol, ClampReport::kBelow));
  EXPECT_EQ(dhe.Extrapolation(), Strings{"car heat transfer: coolant flow 0.2 kg/s below the data's 0.5 kg/s"});

  // A tunnel drop beyond the model curve (3583.125 Pa at 30 m/s; the tunnel air has
  // the reference density in single precision). Such a duct also drives the car matrix
  // beyond its velocity data.
  dhe.SetMassFlowPrimary(1);
  dhe.SetModelPressureFront(5000);
  dhe.SetModelPressureFrontBlanked(6000);
  dhe.TOutPrimary();
  reasons = dhe.Extrapolation();
  ASSERT_EQ(reasons.size(), 3u);
  EXPECT_EQ(reasons[0], "model pressure drop: measured drop 4990.0 Pa above the data's 3583.1 Pa");
  EXPECT_EQ(oxtest::Fake().beeps, 0);

  // Recording changes no result: a fresh element at 80 m/s gives the same outlet.
  ox::CDuctedHeatExchanger again;
  Configure(again);
  again.SetAirSpeed(80);
  EXPECT_EQ(again.TOutPrimary(), untouched);
}

TEST_F(ExtrapolationTest, AGridPointsBitsReadWithTheTablesEdges) {
  ox::CDuctedHeatExchanger dhe;
  Configure(dhe);
  EXPECT_EQ(dhe.ExtrapolationOf(0), Strings{});
  EXPECT_EQ(dhe.ExtrapolationOf(0xFF), (Strings{
                                           "model pressure drop: measured drop below the data's 29.4 Pa",
                                           "model pressure drop: measured drop above the data's 3583.1 Pa",
                                           "car pressure coefficient: air face velocity below the data's 2.0 m/s",
                                           "car pressure coefficient: air face velocity above the data's 30.0 m/s",
                                           "car heat transfer: air face velocity (referred to 1.225 kg/m3) below the data's 2.0 m/s",
                                           "car heat transfer: air face velocity (referred to 1.225 kg/m3) above the data's 30.0 m/s",
                                           "car heat transfer: coolant flow below the data's 0.5 kg/s",
                                           "car heat transfer: coolant flow above the data's 4.0 kg/s",
                                       }));
  // Without tables the side is still named.
  ox::CDuctedHeatExchanger bare;
  EXPECT_EQ(bare.ExtrapolationOf(ClampBit(LookupAxis::kHeatTransferCol, ClampReport::kAbove)),
            Strings{"car heat transfer: coolant flow above the data"});
}

TEST_F(ExtrapolationTest, AnIntercoolerRecordsItsHeatTransferLookup) {
  ox::CIntercooledHeatExchanger ihe;
  ihe.SetVKQFilename("IC");  // intercooling fluid 0.25..1 kg/s by coolant 0.5..2 kg/s
  ihe.SetMatrixWidth(0.5);
  ihe.SetMatrixHeight(0.2);
  ihe.SetHeatRejection(10);
  ihe.SetCoolantTypePrimary(ox::kCoolantWater);
  ihe.SetMassFlowPrimary(1);
  ihe.SetMassFlowSecondary(0.5);
  ihe.SetTInPrimary(90);
  ihe.TOutPrimary();
  EXPECT_EQ(ihe.ExtrapolationMask(), 0);

  ihe.SetMassFlowSecondary(0.1);
  ihe.SetMassFlowPrimary(3);
  ihe.SetTInPrimary(90);
  ihe.TOutPrimary();
  EXPECT_EQ(ihe.ExtrapolationMask(), ClampBit(LookupAxis::kHeatTransferRow, ClampReport::kBelow) |
                                         ClampBit(LookupAxis::kHeatTransferCol, ClampReport::kAbove));
  EXPECT_EQ(ihe.Extrapolation(),
            (Strings{"intercooler heat transfer: intercooling fluid flow 0.10 kg/s below the data's 0.25 kg/s",
                     "intercooler heat transfer: coolant flow 3.0 kg/s above the data's 2.0 kg/s"}));
  EXPECT_EQ(ihe.ExtrapolationOf(ihe.ExtrapolationMask()),
            (Strings{"intercooler heat transfer: intercooling fluid flow below the data's 0.25 kg/s",
                     "intercooler heat transfer: coolant flow above the data's 2.0 kg/s"}));
  EXPECT_FALSE(ihe.SolveFailed());

  // A failed solution is marked until the circuit clears the mark.
  ihe.SetMassFlowPrimary(0);
  ihe.SetTInPrimary(90);
  ihe.TOutPrimary();
  EXPECT_TRUE(ihe.SolveFailed());
  ihe.ClearSolveFailed();
  EXPECT_FALSE(ihe.SolveFailed());
}

}  // namespace
