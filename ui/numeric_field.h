#pragma once
// NumericField: a text box for a number. While its text is no number (the tolerant
// conversion would read it as 0) the text shows in red, so a slip of the keyboard is
// seen before it is stored; the text itself is never changed or refused.
#include <QLineEdit>

namespace oxui {

class NumericField : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumericField(QWidget* parent = nullptr);
  // True while the text reads as a number.
  bool IsNumber() const;
  // The red of text that is no number.
  static QColor InvalidColour() { return QColor(200, 0, 0); }

 private:
  void ShowValidity();
};

}  // namespace oxui
