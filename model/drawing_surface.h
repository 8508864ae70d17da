#pragma once
// The surface every Draw draws on: the System view's picture or the printer page.
// Coordinates are in the surface's own units (twips for the picture and the printer),
// y growing downward. Lines and text take the current colour, width and font.
#include <cstdint>
#include <string>

namespace ox {

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kMagenta{255, 0, 255};
inline constexpr Rgb kBlack{0, 0, 0};
// Marks of results that rest on extrapolated matrix data.
inline constexpr Rgb kWarning{215, 110, 0};
// Values that are no results (the circuit has no solution there), printed struck through.
inline constexpr Rgb kGrey{128, 128, 128};

class DrawingSurface {
 public:
  virtual ~DrawingSurface() = default;

  // Extent of the drawable area in the surface's units.
  virtual double ScaleLeft() const = 0;
  virtual double ScaleWidth() const = 0;
  virtual double ScaleHeight() const = 0;

  // Line width in device pixels.
  virtual int DrawWidth() const = 0;
  virtual void SetDrawWidth(int width) = 0;
  virtual void SetForeColor(Rgb colour) = 0;
  virtual void SetFontName(const std::string& name) = 0;
  virtual void SetFontSize(double points) = 0;
  virtual void SetFontBold(bool bold) = 0;

  // Top-left corner of the next printed text.
  virtual void SetCurrentX(double x) = 0;
  virtual void SetCurrentY(double y) = 0;

  // A straight line; the next continued line starts at its end point.
  virtual void Line(double x1, double y1, double x2, double y2) = 0;
  // An unfilled rectangle with the two points as opposite corners.
  virtual void Box(double x1, double y1, double x2, double y2) = 0;
  // A line from the end of the previous line to (x, y).
  virtual void LineTo(double x, double y) = 0;
  // An unfilled circle.
  virtual void Circle(double cx, double cy, double radius) = 0;
  // Prints text at the current position.
  virtual void Print(const std::string& text) = 0;
  // While set, printed text is grey and struck through, whatever the colour: values that
  // stand where the calculation found no solution, which must not be read as results.
  // Lines keep their colour. Off on a new surface.
  virtual void SetTextStruck(bool struck) = 0;
  virtual bool TextStruck() const = 0;
  // Size of a text in the current font, in the surface's units.
  virtual double TextWidth(const std::string& text) = 0;
  virtual double TextHeight(const std::string& text) = 0;
  // Clears a picture surface (nothing on the printer).
  virtual void Cls() = 0;
  // True for a picture surface, False for the printer.
  virtual bool IsPicture() const = 0;
};

}  // namespace ox
