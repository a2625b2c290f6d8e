// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every start-up probe: stamps the moment the first top-level
// window is mapped (its first expose), its first paint done, and the last
// paint done before the program falls quiet (nothing painted for
// kQuietMs); then writes "<mapped ns> <first paint ns> <last paint ns>
// <VmRSS kB>" (CLOCK_MONOTONIC) to the file descriptor named by
// QELMOR_PROBE_FD and ends the program.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

namespace {

constexpr int kQuietMs = 500;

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
  explicit ShownProbe(QObject* parent) : QObject(parent) {
    quiet.setSingleShot(true);
    quiet.setInterval(kQuietMs);
    connect(&quiet, &QTimer::timeout, this, [this] { Report(); });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Expose && mapped == 0) {
      auto* window = qobject_cast<QWindow*>(watched);
      if (window != nullptr && window->isExposed()) mapped = MonotonicNs();
    } else if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window()->isVisible() && !stamp_pending) {
        stamp_pending = true;
        // Once the paint is done and its frame handed on.
        QTimer::singleShot(0, this, [this] { Painted(); });
      }
    }
    return false;
  }

 private:
  void Painted() {
    stamp_pending = false;
    last_paint = MonotonicNs();
    if (first_paint == 0) {
      first_paint = last_paint;
      // Something that paints for ever is reported all the same.
      QTimer::singleShot(10 * kQuietMs, this, [this] { Report(); });
    }
    quiet.start();
  }

  void Report() {
    if (reported) return;
    reported = true;
    const char* fd_text = std::getenv("QELMOR_PROBE_FD");
    const int fd = fd_text != nullptr ? std::atoi(fd_text) : STDOUT_FILENO;
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%lld %lld %lld %ld\n",
                                mapped != 0 ? mapped : first_paint, first_paint, last_paint,
                                ResidentKb());
    if (n > 0 && write(fd, line, static_cast<size_t>(n)) < 0) std::perror("probe");
    QCoreApplication::exit(0);
  }

  QTimer quiet;
  bool stamp_pending = false;
  bool reported = false;
  long long mapped = 0, first_paint = 0, last_paint = 0;
};

void InstallProbe() {
  // A blinking text cursor would paint for ever; the same for every probe.
  QApplication::setCursorFlashTime(0);
  qApp->installEventFilter(new ShownProbe(qApp));
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
