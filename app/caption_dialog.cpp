/*
 * Edits the caption lines of one sound through a modal dialog, which is built from an in-memory
 * template with no resource file. editCaptions reads the sound's stored lines from the archive
 * file and turns them into text for the box. askCaptions runs the dialog, whose procedure
 * re-judges the whole text with judgeCaptionText on each change and refuses OK while any line
 * breaks a rule. Accepted lines that differ from the stored ones are written by setCaptions into a
 * copy of the archive, which is handed back rather than saved. DialogData, held in DWLP_USER,
 * carries the start in and the accepted lines out.
 */
#include "caption_dialog.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "byte_source.h"
#include "caption_text.h"
#include "dialog_template.h"
#include "paths.h"
#include "resource_ids.h"
#include "text.h"
#include "wide_text.h"

namespace pw {

namespace {
// Shown above the box; when the start has a notice, it follows on a new line.
constexpr wchar_t kHelp[] =
    L"One caption line a line: the seconds it shows (a multiple of 0.2), a space, its text. The "
    L"game shows the lines one after another, and only for voice-overs in Stream.tpa. Text is "
    L"printable ASCII, at most 255 characters a line: curly quotes, dashes and accents become "
    L"ASCII. No lines: no caption.";

// Fixed decimals, so 2.5 with 3 digits gives "2.500", and with 1 digit gives "2.5".
std::wstring secondsText(double seconds, int digits) {
    wchar_t buf[48];
    std::swprintf(buf, 48, L"%.*f", digits, seconds);
    return buf;
}

// The vector always has room for the terminator, so an empty box yields an empty string rather
// than reading past the buffer.
std::wstring boxText(HWND dialog) {
    HWND box = GetDlgItem(dialog, PW_CAPTIONS_TEXT);
    const int length = GetWindowTextLengthW(box);
    std::vector<wchar_t> buf(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    GetWindowTextW(box, buf.data(), length + 1);
    return buf.data();
}

// The sentence of a fault, begun with a capital.
std::wstring sentence(const std::string& why) {
    std::wstring out = wideOfUtf8(why);
    if (!out.empty() && out[0] >= L'a' && out[0] <= L'z')
        out[0] = static_cast<wchar_t>(out[0] - 32);
    return out;
}

// start is a copy of the caller's; chosen stays empty unless OK is pressed on lines that pass
// every rule.
struct DialogData {
    CaptionEditStart start;
    std::optional<TimedLines> chosen;
};

// Reads the box afresh each time, so the status always describes what is typed now.
void showVerdict(HWND dialog, const DialogData& data) {
    const CaptionVerdict v = judgeCaptionText(utf8OfWide(boxText(dialog)), data.start.seconds);
    SetDlgItemTextW(dialog, PW_CAPTIONS_STATUS, v.said.c_str());
}

// Each line's time scaled so that the lines end with the sound.
void fitToSound(HWND dialog, const DialogData& data) {
    // Every time must parse before anything changes; the first line that does not parse is named
    // and the box keeps its text.
    const std::vector<SheetLine> lines = parseSheetLines(utf8OfWide(boxText(dialog)));
    if (lines.empty()) {
        SetDlgItemTextW(dialog, PW_CAPTIONS_STATUS, L"No lines to fit.");
        return;
    }
    std::vector<uint64_t> times;
    std::vector<std::string> texts;
    for (const SheetLine& l : lines) {
        const Result<uint64_t> micros = parseCaptionSeconds(l.time);
        if (!micros.ok()) {
            const std::wstring why = L"Line " + std::to_wstring(l.line) + L": " +
                                     wideOfUtf8(micros.status.why) +
                                     L"; Fit scales the times each line has.";
            SetDlgItemTextW(dialog, PW_CAPTIONS_STATUS, why.c_str());
            return;
        }
        times.push_back(micros.value);
        texts.push_back(l.text);
    }
    // Whole fifths within the sound, so the last line never outlasts it.
    const auto fifths = static_cast<uint64_t>(
        std::floor(data.start.seconds * static_cast<double>(kFifthsPerSecond) + 1e-6));
    // For example, a 3.09 s sound gives floor(15.45) = 15 fifths (3.0 s) at five fifths a second.
    // The 1e-6 keeps an exact 3.0 s, whose product may come out just under 15, from dropping to
    // 14.
    const std::wstring text = wideOfUtf8(sheetLinesText(texts, scaleCaptionTimes(times, fifths)));
    // A multi-line box says nothing of a change by WM_SETTEXT.
    SetDlgItemTextW(dialog, PW_CAPTIONS_TEXT, text.c_str());
    // Refreshed by hand, since setting the text here raises no EN_CHANGE.
    showVerdict(dialog, data);
}

// data is null until WM_INITDIALOG stores it, and only that case and WM_COMMAND dereference it.
INT_PTR CALLBACK captionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            data = reinterpret_cast<DialogData*>(lParam);
            const std::wstring title = L"Captions of " + data->start.what;
            SetWindowTextW(dialog, title.c_str());
            const std::wstring help = data->start.notice.empty()
                                          ? std::wstring(kHelp)
                                          : std::wstring(kHelp) + L"\n" + data->start.notice;
            SetDlgItemTextW(dialog, PW_CAPTIONS_HELP, help.c_str());
            HWND box = GetDlgItem(dialog, PW_CAPTIONS_TEXT);
            // A fixed-width font keeps the times and texts of the lines in columns. FALSE skips
            // the redraw, since the dialog is not yet shown.
            SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(ANSI_FIXED_FONT)),
                         FALSE);
            SetWindowTextW(box, wideOfUtf8(data->start.lines).c_str());
            // Judges the starting text at once, so existing faults show before any typing.
            showVerdict(dialog, *data);
            return TRUE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case PW_CAPTIONS_TEXT:
                    if (HIWORD(wParam) == EN_CHANGE) showVerdict(dialog, *data);
                    return TRUE;
                case PW_CAPTIONS_FIT:
                    fitToSound(dialog, *data);
                    return TRUE;
                case IDOK: {
                    // Judged again here rather than trusting the status line, which may lag the
                    // box.
                    CaptionVerdict v =
                        judgeCaptionText(utf8OfWide(boxText(dialog)), data->start.seconds);
                    if (!v.lines) {
                        // The status line already names the fault.
                        MessageBeep(MB_ICONEXCLAMATION);
                        SetDlgItemTextW(dialog, PW_CAPTIONS_STATUS, v.said.c_str());
                        SetFocus(GetDlgItem(dialog, PW_CAPTIONS_TEXT));
                        return TRUE;
                    }
                    // The only place chosen is set; Cancel and the close box leave it empty.
                    data->chosen = std::move(v.lines);
                    EndDialog(dialog, IDOK);
                    return TRUE;
                }
                case IDCANCEL:
                    EndDialog(dialog, IDCANCEL);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}
}  // namespace

// round snaps times to fifths and ascii folds the text, so an error here means a line cannot be
// stored at all. An empty sheet passes with empty lines, which means removal. Lines that outlast
// the sound still pass; only the sentence warns of it. For example, 1.0 s and 1.5 s lines on a 2 s
// sound give "2 lines, 2.5 s in all; the sound's 2.000 s: they outlast it".
CaptionVerdict judgeCaptionText(const std::string& utf8, double seconds) {
    const std::vector<SheetLine> lines = parseSheetLines(utf8);
    LineRules rules;
    rules.round = true;
    rules.ascii = true;
    std::vector<std::string> notes;
    Result<TimedLines> r = prepareSheetLines(lines, rules, notes);
    CaptionVerdict v;
    if (!r.ok()) {
        v.said = sentence(r.status.why) + L". OK stores nothing until it is mended.";
        return v;
    }
    const std::wstring sound = L"the sound's " + secondsText(seconds, 3) + L" s";
    if (lines.empty()) {
        v.said = L"No lines: OK removes the caption.";
    } else {
        uint64_t total = 0;
        for (uint32_t f : r.value.fifths) total += f;
        const double shown = static_cast<double>(total) / kFifthsPerSecond;
        v.said =
            std::to_wstring(lines.size()) + (lines.size() == 1 ? L" line, " : L" lines, ") +
            secondsText(shown, 1) + L" s in all; " + sound +
            (shown > seconds + 1e-9 ? L": they outlast it (Fit makes them end with it)." : L".");
        // What is stored otherwise than typed, the first of each kind.
        for (size_t k = 0; k < lines.size(); ++k) {
            const Result<uint64_t> micros = parseCaptionSeconds(lines[k].time);
            // A typed 1.3 s is 1300000 microseconds, which is not a whole fifth, so the sentence
            // shows what sheetTime prints for the stored fifths. Only the first such line is
            // named.
            if (micros.ok() && micros.value % kMicrosPerFifth != 0) {
                v.said += L" Line " + std::to_wstring(lines[k].line) + L": " +
                          wideOfUtf8(lines[k].time) + L" s is stored as " +
                          wideOfUtf8(sheetTime(r.value.fifths[k])) + L" s.";
                break;
            }
        }
        // Compares the text after folding with the text as typed; only the first line that differs
        // is reported.
        for (size_t k = 0; k < lines.size(); ++k)
            if (r.value.texts[k] != lines[k].text) {
                v.said += L" Line " + std::to_wstring(lines[k].line) + L" is stored as \"" +
                          wideOfUtf8(r.value.texts[k]) + L"\".";
                break;
            }
    }
    v.lines = std::move(r.value);
    return v;
}

// Sizes are in dialog units, and the control IDs are those captionsProc answers to. data lives on
// this frame for the whole modal call. Any result other than IDOK, including a dialog that fails
// to open, returns nullopt.
std::optional<TimedLines> askCaptions(HWND owner, const CaptionEditStart& start) {
    Template t(L"Captions", 340, 236, 6);
    t.control(kStatic, SS_LEFT | SS_NOPREFIX, 7, 7, 326, 44, PW_CAPTIONS_HELP, L"");
    t.control(kEdit,
              WS_BORDER | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                  ES_AUTOHSCROLL | ES_WANTRETURN,
              7, 54, 326, 124, PW_CAPTIONS_TEXT, L"");
    t.control(kStatic, SS_LEFT | SS_NOPREFIX, 7, 181, 326, 30, PW_CAPTIONS_STATUS, L"");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 7, 215, 110, 14, PW_CAPTIONS_FIT,
              L"&Fit to the sound's length");
    t.control(kButton, BS_DEFPUSHBUTTON | WS_TABSTOP, 226, 215, 50, 14, IDOK, L"OK");
    t.control(kButton, BS_PUSHBUTTON | WS_TABSTOP, 283, 215, 50, 14, IDCANCEL, L"Cancel");
    DialogData data{start, std::nullopt};
    if (DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t.get(), owner, captionsProc,
                                reinterpret_cast<LPARAM>(&data)) != IDOK)
        return std::nullopt;
    return data.chosen;
}

namespace {
// The one archive whose captions the game shows.
constexpr char kCaptionArchive[] = "Stream.tpa";

// Lines left unread mean the stored sound has more than the dialog showed, so it always counts as
// changed and OK rewrites it. The stored tag is compared with each line's fifths.
bool sameCaptions(const SoundCaptions& old, const TimedLines& now) {
    if (old.linesNotKept || old.lines.size() != now.texts.size()) return false;
    for (size_t k = 0; k < now.texts.size(); ++k)
        if (old.lines[k].text != now.texts[k] || old.lines[k].tag != now.fifths[k]) return false;
    return true;
}
}  // namespace

// The placeholder is refused before the file is touched. src stays open so setCaptions can read
// the sound's data. The edit is made on a copy, so a refusal leaves `a` as it was.
CaptionChange editCaptions(HWND owner, const std::string& path, const Archive& a, size_t i) {
    CaptionChange out;
    const std::wstring name = wideOfUtf8(a.nameOf(i));
    if (a.ids[i].id == kPlaceholderId) {
        out.said = L"The placeholder plays for missing sounds; captions are not given to it.";
        return out;
    }
    FileSource src;
    if (Status s = src.open(path); !s.ok()) {
        MessageBoxW(owner, wideOfUtf8(s.why).c_str(), L"Packwright - Error",
                    MB_OK | MB_ICONEXCLAMATION);
        return out;
    }
    Result<SoundCaptions> old = readCaptions(a, i, src);
    if (!old.ok()) {
        const std::wstring why = name + L": its captions cannot be read: " +
                                 wideOfUtf8(old.status.why) + L".\n\n" + wideOfPath(path) +
                                 L" is unchanged.";
        MessageBoxW(owner, why.c_str(), L"Packwright - Error", MB_OK | MB_ICONEXCLAMATION);
        return out;
    }
    CaptionEditStart start;
    start.what = name;
    start.seconds = old.value.seconds;
    std::vector<std::string> texts;
    std::vector<uint32_t> fifths;
    for (const CaptionLine& l : old.value.lines) {
        // Stored bytes are read with CodePage::None before they are set out as sheet text.
        texts.push_back(captionBytesAsUtf8(l.text, CodePage::None));
        fifths.push_back(l.tag);
    }
    start.lines = sheetLinesText(texts, fifths);
    std::wstring others;
    // The sharing list includes i itself, so it is skipped when naming the others.
    for (size_t k : a.sharing(a.ids[i].sound))
        if (k != i) others += (others.empty() ? L"" : L", ") + wideOfUtf8(a.nameOf(k));
    if (!others.empty())
        start.notice = L"Shared with " + others + L": only " + name +
                       L" gets these lines, on a copy of the sound of its own; the others keep "
                       L"theirs.";
    // linesNotKept is a count added to the shown lines: 3 shown and 2 not kept reads "Only the
    // first 3 of its 5 lines".
    if (old.value.linesNotKept)
        start.notice += (start.notice.empty() ? L"" : L" ") + std::wstring(L"Only the first ") +
                        std::to_wstring(old.value.lines.size()) + L" of its " +
                        std::to_wstring(old.value.lines.size() + old.value.linesNotKept) +
                        L" lines are shown; OK keeps only the lines here.";
    std::optional<TimedLines> chosen = askCaptions(owner, start);
    if (!chosen) return out;
    if (sameCaptions(old.value, *chosen)) {
        out.said = L"The captions of " + name + L" are unchanged; so is the file.";
        return out;
    }
    Archive edited = a;
    if (Status s = setCaptions(edited, i, chosen->texts, chosen->fifths, src, out.notes); !s.ok()) {
        const std::wstring why =
            wideOfUtf8(s.why) + L".\n\n" + wideOfPath(path) + L" is unchanged.";
        MessageBoxW(owner, why.c_str(), L"Packwright - Error", MB_OK | MB_ICONEXCLAMATION);
        return out;
    }
    // The file name is compared without regard to case. Any other archive still gets the edit,
    // only with this note added.
    if (!equalsNoCase(fileNameOf(path), kCaptionArchive))
        out.notes.lines.push_back(std::string("the game shows captions only from ") +
                                  kCaptionArchive);
    out.edited = std::move(edited);
    // An empty set of texts means the caption was removed; otherwise the sound has new lines.
    out.said = (chosen->texts.empty() ? L"Removed the captions of " : L"New captions for ") + name;
    return out;
}

}  // namespace pw
