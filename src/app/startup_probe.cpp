/*
 * Measures how long the window takes to appear, prints it to stderr and closes the window,
 * provided QUILLET_STARTUP_PROBE is set. The watcher sits on the native window handle, and the
 * first event that finds it exposed triggers the report, timed both from process start and from
 * mainStart.
 */
#include "app/startup_probe.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace quillet {
namespace {

// Milliseconds since this process was started by the kernel, or -1.
double MsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    if (!std::getline(stat, line)) return -1;
    // The fields after the parenthesised command name; starttime is field 22.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return -1;
    // The command name may itself hold blanks and parentheses, so splitting starts after the last
    // ")" and its blank; the first field read is then number 3.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int number = 3; fields >> field; ++number) {
        if (number == 22) {
            startTicks = std::strtoull(field.c_str(), nullptr, 10);
            break;
        }
    }
    timespec now{};
    if (startTicks == 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    // The start time is in clock ticks since boot, the same origin as CLOCK_BOOTTIME. At 100 ticks
    // a second, 250 ticks are 2500 ms.
    return nowMs - startTicks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class ExposeWatcher : public QObject {
public:
    ExposeWatcher(QWidget* window, std::chrono::steady_clock::time_point mainStart)
        : QObject(window), window_(window), mainStart_(mainStart) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (done_ || event->type() != QEvent::Expose || !window_->windowHandle()->isExposed()) return false;
        done_ = true;
        const double sinceMain =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - mainStart_).count();
        std::fprintf(stderr, "quillet: window shown %.1f ms after process start (%.1f ms after main), %dx%d\n",
                     MsSinceProcessStart(), sinceMain, window_->width(), window_->height());
        // Queued, so that the window closes after this expose event has been delivered and not
        // from inside its filter.
        QTimer::singleShot(0, window_, [w = window_] { w->close(); });
        return false;
    }

private:
    QWidget* window_;
    std::chrono::steady_clock::time_point mainStart_;
    bool done_ = false;
};

}  // namespace

void InstallStartupProbe(QWidget* window, std::chrono::steady_clock::time_point mainStart) {
    if (!std::getenv("QUILLET_STARTUP_PROBE")) return;
    window->winId();  // creates the platform window, so its first expose is seen
    window->windowHandle()->installEventFilter(new ExposeWatcher(window, mainStart));
}

}  // namespace quillet
