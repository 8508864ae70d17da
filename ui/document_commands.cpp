/*
 * Captures and reapplies the global channel selection, and implements the undo step that exchanges
 * the app state's whole current system with the one the step holds. Redo and undo both go through
 * Swap, so the same pointer exchange moves forward and back; they differ only in which selection
 * they restore and in the flag they pass to show.
 */
#include "ui/document_commands.h"

#include <utility>

#include "app/app_state.h"
#include "app/channel_selection.h"

namespace oxui {

SelectionState CurrentSelection() {
  const ox::ChannelSelection& s = ox::Selection();
  return {s.StoredCircuitIndex(), s.StoredElementIndex(), s.StoredChannelKey()};
}

void RestoreSelection(const SelectionState& state) {
  ox::ChannelSelection& s = ox::Selection();
  s.SetCircuitIndex(state.circuit);
  s.SetElementIndex(state.element);
  s.SetChannelKey(state.channelKey);
}

ReplaceDocumentCommand::ReplaceDocumentCommand(std::unique_ptr<ox::CCoolingSystem> next,
                                               const SelectionState& before, const SelectionState& after,
                                               const QString& name, std::function<void(bool first)> show)
    : QUndoCommand(name), other_(std::move(next)), before_(before), after_(after), show_(std::move(show)) {}

void ReplaceDocumentCommand::Swap() {
  // After the swap, other_ holds the document that has just stopped being current. It is null if
  // the app had no current system before the swap.
  std::swap(ox::App().CurrentSystem, other_);
  if (other_) other_->SetRange({});
}

void ReplaceDocumentCommand::redo() {
  Swap();
  RestoreSelection(after_);
  // first is true only on the step's first redo; every later redo or undo passes false to show.
  const bool first = !applied_;
  applied_ = true;
  if (show_) show_(first);
}

void ReplaceDocumentCommand::undo() {
  Swap();
  RestoreSelection(before_);
  if (show_) show_(false);
}

}  // namespace oxui
