// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qelmor_main.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

#include "app/application.h"

namespace qelmor::app {

namespace {

// One struct, so the early help pass and the real parse describe the same option.
struct Options {
  QCommandLineOption demo{QStringLiteral("demo"),
                          QStringLiteral("Start with simulated devices on a pseudo-terminal: a "
                                         "character-protocol module at address 01 and Modbus "
                                         "slave 1, selected in the port list.")};
};

// Both parsers go through this, so the help text printed in the terminal matches what the windowed
// run accepts.
void Describe(QCommandLineParser& parser, const Options& options) {
  parser.setApplicationDescription(
      QStringLiteral("串口助手/Serial port assistant: a test console for devices on a serial line "
                     "that answer a character protocol or Modbus RTU."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(options.demo);
  parser.addPositionalArgument(QStringLiteral("library"),
                               QStringLiteral("A command library (.cfl) to load at start, as the "
                                              "file manager passes on a double-click; or a "
                                              "workspace (.json) to open in the register table."),
                               QStringLiteral("[library.cfl | workspace.json]"));
}

// --help and --version answer in the terminal without opening a window, so
// they work without a display; the parser prints and exits.
void AnswerWithoutWindow(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  Options options;
  Describe(parser, options);
  // parse(), not process(): unknown options are left here for the real pass to report, and nothing
  // exits unless help or version was asked for.
  parser.parse(arguments);
  const bool asks = parser.isSet(QStringLiteral("help")) ||
                    parser.isSet(QStringLiteral("help-all")) ||
                    parser.isSet(QStringLiteral("version"));
  if (!asks) return;
  // QCoreApplication keeps a reference to argc, so it gets a local copy; process() prints the
  // answer and exits the program before this function returns.
  int core_argc = argc;
  QCoreApplication core(core_argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("qelmor"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QELMOR_VERSION));
  parser.process(core);
}

}  // namespace

int QelmorMain(int argc, char* argv[]) {
  AnswerWithoutWindow(argc, argv);
  // Help and version have already exited in the earlier pass, so only a real run reaches this and
  // builds the windowed application.
  Application app(argc, argv);
  QCommandLineParser parser;
  Options options;
  Describe(parser, options);
  // Qt's own options (-platform, -style ...) are gone from arguments() by
  // now; anything else unknown is an error with a hint to --help.
  parser.process(app);
  const QStringList libraries = parser.positionalArguments();
  // Exit code 2 marks a usage error, kept apart from 1 for a failed InitInstance.
  if (libraries.size() > 1) {
    std::fputs("qelmor: give at most one library or workspace; see --help\n", stderr);
    return 2;
  }
  // With no positional argument, value(0) gives an empty string, which InitInstance takes as no
  // library to load.
  if (!app.InitInstance(parser.isSet(options.demo), libraries.value(0))) return 1;
  return Application::exec();
}

}  // namespace qelmor::app
