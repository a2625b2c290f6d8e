// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into both start-up probes: when the first top-level window has been
// painted, writes "<CLOCK_MONOTONIC ns> <VmRSS kB>" to the file descriptor
// named by QELMOR_PROBE_FD and ends the program.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

long long MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

class ShownProbe : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!reported && event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->isWindow() && widget->isVisible()) {
        reported = true;
        // Once the paint is done: the window is on the screen.
        QTimer::singleShot(0, [] { Report(); });
      }
    }
    return false;
  }

 private:
  static void Report() {
    const long long shown = MonotonicNs();
    const char* fd_text = std::getenv("QELMOR_PROBE_FD");
    const int fd = fd_text != nullptr ? std::atoi(fd_text) : STDOUT_FILENO;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%lld %ld\n", shown, ResidentKb());
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) std::perror("probe");
    QCoreApplication::exit(0);
  }

  bool reported = false;
};

void InstallProbe() {
  qApp->installEventFilter(new ShownProbe(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
