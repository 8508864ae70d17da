// The Oxtavel desktop program.
//   oxtavel [FILE.csy]                       opens the file after start-up
//   oxtavel --screenshots DIR [FILE.csy [REFERENCE.csy]]
//                                            saves system.png, range.png and table.png
//                                            (with a reference also the difference chart)
//                                            of the main window, about.png, options.png,
//                                            matrix-editor.png, matrix-preview.png,
//                                            help.png, properties.png, properties-fan.png
//                                            (and properties-stack.png where FILE has an
//                                            exchanger in another's duct) and
//                                            select-channel.png into DIR (with
//                                            race-car-limits.csy beside FILE also
//                                            goal-seek.png, study-lines.png and
//                                            study-contour.png) and ends
//   oxtavel --report OUT.pdf FILE.csy [--channel PATH ...]
//                                            writes the printed report of FILE (system
//                                            drawing, Range chart and table of each
//                                            channel, input data) to OUT.pdf without a
//                                            window, and ends; exit status 1 with the
//                                            reason on stderr on failure, 2 for a
//                                            channel that names nothing
//   oxtavel --help                           prints this usage and ends
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/channel_selection.h"
#include "app/channel_tree.h"
#include "app/failure_report.h"
#include "app/settings.h"
#include "cli/cli_platform.h"
#include "model/ducted_heat_exchanger.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "app/help_topics.h"
#include "ui/frm_about.h"
#include "ui/frm_edit_matrix_file.h"
#include "ui/frm_element_properties.h"
#include "ui/frm_goal_seek.h"
#include "ui/frm_help.h"
#include "ui/frm_main.h"
#include "ui/frm_options.h"
#include "ui/matrix_grid.h"
#include "ui/numeric_field.h"
#include "ui/frm_select_channels.h"
#include "ui/frm_study.h"
#include "ui/qt_platform.h"
#include "ui/output.h"
#include "ui/qt_settings.h"
#include "ui/report.h"

namespace {

// Lets events run for a while (layout, the deferred redraw).
void Settle(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// A file named on the command line as a full path with the platform's separators; a
// name that is no file is passed on as given, for the open to report.
std::string CommandLineFile(const QString& argument) {
  const QFileInfo info(argument);
  if (argument.isEmpty() || !info.exists()) return argument.toStdString();
  return QDir::toNativeSeparators(info.absoluteFilePath()).toStdString();
}

int Screenshots(const QString& folder, const QString& file, const QString& reference) {
  // Pictures for the documentation come from a clean start: no stored settings.
  ox::MemorySettings settings;
  ox::SetSettings(&settings);
  oxui::frmMain window;
  window.Load();
  window.About().Unload();
  window.show();
  Settle(1200);  // past the restored size's settling
  window.resize(1000, 680);
  Settle(400);
  if (!file.isEmpty()) window.FileOpen(file.toStdString());
  Settle(400);
  QDir().mkpath(folder);
  struct Shot {
    int view;
    const char* name;
  };
  int failures = 0;
  auto shoot = [&](int view, const char* name) {
    window.ToggleViews(view);
    Settle(300);
    const QString path = QDir(folder).filePath(name);
    if (!window.grab().save(path)) {
      std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
      ++failures;
    }
  };
  for (const Shot& shot : {Shot{ox::kViewSystem, "system.png"}, Shot{ox::kViewRange, "range.png"},
                           Shot{ox::kViewTable, "table.png"}})
    shoot(shot.view, shot.name);
  if (!reference.isEmpty() && window.CompareWith(CommandLineFile(reference))) {
    // The difference of the first radiator's coolant outlet temperature.
    ox::Selection().SetCircuitIndex(1);
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutPrimary");
    window.SetCompareShow(ox::CompareShow::Difference);
    shoot(ox::kViewRange, "compare-difference.png");
    window.StopComparing();
  }
  window.ToggleViews(ox::kViewSystem);
  {
    // Select Channel on the first radiator's air outlet temperature.
    ox::Selection().SetElementIndex(2);
    ox::Selection().SetChannelKey("TOutAir");
    oxui::frmSelectChannels& channels = window.SelectChannels();
    channels.Prepare();
    channels.show();
    Settle(200);
    const QString path = QDir(folder).filePath("select-channel.png");
    if (!channels.grab().save(path)) {
      std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
      ++failures;
    }
    channels.hide();
  }
  window.About().Load(0, &window, true);
  Settle(200);
  const QString about = QDir(folder).filePath("about.png");
  if (!window.About().grab().save(about)) {
    std::fprintf(stderr, "Could not write %s\n", qPrintable(about));
    ++failures;
  }
  window.About().Unload();
  auto save = [&](QWidget& widget, const char* name) {
    const QString path = QDir(folder).filePath(name);
    if (!widget.grab().save(path)) {
      std::fprintf(stderr, "Could not write %s\n", qPrintable(path));
      ++failures;
    }
  };
  {
    oxui::frmOptions options(&window);
    options.show();
    Settle(200);
    save(options, "options.png");
  }
  {
    // The editor on a bundled radiator; the preview with one value mistyped (a stray
    // minus sign), which it rings in red.
    oxui::frmEditMatrixFile editor(&window);
    editor.Load();
    editor.OpenFile(ox::Options().DataPath + "/water-radiator.vkq");
    editor.show();
    Settle(300);
    save(editor, "matrix-editor.png");
    QTableWidgetItem* typo = editor.HeatTransferGrid().item(3, 4);
    if (typo) typo->setText("-" + typo->text());
    editor.Tabs().setCurrentIndex(2);
    Settle(300);
    save(editor, "matrix-preview.png");
    editor.hide();
  }
  {
    oxui::frmHelp& help = oxui::frmHelp::Open(ox::kHelpContents);
    help.resize(940, 640);
    Settle(300);
    save(help, "help.png");
    help.close();
  }
  // System Properties on the first radiator of the water circuit.
  {
    oxui::frmElementProperties properties(window);
    properties.Load();
    properties.show();
    properties.SelectNode(4);
    Settle(300);
    save(properties, "properties.png");
    // The same page scrolled down to its fan.
    if (auto* page = properties.findChild<QScrollArea*>("scrDucted")) {
      page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
      Settle(100);
      save(properties, "properties-fan.png");
      // The first ducted exchanger in another's duct, where the file has one: its page
      // from the top, the list and the greyed model data.
      for (int node = 1; properties.TreeNode(node); ++node) {
        properties.SelectNode(node);
        ox::CElement* element = properties.EditObject().element;
        ox::CDuctedHeatExchanger* duct = element ? element->AsDucted() : nullptr;
        if (!duct || duct->InDuctOf().empty()) continue;
        page->verticalScrollBar()->setValue(0);
        Settle(100);
        save(properties, "properties-stack.png");
        break;
      }
    }
    properties.close();
  }
  // Sizing on the race car with its coolant limits, beside the file: Goal Seek of the
  // left radiator's width for the 105 deg C limit at the design point, and studies of
  // that width alone and by the ambient air temperature.
  const QString limits = QFileInfo(file).dir().filePath("race-car-limits.csy");
  if (!file.isEmpty() && QFileInfo::exists(limits)) {
    window.FileOpen(CommandLineFile(limits));
    Settle(300);
    const std::string width = "Water Circuit/Left Radiator/MatrixWidth";
    const std::string hottest = "Water Circuit/hottest_coolant";
    oxui::frmGoalSeek& seek = window.GoalSeek();
    seek.Load();
    seek.ChooseOutput(hottest);
    seek.ChooseParameter(width);
    seek.TargetBox().setText("105");
    seek.Solve();
    Settle(300);
    save(seek, "goal-seek.png");
    seek.hide();
    oxui::frmStudy& study = window.Study();
    study.Load();
    study.resize(1100, 760);
    study.ChooseParameter(0, width);
    study.SetAxis(0, 0.3, 0.5, 10);
    study.SetSecondParameter(false);
    study.ChooseOutputs({"Water Circuit/Left Radiator/TOutPrimary", hottest});
    study.Solve();
    Settle(300);
    save(study, "study-lines.png");
    study.SetAxis(0, 0.3, 0.5, 40);
    study.SetSecondParameter(true);
    study.ChooseParameter(1, "Environment/AirTemperature");
    study.SetAxis(1, 15, 45, 40);
    study.ChooseOutputs({hottest});
    study.Solve();
    Settle(300);
    save(study, "study-contour.png");
    study.hide();
  }
  window.close();
  ox::SetSettings(nullptr);
  return failures == 0 ? 0 : 1;
}

// A batch run's stderr carries only its own failure, not the platform's notes.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

constexpr const char* kUsage =
    "Usage:\n"
    "  oxtavel [FILE.csy]                    start the program, opening FILE\n"
    "  oxtavel --report OUT.pdf FILE.csy [--channel PATH ...]\n"
    "                                        write the printed report of FILE (system drawing,\n"
    "                                        Range chart and table of each channel, input data)\n"
    "                                        to OUT.pdf without a window; PATH names a channel as\n"
    "                                        \"Water Circuit/Engine/TOutPrimary\" (default: each\n"
    "                                        circuit's first heat source's TOutPrimary and the\n"
    "                                        channel selected in the file)\n"
    "  oxtavel --screenshots DIR [FILE.csy [REFERENCE.csy]]\n"
    "                                        save pictures of the windows into DIR\n"
    "  oxtavel --help                        print this text\n";

// The exit status of a report refused for a channel that names nothing, as of bad usage.
constexpr int kExitUsage = 2;

int Report(const QString& output, const QString& file, const std::vector<std::string>& channelPaths) {
  // The user's options (data folder, specific heats) as the desktop program uses them;
  // messages of the core go to stderr, as there is no one to click them away: each
  // distinct message once, with how often it came and the beeps counted at the end.
  oxui::QtSettings settings;
  ox::SetSettings(&settings);
  ox::cli::CliPlatform platform(&std::cerr);
  ox::SetPlatform(&platform);
  int status = 1;
  const std::string path = CommandLineFile(file);
  const std::string target = output.toStdString();
  const std::string writeFailed = "Could not write the report of " + path + " to " + target;
  try {
    ox::StartUp();
    if (!QFileInfo(QString::fromStdString(path)).isFile()) {
      std::fprintf(stderr, "oxtavel: %s: no such file\n", path.c_str());
    } else {
      auto document = ox::CCoolingSystem::MakeDefault();
      document->ReadData(path);
      if (document->GetFirstCircuit() == 0) {
        // Nothing to calculate, draw or tabulate: a report of it would be an empty shell.
        std::fprintf(stderr,
                     "oxtavel: cannot write the report of %s to %s: neither the water circuit nor the oil circuit "
                     "holds an element, so there is nothing to calculate or print. Add heat sources and heat "
                     "exchangers in System Properties, then write the report again.\n",
                     path.c_str(), target.c_str());
      } else {
        ox::AppState& app = ox::App();
        app.CurrentSystem = std::move(document);
        app.CurrentFileName = path;
        ox::Selection().ResetSelection(*app.CurrentSystem);
        std::vector<ox::ChannelRef> channels;
        bool refused = false;
        for (const std::string& wanted : channelPaths) {
          ox::ChannelRef ref;
          if (ox::FindChannelPath(*app.CurrentSystem, wanted, ref)) {
            channels.push_back(ref);
            continue;
          }
          std::string known;
          for (const ox::ChannelPath& p : ox::ChannelPaths(*app.CurrentSystem)) known += "  " + p.path + "\n";
          std::fprintf(stderr, "oxtavel: --channel \"%s\" names no channel of %s. Its channels are:\n%s",
                       wanted.c_str(), path.c_str(), known.c_str());
          refused = true;
          status = kExitUsage;
          break;
        }
        if (channels.empty() && !refused) {
          ox::CCoolingSystem& doc = *app.CurrentSystem;
          channels = ox::DefaultReportChannels(
              doc, {ox::Selection().CircuitIndex(doc), ox::Selection().ElementIndex(doc), ox::Selection().ChannelKey(doc)});
        }
        bool computed = false;
        try {
          if (!refused) {
            app.CurrentSystem->Refresh();
            computed = true;
          }
        } catch (const std::exception& e) {
          const auto* ox = dynamic_cast<const ox::OxError*>(&e);
          std::fprintf(stderr, "oxtavel: %s\n",
                       ox::FailureReport(writeFailed, ox ? ox->Number() : 51, oxui::CalculateFailure(e),
                                         ox ? ox->Source() : "CCoolingSystem.Refresh", "", "\n")
                           .c_str());
        }
        if (computed) {
          oxui::ReportSources sources(*app.CurrentSystem, path, channels);
          oxui::WriteReportPdf(target, sources);
          status = 0;
        }
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "oxtavel: %s\n", ox::FailureReport(writeFailed, e, "MReport.PrintReport", target, "\n").c_str());
  }
  std::cerr.flush();
  platform.PrintSummary();
  ox::App().CurrentSystem.reset();
  ox::SetPlatform(nullptr);
  ox::SetSettings(nullptr);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // The program's own options, before anything needs a display. (Qt's options take one
  // dash: -platform, -style, ...)
  if (argc >= 2) {
    const std::string first = argv[1];
    if (first == "--help" || first == "-h") {
      // Text that did not arrive (standard output on a full disk) is a failure.
      if (std::fputs(kUsage, stdout) < 0 || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "oxtavel: cannot write to standard output: %s\n", std::strerror(errno));
        return 1;
      }
      return 0;
    }
    if (first.rfind("--", 0) == 0 && first != "--report" && first != "--screenshots") {
      std::fprintf(stderr, "oxtavel: unknown option %s\n%s", first.c_str(), kUsage);
      return 2;
    }
  }
  // A report needs no display: it is drawn on Qt's offscreen platform.
  const bool report = argc >= 2 && std::string(argv[1]) == "--report";
  if (report) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName(ox::kAppName);
  QApplication::setOrganizationName(ox::kAppName);
  ox::DecimalSeparator() = QLocale().decimalPoint().isEmpty() ? '.' : QLocale().decimalPoint().at(0).toLatin1();
  if (ox::DecimalSeparator() == '\0') ox::DecimalSeparator() = '.';

  const QStringList args = QApplication::arguments();
  if (report) {
    if (args.size() < 4) {
      std::fputs(kUsage, stderr);
      return 1;
    }
    std::vector<std::string> channels;
    for (qsizetype i = 4; i < args.size(); ++i) {
      if (args[i].startsWith("--channel=")) {
        channels.push_back(args[i].mid(10).toStdString());
      } else if (args[i] == "--channel" && i + 1 < args.size()) {
        channels.push_back(args[++i].toStdString());
      } else {
        std::fprintf(stderr, "oxtavel: %s: %s\n%s", qPrintable(args[i]),
                     args[i] == "--channel" ? "needs a channel" : "unknown option", kUsage);
        return kExitUsage;
      }
    }
    return Report(args[2], args[3], channels);
  }

  if (args.size() >= 3 && args[1] == "--screenshots") {
    // A batch run: a message (a file that cannot be read or calculated) goes to stderr
    // instead of a box that no one would close.
    ox::cli::CliPlatform quiet(&std::cerr);
    ox::SetPlatform(&quiet);
    const int result = Screenshots(args[2], args.size() >= 4 ? args[3] : QString(), args.size() >= 5 ? args[4] : QString());
    quiet.PrintSummary();
    ox::SetPlatform(nullptr);
    return result;
  }
  oxui::QtPlatform platform;
  ox::SetPlatform(&platform);

  int status = 0;
  {
    oxui::QtSettings settings;
    ox::SetSettings(&settings);
    oxui::frmMain window;
    window.Load();
    window.show();
    // The splash belongs in front of the window it disables, also where no window
    // manager keeps it on top.
    if (window.About().IsShowing()) window.About().raise();
    if (args.size() >= 2) {
      // The recent files and Save As need the full path: the next start may be made
      // from another folder.
      const std::string file = CommandLineFile(args[1]);
      QTimer::singleShot(0, &window, [&window, file] { window.FileOpen(file); });
    }
    status = QApplication::exec();
    ox::App().CurrentSystem.reset();
    ox::SetSettings(nullptr);
  }
  ox::SetPlatform(nullptr);
  return status;
}
