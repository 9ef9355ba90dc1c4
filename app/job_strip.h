// Long work of a window, run off the window's thread one job at a time so
// that the window keeps painting. While a job runs, a strip of the window
// says what it is, shows how far it has come and offers Cancel (Esc too).
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "progress.h"

namespace pw {

// Posted by the worker to the window; the window hands them to handle().
constexpr UINT kJobProgress = WM_APP + 20;
constexpr UINT kJobDone = WM_APP + 21;

// What the work is given, on the worker's thread.
struct JobControl {
    const CancelFlag* cancel = nullptr;
    ProgressFn progress;  // safe to call often: the strip moves once a percent
    bool cancelled() const { return cancelRequested(cancel); }
};

class JobStrip {
public:
    // Runs on the worker; it must touch nothing of the window.
    using Work = std::function<void(const JobControl&)>;
    // Runs on the window's thread once the work has ended.
    using Done = std::function<void(bool cancelled)>;

    JobStrip() = default;
    JobStrip(const JobStrip&) = delete;
    JobStrip& operator=(const JobStrip&) = delete;
    // Asks the work to stop and waits for it; its Done is not called.
    ~JobStrip();

    // The strip's controls, hidden until a job starts; Cancel sends `cancelId`.
    void create(HWND parent, WORD cancelId, int labelId, int barId);
    // The strip's height while a job runs, 0 otherwise.
    int height() const;
    void layOut(int x, int y, int width);

    // False when a job is running already or no thread could be had. Work
    // that cannot be stopped part way (`cancellable` false) greys Cancel.
    bool start(const std::wstring& what, Work work, Done done, bool cancellable = true);
    bool busy() const { return running_ != nullptr; }
    void cancel();
    // kJobProgress and kJobDone; true when it was one of them.
    bool handle(UINT message, WPARAM wParam, LPARAM lParam);

private:
    struct Running;
    void show(bool on);

    HWND parent_ = nullptr, label_ = nullptr, bar_ = nullptr, button_ = nullptr;
    std::shared_ptr<Running> running_;
    HANDLE thread_ = nullptr;
};

}  // namespace pw
