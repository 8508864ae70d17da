#pragma once
// The user's options (ox::Options()) as kept in the settings store, section "Options",
// and the program folder that their defaults and the help file hang off.
#include <string>

namespace ox {

inline constexpr const char* kOptionsSection = "Options";

// Default specific heat capacities, kJ/kg.C.
inline constexpr double kDefaultCpOil = 2.1;
inline constexpr double kDefaultCpWater = 4.2;
inline constexpr double kDefaultCpAir = 1.0;

// Reads "IsPascals", "DataPath", "CpOil", "CpWater", "CpAir" and "SpeedInKmh" into
// Options().
// A missing store or key gives the defaults: IsPascals True, DataPath the program
// folder + "/DATA", and for each capacity its default whenever the stored text is no
// number or exactly 0 (negative numbers are taken as they are), SpeedInKmh False. An
// IsPascals or SpeedInKmh text that reads as no Boolean counts as absent.
void ReadSettings();

// Writes the option fields back: "True"/"False", the folder unchanged, the capacities
// in the general number format.
void WriteSettings();

// The folder holding the running program (no trailing separator); the current folder
// when it cannot be found out.
std::string ProgramFolder();
// Fixes the program folder for tests; an empty text goes back to the real one.
void SetProgramFolderForTesting(const std::string& folder);

// The default data folder: the program folder + "/DATA".
std::string DefaultDataPath();

}  // namespace ox
