// The rules of the System Properties editor without its window: the page conversions,
// the pressures as coefficients, the outline of the document and the node selected after
// adding, removing and moving elements.
#include "app/element_properties.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/exchanger_fixtures.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/error.h"
#include "numerics/kalto.h"
#include "support/fake_platform.h"

namespace {

using oxtest::Fake;

// MillimetresText turns metres into millimetres with trailing zeros dropped, so 0.4125 gives
// "412.5". FaceAreaText reads two millimetre texts and shows their product in square metres to
// four places. For example, 612 x 388 mm is 0.612 x 0.388 = 0.237456, shown "0.2375". A 12.5 x 1
// mm face is 0.0000125 m2, shown "0.0000". Text that is not a number reads as 0, and a negative
// width passes through unchanged.
TEST(PageConversions, MillimetresFaceAreaAndTolerantNumbers) {
  EXPECT_EQ(ox::MillimetresText(0.5), "500");
  EXPECT_EQ(ox::MillimetresText(0.4125), "412.5");
  EXPECT_EQ(ox::MillimetresText(0), "0");
  struct Case {
    const char* width;
    const char* height;
    const char* area;
    double widthMetres;
  };
  for (const Case& c : {Case{"500", "400", "0.2000", 0.5}, Case{"612", "388", "0.2375", 0.612},
                        Case{"12.5", "1", "0.0000", 0.0125}, Case{"abc", "400", "0.0000", 0},
                        Case{"", "", "0.0000", 0}, Case{"-100", "100", "-0.0100", -0.1}}) {
    SCOPED_TRACE(std::string(c.width) + " x " + c.height);
    EXPECT_EQ(ox::FaceAreaText(c.width, c.height), c.area);
    EXPECT_DOUBLE_EQ(ox::MetresFromText(c.width), c.widthMetres);
  }
}

// DynamicPressure reads a temperature and a speed as text and returns 0.5 x density x speed
// squared.
TEST(PageConversions, PressuresInPascalsOrAsCoefficientsOfTheTunnelDynamicPressure) {
  // At 15 deg C air has the reference density 1.225 kg/m3: q = 0.5 x 1.225 x 20^2.
  const double q = ox::DynamicPressure("15", "20");
  EXPECT_NEAR(q, 245, 1e-4);
  EXPECT_DOUBLE_EQ(q, 0.5 * ox::AirDensity(15) * 400);
  // Unusable input gives 0 rather than an error: a zero or non-numeric speed, absolute zero, or a
  // speed as large as 1e300.
  EXPECT_EQ(ox::DynamicPressure("15", "0"), 0);
  EXPECT_EQ(ox::DynamicPressure("15", "fast"), 0);
  EXPECT_EQ(ox::DynamicPressure("-273", "20"), 0);  // no density at absolute zero
  EXPECT_EQ(ox::DynamicPressure("15", "1e300"), 0);

  struct Case {
    double pascals;
    bool isPascals;
    double q;
    const char* shown;
  };
  // In pascals the value is shown to one decimal place. As a coefficient it is the pascals divided
  // by q, to three places: 490 / 245 gives "2.000" and 100 / 245 gives "0.408". A q of 0 or below
  // shows "0".
  for (const Case& c : {Case{700, true, 245, "700.0"}, Case{-12.34, true, 0, "-12.3"}, Case{490, false, 245, "2.000"},
                        Case{100, false, 245, "0.408"}, Case{700, false, 0, "0"}, Case{700, false, -3, "0"}}) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(ox::PressureText(c.pascals, c.isPascals, c.q), c.shown);
  }
  struct Back {
    const char* text;
    bool isPascals;
    double q;
    std::optional<double> stored;
  };
  // In pascals the typed number is stored as it stands, and text that is not a number stores 0. As
  // a coefficient the typed number is multiplied by q: "2" at q 245 stores 490. With q at 0 or
  // below nothing can be formed, so nullopt means no value is stored.
  for (const Back& b : {Back{"700", true, 0, 700.0}, Back{"x", true, 245, 0.0}, Back{"2", false, 245, 490.0},
                        Back{"x", false, 245, 0.0}, Back{"2", false, 0, std::nullopt},
                        Back{"2", false, -1, std::nullopt}}) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(ox::PressureFromText(b.text, b.isPascals, b.q), b.stored);
  }
}

// MatrixListEntry returns the index of the entry whose whole name equals the file name in any
// letter case, or -1. The empty name and " none" both map to entry 0.
TEST(PageConversions, AFileNameShowsItsOwnEntryBeforeOneThatMerelyContainsIt) {
  const std::vector<std::string> entries{" none", "oil radiator", "radiator", "RAD"};
  EXPECT_EQ(ox::MatrixListEntry(entries, "radiator"), 2);
  EXPECT_EQ(ox::MatrixListEntry(entries, "Radiator"), 2);  // the data folder ignores letter case too
  EXPECT_EQ(ox::MatrixListEntry(entries, "rad"), 3);
  EXPECT_EQ(ox::MatrixListEntry(entries, ""), 0);
  EXPECT_EQ(ox::MatrixListEntry(entries, " none"), 0);
  // Only a whole name matches: a part of another file's name is no entry of its own.
  EXPECT_EQ(ox::MatrixListEntry(entries, "diat"), -1);
  EXPECT_EQ(ox::MatrixListEntry(entries, "intercooler"), -1);
  // MatrixEntryText shows a name that has no entry with " (missing)" appended, and shows a listed
  // name as it is.
  EXPECT_EQ(ox::MatrixEntryText(entries, "diat"), "diat (missing)");
  EXPECT_EQ(ox::MatrixEntryText({" none", "big-rad"}, "rad"), "rad (missing)");
  EXPECT_EQ(ox::MatrixEntryText(entries, "radiator"), "radiator");
}

// ---------------------------------------------------------------------------------------
// Pages

class PagesTest : public oxtest::MatrixFolderTest {
 protected:
  // The matrix entries the page tests offer; entry 0, " none", stands for no file.
  const std::vector<std::string> entries{" none", "BAD", "FLAT", "IC", "RAD"};
};

// A page is loaded into texts, and a copy of it is kept as "loaded". Store compares the edited
// page with that copy and writes only the fields that differ. It returns whether anything changed.
TEST_F(PagesTest, EnvironmentRoundTripAndItsFixedName) {
  ox::CEnvironment env;
  env.Description = "summer";
  env.AirTemperature = 30;
  env.AirSpeedMax = 45.5;
  env.AirSpeedMinPC = 40;
  env.RangeSpeedSteps = 5;
  env.HeatRejectionMinPC = 60;
  env.RangeHeatSteps = 4;
  ox::EnvironmentPage page = ox::LoadEnvironmentPage(env);
  EXPECT_EQ(page.name, "Environment");
  EXPECT_EQ(page.carVelocity, "45.5");
  EXPECT_EQ(page.speedSteps, "5");
  const ox::EnvironmentPage loaded = page;
  // Every field edited here is stored, except the name: the environment keeps the name
  // "Environment".
  page.name = "Weather";
  page.airTemperature = "hot";
  page.heatSteps = "2.5";  // halves go to the even neighbour
  page.speedSteps = "7";
  EXPECT_TRUE(ox::StoreEnvironmentPage(page, loaded, env));
  EXPECT_EQ(env.Name(), "Environment");
  // "hot" is not a number and is stored as 0.
  EXPECT_EQ(env.AirTemperature, 0);
  EXPECT_EQ(env.RangeHeatSteps, 2);
  EXPECT_EQ(env.RangeSpeedSteps, 7);

  // 40000 steps makes the store throw OxError.
  page.heatSteps = "40000";
  page.speedSteps = "9";
  EXPECT_THROW(ox::StoreEnvironmentPage(page, loaded, env), ox::OxError);
  EXPECT_EQ(env.RangeSpeedSteps, 7);  // stored after the failing field: untouched
}

// Letters typed as the mass flow store 0; the renamed circuit takes its new name.
TEST_F(PagesTest, CircuitLettersAsFlowStoreZero) {
  ox::CEngineCircuit circuit;
  circuit.SetName("Water Circuit");
  circuit.MassFlowPrimary = 2;
  circuit.HeatRejection = 75;
  ox::CircuitPage page = ox::LoadCircuitPage(circuit);
  EXPECT_EQ(page.massFlow, "2");
  EXPECT_EQ(page.heatRejection, "75");
  const ox::CircuitPage loaded = page;
  page.name = "Coolant";
  page.massFlow = "lots";
  ox::StoreCircuitPage(page, loaded, circuit);
  EXPECT_EQ(circuit.Name(), "Coolant");
  EXPECT_EQ(circuit.MassFlowPrimary, 0);
}

TEST_F(PagesTest, OperatingPointsOfTheEnvironmentPage) {
  ox::CEnvironment env;
  // The second point's speed has more digits than the page shows, which the later check of the
  // untouched row relies on.
  env.OperatingPoints = {{"Towing", 25, 100, 45}, {"Top speed", 70.123456789, 100, 35}};
  ox::EnvironmentPage page = ox::LoadEnvironmentPage(env);
  ASSERT_EQ(page.operatingPoints.size(), 2u);
  EXPECT_EQ(page.operatingPoints[0], (ox::OperatingPointRow{"Towing", "25", "100", "45"}));
  const ox::EnvironmentPage loaded = page;
  // Storing the page against its own copy changes nothing, so the store returns false.
  EXPECT_FALSE(ox::StoreEnvironmentPage(page, loaded, env));
  // A row edited stores what was typed; a row left as shown keeps its own numbers; an
  // empty row is dropped; a new row is added.
  page.operatingPoints[0][3] = "48";
  page.operatingPoints.push_back({"", " ", "", ""});
  page.operatingPoints.push_back({"Motorway", "40", "60", "30"});
  EXPECT_TRUE(ox::StoreEnvironmentPage(page, loaded, env));
  ASSERT_EQ(env.OperatingPoints.size(), 3u);
  EXPECT_EQ(env.OperatingPoints[0], (ox::OperatingPoint{"Towing", 25, 100, 48}));
  EXPECT_EQ(env.OperatingPoints[1].AirSpeed, 70.123456789);
  EXPECT_EQ(env.OperatingPoints[2], (ox::OperatingPoint{"Motorway", 40, 60, 30}));
  // Removing every row removes every point.
  ox::EnvironmentPage removed = ox::LoadEnvironmentPage(env);
  const ox::EnvironmentPage before = removed;
  removed.operatingPoints.clear();
  EXPECT_TRUE(ox::StoreEnvironmentPage(removed, before, env));
  EXPECT_TRUE(env.OperatingPoints.empty());
}

TEST_F(PagesTest, CircuitCoolantLimitEmptyMeansNone) {
  ox::CEngineCircuit circuit;
  // A circuit without a coolant limit shows an empty field.
  EXPECT_EQ(ox::LoadCircuitPage(circuit).coolantLimit, "");
  struct Case {
    std::string typed;
    std::optional<double> stored;
    bool changed;
  } cases[] = {{"105", 105, true}, {"", std::nullopt, false}, {"  ", std::nullopt, false}, {"110.5", 110.5, true}};
  for (const Case& c : cases) {
    ox::CEngineCircuit edited;
    ox::CircuitPage page = ox::LoadCircuitPage(edited);
    const ox::CircuitPage loaded = page;
    page.coolantLimit = c.typed;
    EXPECT_EQ(ox::StoreCircuitPage(page, loaded, edited), c.changed) << c.typed;
    EXPECT_EQ(edited.CoolantLimit, c.stored) << c.typed;
  }
  // Emptying the field of a circuit with a limit takes the limit away.
  circuit.CoolantLimit = 105;
  ox::CircuitPage page = ox::LoadCircuitPage(circuit);
  EXPECT_EQ(page.coolantLimit, "105");
  const ox::CircuitPage loaded = page;
  page.coolantLimit = "";
  EXPECT_TRUE(ox::StoreCircuitPage(page, loaded, circuit));
  EXPECT_FALSE(circuit.CoolantLimit);
}

// Loading rounds the angle to a whole number, so 12.6 shows "13". The matrix sizes show in
// millimetres, and the face area is 0.6 x 0.3 = 0.18. With pascals chosen, the pressures show to
// one decimal place.
TEST_F(PagesTest, DuctedPageShowsMillimetresAndStoresMetres) {
  ox::CDuctedHeatExchanger dhe;
  dhe.SetName("Radiator");
  dhe.SetAngle(12.6);
  dhe.SetMatrixWidth(0.6);
  dhe.SetMatrixHeight(0.3);
  dhe.SetVKQFilenameCar("RAD");
  dhe.SetModelVKQFilename("FLAT");
  dhe.SetModelAirSpeed(20);
  dhe.SetModelAirTemperature(15);
  dhe.SetModelPressureFront(490);
  dhe.SetModelPressureBack(24.5);
  dhe.SetModelPressureFrontBlanked(700);
  ox::DuctedPage page = ox::LoadDuctedPage(dhe, true, entries);
  EXPECT_EQ(page.angle, "13");
  EXPECT_EQ(page.width, "600");
  EXPECT_EQ(page.height, "300");
  EXPECT_EQ(page.faceArea, "0.1800");
  EXPECT_EQ(page.carFile, "RAD");
  EXPECT_EQ(page.modelFile, "FLAT");
  EXPECT_EQ(page.pressureFront, "490.0");
  EXPECT_EQ(page.pressureBack, "24.5");
  EXPECT_EQ(page.pressureFrontBlanked, "700.0");

  const ox::DuctedPage loaded = page;
  page.width = "500";
  page.height = "400";
  page.modelFile = "RAD";
  page.pressureBack = "30";
  // The new width and height are stored in metres, and the area follows: 0.5 x 0.4 = 0.2. Choosing
  // "RAD" as the model file rereads the pressure table from that file.
  ox::StoreDuctedPage(page, loaded, dhe, true);
  EXPECT_DOUBLE_EQ(dhe.MatrixWidth(), 0.5);
  EXPECT_DOUBLE_EQ(dhe.MatrixHeight(), 0.4);
  EXPECT_DOUBLE_EQ(dhe.MatrixArea(), 0.2);
  EXPECT_EQ(ox::LoadDuctedPage(dhe, true, entries).faceArea, "0.2000");
  EXPECT_EQ(dhe.ModelVKQFilename(), "RAD");
  EXPECT_EQ(dhe.PressureTable().Rows(), oxtest::kRadiatorLoss.Rows() + 1);
  EXPECT_EQ(dhe.ModelPressureBack(), 30);
  EXPECT_EQ(dhe.Angle(), 12.6);  // shown as "13" but not edited: kept to the last digit
}

// In coefficient mode, q comes from the model air speed 20 and temperature 15, which gives 245. So
// 490 shows "2.000", 24.5 shows "0.100" and 700 shows 700 / 245 = "2.857".
TEST_F(PagesTest, CoefficientModeGoesThroughTheTypedTunnelConditions) {
  ox::CDuctedHeatExchanger dhe;
  dhe.SetModelAirSpeed(20);
  dhe.SetModelAirTemperature(15);
  dhe.SetModelPressureFront(490);
  dhe.SetModelPressureBack(24.5);
  dhe.SetModelPressureFrontBlanked(700);
  ox::DuctedPage page = ox::LoadDuctedPage(dhe, false, entries);
  EXPECT_EQ(page.pressureFront, "2.000");
  EXPECT_EQ(page.pressureBack, "0.100");
  EXPECT_EQ(page.pressureFrontBlanked, "2.857");

  // Coefficients typed at a doubled tunnel velocity are four times the pascals.
  ox::DuctedPage typed = page;
  typed.tunnelVelocity = "40";
  typed.pressureFront = "1";
  // With the tunnel velocity typed as 40, q becomes 0.5 x 1.225 x 40^2 = 980. The typed front
  // coefficient of 1 then stores about 980 Pa.
  ox::StoreDuctedPage(typed, page, dhe, false);
  EXPECT_DOUBLE_EQ(dhe.ModelPressureFront(), ox::DynamicPressureOf(15, 40));
  EXPECT_NEAR(dhe.ModelPressureFront(), 4 * 245.0, 1e-3);
  // The pressures not typed stay in pascals as measured.
  EXPECT_EQ(dhe.ModelPressureFrontBlanked(), 700);
  EXPECT_EQ(dhe.ModelPressureBack(), 24.5);

  // With no tunnel velocity no coefficient can be formed: "0" shown, pascals kept.
  dhe.SetModelAirSpeed(0);
  dhe.SetModelPressureFront(490);
  dhe.SetModelPressureBack(24.5);
  dhe.SetModelPressureFrontBlanked(700);
  page = ox::LoadDuctedPage(dhe, false, entries);
  EXPECT_EQ(page.pressureFront, "0");
  EXPECT_EQ(page.pressureBack, "0");
  EXPECT_EQ(page.pressureFrontBlanked, "0");
  typed = page;
  // With the tunnel velocity at 0, the coefficient 3 cannot become pascals, so no pressure is
  // stored.
  typed.pressureFront = "3";
  ox::StoreDuctedPage(typed, page, dhe, false);
  EXPECT_EQ(dhe.ModelPressureFront(), 490);
  EXPECT_EQ(dhe.ModelPressureBack(), 24.5);
  EXPECT_EQ(dhe.ModelPressureFrontBlanked(), 700);
}

// The car file "RAD" is on the list, but the model file "GONE" is not.
TEST_F(PagesTest, AFileNameWithoutAnEntryIsKeptUnlessAnotherEntryIsChosen) {
  ox::CDuctedHeatExchanger dhe;
  dhe.SetVKQFilenameCar("RAD");
  Fake().Reset();
  dhe.SetModelVKQFilename("GONE");  // not in the folder: reported once, when set
  EXPECT_EQ(Fake().messages.size(), 1u);
  const ox::DuctedPage loaded = ox::LoadDuctedPage(dhe, true, entries);
  // The page shows the unlisted name with " (missing)" appended.
  EXPECT_EQ(loaded.modelFile, "GONE (missing)");
  Fake().Reset();
  // The untouched page stores neither file name again, so "GONE" stays and no message is raised.
  ox::StoreDuctedPage(loaded, loaded, dhe, true);
  EXPECT_EQ(dhe.ModelVKQFilename(), "GONE");
  EXPECT_EQ(dhe.VKQFilenameCar(), "RAD");
  EXPECT_TRUE(Fake().messages.empty());

  ox::DuctedPage chosen = loaded;
  // Choosing " none" for the car file stores it and leaves the heat transfer table empty, with no
  // message.
  chosen.carFile = " none";
  ox::StoreDuctedPage(chosen, loaded, dhe, true);
  EXPECT_EQ(dhe.VKQFilenameCar(), " none");
  EXPECT_TRUE(dhe.HeatTransferTable().Empty());
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(PagesTest, IntercoolerFluidOptions) {
  ox::CIntercooledHeatExchanger ihe;  // takes oil
  ihe.SetMatrixWidth(0.25);
  ihe.SetMatrixHeight(0.2);
  ihe.SetVKQFilename("IC");
  ihe.SetMassFlowSecondary(0.5);
  // The page shows the secondary coolant type as its option value, the face area as 0.25 x 0.2 =
  // 0.05, and the secondary mass flow.
  ox::IntercooledPage page = ox::LoadIntercooledPage(ihe, entries);
  EXPECT_EQ(page.coolant, ox::kCoolantOil);
  EXPECT_EQ(page.faceArea, "0.0500");
  EXPECT_EQ(page.file, "IC");
  EXPECT_EQ(page.massFlow, "0.5");
  const ox::IntercooledPage loaded = page;
  page.coolant = ox::kCoolantWater;
  ox::StoreIntercooledPage(page, loaded, ihe);
  EXPECT_EQ(ihe.CoolantTypeSecondary(), ox::kCoolantWater);
  // A coolant of 0 matches neither option, so the stored type stays water. In the other direction,
  // a stored type 7 that is neither option shows as 0.
  page.coolant = 0;  // neither option: not stored
  ox::StoreIntercooledPage(page, loaded, ihe);
  EXPECT_EQ(ihe.CoolantTypeSecondary(), ox::kCoolantWater);
  ihe.SetCoolantTypeSecondary(7);
  EXPECT_EQ(ox::LoadIntercooledPage(ihe, entries).coolant, 0);
}

TEST_F(PagesTest, AnEngineBlockKeepsItsNameAndDescriptionButNotItsHeatRejection) {
  ox::CHeatSource engine;
  engine.SetIsEngine(true);
  engine.SetName("Engine Block 1");
  engine.SetDescription("V8");
  engine.SetHeatRejection(60);
  ox::HeatSourcePage page = ox::LoadHeatSourcePage(engine);
  // For an engine block the page's heat rejection is disabled. Name and description edits are
  // stored, but the typed "1" is not, so 60 stays.
  EXPECT_FALSE(page.enabled);
  EXPECT_EQ(page.description, "V8");
  const ox::HeatSourcePage loadedEngine = page;
  page.name = "Engine";
  page.description = "V8, water jacket";
  page.heatRejection = "1";
  ox::StoreHeatSourcePage(page, loadedEngine, engine);
  EXPECT_EQ(engine.Name(), "Engine");
  EXPECT_EQ(engine.Description(), "V8, water jacket");
  EXPECT_EQ(engine.HeatRejection(), 60);

  ox::CHeatSource source;
  page = ox::LoadHeatSourcePage(source);
  // An ordinary heat source has the field enabled, and its typed 12.5 is stored.
  EXPECT_TRUE(page.enabled);
  const ox::HeatSourcePage loaded = page;
  page.name = "Brakes";
  page.heatRejection = "12.5";
  ox::StoreHeatSourcePage(page, loaded, source);
  EXPECT_EQ(source.Name(), "Brakes");
  EXPECT_EQ(source.HeatRejection(), 12.5);
}

// Every kind of page, loaded and stored untouched, in pascals and as coefficients, leaves
// every stored value as it was to the last bit, though the shown formats round (the
// angle 12.5 shows "13", 700 Pa at q from 40 m/s and 20 deg C shows "0.700"-ish). An
// edited field stores the number typed, a coefficient times q at full precision.
TEST_F(PagesTest, UntouchedPagesOfEveryKindStoreNothingAndEditedFieldsStoreWhatWasTyped) {
  // Each value below has more digits than its page shows. That way, any untouched field that got
  // stored through its shown text would change the written file.
  auto doc = ox::CCoolingSystem::MakeDefault();
  ox::CEnvironment& env = doc->Environment();
  env.AirTemperature = 25.123456789;
  env.AirSpeedMax = 44.44444444444;
  env.AirSpeedMinPC = 33.333333333333;
  env.HeatRejectionMinPC = 61.0000000001;
  ox::CEngineCircuit& water = doc->Circuit("Water Circuit");
  water.SetDescription("loop");
  water.HeatRejection = 75.00000000003;
  water.MassFlowPrimary = 2.0000000000001;
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  doc->AddHex("Water Circuit", std::move(engine));
  auto duct = std::make_unique<ox::CDuctedHeatExchanger>();
  ox::CDuctedHeatExchanger* radiator = duct.get();
  radiator->SetAngle(12.5);
  radiator->SetMatrixWidth(0.41256789);
  radiator->SetMatrixHeight(0.3000000000007);
  radiator->SetVKQFilenameCar("rad");  // the list holds "RAD": shown so, name kept
  radiator->SetModelVKQFilename("FLAT");
  radiator->SetModelAirSpeed(40);
  radiator->SetModelAirTemperature(20);
  radiator->SetModelPressureFront(700);
  radiator->SetModelPressureBack(100);
  radiator->SetModelPressureFrontBlanked(900);
  // In the duct of an exchanger the document does not hold: kept as it stands.
  radiator->SetInDuctOf("Oil Circuit:Gone");
  doc->AddHex("Water Circuit", std::move(duct));
  auto source = std::make_unique<ox::CHeatSource>();
  source->SetHeatRejection(12.345678901234);
  doc->AddHex("Oil Circuit", std::move(source));
  auto cooler = std::make_unique<ox::CIntercooledHeatExchanger>();
  cooler->SetMatrixWidth(0.2500000001);
  cooler->SetMatrixHeight(0.19999999);
  cooler->SetVKQFilename("IC");
  cooler->SetMassFlowSecondary(0.4999999999);
  cooler->SetHeatRejection(7.77777777777);
  doc->AddHex("Oil Circuit", std::move(cooler));
  doc->Build();
  const std::string before = dir.File("before.csy");
  // The document is written once before any page is touched; the bytes written after the loop must
  // equal these.
  doc->WriteData(before);

  ox::SystemOutline outline;
  outline.Build(*doc);
  for (bool isPascals : {true, false}) {
    SCOPED_TRACE(isPascals ? "pascals" : "coefficients");
    // Every outline node is visited, its page is loaded, and the page is stored against an
    // identical copy of itself; each store must report no change.
    for (int node = 1; node <= outline.Count(); ++node) {
      SCOPED_TRACE(node);
      const ox::EditTarget target = outline.Target(*doc, node);
      bool changed = true;
      switch (ox::PageOf(target)) {
        case ox::kPageEnvironment: {
          const auto page = ox::LoadEnvironmentPage(*target.environment);
          changed = ox::StoreEnvironmentPage(page, page, *target.environment);
          break;
        }
        case ox::kPageCircuit: {
          const auto page = ox::LoadCircuitPage(*target.circuit);
          changed = ox::StoreCircuitPage(page, page, *target.circuit);
          break;
        }
        case ox::kPageDucted: {
          auto& dhe = dynamic_cast<ox::CDuctedHeatExchanger&>(*target.element);
          const auto page = ox::LoadDuctedPage(dhe, isPascals, entries);
          EXPECT_EQ(page.angle, "13");
          EXPECT_EQ(page.carFile, "RAD");
          changed = ox::StoreDuctedPage(page, page, dhe, isPascals);
          break;
        }
        case ox::kPageIntercooled: {
          auto& ihe = dynamic_cast<ox::CIntercooledHeatExchanger&>(*target.element);
          const auto page = ox::LoadIntercooledPage(ihe, entries);
          changed = ox::StoreIntercooledPage(page, page, ihe);
          break;
        }
        case ox::kPageHeatSource: {
          auto& hs = dynamic_cast<ox::CHeatSource&>(*target.element);
          const auto page = ox::LoadHeatSourcePage(hs);
          changed = ox::StoreHeatSourcePage(page, page, hs);
          break;
        }
        default:
          ADD_FAILURE() << "no page";
      }
      EXPECT_FALSE(changed);
    }
    // The document is built again before writing, as it was before the first write.
    doc->Build();
    const std::string after = dir.File("after.csy");
    doc->WriteData(after);
    EXPECT_EQ(oxtest::ReadAll(after), oxtest::ReadAll(before));
  }

  // Only the width edited: the width is the number typed, everything else as it was.
  ox::DuctedPage loaded = ox::LoadDuctedPage(*radiator, false, entries);
  ox::DuctedPage page = loaded;
  page.width = "512.25";
  EXPECT_TRUE(ox::StoreDuctedPage(page, loaded, *radiator, false));
  EXPECT_EQ(radiator->MatrixWidth(), 0.51225);
  EXPECT_EQ(radiator->Angle(), 12.5);
  EXPECT_EQ(radiator->ModelPressureFront(), 700);
  EXPECT_EQ(radiator->ModelPressureBack(), 100);
  EXPECT_EQ(radiator->ModelPressureFrontBlanked(), 900);
  // The car file field was not edited, so the name keeps its own letter case, "rad", even though
  // the list shows "RAD".
  EXPECT_EQ(radiator->VKQFilenameCar(), "rad");

  // A coefficient typed becomes pascals through q at full precision; the angle typed
  // again as it was shown is stored as typed.
  loaded = ox::LoadDuctedPage(*radiator, false, entries);
  page = loaded;
  page.pressureBack = "0.1234567";
  // TypedAgain makes the store treat the angle as typed although its text "13" is unchanged, so 13
  // is stored in place of 12.5.
  ox::TypedAgain(loaded.angle, page.angle);
  EXPECT_TRUE(ox::StoreDuctedPage(page, loaded, *radiator, false));
  // The coefficient is multiplied by q from the model's 20 deg C and 40 m/s, with no rounding in
  // between.
  EXPECT_EQ(radiator->ModelPressureBack(), 0.1234567 * ox::DynamicPressureOf(20, 40));
  EXPECT_EQ(radiator->Angle(), 13);
  EXPECT_EQ(radiator->ModelPressureFront(), 700);
}

// ---------------------------------------------------------------------------------------
// Outline and the editing commands

// Nodes: 1 Environment, 2 Water Circuit, 3 Engine, 4 Radiator, 5 Oil Circuit, 6 Cooler.
std::unique_ptr<ox::CCoolingSystem> TwoCircuits() {
  auto doc = ox::CCoolingSystem::MakeDefault();
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  engine->SetName("Engine");
  doc->AddHex("Water Circuit", std::move(engine));
  auto radiator = std::make_unique<ox::CDuctedHeatExchanger>();
  radiator->SetName("Radiator");
  doc->AddHex("Water Circuit", std::move(radiator));
  auto cooler = std::make_unique<ox::CDuctedHeatExchanger>();
  cooler->SetName("Cooler");
  doc->AddHex("Oil Circuit", std::move(cooler));
  return doc;
}

// The "In the duct of:" list: the own duct first, then every other ducted exchanger of
// both circuits by name and circuit (the exchanger itself and the heat sources left out),
// each stored as "<circuit key>:<element key>". A reference that finds no exchanger on
// the list is an entry of its own, named by the element it finds, or missing; the page
// keeps it until another entry is chosen.
TEST(DuctChoicesTest, EveryOtherDuctOfBothCircuitsAndAReferenceOffTheListKept) {
  // Water holds Engine, Radiator and Condenser, which is added here; oil holds Cooler.
  auto doc = TwoCircuits();
  auto& water = doc->Circuit("Water Circuit");
  auto& oil = doc->Circuit("Oil Circuit");
  auto& radiator = *water.Item(2).AsDucted();
  auto& cooler = *oil.Item(1).AsDucted();
  auto second = std::make_unique<ox::CDuctedHeatExchanger>();
  second->SetName("Condenser");
  // AddHex returns the element it added, so its key can be used for the reference.
  auto& condenser = *doc->AddHex("Water Circuit", std::move(second))->AsDucted();
  const std::string coolerRef = oil.Key() + ":" + cooler.Key();
  const std::string condenserRef = water.Key() + ":" + condenser.Key();
  using Choices = std::vector<ox::DuctChoice>;
  // For the radiator, Engine is left out because it is a heat source, and the radiator itself is
  // left out too. Each entry carries its shown text, the stored reference and the element's name.
  EXPECT_EQ(ox::DuctChoices(*doc, radiator), (Choices{{"(own duct)", "", ""},
                                                      {"Condenser (Water Circuit)", condenserRef, "Condenser"},
                                                      {"Cooler (Oil Circuit)", coolerRef, "Cooler"}}));
  EXPECT_EQ(ox::DuctChoices(*doc, cooler).size(), 3u);  // own, Radiator, Condenser

  const std::string engineRef = water.Key() + ":" + water.Item(1).Key();
  const std::string selfRef = water.Key() + ":" + radiator.Key();
  const struct {
    std::string stored;
    ox::DuctChoice last;
  } offTheList[] = {
      {"Oil Circuit:Gone", {"Oil Circuit:Gone (missing)", "Oil Circuit:Gone", "Oil Circuit:Gone (missing)"}},
      {engineRef, {"Engine (Water Circuit)", engineRef, "Engine"}},
      {selfRef, {"Radiator (Water Circuit)", selfRef, "Radiator"}},
  };
  // A stored reference that is not among the offered ducts adds a fourth entry at the end. A
  // reference to a missing element is named by the reference with " (missing)" appended. A
  // reference to the engine or to the radiator itself is named by that element.
  for (const auto& c : offTheList) {
    SCOPED_TRACE(c.stored);
    radiator.SetInDuctOf(c.stored);
    const Choices choices = ox::DuctChoices(*doc, radiator);
    ASSERT_EQ(choices.size(), 4u);
    EXPECT_EQ(choices.back(), c.last);
    // Untouched, the page keeps it; the reference it lists stays as it was stored.
    const ox::DuctedPage loaded = ox::LoadDuctedPage(radiator, true, {" none"});
    EXPECT_EQ(loaded.inDuctOf, c.stored);
    EXPECT_FALSE(ox::StoreDuctedPage(loaded, loaded, radiator, true));
    EXPECT_EQ(radiator.InDuctOf(), c.stored);
  }

  // Chosen: the reference stored; the own duct chosen: none.
  ox::DuctedPage loaded = ox::LoadDuctedPage(radiator, true, {" none"});
  ox::DuctedPage page = loaded;
  page.inDuctOf = coolerRef;
  EXPECT_TRUE(ox::StoreDuctedPage(page, loaded, radiator, true));
  EXPECT_EQ(radiator.InDuctOf(), coolerRef);
  // Once the cooler is chosen, it is one of the offered entries, so no fourth entry is added.
  EXPECT_EQ(ox::DuctChoices(*doc, radiator).size(), 3u);
  loaded = page;
  page.inDuctOf = "";
  EXPECT_TRUE(ox::StoreDuctedPage(page, loaded, radiator, true));
  EXPECT_EQ(radiator.InDuctOf(), "");
}

// Joins the node texts with commas and indents each child (element) node by two spaces.
std::string Texts(const ox::SystemOutline& outline) {
  std::string s;
  for (int i = 1; i <= outline.Count(); ++i) {
    if (i > 1) s += ",";
    if (outline.IsChildNode(i)) s += "  ";
    s += outline.Node(i).text;
  }
  return s;
}

// Nodes are numbered from 1. An element node has an empty key. CircuitNode gives the node of the
// circuit an element belongs to, and gives a circuit node itself. Position is an element's 1-based
// place within its circuit.
TEST(SystemOutlineTest, ItemsThenTheirElementsWithTargetsAndPages) {
  auto doc = TwoCircuits();
  ox::SystemOutline outline;
  outline.Build(*doc);
  EXPECT_EQ(Texts(outline), "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler");
  EXPECT_EQ(outline.Node(2).key, "Water Circuit");
  EXPECT_EQ(outline.Node(3).key, "");
  EXPECT_EQ(outline.CircuitNode(4), 2);
  EXPECT_EQ(outline.CircuitNode(5), 5);
  EXPECT_EQ(outline.Position(4), 2);
  EXPECT_EQ(outline.Position(6), 1);
  const int pages[] = {ox::kPageEnvironment, ox::kPageCircuit,  ox::kPageHeatSource,
                       ox::kPageDucted,      ox::kPageCircuit,  ox::kPageDucted};
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(ox::PageOf(outline.Target(*doc, i)), pages[i - 1]) << i;
  EXPECT_EQ(outline.Target(*doc, 6).element->Name(), "Cooler");
  EXPECT_EQ(outline.Target(*doc, 6).circuit->Key(), "Oil Circuit");
  // There are only six nodes, so asking for node 7 throws.
  EXPECT_THROW(outline.Node(7), ox::OxError);
  EXPECT_EQ(ox::PageOf({}), ox::kNoPage);

  // A renamed item and element show their names; the keys stay.
  doc->Circuit("Water Circuit").SetName("Coolant");
  doc->Circuit("Oil Circuit").Item(1).SetName("Oil radiator");
  // RefreshNames updates only the shown texts; node keys stay as they were.
  outline.RefreshNames(*doc);
  EXPECT_EQ(Texts(outline), "Environment,Coolant,  Engine,  Radiator,Oil Circuit,  Oil radiator");
  EXPECT_EQ(outline.Node(2).key, "Water Circuit");
}

TEST(SystemOutlineTest, SelectionAfterAddRemoveAndMove) {
  enum Op { Add, Remove, Up, Down };
  struct Case {
    const char* name;
    Op op;
    int selected;
    int kind;                  // Add only
    std::optional<int> after;  // node selected afterwards; nothing = beep
    bool moved;                // Up / Down only
    const char* outline;
  };
  // Each case starts from a fresh TwoCircuits document. An empty "after" means the command gave no
  // node to select. At either end of a circuit, MoveElement still returns an outcome, with the
  // selection unchanged and moved false.
  const Case cases[] = {
      {"add while an element is selected: end of its circuit", Add, 3, ox::kAddDucted, 5, false,
       "Environment,Water Circuit,  Engine,  Radiator,  Duct 2,Oil Circuit,  Cooler"},
      {"add to the oil circuit's node", Add, 5, ox::kAddIntercooled, 7, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler,  Intercooler 1"},
      {"add an engine block", Add, 6, ox::kAddEngineBlock, 7, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler,  Engine Block 1"},
      {"add a heat source", Add, 2, ox::kAddHeatSource, 5, false,
       "Environment,Water Circuit,  Engine,  Radiator,  Heat Source 1,Oil Circuit,  Cooler"},
      {"add nothing", Add, 3, ox::kAddNothing, std::nullopt, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"remove the first element: its circuit is selected", Remove, 3, 0, 2, false,
       "Environment,Water Circuit,  Radiator,Oil Circuit,  Cooler"},
      {"remove the second: the first is selected", Remove, 4, 0, 3, false,
       "Environment,Water Circuit,  Engine,Oil Circuit,  Cooler"},
      {"remove the oil circuit's only element", Remove, 6, 0, 5, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit"},
      {"remove a circuit: beep", Remove, 2, 0, std::nullopt, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"remove the environment: beep", Remove, 1, 0, std::nullopt, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"move the first element up: beep, nothing changes", Up, 3, 0, 3, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"move the last element down: beep", Down, 4, 0, 4, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"move the only element down: beep", Down, 6, 0, 6, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
      {"move the second up: the selection follows", Up, 4, 0, 3, true,
       "Environment,Water Circuit,  Radiator,  Engine,Oil Circuit,  Cooler"},
      {"move the first down: the selection follows", Down, 3, 0, 4, true,
       "Environment,Water Circuit,  Radiator,  Engine,Oil Circuit,  Cooler"},
      {"move a circuit: beep", Up, 5, 0, std::nullopt, false,
       "Environment,Water Circuit,  Engine,  Radiator,Oil Circuit,  Cooler"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto doc = TwoCircuits();
    ox::SystemOutline outline;
    outline.Build(*doc);
    std::optional<int> after;
    switch (c.op) {
      case Add:
        after = ox::AddElement(*doc, outline, c.selected, c.kind);
        break;
      case Remove:
        after = ox::RemoveElement(*doc, outline, c.selected);
        break;
      case Up:
      case Down:
        if (auto outcome = ox::MoveElement(*doc, outline, c.selected, c.op == Up)) {
          after = outcome->selected;
          EXPECT_EQ(outcome->moved, c.moved);
        }
        break;
    }
    EXPECT_EQ(after, c.after);
    EXPECT_EQ(Texts(outline), c.outline);
    // Any node selected afterwards must resolve to a target with a circuit.
    if (after) {
      EXPECT_NE(outline.Target(*doc, *after).circuit, nullptr);
    }
  }
}

TEST(SystemOutlineTest, ARenamedCircuitStillMovesAndAddsByItsKey) {
  auto doc = TwoCircuits();
  ox::SystemOutline outline;
  outline.Build(*doc);
  doc->Circuit("Water Circuit").SetName("Coolant");
  outline.RefreshNames(*doc);
  // The move and the add find the circuit by its key "Water Circuit", not by the new name
  // "Coolant".
  const auto outcome = ox::MoveElement(*doc, outline, 4, true);
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->moved);
  EXPECT_EQ(Texts(outline), "Environment,Coolant,  Radiator,  Engine,Oil Circuit,  Cooler");
  EXPECT_EQ(ox::AddElement(*doc, outline, 2, ox::kAddHeatSource), 5);
  EXPECT_EQ(doc->CountHex("Water Circuit"), 3);
}

TEST(SystemOutlineTest, AddingToTheEnvironmentFails) {
  auto doc = TwoCircuits();
  ox::SystemOutline outline;
  outline.Build(*doc);
  // The environment node has no circuit to add to, so AddElement throws and neither circuit gains
  // an element.
  EXPECT_THROW(ox::AddElement(*doc, outline, 1, ox::kAddHeatSource), ox::OxError);
  EXPECT_EQ(doc->CountHex("Water Circuit"), 2);
  EXPECT_EQ(doc->CountHex("Oil Circuit"), 1);
}

}  // namespace
