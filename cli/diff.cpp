/*
 * Compares two cooling system files on the command line. It parses its own options, reads and
 * solves both documents under one RunScope with in-memory settings, then matches circuits and
 * elements by name and channels by key. The JSON tree and the text report are built together in
 * one pass, and names found in only one file are collected. It returns 2 for a bad command line, 1
 * when a file cannot be read or the output fails, 4 when either solve failed, and 0 otherwise.
 */
#include "cli/diff.h"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <ostream>

#include "app/comparison.h"
#include "cli/cli.h"
#include "cli/report.h"
#include "cli/session.h"
#include "model/cooling_system.h"
#include "numerics/error.h"

namespace ox::cli {

namespace {

using Json = nlohmann::ordered_json;

// failed is set when Refresh returns false or throws; that document is still compared.
struct Solved {
  std::unique_ptr<CCoolingSystem> doc;
  bool failed = false;
};

Json NumberOrNull(std::optional<double> value) {
  return value && std::isfinite(*value) ? Json(*value) : Json(nullptr);
}

std::string Text(std::optional<double> value) {
  if (!value || !std::isfinite(*value)) return "none";
  std::string text;
  AppendNumber(text, *value);
  // Drops the ".0" that AppendNumber adds to whole numbers, so 12 prints as "12"; a missing or
  // non-finite value prints as "none".
  if (text.size() > 2 && text.compare(text.size() - 2, 2, ".0") == 0) text.resize(text.size() - 2);
  return text;
}

}  // namespace

int RunDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  SolveOptions options;
  std::vector<std::string> files;
  bool json = false;
  try {
    // Starts at 1 to skip the word "diff".
    for (std::size_t i = 1; i < args.size(); ++i) {
      const std::string& arg = args[i];
      if (arg == "--json") {
        json = true;
      } else if (arg == "--data-path" || arg.rfind("--data-path=", 0) == 0) {
        if (arg == "--data-path" && i + 1 >= args.size()) throw UsageError("--data-path needs a value");
        // The value after "--data-path=" starts at offset 12, the length of that prefix.
        options.dataPath = arg == "--data-path" ? args[++i] : arg.substr(12);
        if (options.dataPath->empty()) throw UsageError("--data-path needs a folder");
      } else if (arg.size() > 1 && arg[0] == '-') {
        throw UsageError("unknown option " + arg);
      } else {
        files.push_back(arg);
      }
    }
    if (files.size() != 2) throw UsageError("diff needs two cooling system files");
  } catch (const UsageError& e) {
    err << "oxtavel-cli: " << e.what() << "\n\n" << UsageText();
    return kExitUsage;
  }

  // In JSON mode messages are not echoed, so nothing is written to err for them. The progress line
  // is drawn only when err is the real standard error and that is a terminal.
  CliPlatform platform(json ? nullptr : &err);
  if (&err == &std::cerr && isatty(STDERR_FILENO)) platform.SetProgressStream(&err);
  MemorySettings settings;
  RunScope scope(platform, settings);
  ApplyOptions(options);
  Solved solved[2];
  for (int f = 0; f < 2; ++f) {
    solved[f].doc = ReadDocument(files[static_cast<std::size_t>(f)], platform, !json, err);
    // When the first file cannot be read, the second is never read.
    if (!solved[f].doc) return kExitReadFailed;
    try {
      // A thrown exception is caught so that the comparison still runs; the failure only raises
      // the exit status to 4.
      solved[f].failed = !solved[f].doc->Refresh();
    } catch (const std::exception& e) {
      solved[f].failed = true;
      err << files[static_cast<std::size_t>(f)] << ": " << kCalculationError << " (" << e.what() << ")\n";
    }
  }
  CCoolingSystem& a = *solved[0].doc;
  CCoolingSystem& b = *solved[1].doc;

  Json root;
  root["a"] = files[0];
  root["b"] = files[1];
  Json circuits = Json::array();
  std::string text;
  std::vector<std::string> onlyA, onlyB;
  // Each circuit of A is matched with the first circuit of B that has the same name.
  const auto circuitsA = NumberedCircuits(a), circuitsB = NumberedCircuits(b);
  for (const auto& [ia, ca] : circuitsA) {
    const auto match = std::find_if(circuitsB.begin(), circuitsB.end(),
                                    [&](const auto& cb) { return cb.second->Name() == ca->Name(); });
    if (match == circuitsB.end()) {
      onlyA.push_back(ca->Name());
      continue;
    }
    const int ib = match->first;
    CEngineCircuit* cb = match->second;
    const bool axes = SameAxes(a, *ca, b, *cb);
    Json c;
    c["name"] = ca->Name();
    c["axes_agree"] = axes;
    text += ca->Name() + (axes ? "" : " (the grids differ: no largest difference)") + "\n";
    // A design-point failure hides that side's design value, but the grid difference is still
    // computed.
    const bool failA = !a.DesignPointFailure(ia).empty(), failB = !b.DesignPointFailure(ib).empty();
    Json elements = Json::array();
    for (int pa = 1; pa <= ca->Count(); ++pa) {
      CElement& ea = ca->Item(pa);
      // ElementByName sets pb, which becomes B's position for the swept grid below.
      int pb = 0;
      CElement* eb = ElementByName(*cb, ea.Name(), pb);
      if (!eb) {
        onlyA.push_back(ca->Name() + "/" + ea.Name());
        continue;
      }
      Json e;
      e["name"] = ea.Name();
      Json channels = Json::object();
      text += "  " + ea.Name() + "\n";
      for (const auto& channel : *ea.Channels()) {
        if (!eb->Channels()->Contains(channel->Key)) continue;
        // B's slot for the channel is looked up by key, because the two elements may number their
        // channels differently.
        const int slotB = eb->Channels()->Item(channel->Key).Index;
        const RangeGrid* ga = SweptGrid(a, ia, pa, channel->Index);
        const RangeGrid* gb = SweptGrid(b, ib, pb, slotB);
        std::optional<double> va, vb, difference, largest;
        // The value reported for each side is the last entry of the grid's last row.
        if (ga && !failA) va = ga->back().back();
        if (gb && !failB) vb = gb->back().back();
        // For example, A 90 and B 92.5 give a difference of 2.5.
        if (va && vb) difference = *vb - *va;
        // Over the points where both have a solution.
        if (axes && ga && gb && ga->size() == gb->size())
          largest = LargestMagnitude(DifferenceGrid(*gb, *ga, b.FailedGrid(ib), a.FailedGrid(ia)));
        channels[channel->Key] = {{"unit", channel->Units},
                                  {"a", NumberOrNull(va)},
                                  {"b", NumberOrNull(vb)},
                                  {"difference", NumberOrNull(difference)},
                                  {"max_abs_difference", NumberOrNull(largest)}};
        text += "    " + channel->Key + ": A " + Text(va) + ", B " + Text(vb) + ", B - A " + Text(difference);
        if (largest) text += ", largest |B - A| " + Text(largest);
        text += channel->Units.empty() ? "\n" : " " + channel->Units + "\n";
      }
      e["channels"] = std::move(channels);
      elements.push_back(std::move(e));
    }
    // Elements of B with no namesake in A are listed as only in B.
    for (int pb = 1; pb <= cb->Count(); ++pb) {
      int pa = 0;
      if (!ElementByName(*ca, cb->Item(pb).Name(), pa)) onlyB.push_back(cb->Name() + "/" + cb->Item(pb).Name());
    }
    c["elements"] = std::move(elements);
    circuits.push_back(std::move(c));
  }
  // Circuits of B whose name matches no circuit of A.
  for (const auto& [ib, cb] : circuitsB)
    if (std::none_of(circuitsA.begin(), circuitsA.end(), [&](const auto& ca) { return ca.second->Name() == cb->Name(); }))
      onlyB.push_back(cb->Name());
  root["circuits"] = std::move(circuits);
  root["only_in_a"] = onlyA;
  root["only_in_b"] = onlyB;
  // The message summary goes to err before the report goes to out.
  platform.PrintSummary();
  if (json) {
    // Invalid UTF-8 in a name is replaced rather than thrown.
    out << root.dump(2, ' ', false, Json::error_handler_t::replace) << "\n";
  } else {
    out << "A: " << files[0] << "\nB: " << files[1] << "\n" << text;
    for (const std::string& name : onlyA) out << "Only in A: " << name << "\n";
    for (const std::string& name : onlyB) out << "Only in B: " << name << "\n";
  }
  out.flush();
  // A failed write returns kExitOutputFailed, which has the same value as a read failure.
  if (!out) return kExitOutputFailed;
  return solved[0].failed || solved[1].failed ? kExitCalculationFailed : kExitOk;
}

}  // namespace ox::cli
