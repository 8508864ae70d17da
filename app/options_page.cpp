#include "app/options_page.h"

#include "numerics/numtext.h"

namespace ox {

OptionsPage OptionsPageFrom(const AppOptions& options) {
  return {options.IsPascals, options.DataPath, FormatGeneral(options.CpAir), FormatGeneral(options.CpWater),
          FormatGeneral(options.CpOil), options.SpeedInKmh};
}

std::string StoreOptionsPage(const OptionsPage& page, AppOptions& options) {
  // Every box is checked before anything is taken, so a refused page changes nothing.
  struct Box {
    const std::string& text;
    const char* field;
  };
  for (const Box& box : {Box{page.cpAir, "air"}, Box{page.cpWater, "water"}, Box{page.cpOil, "oil"}})
  {
    if (!IsNumeric(box.text))
      return std::string("The ") + box.field + " specific heat capacity must be a number (kJ/kg.C).";
    // Every heat balance divides by it, as the command-line tool refuses it too.
    if (!(ToNumber(box.text) > 0))
      return std::string("The ") + box.field + " specific heat capacity must be greater than 0 (kJ/kg.C).";
  }
  options.IsPascals = page.pascals;
  options.DataPath = page.dataPath;
  options.CpAir = ToNumber(page.cpAir);
  options.CpWater = ToNumber(page.cpWater);
  options.CpOil = ToNumber(page.cpOil);
  options.SpeedInKmh = page.speedInKmh;
  return "";
}

std::string FolderBrowserHeading(const std::string& dataPath) { return "Current data path is " + dataPath; }

}  // namespace ox
