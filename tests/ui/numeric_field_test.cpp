// The numeric field: red while its text is no number, the text itself never touched.
#include "ui/numeric_field.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>

namespace {

TEST(NumericFieldTest, TextThatIsNoNumberShowsRed) {
  oxui::NumericField field;
  const QColor normal = QApplication::palette(&field).color(QPalette::Text);
  struct Case {
    const char* text;
    bool number;
  };
  for (const Case& c : {Case{"12.5", true}, Case{"-3e2", true}, Case{" 7 ", true}, Case{"abc", false},
                        Case{"1,5", false}, Case{"", false}, Case{"0", true}}) {
    SCOPED_TRACE(c.text);
    field.setText(c.text);
    EXPECT_EQ(field.IsNumber(), c.number);
    EXPECT_EQ(field.palette().color(QPalette::Text),
              c.number ? normal : oxui::NumericField::InvalidColour());
    EXPECT_EQ(field.text().toStdString(), c.text);  // never changed
  }
}

}  // namespace
