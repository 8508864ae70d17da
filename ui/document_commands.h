#pragma once
// The steps of the undo history. Every applied change of the document is one step that
// replaces the whole document (the documents are small; a step that swaps whole
// documents cannot miss a field the way a step undoing single edits could).
#include <QString>
#include <QUndoCommand>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/cooling_system.h"

namespace oxui {

// The channel the views show, as the selection holds it.
struct SelectionState {
  int16_t circuit = 0;
  int16_t element = 0;
  std::string channelKey;
  bool operator==(const SelectionState&) const = default;
};
SelectionState CurrentSelection();
void RestoreSelection(const SelectionState& state);

// One applied change, named after what the user did ("System Properties", "Channel
// Range"). The step holds the document that is not current: before its first redo the
// new one, afterwards the one it replaced. Redo and undo swap it for the current
// document, set the channel selection that goes with the document now current, then
// `show` recomputes and redraws (told whether this is the step's first application).
// The document put aside keeps no results: it is recomputed when it comes back.
class ReplaceDocumentCommand : public QUndoCommand {
 public:
  ReplaceDocumentCommand(std::unique_ptr<ox::CCoolingSystem> next, const SelectionState& before,
                         const SelectionState& after, const QString& name, std::function<void(bool first)> show);
  void undo() override;
  void redo() override;

 private:
  void Swap();

  std::unique_ptr<ox::CCoolingSystem> other_;
  SelectionState before_, after_;
  std::function<void(bool)> show_;
  bool applied_ = false;
};

}  // namespace oxui
