// The main window's comparison with a reference file: File > Compare With..., File > Stop
// Comparing and View > Compare (Current, Reference, Difference).
#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/app_state.h"
#include "app/command_messages.h"
#include "app/failure_report.h"
#include "app/file_services.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "ui/frm_main.h"
#include "ui/output.h"

namespace oxui {

// Stop Comparing is kept in a member so that UpdateCompareMenus can switch it on and off. It
// starts disabled because no reference exists when the menu is built.
void frmMain::AddCompareItems(QMenu* file) {
  AddMenuItem(file, "mnuFCompare", "Compare &With...", QKeySequence(), &frmMain::mnuFCompare_Click);
  mnuFStopComparing_ = AddMenuItem(file, "mnuFStopComparing", "Stop Co&mparing", QKeySequence(), &frmMain::StopComparing);
  mnuFStopComparing_->setEnabled(false);
}

void frmMain::AddCompareChoice(QMenu* view) {
  mnuVCompare_ = view->addMenu("Co&mpare");
  mnuVCompare_->setObjectName("mnuVCompare");
  mnuVCompare_->menuAction()->setObjectName("mnuVCompare");
  // The action group is parented to the submenu. It makes the three choices exclusive, so ticking
  // one unticks the others.
  auto* group = new QActionGroup(mnuVCompare_);
  struct Choice {
    const char* name;
    const char* caption;
    ox::CompareShow show;
  };
  // UpdateCompareMenus ticks entry k when comparison_.show converts to k. This order must
  // therefore follow the numeric values of ox::CompareShow.
  for (const Choice& c : {Choice{"mnuVCompareCurrent", "&Current", ox::CompareShow::Current},
                          Choice{"mnuVCompareReference", "&Reference", ox::CompareShow::Reference},
                          Choice{"mnuVCompareDifference", "&Difference", ox::CompareShow::Difference}}) {
    QAction* action = mnuVCompare_->addAction(c.caption);
    action->setObjectName(c.name);
    action->setCheckable(true);
    group->addAction(action);
    // Each action captures its own copy of the choice. A click then sets exactly the choice it was
    // built with.
    const ox::CompareShow show = c.show;
    connect(action, &QAction::triggered, this, [this, show] { SetCompareShow(show); });
    mnuVCompareShow_.push_back(action);
  }
  // Called once at creation so the new submenu starts with the enabled state and tick that match
  // comparison_.
  UpdateCompareMenus();
}

void frmMain::UpdateCompareMenus() {
  const bool comparing = comparison_.Active();
  if (mnuFStopComparing_) mnuFStopComparing_->setEnabled(comparing);
  if (mnuVCompare_) {
    // The submenu's own state: its action follows it whenever the window is enabled again
    // (after a modal dialog or a sweep's progress).
    mnuVCompare_->setEnabled(comparing);
    mnuVCompare_->menuAction()->setEnabled(comparing);
  }
  // Exactly one entry is ticked while show's value lies in 0..2. A value outside that range leaves
  // all three unticked.
  for (std::size_t k = 0; k < mnuVCompareShow_.size(); ++k)
    mnuVCompareShow_[k]->setChecked(static_cast<std::size_t>(comparison_.show) == k);
}

// Failures inside the dialog or the comparison that derive from std::exception stop here and do
// not leave the menu handler. CompareWith reports its own failures in message boxes.
void frmMain::mnuFCompare_Click() {
  try {
    std::string name;
    if (ox::FileNameDialog("open", ox::kCoolingSystemFilter, name)) CompareWith(name);
  } catch (const std::exception&) {
  }
}

// Answers true only when the new reference has been read, solved and installed. Every false return
// leaves comparison_ exactly as it was.
bool frmMain::CompareWith(const std::string& fileName) {
  ox::CommandMessages messages;  // a flood of one message becomes four boxes
  const std::string what = ox::CouldNot("compare with", fileName);
  // The error_code overload is used, so a path that cannot be examined counts as absent instead of
  // throwing.
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) {
    ox::Platform().MessageBox(what + ": the file does not exist.", ox::MsgIcon::Exclamation);
    return false;
  }
  // Read and solved aside: the comparison in force stays until the new reference is ready.
  std::unique_ptr<ox::CCoolingSystem> reference;
  try {
    reference = ox::CCoolingSystem::MakeDefault();
    reference->ReadData(fileName);
  } catch (const std::exception& e) {
    ox::Platform().MessageBox(ox::FailureReport(what, e, "CCoolingSystem.ReadData", fileName), ox::MsgIcon::Exclamation);
    return false;
  }
  // A first circuit of 0 is taken to mean the file holds no circuits to solve.
  if (reference->GetFirstCircuit() == 0) {
    ox::Platform().MessageBox(what + ": it has no elements, so it has no results to compare with.",
                              ox::MsgIcon::Exclamation);
    return false;
  }
  // The reference is moved into comparison_ only after a successful solve, and before the menus
  // and note are updated. That way those updates see the new comparison.
  if (!ComputeResults(*reference)) return false;  // told by the sweep, or stopped by the user
  comparison_.reference = std::move(reference);
  comparison_.fileName = fileName;
  UpdateCompareMenus();
  // With the document's results available, the whole output is redrawn with the comparison.
  // Otherwise only the note is set and view 0 is shown.
  if (ox::ResultsAvailable()) {
    ShowResults(*this);
  } else {
    SetComparisonNote(QString::fromStdString("Compared with " + comparison_.Name() + "."));
    ToggleViews(0);
  }
  return true;
}

// Assigning a fresh Comparison drops the reference, the file name and the show choice at once.
void frmMain::StopComparing() {
  if (!comparison_.Active()) return;
  comparison_ = ox::Comparison{};
  UpdateCompareMenus();
  // The label hides anyway once Active() is false; clearing the text also empties
  // ComparisonNote().
  SetComparisonNote("");
  if (ox::ResultsAvailable())
    ShowResults(*this);
  else
    ToggleViews(0);
}

// Solves the reference again with the current settings. If that solve fails, the comparison is
// dropped so that no results from old settings remain.
void frmMain::SolveReferenceAgain() {
  if (comparison_.Active() && !ComputeResults(*comparison_.reference)) StopComparing();
}

// Ignored while nothing is compared, so the menu cannot change the choice of an inactive
// comparison.
void frmMain::SetCompareShow(ox::CompareShow show) {
  if (!comparison_.Active()) return;
  comparison_.show = show;
  if (ox::ResultsAvailable()) ShowResults(*this);
  UpdateCompareMenus();  // a refused choice has fallen back to Current
}

// The text is set even while the label stays hidden, so ComparisonNote still returns it. The label
// shows only when comparing with a non-empty note.
void frmMain::SetComparisonNote(const QString& note) {
  if (!lblCompare_) return;
  lblCompare_->setText(note);
  lblCompare_->setVisible(comparison_.Active() && !note.isEmpty());
}

// Answers an empty string when the window has no comparison label.
QString frmMain::ComparisonNote() const { return lblCompare_ ? lblCompare_->text() : QString(); }

}  // namespace oxui
