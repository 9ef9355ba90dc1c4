/*
 * Draws the waveform strip as a child window. stripContent reduces a decoded sound to at most 2048
 * min/max pairs and lays caption lines end to end in time. spokenLine finds the line under a given
 * time. The window procedure paints whatever StripContent its creator passed in. The owner keeps
 * that content alive and changes it, and the window only reads it while painting.
 */
#include "wave_strip.h"

#include <algorithm>

#include "resource_ids.h"
#include "wide_text.h"

namespace pw {

namespace {
// String literal concatenation turns the narrow macro into a wide string.
constexpr wchar_t kStripClass[] = L"" PW_WAVE_CLASS;
constexpr size_t kSlices = 2048;  // far more than a strip is wide

// Returns the frame's first channel on the 16-bit scale. 8-bit samples are unsigned, so 128
// becomes 0, 0 becomes -32768 and 255 becomes 32512. 16-bit samples are signed little-endian.
int sampleAt(const DecodedSound& s, size_t frame) {
    const size_t at = frame * s.channels * (s.bits / 8);
    if (s.bits == 8) return (s.pcm[at] - 128) * 256;
    return static_cast<int16_t>(s.pcm[at] | (s.pcm[at + 1] << 8));
}

void paint(HWND window, const StripContent* c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT r;
    GetClientRect(window, &r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const int w = r.right, h = r.bottom, mid = h / 2;
    // With no content, no peaks or no width, only the note is drawn, if there is one.
    if (!c || c->peaks.empty() || w <= 0) {
        if (c && !c->note.empty()) {
            SetBkMode(dc, TRANSPARENT);
            SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
            DrawTextW(dc, c->note.c_str(), -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        EndPaint(window, &ps);
        return;
    }
    // xOf maps seconds to pixels. For example, 1.5 s of a 3 s sound on a 300-pixel strip gives
    // 150.
    auto xOf = [&](double seconds) {
        return c->seconds > 0 ? static_cast<int>(seconds / c->seconds * w) : 0;
    };
    HPEN wave = CreatePen(PS_SOLID, 1, RGB(40, 70, 160));
    HPEN start = CreatePen(PS_SOLID, 1, RGB(0, 150, 0));
    HPEN end = CreatePen(PS_DOT, 1, RGB(200, 0, 0));
    HPEN cursor = CreatePen(PS_SOLID, 2, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, wave);
    const size_t n = c->peaks.size();
    for (int x = 0; x < w; ++x) {
        // Pixel x covers peaks from x·n/w up to (x+1)·n/w, and always at least one. With n = 2048
        // and w = 500, pixel 0 covers peaks 0 to 3. When the strip is wider than n, neighbouring
        // pixels repeat a slice.
        const size_t from = static_cast<size_t>(x) * n / static_cast<size_t>(w);
        const size_t to =
            std::max(from + 1, static_cast<size_t>(x + 1) * n / static_cast<size_t>(w));
        // Starting at 0 makes every column reach the middle line.
        int lo = 0, hi = 0;
        for (size_t k = from; k < std::min(to, n); ++k) {
            lo = std::min(lo, c->peaks[k].first);
            hi = std::max(hi, c->peaks[k].second);
        }
        MoveToEx(dc, x, mid - hi * mid / 32768, nullptr);
        // LineTo leaves out its end pixel, so the +1 keeps the lowest point drawn, and a silent
        // sound still shows a one-pixel line.
        LineTo(dc, x, mid - lo * mid / 32768 + 1);
    }
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (size_t i = 0; i < c->lines.size(); ++i) {
        const int x0 = xOf(c->lines[i].first), x1 = xOf(c->lines[i].second);
        SelectObject(dc, start);
        MoveToEx(dc, x0, 0, nullptr);
        LineTo(dc, x0, h);
        SelectObject(dc, end);
        // The end mark sits one pixel left of x1, so it stays inside its own line's span and the
        // next line's start mark at x1 remains visible.
        MoveToEx(dc, x1 - 1, 0, nullptr);
        LineTo(dc, x1 - 1, h);
        const std::wstring label = std::to_wstring(i + 1);
        // Labels count lines from 1.
        TextOutW(dc, x0 + 2, 1, label.c_str(), static_cast<int>(label.size()));
    }
    // A negative cursor means nothing is playing, so no cursor is drawn.
    if (c->cursor >= 0) {
        SelectObject(dc, cursor);
        const int x = xOf(c->cursor);
        MoveToEx(dc, x, 0, nullptr);
        LineTo(dc, x, h);
    }
    // The old pen is selected back before the new pens are deleted, since a pen still selected in
    // the DC is not deleted.
    SelectObject(dc, old);
    DeleteObject(wave);
    DeleteObject(start);
    DeleteObject(end);
    DeleteObject(cursor);
    EndPaint(window, &ps);
}

LRESULT CALLBACK stripProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_NCCREATE:
            // The content pointer from CreateWindowExW is stored on WM_NCCREATE, before any paint
            // can read it.
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(
                                  reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
            break;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT, without flicker
        case WM_PAINT:
            paint(window,
                  reinterpret_cast<const StripContent*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
}  // namespace

StripContent stripContent(const DecodedSound& s) {
    StripContent c;
    const size_t frameBytes = size_t{s.channels} * (s.bits / 8);
    // frameBytes is 0 when the sound has no channels or fewer than 8 bits. frames is then 0, and
    // the note is shown instead.
    const size_t frames = frameBytes ? s.pcm.size() / frameBytes : 0;
    c.seconds = s.sampleRate ? static_cast<double>(frames) / s.sampleRate : 0;
    if (frames > 0) {
        // A sound with fewer frames than 2048 gets one frame per slice.
        const size_t slices = std::min(kSlices, frames);
        c.peaks.resize(slices, {0, 0});
        for (size_t i = 0; i < slices; ++i) {
            // For example, 10,000,000 frames give about 4882 frames per slice, and a step of 76.
            const size_t from = i * frames / slices, to = (i + 1) * frames / slices;
            // A long sound is sampled, not read whole: 64 frames a slice show its shape.
            const size_t step = std::max<size_t>(1, (to - from) / 64);
            int lo = 0, hi = 0;
            for (size_t f = from; f < to; f += step) {
                const int v = sampleAt(s, f);
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
            c.peaks[i] = {lo, hi};
        }
    } else {
        c.note = L"The sound holds no samples.";
    }
    // Caption lines are laid back to back from 0. For example, lines of 1.5 s and 2 s give 0 to
    // 1.5 and 1.5 to 3.5.
    double at = 0;
    for (const CaptionLine& line : s.captions) {
        c.lines.push_back({at, at + line.seconds()});
        c.texts.push_back(wideOfUtf8(line.text));
        at += line.seconds();
    }
    return c;
}

int spokenLine(const StripContent& c, double seconds) {
    for (size_t i = 0; i < c.lines.size(); ++i)
        if (seconds >= c.lines[i].first && seconds < c.lines[i].second) return static_cast<int>(i);
    return -1;
}

bool registerWaveStrip() {
    // The static runs the lambda once, and a failed registration is remembered as well, so it is
    // never retried.
    static const bool registered = [] {
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = stripProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = kStripClass;
        return RegisterClassExW(&wc) != 0;
    }();
    return registered;
}

HWND createWaveStrip(HWND parent, int id, const StripContent* content) {
    if (!registerWaveStrip()) return nullptr;
    // The strip starts at zero size, for the parent to move into place. The const_cast is needed
    // only because the create parameter is a void pointer.
    return CreateWindowExW(WS_EX_CLIENTEDGE, kStripClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                           parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), const_cast<StripContent*>(content));
}

}  // namespace pw
