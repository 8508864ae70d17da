#pragma once
// frmSelectChannels: "Select Channel", where the user picks the output channel the Range
// and Table views show (an element in the tree, one of its channels in the list) and
// sets that channel's minimum, maximum and contour step. The selection itself lives in
// ox::Selection() and exists whether or not this window was ever shown; a stored range
// is an applied change of the document (one step of the undo history).
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "app/channel_tree.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace ox {
class CChannel;
}

namespace oxui {

class frmMain;

// Settings keys of the window's place.
inline constexpr const char* kSelectChannelsSection = "Position";
inline constexpr const char* kSelectChannelsLeft = "ElementPropertiesLeft";
inline constexpr const char* kSelectChannelsTop = "ElementPropertiesTop";
// The name of the step a stored range makes in the undo history.
inline constexpr const char* kChannelRangeStep = "Channel Range";

class frmSelectChannels : public QDialog {
  Q_OBJECT

 public:
  explicit frmSelectChannels(frmMain& main, QWidget* parent = nullptr);

  // Places the window and fills it from the current document, then asks modally.
  void Load();
  // The loading without the modal loop: place, FillTree (which selects the current
  // element and channel).
  void Prepare();

  // The Apply button and the first step of OK: takes the selected element and channel
  // as the selection, stores the typed range and redraws the views. False (nothing
  // stored) when a circuit is selected, or, with a beep, when the selected node no
  // longer names an element of the document, or when the document with the range could
  // not be computed. Either way the window's place is kept.
  bool ApplySelection();

  QTreeWidget& Tree() { return *tvwSystem_; }
  QListWidget& ChannelList() { return *lstChannels_; }
  QLineEdit& MinBox() { return *txtMin_; }
  QLineEdit& MaxBox() { return *txtMax_; }
  QLineEdit& StepBox() { return *txtStep_; }
  QLabel& UnitsLabel() { return *labUnits_; }
  QPushButton& OkButton() { return *cmdOK_; }
  QPushButton& CancelButton() { return *cmdCancel_; }
  QPushButton& ApplyButton() { return *cmdApply_; }
  QPushButton& FitButton() { return *cmdFit_; }
  // The boxes filled with a range that fits the selected channel's results (a beep
  // without results).
  void FitToResults();

 private:
  struct Choice {
    int16_t circuit = 0, element = 0;
    std::string channelKey;
    ox::CChannel* channel = nullptr;
  };
  // The selected element node and channel, read against the current document.
  // `matched` is false (after a beep) when the node names no element of it.
  bool GetSelection(Choice& choice, bool& matched);
  // The channels a node lists: an element's, or for a circuit node the circuit's own
  // whose grids the last calculation made (the margin and the ambient limit need a limit).
  static std::vector<const ox::CChannel*> ListedChannels(ox::CCoolingSystem& doc, const ox::ChannelTreeNode& at);
  void ShowChannel(const ox::CChannel& channel);
  void FillChannelList(QTreeWidgetItem* node);
  void FillTree();
  void SelectCurrent();
  void OnChannelClicked();
  // Stores the boxes' range into the chosen channel (as a step of its own when it
  // changes anything) and rewrites the boxes; false when the document with the new
  // range could not be computed, which leaves the current one as it was.
  bool StoreRange(const Choice& choice);
  int NodeNumber(const QTreeWidgetItem* node) const;

  frmMain& main_;
  std::vector<ox::ChannelTreeNode> nodes_;  // as the tree was last filled
  QTreeWidget* tvwSystem_ = nullptr;
  QListWidget* lstChannels_ = nullptr;
  QLineEdit* txtMin_ = nullptr;
  QLineEdit* txtMax_ = nullptr;
  QLineEdit* txtStep_ = nullptr;
  QLabel* labUnits_ = nullptr;
  QPushButton* cmdOK_ = nullptr;
  QPushButton* cmdCancel_ = nullptr;
  QPushButton* cmdApply_ = nullptr;
  QPushButton* cmdFit_ = nullptr;
};

}  // namespace oxui
