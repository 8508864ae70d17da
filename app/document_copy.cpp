/*
 * Makes a copy of a document whose channels are separate from the original's. Clone builds the
 * structure, SetRange({}) drops the results, then each element is paired with the copy's element
 * of the same circuit key and position. Each such element gets a fresh collection rebuilt field by
 * field.
 */
#include "app/document_copy.h"

#include "model/channel.h"
#include "model/cooling_system.h"
#include "model/engine_circuit.h"

namespace ox {

std::shared_ptr<CChannels> CopyChannels(const CChannels& channels) {
  auto copy = std::make_shared<CChannels>();
  for (const auto& c : channels) copy->Add(c->LongName, c->Key, c->Units, c->Min, c->Max, c->ContourStep, c->Index);
  return copy;
}

std::unique_ptr<CCoolingSystem> CopyDocument(const CCoolingSystem& doc) {
  std::unique_ptr<CCoolingSystem> copy = doc.Clone();
  copy->SetRange({});
  for (const auto& item : doc.Items()) {
    auto* circuit = dynamic_cast<CEngineCircuit*>(item.get());
    if (!circuit || !copy->HasItem(circuit->Key())) continue;
    CEngineCircuit& target = copy->Circuit(circuit->Key());
    // Elements are paired by position, up to the shorter of the two circuits.
    for (int32_t e = 1; e <= circuit->Count() && e <= target.Count(); ++e) {
      const CElement& from = circuit->Item(e);
      if (from.Channels()) target.Item(e).SetChannels(CopyChannels(*from.Channels()));
    }
  }
  return copy;
}

}  // namespace ox
