#pragma once
// The rules of the System Properties editor, apart from its widgets: the outline of the
// document shown as a tree (one node per item, one per element under its circuit), the
// adding, removing and moving of elements with the node that is selected afterwards, and
// the five property pages as texts with their shown-as / stored-as conversions (matrix
// sizes in millimetres, model pressures in pascals or as pressure coefficients).
#include <cstdint>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace ox {

class CCoolingSystem;
class CDuctedHeatExchanger;
class CElement;
class CEngineCircuit;
class CEnvironment;
class CHeatSource;
class CIntercooledHeatExchanger;

// The pages, in the order of the editor's tabs.
inline constexpr int kPageEnvironment = 0;
inline constexpr int kPageCircuit = 1;
inline constexpr int kPageDucted = 2;
inline constexpr int kPageIntercooled = 3;
inline constexpr int kPageHeatSource = 4;
inline constexpr int kNoPage = -1;

// The kinds the add element dialog offers (0: nothing chosen).
inline constexpr int kAddNothing = 0;
inline constexpr int kAddHeatSource = 1;
inline constexpr int kAddEngineBlock = 2;
inline constexpr int kAddDucted = 3;
inline constexpr int kAddIntercooled = 4;

// Shown on an engine block's page beside its heat rejection, which its circuit shares out.
inline constexpr const char* kEngineBlockDescription = "Properties derived from coolant circuit";
inline constexpr const char* kNoEditableProperties = "No editable properties for this object";
inline constexpr const char* kNoMatrixEntry = " none";
inline constexpr const char* kMissingSuffix = " (missing)";

// ---------------------------------------------------------------------------------------
// Shown as / stored as

// A matrix size in metres as the editor shows it, in millimetres.
std::string MillimetresText(double metres);
// Millimetres typed (text that is no number counts as 0) as metres.
double MetresFromText(const std::string& millimetres);
// The face area of a matrix of the typed width and height in millimetres, in square
// metres formatted "0.0000".
std::string FaceAreaText(const std::string& widthMm, const std::string& heightMm);

// The wind tunnel's dynamic pressure q = 0.5 x air density(temperature) x velocity^2, in
// Pa, from the typed temperature (deg C) and velocity (m/s). 0 when it cannot be formed
// (an air temperature of -273 deg C, a value too large to compute).
double DynamicPressure(const std::string& tunnelTemperature, const std::string& tunnelVelocity);
// The same from the numbers themselves, at their full precision.
double DynamicPressureOf(double tunnelTemperature, double tunnelVelocity);
// A model pressure (Pa) as shown: in pascals "0.0"; as a coefficient of q "0.000", or
// "0" when q is 0 or less.
std::string PressureText(double pascals, bool isPascals, double q);
// The pascals to store for a typed pressure, or nothing when the property stays as it
// is (coefficients with q of 0 or less: no coefficient can be turned back into pascals).
std::optional<double> PressureFromText(const std::string& text, bool isPascals, double q);

// The entry of a matrix file list (" none" first, then file names) that shows an
// element's file name: the entry of that very name (letter case first kept, then
// ignored, as the data folder is searched); 0 (" none") for no name or " none"; -1 for a
// name the list does not hold.
int MatrixListEntry(const std::vector<std::string>& entries, const std::string& fileName);
// How a file that is not in the data folder is listed: "rad (missing)".
std::string MissingEntry(const std::string& fileName);
// The text a list shows for an element's file name: its entry, or MissingEntry.
std::string MatrixEntryText(const std::vector<std::string>& entries, const std::string& fileName);

// ---------------------------------------------------------------------------------------
// Pages: each field's text; loading fills them from the object. Storing writes back, in
// the editor's order, only the fields whose text differs from the page as it was loaded
// (`loaded`): the shown formats round ("0" for the angle, "0.000" for coefficients), so a
// field the user did not touch must leave the stored number as it is. An edited field
// stores the number typed. Each answers whether a stored value changed. A caller that
// knows a field was typed into although its text ended as it was shown marks it by making
// `loaded`'s text differ (see TypedAgain).

// Makes `loadedText` differ from `text` (a field typed into whose text is what loading
// showed: it is stored as typed).
void TypedAgain(std::string& loadedText, const std::string& text);

// An operating point's row of the environment page: name, car velocity (m/s), heat
// rejection (% of each circuit's) and air temperature (deg C) as typed.
using OperatingPointRow = std::array<std::string, 4>;

struct EnvironmentPage {
  std::string name, description, airTemperature, carVelocity, speedMinPC, speedSteps, heatMinPC, heatSteps;
  std::vector<OperatingPointRow> operatingPoints;
};
EnvironmentPage LoadEnvironmentPage(const CEnvironment& env);
// Raises OxError (overflow) for a step count beyond a 16-bit integer; the fields before
// it are stored by then.
bool StoreEnvironmentPage(const EnvironmentPage& page, const EnvironmentPage& loaded, CEnvironment& env);

struct CircuitPage {
  std::string name, description, heatRejection, massFlow;
  std::string coolantLimit;  // deg C; empty for no limit
};
CircuitPage LoadCircuitPage(const CEngineCircuit& circuit);
bool StoreCircuitPage(const CircuitPage& page, const CircuitPage& loaded, CEngineCircuit& circuit);

struct DuctedPage {
  std::string name, description, angle, height, width, faceArea;
  std::string carFile, modelFile;  // the list entries' texts
  std::string tunnelVelocity, tunnelTemperature, pressureFront, pressureBack, pressureFrontBlanked;
  // The duct's fan: hasFan false for none. The curve a row per point as typed (flow m3/s,
  // pressure rise Pa); mode as DuctFan's (0 off, 1 always on, 2 on below the switch speed).
  bool hasFan = false;
  std::vector<std::array<std::string, 2>> fanCurve;
  std::string fanEfficiency, fanSwitchSpeed;
  int fanMode = 0;
  // The exchanger in whose duct this one sits, as the element stores it ("<circuit
  // key>:<element key>"); "" for a duct of its own.
  std::string inDuctOf;
};
// entries: the list both file boxes hold (a file not in it shows as MissingEntry).
DuctedPage LoadDuctedPage(const CDuctedHeatExchanger& dhe, bool isPascals, const std::vector<std::string>& entries);
// The fan is stored as a whole when any of its fields changed: rows with both cells empty
// are left out, and a cell that is no number is stored as not a number, which the
// element's validation names.
// A file box whose text still is what loading put there leaves the element's file name
// (and its tables) alone; a missing file's entry never replaces the name. Coefficients
// typed are turned into pascals with q of the tunnel conditions as they will be stored
// (typed, or the element's own at full precision).
bool StoreDuctedPage(const DuctedPage& page, const DuctedPage& loaded, CDuctedHeatExchanger& dhe, bool isPascals);

// The "In the duct of:" list of a ducted exchanger's page.
inline constexpr const char* kOwnDuctEntry = "(own duct)";
struct DuctChoice {
  std::string text;  // as listed: kOwnDuctEntry, or "<element name> (<circuit name>)"
  std::string ref;   // as stored: "" for the own duct, else "<circuit key>:<element key>"
  std::string name;  // the front exchanger as the page names it: its element name
  bool operator==(const DuctChoice&) const = default;
};
// The exchanger's own duct first, then every other ducted heat exchanger of the
// document's circuits in document order. A stored reference that names none of them (an
// exchanger removed, the element itself, an element without a duct) is listed last as
// an entry of its own, so that the page keeps it as it stands: by the element's name
// where the reference finds one, else as MissingEntry of the reference.
std::vector<DuctChoice> DuctChoices(CCoolingSystem& doc, const CDuctedHeatExchanger& dhe);

struct IntercooledPage {
  std::string name, description, heatRejection, height, width, faceArea, file, massFlow;
  int coolant = 0;  // 1 water, 2 oil; 0 neither option (loading: leave the options as they are)
};
IntercooledPage LoadIntercooledPage(const CIntercooledHeatExchanger& ihe, const std::vector<std::string>& entries);
bool StoreIntercooledPage(const IntercooledPage& page, const IntercooledPage& loaded, CIntercooledHeatExchanger& ihe);

struct HeatSourcePage {
  std::string name, description, heatRejection;
  // false for an engine block: its heat rejection comes from its circuit (its name and
  // description are its own).
  bool enabled = true;
};
HeatSourcePage LoadHeatSourcePage(const CHeatSource& source);
// Stores an engine block's name and description only.
bool StoreHeatSourcePage(const HeatSourcePage& page, const HeatSourcePage& loaded, CHeatSource& source);

// ---------------------------------------------------------------------------------------
// The outline of a document

// What a node stands for: the environment, a circuit, or an element of a circuit.
struct EditTarget {
  CEnvironment* environment = nullptr;
  CEngineCircuit* circuit = nullptr;  // the circuit, or the element's circuit
  CElement* element = nullptr;
};
// The page of a target: environment 0, circuit 1, ducted 2, intercooled 3, heat source 4;
// kNoPage for anything else.
int PageOf(const EditTarget& target);

struct OutlineNode {
  std::string text;  // the item's or element's Name
  std::string key;   // the item's Key; empty for an element
  int parent = 0;    // an element's circuit node (1-based); 0 for an item
};

// Nodes are numbered from 1 in document order: each item, and after a circuit its
// elements in circuit order. An element is found by its circuit's key and its position,
// the node's index less its circuit node's index, so a renamed circuit is still found.
class SystemOutline {
 public:
  void Build(CCoolingSystem& doc);
  // Sets every node's text again from the names, walking the document in node order.
  void RefreshNames(CCoolingSystem& doc);
  int Count() const { return static_cast<int>(nodes_.size()); }
  const OutlineNode& Node(int index) const;  // 1-based; raises a subscript error outside
  bool IsChildNode(int index) const { return Node(index).parent != 0; }
  // The circuit node of an element node, the node itself otherwise.
  int CircuitNode(int index) const;
  // An element node's position in its circuit (1-based); 0 for an item's node.
  int Position(int index) const;
  // Raises OxError when the node's item or element is missing.
  EditTarget Target(CCoolingSystem& doc, int index) const;

 private:
  std::vector<OutlineNode> nodes_;
};

// The editing commands on a document and its outline. Each rebuilds the outline and
// answers the node to select afterwards.

// Adds a new element of the kind (kAddHeatSource..kAddIntercooled) at the end of the
// selected circuit or of the selected element's circuit, named and keyed by the circuit;
// answers the new element's node, or nothing when the kind is kAddNothing (or no kind).
// Raises OxError when the node is no circuit or element.
std::optional<int> AddElement(CCoolingSystem& doc, SystemOutline& outline, int selected, int kind);
// Removes the selected element; answers the node before it (its predecessor, or its
// circuit's node for the first element), or nothing (a beep) when the node is no element.
std::optional<int> RemoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected);

struct MoveOutcome {
  bool moved = false;  // false: the element could not move that way (a beep)
  int selected = 0;    // the node that follows the element, or the one selected before
};
// Moves the selected element one place up or down in its circuit; nothing (a beep) when
// the node is no element.
std::optional<MoveOutcome> MoveElement(CCoolingSystem& doc, SystemOutline& outline, int selected, bool up);

}  // namespace ox
