#pragma once
// The numeric inputs of a document, each named by a path and a property: the path of the
// item ("Environment", "Water Circuit", "Water Circuit/Left Radiator") and the property's
// name ("AirTemperature", "MassFlowPrimary", "MatrixWidth"), joined by "/":
//
//   Environment/AirTemperature
//   Environment/Top speed on a 35 deg C day/AirTemperature   (an operating point)
//   Water Circuit/CoolantLimit
//   Water Circuit/Left Radiator/MatrixWidth
//
// A name that holds "/", "\" or "@" is written with a "\" before each of them, so that
// "Inlet/Outlet" becomes "Inlet\/Outlet"; the path of such a name is found again by that.
// ("@" ends the path of an output, model/study.h.)
// Elements are named by their names; where two elements of a circuit share a name, by
// their keys ("Duct 2") instead.
//
// A ducted exchanger's "InDuctOf" says whose duct it sits in as a number: 0 its own, k the
// k-th of the other ducted exchangers of the document, counted in the document's order
// (circuits as listed, each circuit's elements in loop order). It is listed only for an
// exchanger that sits in another's duct, and found by its path for any ducted exchanger
// when the document has another.
//
// Goal seek and studies set these and solve the document again.
#include <string>
#include <vector>

namespace ox {

class CCoolingSystem;

struct ParameterInfo {
  std::string path;   // as above
  std::string unit;   // "deg C", "m", ... ; "" for a count or a ratio without unit
  double value = 0;
};

// Every numeric input of the document, in the document's order: the environment's, then
// per circuit its own and its elements' in their order. An engine block's heat rejection
// is left out (the circuit shares its own among the engine blocks), and so are values
// that a circuit pushes into its elements (mass flow, air speed, inlet temperatures).
std::vector<ParameterInfo> ListParameters(CCoolingSystem& doc);

// The value and the unit of one parameter; OxError (err::InvalidArgument) naming the path
// when the document has no such parameter.
ParameterInfo GetParameter(CCoolingSystem& doc, const std::string& path);
// Sets one parameter (the document is not solved again: Refresh does that). A count
// (the range step counts) takes the nearest whole number. OxError as GetParameter.
void SetParameter(CCoolingSystem& doc, const std::string& path, double value);

// A name as one part of a path: "\", "/" and "@" each get a "\" before them.
std::string EscapePathPart(const std::string& name);
// A path split at the "/" that are not escaped, each part unescaped.
std::vector<std::string> SplitPath(const std::string& path);

}  // namespace ox
