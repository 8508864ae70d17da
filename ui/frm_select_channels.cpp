/*
 * Runs the Select Channel dialog. On the left is a tree of the document's circuits and elements;
 * on the right are the chosen node's channels and the Min, Max and contour step boxes. Prepare
 * restores the window's place and builds the tree from ox::ChannelTree, keeping the nodes in
 * nodes_ and giving each tree item its 1-based position there. It then selects the current
 * channel. GetSelection checks the tree and list choice against a freshly built ChannelTree, so a
 * changed document gives a beep instead of a wrong channel. Apply and OK go through StoreRange,
 * which either only moves the selection or hands a copy of the document with the new range to
 * frmMain::ApplyDocument.
 */
#include "ui/frm_select_channels.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/channel_tree.h"
#include "app/document_copy.h"
#include "model/channel.h"
#include "model/cooling_system.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "ui/document_commands.h"
#include "ui/frm_main.h"
#include "ui/numeric_field.h"
#include "ui/output.h"
#include "ui/window_placement.h"

namespace oxui {
namespace {

// Both roles are Qt::UserRole. They cannot clash, because one is set only on tree items and the
// other only on list items.
constexpr int kNodeRole = Qt::UserRole;     // a tree node's number
constexpr int kChannelRole = Qt::UserRole;  // a list entry's channel key

QString Text(double value) { return QString::fromStdString(ox::FormatGeneral(value)); }

}  // namespace

// main_ is a reference, so the dialog must not outlive the main window it was built for.
frmSelectChannels::frmSelectChannels(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
  setObjectName("frmSelectChannels");
  setWindowTitle("Select Channel");
  setModal(true);
  // Removes the title bar's context help button.
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

  auto* treeLabel = new QLabel("Choose a &heat exchanger:", this);
  tvwSystem_ = new QTreeWidget(this);
  tvwSystem_->setObjectName("tvwSystem");
  tvwSystem_->setHeaderHidden(true);
  tvwSystem_->setColumnCount(1);
  tvwSystem_->setRootIsDecorated(true);
  tvwSystem_->setIndentation(20);  // 300 twips
  tvwSystem_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tvwSystem_->setSelectionMode(QAbstractItemView::SingleSelection);
  treeLabel->setBuddy(tvwSystem_);

  auto* listLabel = new QLabel("Choose a &channel:", this);
  lstChannels_ = new QListWidget(this);
  lstChannels_->setObjectName("lstChannels");
  lstChannels_->setSelectionMode(QAbstractItemView::SingleSelection);
  listLabel->setBuddy(lstChannels_);

  auto* range = new QGroupBox("Set channel &properties:", this);
  range->setObjectName("fraProperties");
  // Text that is no number shows in red; it is still stored, as 0.
  auto box = [this](const char* name) {
    auto* edit = new NumericField(this);
    edit->setObjectName(name);
    return edit;
  };
  txtMin_ = box("txtMin");
  txtMax_ = box("txtMax");
  txtStep_ = box("txtStep");
  labUnits_ = new QLabel(this);
  labUnits_->setObjectName("labUnits");
  auto* grid = new QGridLayout(range);
  int row = 0;
  // "Con&tour": Alt+C belongs to "Choose a &channel".
  for (auto [caption, edit] : {std::pair{"Mi&n:", txtMin_}, {"Ma&x:", txtMax_}, {"Con&tour:", txtStep_}}) {
    auto* label = new QLabel(caption, range);
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    ++row;
  }
  auto* unitsCaption = new QLabel("&Units:", range);
  // Units has no input of its own, so its mnemonic moves the focus to Min.
  unitsCaption->setBuddy(txtMin_);
  grid->addWidget(unitsCaption, row, 0);
  grid->addWidget(labUnits_, row, 1);
  // Fills the boxes with a range that fits the channel's results; Apply or OK stores it.
  cmdFit_ = new QPushButton("&Fit to Results", this);
  cmdFit_->setObjectName("cmdFit");
  cmdFit_->setToolTip("Min, Max and a round contour step so that about ten bands cover the results");
  grid->addWidget(cmdFit_, row + 1, 0, 1, 2);
  connect(cmdFit_, &QPushButton::clicked, this, [this] { FitToResults(); });

  cmdOK_ = new QPushButton("OK", this);
  cmdOK_->setObjectName("cmdOK");
  cmdOK_->setDefault(true);
  cmdCancel_ = new QPushButton("Cancel", this);
  cmdCancel_->setObjectName("cmdCancel");
  cmdApply_ = new QPushButton("&Apply", this);
  cmdApply_->setObjectName("cmdApply");

  auto* left = new QVBoxLayout;
  left->addWidget(treeLabel);
  left->addWidget(tvwSystem_, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(listLabel);
  right->addWidget(lstChannels_, 1);
  right->addWidget(range);
  auto* columns = new QHBoxLayout;
  columns->addLayout(left, 1);
  columns->addLayout(right, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(cmdOK_);
  buttons->addWidget(cmdCancel_);
  buttons->addWidget(cmdApply_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(columns, 1);
  layout->addLayout(buttons);
  resize(460, 320);

  // currentItemChanged gives the new item first, so the channel list is rebuilt at every move in
  // the tree.
  connect(tvwSystem_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* node) { FillChannelList(node); });
  // A row of -1 comes when the list is cleared. Only a real row loads that channel's stored range
  // into the boxes.
  connect(lstChannels_, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) OnChannelClicked();
  });
  // OK closes only when ApplySelection succeeds; a refused choice keeps the dialog open.
  connect(cmdOK_, &QPushButton::clicked, this, [this] {
    if (ApplySelection()) accept();
  });
  connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cmdApply_, &QPushButton::clicked, this, [this] { ApplySelection(); });
}

void frmSelectChannels::Load() {
  Prepare();
  exec();
}

void frmSelectChannels::Prepare() {
  RestorePlacement(*this, &main_, kSelectChannelsSection, kSelectChannelsLeft, kSelectChannelsTop);
  FillTree();
}

// An item without a number reads as 0, which no node ever gets.
int frmSelectChannels::NodeNumber(const QTreeWidgetItem* node) const {
  return node ? node->data(0, kNodeRole).toInt() : 0;
}

void frmSelectChannels::FillTree() {
  // Blocks currentItemChanged while the tree is cleared and rebuilt. SelectCurrent then fills the
  // list for the chosen item itself.
  const QSignalBlocker block(tvwSystem_);
  tvwSystem_->clear();
  lstChannels_->clear();
  nodes_.clear();
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc) return;
  // nodes_ is kept for the dialog's life, so FillChannelList can resolve an item's number without
  // rebuilding the tree.
  nodes_ = ox::ChannelTree(*doc);
  QTreeWidgetItem* root = nullptr;
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    const ox::ChannelTreeNode& node = nodes_[n];
    QTreeWidgetItem* item = nullptr;
    // A circuit node becomes a top-level item and the parent of the element nodes after it. Each
    // element expands its circuit.
    if (!node.IsElement()) {
      root = new QTreeWidgetItem(tvwSystem_, QStringList(QString::fromStdString(node.text)));
      item = root;
    } else {
      item = new QTreeWidgetItem(root, QStringList(QString::fromStdString(node.text)));
      root->setExpanded(true);
    }
    // Stores n + 1 so that 0 means no node. For example, the third node is numbered 3 and is
    // nodes_[2].
    item->setData(0, kNodeRole, static_cast<int>(n + 1));
  }
  SelectCurrent();
}

void frmSelectChannels::SelectCurrent() {
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  if (!doc) return;
  ox::ChannelSelection& selection = ox::Selection();
  bool found = false;
  // A beep marks that the selection was not found, but a positive n is still selected.
  const int n = ox::CurrentNode(nodes_, selection.CircuitIndex(*doc), selection.ElementIndex(*doc), found);
  if (!found) ox::Platform().Beep();
  if (n <= 0) return;
  QTreeWidgetItem* target = nullptr;
  for (QTreeWidgetItemIterator it(tvwSystem_); *it; ++it)
    if (NodeNumber(*it) == n) target = *it;
  if (!target) return;
  {
    const QSignalBlocker block(tvwSystem_);
    tvwSystem_->setCurrentItem(target);
  }
  tvwSystem_->scrollToItem(target);
  FillChannelList(target);
  const QString key = QString::fromStdString(selection.ChannelKey(*doc));
  for (int row = 0; row < lstChannels_->count(); ++row)
    if (lstChannels_->item(row)->data(kChannelRole).toString() == key) lstChannels_->setCurrentRow(row);
}

void frmSelectChannels::FillChannelList(QTreeWidgetItem* node) {
  lstChannels_->clear();
  if (!node) return;
  const int n = NodeNumber(node);
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  // A number from a stale tree that lies outside nodes_ leaves the list empty.
  if (!doc || n < 1 || n > static_cast<int>(nodes_.size())) return;
  const ox::ChannelTreeNode& at = nodes_[static_cast<std::size_t>(n - 1)];
  try {
    const std::vector<const ox::CChannel*> channels = ListedChannels(*doc, at);
    // The element's class name goes to ChannelDisplayName; circuit nodes pass an empty one.
    const std::string elementClass = at.IsElement() ? doc->Circuit(at.circuitKey).Item(at.element).ClassName() : std::string();
    // Entries show the channel's name in plain words with its key beside it, and keep
    // the key: a file may give a channel a long name other than its key.
    for (const ox::CChannel* channel : channels) {
      const std::string name = ox::ChannelDisplayName(*channel, elementClass);
      auto* entry = new QListWidgetItem(QString::fromStdString(ChannelEntryText(name, *channel)), lstChannels_);
      entry->setData(kChannelRole, QString::fromStdString(channel->Key));
      entry->setToolTip(QString::fromStdString(ChannelEntryTip(name, *channel)));
    }
  } catch (const std::exception&) {
    return;  // the document changed under the tree: an empty list
  }
  // The names with their keys are long: the list is as wide as its widest entry.
  lstChannels_->setMinimumWidth(lstChannels_->sizeHintForColumn(0) + 2 * lstChannels_->frameWidth() + 24);
  // Choosing the first row loads its range into the boxes through currentRowChanged.
  if (lstChannels_->count() > 0) lstChannels_->setCurrentRow(0);
}

// Lookups of the circuit or element can throw. Both callers catch the exception.
std::vector<const ox::CChannel*> frmSelectChannels::ListedChannels(ox::CCoolingSystem& doc,
                                                                   const ox::ChannelTreeNode& at) {
  std::vector<const ox::CChannel*> listed;
  if (at.IsElement()) {
    ox::CElement& element = doc.Circuit(at.circuitKey).Item(at.element);
    if (element.Channels())
      for (const auto& channel : *element.Channels()) listed.push_back(channel.get());
    return listed;
  }
  // A circuit node: the circuit's own channels, where the last calculation made their grids.
  ox::CEngineCircuit& circuit = doc.Circuit(at.circuitKey);
  for (const auto& channel : *circuit.Channels())
    if (doc.CircuitGrid(at.circuit, channel->Index)) listed.push_back(channel.get());
  return listed;
}

// There are three outcomes. It answers true with choice filled. It answers false with matched
// still true when there is nothing to apply (no node, an empty circuit list or no list entry). It
// answers false with matched false and a beep when the tree or the key no longer fits the
// document.
bool frmSelectChannels::GetSelection(Choice& choice, bool& matched) {
  matched = true;
  QTreeWidgetItem* node = tvwSystem_->currentItem();
  if (!node) return false;
  // Top-level items are circuits and every child is an element, which is how the item's kind is
  // known.
  const bool circuitNode = !node->parent();
  if (circuitNode && lstChannels_->count() == 0) return false;  // a circuit without channels to show
  const int n = NodeNumber(node);
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  const std::vector<ox::ChannelTreeNode> now = doc ? ox::ChannelTree(*doc) : std::vector<ox::ChannelTreeNode>{};
  // The number must still exist in the current tree and name a node of the same kind as the item.
  // A circuit item whose number now names an element node is refused.
  if (n < 1 || n > static_cast<int>(now.size()) || now[static_cast<std::size_t>(n - 1)].IsElement() == circuitNode) {
    matched = false;
    ox::Platform().Beep();
    return false;
  }
  const QListWidgetItem* entry = lstChannels_->currentItem();
  if (!entry) return false;  // an element always lists its channels; nothing to apply
  const ox::ChannelTreeNode& at = now[static_cast<std::size_t>(n - 1)];
  choice.circuit = at.circuit;
  // ox::kCircuitChannels in choice.element marks the circuit's own channels.
  choice.element = circuitNode ? ox::kCircuitChannels : at.element;
  choice.channelKey = entry->data(kChannelRole).toString().toStdString();
  try {
    if (circuitNode) {
      choice.channel = &doc->Circuit(at.circuitKey).Channels()->Item(choice.channelKey);
    } else {
      ox::CElement& element = doc->Circuit(at.circuitKey).Item(at.element);
      choice.channel = element.Channels() ? &element.Channels()->Item(choice.channelKey) : nullptr;
    }
  } catch (const std::exception&) {
    // A key missing from the collection, or a failed lookup, leaves the channel null, which the
    // check below refuses.
    choice.channel = nullptr;
  }
  if (!choice.channel) {
    matched = false;
    ox::Platform().Beep();
    return false;
  }
  return true;
}

// Shows the values stored in the channel. Any text typed into the boxes is replaced.
void frmSelectChannels::ShowChannel(const ox::CChannel& channel) {
  txtMin_->setText(Text(channel.Min));
  txtMax_->setText(Text(channel.Max));
  txtStep_->setText(Text(channel.ContourStep));
  labUnits_->setText(QString::fromStdString(channel.Units));
}

// Beeps and leaves the boxes alone when there is no document, no results, no valid selection, or
// when FitRange refuses the channel's values. Nothing is stored until Apply or OK.
void frmSelectChannels::FitToResults() {
  Choice choice;
  bool matched = true;
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  ox::ChannelRange range;
  try {
    if (!doc || !ox::ResultsAvailable() || !GetSelection(choice, matched) ||
        !ox::FitRange(FittedValues(ChannelRange(*doc, choice.circuit, choice.element, choice.channelKey)), range)) {
      ox::Platform().Beep();
      return;
    }
  } catch (const std::exception&) {
    ox::Platform().Beep();
    return;
  }
  txtMin_->setText(Text(range.min));
  txtMax_->setText(Text(range.max));
  txtStep_->setText(Text(range.step));
}

void frmSelectChannels::OnChannelClicked() {
  Choice choice;
  bool matched = true;
  // Runs at every change of list row, so typed but unapplied values are replaced by the new
  // channel's stored ones.
  if (GetSelection(choice, matched)) ShowChannel(*choice.channel);
}

bool frmSelectChannels::ApplySelection() {
  Choice choice;
  bool matched = true;
  // StoreRange runs only when GetSelection succeeds. The window's place is saved whatever the
  // outcome.
  const bool ok = GetSelection(choice, matched) && StoreRange(choice);
  SavePlacement(*this, kSelectChannelsSection, kSelectChannelsLeft, kSelectChannelsTop);
  return ok;
}

bool frmSelectChannels::StoreRange(const Choice& choice) {
  const ox::ChannelRange range =
      ox::RangeFromText(txtMin_->text().toStdString(), txtMax_->text().toStdString(), txtStep_->text().toStdString());
  // When RangeFromText reports swapped, Min and Max are rewritten from the range it returned, so
  // the boxes show what is stored.
  if (range.swapped) {
    txtMin_->setText(Text(range.min));
    txtMax_->setText(Text(range.max));
  }
  // The step is always rewritten, so the box shows the step as it will be stored.
  txtStep_->setText(Text(range.step));
  const SelectionState chosen{choice.circuit, choice.element, choice.channelKey};
  ox::CCoolingSystem* doc = ox::App().CurrentSystem.get();
  // With no document, or a range equal to the channel's, only the shown channel changes. The
  // document is not copied.
  if (!doc || !ox::ChangesChannel(*choice.channel, range)) {
    // Only another channel to show: no change of the document.
    RestoreSelection(chosen);
    main_.NoteSelection();
    RefreshOutput(main_);
    return true;
  }
  // The edit is made on a copy, so the current document is untouched until ApplyDocument takes the
  // copy.
  std::unique_ptr<ox::CCoolingSystem> next = ox::CopyDocument(*doc);
  // Walks the copy's tree for the chosen circuit. For circuit channels the range goes to its
  // circuit node's channel; otherwise it goes to the matching element's channel with the chosen
  // key.
  for (const ox::ChannelTreeNode& n : ox::ChannelTree(*next)) {
    if (n.circuit != choice.circuit) continue;
    if (choice.element == ox::kCircuitChannels && !n.IsElement())
      ox::StoreRange(next->Circuit(n.circuitKey).Channels()->Item(choice.channelKey), range);
    else if (n.IsElement() && n.element == choice.element)
      ox::StoreRange(next->Circuit(n.circuitKey).Item(n.element).Channels()->Item(choice.channelKey), range);
  }
  // Answers ApplyDocument's result. chosen is handed over so that the selection follows the new
  // document.
  return main_.ApplyDocument(std::move(next), kChannelRangeStep, chosen);
}

}  // namespace oxui
