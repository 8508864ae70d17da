#pragma once
// What the computational core needs from the world around it: the user's options and
// a small set of platform services (message boxes, the beep, file dialogs, help).
// The desktop program installs a Qt implementation, the command-line tool one that
// writes to stderr, and the tests a recording fake. The installed services are called
// from the thread that runs the program; helper threads of a computation get services of
// their own for their thread (SetThreadPlatform) that only record.
#include <optional>
#include <string>

namespace ox {

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
// SaveDiscardCancel shows Save, Discard and Cancel and answers Yes, No or Cancel.
enum class MsgButtons { OK, OKCancel, YesNo, YesNoCancel, SaveDiscardCancel };
enum class MsgResult { OK, Cancel, Yes, No };
enum class FileDialogMode { Open, Save };

class PlatformServices {
 public:
  virtual ~PlatformServices() = default;

  // A message box; the title defaults to the program's name.
  virtual MsgResult MessageBox(const std::string& text, MsgIcon icon = MsgIcon::None,
                               MsgButtons buttons = MsgButtons::OK, const std::string& title = "") = 0;
  // The short system sound of a failed computation.
  virtual void Beep() = 0;

  // A standard open/save file dialog. Returns the chosen full path, or nothing when
  // the user cancels. Throws OxError when the dialog itself fails.
  // filter: "COOLING SYSTEM files (*.CSY)|*.csy" (description|pattern pairs).
  virtual std::optional<std::string> FileDialog(FileDialogMode mode, const std::string& title,
                                                const std::string& filter, const std::string& startFolder,
                                                const std::string& proposedName) {
    (void)mode, (void)title, (void)filter, (void)startFolder, (void)proposedName;
    return std::nullopt;
  }
  // The folder browser. Returns the chosen folder, or nothing when cancelled.
  virtual std::optional<std::string> BrowseForFolder(const std::string& heading, const std::string& startFolder) {
    (void)heading, (void)startFolder;
    return std::nullopt;
  }
  // Opens the help at its contents (topic 0) or at a topic number.
  virtual void ShowHelp(int topic) { (void)topic; }
  // The hourglass pointer during long computations.
  virtual void SetBusy(bool busy) { (void)busy; }
  // How far a long computation has come (0 to 1), reported now and then between
  // SetBusy(true) and SetBusy(false) on the thread that started it. Answers false when
  // the user asked to stop it.
  virtual bool Progress(double done) {
    (void)done;
    return true;
  }
};

// The installed services. Without an installed implementation, message boxes go to
// stderr and answer with their default button, and the beep is silent.
PlatformServices& Platform();
// Installs services (not owned); nullptr restores the default.
void SetPlatform(PlatformServices* services);
// Services for the calling thread alone, ahead of the installed ones (not owned);
// nullptr removes them.
void SetThreadPlatform(PlatformServices* services);
// The calling thread's own services, nullptr when it has none: a scope that installs its
// own puts these back when it ends (a study's worker thread keeps its services through
// the solutions it runs).
PlatformServices* ThreadPlatform();

// The user's options (settings section "Options") and the two application flags
// that the core itself sets or reads.
struct AppOptions {
  bool IsPascals = true;      // model duct pressures entered in Pa (else as coefficients)
  std::string DataPath;       // folder of the matrix data files (.vkq)
  double CpOil = 2.1;         // kJ/kg.C
  double CpWater = 4.2;       // kJ/kg.C
  double CpAir = 1.0;         // kJ/kg.C
  bool SpeedInKmh = false;    // the views show the car's air speed in km/h (else m/s)
};

AppOptions& Options();

// The car's air speed as the views show it: the unit ("m/s", or "km/h" with
// Options().SpeedInKmh) and a speed in m/s converted to it. The model, its files, the
// command-line tool and the exports keep m/s throughout.
inline constexpr double kKmhPerMetrePerSecond = 3.6;
const char* AirSpeedUnit();
double ShownAirSpeed(double metresPerSecond);

// Set True at the end of every range sweep; cleared by File New.
bool& ResultsAvailable();

// Coolant type codes.
inline constexpr int kCoolantWater = 1;
inline constexpr int kCoolantOil = 2;

}  // namespace ox
