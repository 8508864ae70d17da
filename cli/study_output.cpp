/*
 * Writes a StudyTable three ways: indented JSON, long-form CSV or a tab-separated table. It also
 * writes one slice as JSON lines (a header line, then one compact line per variant) and merges
 * slice files back into a StudyTable. Header builds the JSON shared by full output and slice
 * headers. MergeStudyParts compares the parts' headers with the slice removed, so every part must
 * come from the same plan. Values that are not finite go out as JSON null and come back as NaN.
 */
#include "cli/study_output.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "cli/report.h"
#include "cli/results_export.h"

namespace ox::cli {

namespace {

using Json = nlohmann::ordered_json;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Json NumberOrNull(double value) { return std::isfinite(value) ? Json(value) : Json(nullptr); }
// Anything that is not a number, null included, reads back as NaN, so a missing value survives a
// write and merge.
double FromJson(const Json& value) { return value.is_number() ? value.get<double>() : kNaN; }

// The table's number as text: the shortest that reads back as the same double, "none"
// for no value.
std::string Number(double value) {
  std::string text;
  AppendNumber(text, value);
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text == "null" ? "none" : text;
}

// study.values, parameterUnits and parameters are indexed alike by parameter; each parameter
// carries the list of values it takes.
Json Header(const StudyTable& study) {
  Json parameters = Json::array();
  for (std::size_t p = 0; p < study.parameters.size(); ++p) {
    Json values = Json::array();
    for (double v : study.values[p]) values.push_back(NumberOrNull(v));
    parameters.push_back({{"name", study.parameters[p]}, {"unit", study.parameterUnits[p]}, {"values", values}});
  }
  Json outputs = Json::array();
  for (std::size_t o = 0; o < study.outputs.size(); ++o)
    outputs.push_back({{"name", study.outputs[o]}, {"unit", study.outputUnits[o]}});
  return {{"parameters", parameters}, {"outputs", outputs}};
}

// Parameters and outputs are objects keyed by name. ordered_json keeps them in study order, and
// MergeStudyParts relies on that order to read them back by position.
Json VariantJson(const StudyTable& study, const StudyVariant& v) {
  Json parameters = Json::object(), outputs = Json::object();
  for (std::size_t p = 0; p < study.parameters.size(); ++p) parameters[study.parameters[p]] = NumberOrNull(v.parameters[p]);
  for (std::size_t o = 0; o < study.outputs.size(); ++o) outputs[study.outputs[o]] = NumberOrNull(v.outputs[o]);
  return {{"index", v.index}, {"parameters", parameters}, {"outputs", outputs}, {"failed", v.failed}};
}

}  // namespace

void WriteStudy(std::ostream& out, const StudyTable& study, StudyFormat format) {
  if (format == StudyFormat::Json) {
    Json doc = Header(study);
    Json variants = Json::array();
    for (const StudyVariant& v : study.variants) variants.push_back(VariantJson(study, v));
    // The layout: parameters, variants; the outputs' units between them.
    doc["variants"] = std::move(variants);
    out << doc.dump(2) << "\n";
  } else if (format == StudyFormat::Csv) {
    // Long form: one line per variant and quantity.
    out << "variant,failed,kind,name,value,unit\n";
    auto line = [&out](const std::string& head, const char* kind, const std::string& name, double v,
                       const std::string& unit) {
      std::string value;
      AppendNumber(value, v);
      // A missing value is an empty field. Names and units go through CsvField so a comma in them
      // cannot shift the columns.
      out << head << kind << "," << CsvField(name) << "," << (value == "null" ? "" : value) << "," << CsvField(unit)
          << "\n";
    };
    for (const StudyVariant& v : study.variants) {
      const std::string head = std::to_string(v.index) + "," + (v.failed ? "true" : "false") + ",";
      for (std::size_t p = 0; p < study.parameters.size(); ++p)
        line(head, "parameter", study.parameters[p], v.parameters[p], study.parameterUnits[p]);
      for (std::size_t o = 0; o < study.outputs.size(); ++o)
        line(head, "output", study.outputs[o], v.outputs[o], study.outputUnits[o]);
    }
  } else {
    // A table: a line per variant, a column per parameter and output, tab-separated.
    auto label = [](const std::string& name, const std::string& unit) {
      // "name [unit]", or only the name when there is no unit.
      return unit.empty() ? name : name + " [" + unit + "]";
    };
    out << "variant";
    for (std::size_t p = 0; p < study.parameters.size(); ++p)
      out << "\t" << label(study.parameters[p], study.parameterUnits[p]);
    for (std::size_t o = 0; o < study.outputs.size(); ++o) out << "\t" << label(study.outputs[o], study.outputUnits[o]);
    out << "\n";
    for (const StudyVariant& v : study.variants) {
      out << v.index;
      // Values print through Number, so a missing one reads "none".
      for (double value : v.parameters) out << "\t" << Number(value);
      for (double value : v.outputs) out << "\t" << Number(value);
      // A failed variant gets one extra column; the others end after their outputs.
      if (v.failed) out << "\tfailed";
      out << "\n";
    }
  }
}

std::string StudyText(const StudyTable& study, StudyFormat format) {
  std::ostringstream out;
  WriteStudy(out, study, format);
  return out.str();
}

// variant_count is the whole study's count, while the lines hold only study.variants. Each line is
// a compact dump, so the merge can read one variant per line.
void WriteStudySlice(std::ostream& out, const StudyTable& study, long k, long n) {
  Json head = Header(study);
  head["variant_count"] = study.variantCount;
  head["slice"] = {k, n};
  out << head.dump() << "\n";
  for (const StudyVariant& v : study.variants) out << VariantJson(study, v).dump() << "\n";
}

// parts must hold at least one name, which Parse ensures. The header is checked part by part but
// turned into the table only after all parts are read.
StudyTable MergeStudyParts(const std::vector<std::string>& parts) {
  StudyTable study;
  Json header;
  std::optional<long> slices;
  std::set<long> seen;
  std::map<std::size_t, StudyVariant> variants;
  for (const std::string& part : parts) {
    std::ifstream in(part, std::ios::binary);
    if (!in) throw StudyMergeError("cannot read " + part);
    std::string line;
    if (!std::getline(in, line)) throw StudyMergeError(part + " is empty: not a part of a study");
    Json head;
    try {
      head = Json::parse(line);
    } catch (const std::exception&) {
      throw StudyMergeError(part + ": the first line is not a study's header");
    }
    if (!head.is_object() || !head.contains("slice") || !head.contains("variant_count"))
      throw StudyMergeError(part + ": the first line is not a study's header");
    // The header without its slice must equal the first part's, so parts of different plans or
    // with different variant counts are refused.
    Json same = head;
    const auto slice = head["slice"];
    same.erase("slice");
    if (header.is_null()) {
      header = same;
    } else if (same != header) {
      throw StudyMergeError(part + " is a part of another study than " + parts[0]);
    }
    if (!slice.is_array() || slice.size() != 2 || !slice[0].is_number_integer() || !slice[1].is_number_integer())
      throw StudyMergeError(part + ": the header's slice is not [K, N]");
    const long k = slice[0].get<long>(), n = slice[1].get<long>();
    // Every part must belong to the same N, and no K may come twice.
    if (slices && *slices != n) throw StudyMergeError(part + " is one of " + std::to_string(n) + " slices, not of " + std::to_string(*slices));
    slices = n;
    if (!seen.insert(k).second) throw StudyMergeError("slice " + std::to_string(k) + " is given twice");
    while (std::getline(in, line)) {
      // Blank lines, such as a trailing one, are skipped.
      if (line.empty()) continue;
      Json v;
      try {
        v = Json::parse(line);
      } catch (const std::exception&) {
        throw StudyMergeError(part + ": a line is not a variant");
      }
      if (!v.is_object() || !v.contains("index") || !v["index"].is_number_unsigned())
        throw StudyMergeError(part + ": a line is not a variant");
      StudyVariant variant;
      variant.index = v["index"].get<std::size_t>();
      // A variant without parameters or outputs gets no values here and is refused by the size
      // check below.
      for (const auto& [name, value] : v["parameters"].items()) variant.parameters.push_back(FromJson(value));
      for (const auto& [name, value] : v["outputs"].items()) variant.outputs.push_back(FromJson(value));
      variant.failed = v.value("failed", false);
      // An index may appear only once across all parts.
      if (!variants.emplace(variant.index, std::move(variant)).second)
        throw StudyMergeError("variant " + std::to_string(v["index"].get<std::size_t>()) + " is given twice");
    }
  }
  // Any missing or mistyped header field throws, and the error names the first part.
  try {
    for (const Json& p : header.at("parameters")) {
      study.parameters.push_back(p.at("name").get<std::string>());
      study.parameterUnits.push_back(p.at("unit").get<std::string>());
      std::vector<double> values;
      for (const Json& value : p.at("values")) values.push_back(FromJson(value));
      study.values.push_back(std::move(values));
    }
    for (const Json& o : header.at("outputs")) {
      study.outputs.push_back(o.at("name").get<std::string>());
      study.outputUnits.push_back(o.at("unit").get<std::string>());
    }
    study.variantCount = header.at("variant_count").get<std::size_t>();
  } catch (const std::exception&) {
    throw StudyMergeError(parts[0] + ": the header is not a study's");
  }
  // The number of distinct slices must equal N: with N = 4 and slices 0, 1 and 3 given, "1 of 4
  // slices are missing".
  if (static_cast<long>(seen.size()) != *slices)
    throw StudyMergeError(std::to_string(*slices - static_cast<long>(seen.size())) + " of " + std::to_string(*slices) +
                     " slices are missing");
  // Each index from 0 to variantCount-1 must be present with the header's sizes. The variants come
  // out in index order whatever order the parts were in.
  for (std::size_t i = 0; i < study.variantCount; ++i) {
    auto at = variants.find(i);
    if (at == variants.end()) throw StudyMergeError("variant " + std::to_string(i) + " is missing");
    if (at->second.parameters.size() != study.parameters.size() || at->second.outputs.size() != study.outputs.size())
      throw StudyMergeError("variant " + std::to_string(i) + " does not have the header's parameters and outputs");
    study.variants.push_back(std::move(at->second));
  }
  // Indices at or beyond variantCount were collected but never taken, which this catches.
  if (variants.size() != study.variantCount) throw StudyMergeError("the parts hold variants the study does not have");
  return study;
}


}  // namespace ox::cli
