#include "ui/numeric_field.h"

#include <QPalette>

#include "numerics/numtext.h"

namespace oxui {

NumericField::NumericField(QWidget* parent) : QLineEdit(parent) {
  connect(this, &QLineEdit::textChanged, this, &NumericField::ShowValidity);
  ShowValidity();
}

bool NumericField::IsNumber() const { return ox::IsNumeric(text().toStdString()); }

void NumericField::ShowValidity() {
  // Only the text colour is set; every other role comes from the parent as before. A
  // palette that sets nothing hands the field back to its parent's palette.
  QPalette colours;
  if (!IsNumber()) colours.setColor(QPalette::Text, InvalidColour());
  setPalette(colours);
}

}  // namespace oxui
