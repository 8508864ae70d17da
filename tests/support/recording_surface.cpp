/*
 * Each drawing call appends a DrawCall that carries the colour, bold and struck flags in force at
 * that moment, so each setter changes its state before logging. Line and Box move the pen end that
 * LineTo starts from, while SetCurrentX and SetCurrentY only place printed text and Circle leaves
 * the pen alone. Of and Printed read the log back in call order.
 */
#include "support/recording_surface.h"

namespace oxtest {

void RecordingSurface::Log(const std::string& op, std::vector<double> args, const std::string& text) {
  calls.push_back({op, std::move(args), text, colour, bold, struck});
}

void RecordingSurface::SetDrawWidth(int width) {
  drawWidth_ = width;
  Log("Width", {static_cast<double>(width)});
}
void RecordingSurface::SetForeColor(ox::Rgb c) {
  colour = c;
  Log("Color", {double(c.r), double(c.g), double(c.b)});
}
void RecordingSurface::SetFontName(const std::string& name) {
  fontName = name;
  Log("FontName", {}, name);
}
void RecordingSurface::SetFontSize(double points) {
  fontSize = points;
  Log("FontSize", {points});
}
void RecordingSurface::SetFontBold(bool b) {
  bold = b;
  Log("Bold", {b ? 1.0 : 0.0});
}
void RecordingSurface::Line(double x1, double y1, double x2, double y2) {
  Log("Line", {x1, y1, x2, y2});
  lastX_ = x2;
  lastY_ = y2;
}
void RecordingSurface::Box(double x1, double y1, double x2, double y2) {
  Log("Box", {x1, y1, x2, y2});
  lastX_ = x2;
  lastY_ = y2;
}
void RecordingSurface::LineTo(double x, double y) {
  // LineTo records its start point as well. After Line(0, 0, 10, 20), LineTo(30, 40) logs {10, 20,
  // 30, 40}.
  Log("LineTo", {lastX_, lastY_, x, y});
  lastX_ = x;
  lastY_ = y;
}
void RecordingSurface::Circle(double cx, double cy, double r) { Log("Circle", {cx, cy, r}); }
void RecordingSurface::Print(const std::string& text) { Log("Print", {x_, y_}, text); }
// For example, "abc" measures 300 units, or 360 while bold is set.
double RecordingSurface::TextWidth(const std::string& text) {
  return static_cast<double>(text.size()) * (bold ? 120.0 : 100.0);
}
double RecordingSurface::TextHeight(const std::string&) { return 200.0; }
void RecordingSurface::Cls() { Log("Cls", {}); }

// This scans the whole log. A kind that was never called gives an empty vector.
std::vector<DrawCall> RecordingSurface::Of(const std::string& op) const {
  std::vector<DrawCall> out;
  for (const auto& c : calls)
    if (c.op == op) out.push_back(c);
  return out;
}

std::vector<std::string> RecordingSurface::Printed() const {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.op == "Print") out.push_back(c.text);
  return out;
}

}  // namespace oxtest
