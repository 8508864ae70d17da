#pragma once
// The Options dialog's page as texts: filled from the options, read back into them.
#include <string>

#include "numerics/platform.h"

namespace ox {

// The help topic of the Options dialog.
inline constexpr int kOptionsHelpTopic = 35;

struct OptionsPage {
  bool pascals = true;  // "&Pascals" chosen (else "&Coefficients")
  std::string dataPath;
  std::string cpAir, cpWater, cpOil;  // the capacity boxes
  bool speedInKmh = false;            // "Show air speed in km/h"
};

// The page for the current options (capacities in the general number format).
OptionsPage OptionsPageFrom(const AppOptions& options);

// Reads the page into `options`. A capacity box that holds no number, or a number not
// greater than 0, leaves `options` untouched and returns the message naming the field;
// "" when the page was taken.
std::string StoreOptionsPage(const OptionsPage& page, AppOptions& options);

// The folder browser's heading.
std::string FolderBrowserHeading(const std::string& dataPath);

}  // namespace ox
