#pragma once
// Where the program's dialogs open: where the user last left them (two keys of the
// settings store, in twips as the main window keeps its own place), else centred on the
// main window; never off screen. Used alike by every dialog that remembers its place:
//
//   RestorePlacement(*this, owner, "Position", "ElementPropertiesLeft", "ElementPropertiesTop");
//   ...
//   SavePlacement(*this, "Position", "ElementPropertiesLeft", "ElementPropertiesTop");
#include <string>

class QWidget;

namespace oxui {

// Moves `window` (not yet shown, or shown) to its stored place or centres it on `owner`
// (nullptr: the main window, else the primary screen), then onto a screen. A window not
// sized by its code is first given its layout's size.
void RestorePlacement(QWidget& window, const QWidget* owner, const std::string& section, const std::string& leftKey,
                      const std::string& topKey);
// Stores the window's left and top (twips, single precision) under the two keys.
void SavePlacement(const QWidget& window, const std::string& section, const std::string& leftKey,
                   const std::string& topKey);

// Twips (1/1440 inch) per pixel of the screen the widget is on (96 dpi: 15).
double TwipsPerPixelX(const QWidget* widget);
double TwipsPerPixelY(const QWidget* widget);

}  // namespace oxui
