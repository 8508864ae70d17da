#pragma once
// A drawing surface that logs every call with its arguments. Text is measured with a
// fixed metric: each character is 100 units wide (bold 120) and a line is 200 units high.
#include <string>
#include <vector>

#include "model/drawing_surface.h"

namespace oxtest {

struct DrawCall {
  std::string op;          // "Line", "Box", "LineTo", "Circle", "Print", "Cls", "Color", "Width", "Bold", ...
  std::vector<double> args;
  std::string text;        // printed text, font name
  ox::Rgb colour;          // colour in force at the call
  bool bold = false;       // bold in force at the call
  bool struck = false;     // struck-through (grey) text in force at the call
};

class RecordingSurface : public ox::DrawingSurface {
 public:
  explicit RecordingSurface(bool picture = true, double width = 10000, double height = 6000, double left = 0)
      : picture_(picture), width_(width), height_(height), left_(left) {}

  double ScaleLeft() const override { return left_; }
  double ScaleWidth() const override { return width_; }
  double ScaleHeight() const override { return height_; }
  int DrawWidth() const override { return drawWidth_; }
  void SetDrawWidth(int width) override;
  void SetForeColor(ox::Rgb colour) override;
  void SetFontName(const std::string& name) override;
  void SetFontSize(double points) override;
  void SetFontBold(bool bold) override;
  void SetCurrentX(double x) override { x_ = x; }
  void SetCurrentY(double y) override { y_ = y; }
  void Line(double x1, double y1, double x2, double y2) override;
  void Box(double x1, double y1, double x2, double y2) override;
  void LineTo(double x, double y) override;
  void Circle(double cx, double cy, double radius) override;
  void Print(const std::string& text) override;
  void SetTextStruck(bool s) override { struck = s; }
  bool TextStruck() const override { return struck; }
  double TextWidth(const std::string& text) override;
  double TextHeight(const std::string& text) override;
  void Cls() override;
  bool IsPicture() const override { return picture_; }

  // Calls of one kind, in order.
  std::vector<DrawCall> Of(const std::string& op) const;
  // Printed texts in order.
  std::vector<std::string> Printed() const;

  std::vector<DrawCall> calls;
  ox::Rgb colour;
  bool bold = false;
  bool struck = false;
  std::string fontName;
  double fontSize = 0;

 private:
  void Log(const std::string& op, std::vector<double> args, const std::string& text = "");
  bool picture_;
  double width_, height_, left_;
  int drawWidth_ = 1;
  double x_ = 0, y_ = 0;
  double lastX_ = 0, lastY_ = 0;
};

}  // namespace oxtest
