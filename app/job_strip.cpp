/*
 * Runs one job at a time on a worker thread, with a label, a progress bar and a Cancel button
 * along the parent window while it runs. start gives the worker a heap-held shared_ptr to a
 * Running record. The worker posts kJobProgress with each new percent, and posts kJobDone with the
 * record's address once the work returns. On the window's thread, handle moves the bar; on
 * kJobDone it joins the thread, hides the strip and calls Done. show sends the parent WM_SIZE, so
 * the parent can call height and layOut again.
 */
#include "job_strip.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>

namespace pw {

struct JobStrip::Running {
    HWND window = nullptr;
    Work work;
    Done done;
    CancelFlag cancel;
    // 101 is above the 0 to 100 that a step normally gives, so the first report posts.
    size_t lastPercent = 101;
    // Milliseconds to wait at each step, from PACKWRIGHT_JOB_STEP_MS: lets
    // the window's tests cancel work that would otherwise end at once.
    DWORD stepPause = 0;
};

namespace {
int scaledPixels(HWND window, int pixels) {
    HDC dc = GetDC(window);
    // Without a device context the code falls back to 96 dpi, which leaves pixels unscaled; at 144
    // dpi, 30 becomes 45.
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc) ReleaseDC(window, dc);
    return MulDiv(pixels, dpi, 96);
}

DWORD stepPauseFromEnvironment() {
    char text[16] = {};
    const DWORD n = GetEnvironmentVariableA("PACKWRIGHT_JOB_STEP_MS", text, sizeof text);
    // An unset or empty variable, or one of 16 characters or more, gives no pause; when the buffer
    // is too small, n is the size that would have been needed.
    if (n == 0 || n >= sizeof text) return 0;
    // Text that is not a number parses as 0, which means no pause.
    return static_cast<DWORD>(std::strtoul(text, nullptr, 10));
}
}  // namespace

JobStrip::~JobStrip() {
    // The wait is at most 30 seconds. The handle is closed either way, and the worker keeps its
    // own reference to Running until it ends.
    if (!running_) return;
    running_->cancel.request();
    // The work checks between steps; a step is short.
    if (thread_) WaitForSingleObject(thread_, 30000);
    if (thread_) CloseHandle(thread_);
}

void JobStrip::create(HWND parent, WORD cancelId, int labelId, int barId) {
    parent_ = parent;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    label_ =
        CreateWindowExW(0, L"STATIC", L"", WS_CHILD | SS_LEFT | SS_NOPREFIX | SS_CENTERIMAGE, 0, 0,
                        0, 0, parent, reinterpret_cast<HMENU>(INT_PTR{labelId}), instance, nullptr);
    bar_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | PBS_SMOOTH, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(INT_PTR{barId}), instance, nullptr);
    SendMessageW(bar_, PBM_SETRANGE32, 0, 100);
    button_ =
        CreateWindowExW(0, L"BUTTON", L"Cancel", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                        parent, reinterpret_cast<HMENU>(INT_PTR{cancelId}), instance, nullptr);
    for (HWND w : {label_, button_}) SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
}

int JobStrip::height() const { return running_ ? scaledPixels(parent_, 30) : 0; }

void JobStrip::layOut(int x, int y, int width) {
    const int pad = scaledPixels(parent_, 4), button = scaledPixels(parent_, 80);
    const int h = height() - 2 * pad;
    // When no job runs, height is 0 and h is negative, so the controls are left where they are.
    if (h <= 0) return;
    // With x at 0, a width of 600 and 96 dpi, the label gets 200 at 4, and the bar starts at 208
    // with a width of 304, ending 4 before the 80-wide button.
    const int labelWidth = width / 3;
    MoveWindow(label_, x + pad, y + pad, labelWidth, h, TRUE);
    const int barX = x + 2 * pad + labelWidth;
    MoveWindow(bar_, barX, y + pad, std::max(0, width - barX - button - 2 * pad), h, TRUE);
    MoveWindow(button_, x + width - button - pad, y + pad, button, h, TRUE);
}

void JobStrip::show(bool on) {
    for (HWND w : {label_, bar_, button_}) ShowWindow(w, on ? SW_SHOW : SW_HIDE);
    // The window lays itself out again around the strip.
    RECT r;
    GetClientRect(parent_, &r);
    SendMessageW(parent_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

bool JobStrip::start(const std::wstring& what, Work work, Done done, bool cancellable) {
    if (running_) return false;
    auto job = std::make_shared<Running>();
    job->window = parent_;
    job->work = std::move(work);
    job->done = std::move(done);
    job->stepPause = stepPauseFromEnvironment();
    // The thread holds its own reference: a window gone meanwhile frees nothing it uses.
    auto* held = new std::shared_ptr<Running>(job);
    HANDLE thread = CreateThread(
        nullptr, 0,
        [](void* param) -> DWORD {
            // The worker takes ownership of the heap pointer and drops that reference when the
            // thread returns.
            std::unique_ptr<std::shared_ptr<Running>> mine(
                static_cast<std::shared_ptr<Running>*>(param));
            Running& r = **mine;
            JobControl control;
            control.cancel = &r.cancel;
            control.progress = [&r](size_t done, size_t total) {
                if (r.stepPause) Sleep(r.stepPause);
                // A zero total reports 0; 37 of 120 gives 30. Reports that repeat a percent post
                // nothing.
                const size_t percent = total ? done * 100 / total : 0;
                if (percent == r.lastPercent) return;
                r.lastPercent = percent;
                PostMessageW(r.window, kJobProgress, percent, 0);
            };
            r.work(control);
            // The record's address lets handle tell this job's end from a stale one.
            PostMessageW(r.window, kJobDone, 0, reinterpret_cast<LPARAM>(&r));
            return 0;
        },
        held, 0, nullptr);
    if (!thread) {
        // Without a thread, the heap reference is freed here and the strip is left unchanged.
        delete held;
        return false;
    }
    running_ = std::move(job);
    thread_ = thread;
    SetWindowTextW(label_, what.c_str());
    SendMessageW(bar_, PBM_SETPOS, 0, 0);
    EnableWindow(button_, cancellable);
    show(true);
    return true;
}

void JobStrip::cancel() {
    // A greyed button means the job cannot be cancelled or cancel was already asked, so a second
    // Esc does nothing.
    if (!running_ || !IsWindowEnabled(button_)) return;
    running_->cancel.request();
    EnableWindow(button_, FALSE);
    SetWindowTextW(label_, L"Cancelling\u2026");
}

bool JobStrip::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kJobProgress) {
        // Progress that arrives after the job has ended is dropped.
        if (running_) SendMessageW(bar_, PBM_SETPOS, wParam, 0);
        return true;
    }
    if (message != kJobDone) return false;
    // A kJobDone for no job, or for another job, is swallowed without action.
    if (!running_ || reinterpret_cast<Running*>(lParam) != running_.get()) return true;
    std::shared_ptr<Running> job = std::move(running_);
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    thread_ = nullptr;
    show(false);
    // running_ and thread_ are cleared before Done runs, so Done may start the next job.
    if (job->done) job->done(job->cancel.requested());
    return true;
}

}  // namespace pw
