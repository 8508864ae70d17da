// Exchangers stacked one behind the other in one duct: checking the lines the user set
// up and linking them for solving.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "numerics/numtext.h"

namespace ox {

namespace {

struct Member {
  CEngineCircuit* circuit = nullptr;
  CDuctedHeatExchanger* duct = nullptr;
  int circuitOrder = 0;  // the circuit's place in the document: messages come in this order
};

// Every ducted exchanger with the one in front of it, where InDuctOf names one that
// exists and has a duct; the problems met on the way.
struct Lines {
  std::vector<Member> members;
  std::map<CDuctedHeatExchanger*, Member> frontOf;
  std::vector<std::string> problems;
};

std::string NameOf(const Member& m) { return "\"" + m.duct->Name() + "\" (" + m.circuit->Name() + ")"; }

std::vector<CEngineCircuit*> CircuitsOf(const std::vector<std::unique_ptr<CDocumentItem>>& items) {
  std::vector<CEngineCircuit*> circuits;
  for (const auto& item : items)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get())) circuits.push_back(circuit);
  return circuits;
}

// A reference "<circuit key>:<element key>": the place of the circuit whose key and a
// colon begin it (circuits.size() for none) and the element key after them.
std::pair<std::size_t, std::string> SplitReference(const std::vector<CEngineCircuit*>& circuits,
                                                   const std::string& ref) {
  for (std::size_t c = 0; c < circuits.size(); ++c) {
    const std::string prefix = circuits[c]->Key() + ":";
    if (ref.compare(0, prefix.size(), prefix) == 0) return {c, ref.substr(prefix.size())};
  }
  return {circuits.size(), ""};
}

Lines ReadLines(const std::vector<std::unique_ptr<CDocumentItem>>& items) {
  Lines lines;
  const std::vector<CEngineCircuit*> circuits = CircuitsOf(items);
  for (std::size_t c = 0; c < circuits.size(); ++c)
    for (const auto& element : circuits[c]->Elements())
      if (auto* duct = element->AsDucted()) lines.members.push_back({circuits[c], duct, static_cast<int>(c)});
  for (const Member& rear : lines.members) {
    const std::string& ref = rear.duct->InDuctOf();
    if (ref.empty()) continue;
    Member front;
    const auto [c, key] = SplitReference(circuits, ref);
    if (c < circuits.size())
      for (const auto& element : circuits[c]->Elements())
        if (element->Key() == key) {
          front.circuit = circuits[c];
          front.duct = element->AsDucted();
          front.circuitOrder = static_cast<int>(c);
          if (!front.duct)
            lines.problems.push_back(NameOf(rear) + " is in the duct of \"" + element->Name() +
                                     "\", which is not a ducted heat exchanger");
        }
    if (!front.circuit) {
      lines.problems.push_back(NameOf(rear) + " is in the duct of \"" + ref + "\", which does not exist");
      continue;
    }
    if (!front.duct) continue;
    if (front.duct == rear.duct) {
      lines.problems.push_back(NameOf(rear) + " cannot be in its own duct");
      continue;
    }
    lines.frontOf[rear.duct] = front;
  }
  return lines;
}

// What is wrong with the lines: those met reading them, then those of the lines as a whole.
std::vector<std::string> Problems(const Lines& lines) {
  std::vector<std::string> problems = lines.problems;
  std::map<CDuctedHeatExchanger*, Member> memberOf;
  for (const Member& m : lines.members) memberOf[m.duct] = m;

  std::map<CDuctedHeatExchanger*, std::vector<Member>> rearsOf;
  std::vector<CDuctedHeatExchanger*> fronts;  // in the document's order
  for (const Member& m : lines.members) {
    auto front = lines.frontOf.find(m.duct);
    if (front == lines.frontOf.end()) continue;
    auto& rears = rearsOf[front->second.duct];
    if (rears.empty()) fronts.push_back(front->second.duct);
    rears.push_back(m);
    // A fan put on the rear core, where it may sit in the car, would silently do nothing.
    if (m.duct->Fan() && m.duct->Fan()->mode != kFanOff)
      problems.push_back(NameOf(m) + " has a fan that would not run: in the duct of " + NameOf(front->second) +
                         ", the duct's fan is the front exchanger's. Give that exchanger the fan");
    const double a = m.duct->MatrixArea(), b = front->second.duct->MatrixArea();
    if (std::isfinite(a) && std::isfinite(b) && std::fabs(a - b) > 1e-9 * std::max(std::fabs(a), std::fabs(b)))
      problems.push_back(NameOf(m) + " and " + NameOf(front->second) +
                         " share one duct, so their matrix areas must be equal (" + FormatGeneral(a) + " m2 and " +
                         FormatGeneral(b) + " m2)");
  }
  for (CDuctedHeatExchanger* front : fronts) {
    const std::vector<Member>& rears = rearsOf[front];
    if (rears.size() < 2) continue;
    std::string names;
    for (std::size_t i = 0; i < rears.size(); ++i)
      names += (i == 0 ? "" : i + 1 == rears.size() ? " and " : ", ") + NameOf(rears[i]);
    problems.push_back(names + " are all in the duct of " + NameOf(memberOf[front]) +
                       ": a duct holds one line of exchangers, one behind the other");
  }
  // A line that comes back on itself has no front.
  std::set<CDuctedHeatExchanger*> reported;
  for (const Member& m : lines.members) {
    std::vector<CDuctedHeatExchanger*> path{m.duct};
    for (auto at = lines.frontOf.find(m.duct); at != lines.frontOf.end(); at = lines.frontOf.find(at->second.duct)) {
      CDuctedHeatExchanger* next = at->second.duct;
      if (next == m.duct) {
        if (reported.count(m.duct)) break;
        std::string names;
        for (std::size_t i = 0; i < path.size(); ++i) {
          reported.insert(path[i]);
          names += (i == 0 ? "" : i + 1 == path.size() ? " and " : ", ") + NameOf(memberOf[path[i]]);
        }
        problems.push_back(names + " are in each other's ducts: a line of exchangers needs one at its front");
        break;
      }
      if (path.size() > lines.members.size()) break;
      path.push_back(next);
    }
  }
  // The circuit in front is solved first at every point: two circuits cannot each be in
  // front of the other.
  // By the circuits' places in the document: (rear's, front's), the first line met.
  std::map<std::pair<int, int>, std::pair<Member, Member>> crossings;
  for (const Member& m : lines.members) {
    auto front = lines.frontOf.find(m.duct);
    if (front != lines.frontOf.end() && front->second.circuit != m.circuit)
      crossings.emplace(std::make_pair(m.circuitOrder, front->second.circuitOrder), std::make_pair(m, front->second));
  }
  for (const auto& [circuits, pair] : crossings) {
    auto back = crossings.find({circuits.second, circuits.first});
    if (back == crossings.end() || circuits.first > circuits.second) continue;
    problems.push_back(pair.first.circuit->Name() + " and " + pair.second.circuit->Name() +
                       " would depend on each other: " + NameOf(pair.first) + " is in the duct of " +
                       NameOf(pair.second) + ", and " + NameOf(back->second.first) + " in the duct of " +
                       NameOf(back->second.second));
  }
  std::map<int, std::set<int>> upstreams;
  for (const auto& [circuits, pair] : crossings) {
    auto& set = upstreams[circuits.first];
    set.insert(circuits.second);
    if (set.size() == 2)
      problems.push_back(pair.first.circuit->Name() + " has exchangers in the ducts of more than one other circuit");
  }

  return problems;
}

}  // namespace

std::string CCoolingSystem::StackProblems() {
  std::string text;
  for (const std::string& p : Problems(ReadLines(items_))) text += p + kCrLf;
  return text;
}

void CCoolingSystem::LinkStacks() {
  Lines lines = ReadLines(items_);
  if (!Problems(lines).empty()) lines.frontOf.clear();
  std::map<CDuctedHeatExchanger*, CDuctedHeatExchanger*> rearOf;
  for (const auto& [rear, front] : lines.frontOf) rearOf[front.duct] = rear;
  for (const Member& m : lines.members) {
    std::vector<Table2D> behind;
    const bool stacked = lines.frontOf.count(m.duct) > 0;
    if (!stacked)
      for (auto at = rearOf.find(m.duct); at != rearOf.end(); at = rearOf.find(at->second))
        behind.push_back(at->second->CoefficientTable());
    m.duct->SetStackLinks(stacked, std::move(behind));
  }
  // The feeds of every circuit; those with a front in another circuit last, so that the
  // copy of that circuit they solve first has its own feeds.
  std::map<CEngineCircuit*, std::vector<CEngineCircuit::StackFeed>> feeds;
  std::map<CEngineCircuit*, CEngineCircuit*> upstream;
  for (const Member& m : lines.members) {
    auto front = lines.frontOf.find(m.duct);
    if (front == lines.frontOf.end()) continue;
    const bool crosses = front->second.circuit != m.circuit;
    feeds[m.circuit].push_back({m.duct->Key(), front->second.duct->Key(), crosses});
    if (crosses) upstream[m.circuit] = front->second.circuit;
  }
  for (const auto& item : items_)
    if (auto* circuit = dynamic_cast<CEngineCircuit*>(item.get()); circuit && !upstream.count(circuit))
      circuit->SetStacks(feeds[circuit], nullptr);
  for (const auto& [circuit, front] : upstream) {
    auto copy = front->CopyForSweep();
    if (copy) copy->ClearResults();
    circuit->SetStacks(feeds[circuit], std::move(copy));
  }
}

void CCoolingSystem::MendDuctReferences() {
  const std::vector<CEngineCircuit*> circuits = CircuitsOf(items_);
  for (CEngineCircuit* rearCircuit : circuits)
    for (const auto& element : rearCircuit->Elements()) {
      auto* duct = element->AsDucted();
      if (!duct || duct->InDuctOf().empty()) continue;
      const auto [c, key] = SplitReference(circuits, duct->InDuctOf());
      if (c == circuits.size()) continue;
      const auto& rekeyed = circuits[c]->Rekeyed();
      if (auto renamed = rekeyed.find(key); renamed != rekeyed.end())
        duct->SetInDuctOf(circuits[c]->Key() + ":" + renamed->second);
    }
  for (CEngineCircuit* circuit : circuits) circuit->ForgetRekeyed();
}

std::vector<CCoolingSystem::DuctPair> CCoolingSystem::LinkedDucts() {
  Lines lines = ReadLines(items_);
  std::vector<DuctPair> pairs;
  // In document order of the rears; only what LinkStacks linked.
  for (const Member& m : lines.members) {
    auto front = lines.frontOf.find(m.duct);
    if (front == lines.frontOf.end() || !m.duct->Stacked()) continue;
    pairs.push_back({front->second.duct, front->second.circuit, m.duct, m.circuit});
  }
  return pairs;
}

}  // namespace ox
