// A dialog template in memory, for the archive window's small dialogs: the
// header, then each control, each on a DWORD boundary, as DialogBoxIndirect
// reads them.
#pragma once

#include <windows.h>

#include <vector>

namespace pw {

constexpr WORD kButton = 0x0080, kEdit = 0x0081, kStatic = 0x0082, kListBox = 0x0083;

class Template {
public:
    Template(const wchar_t* title, short cx, short cy, WORD items, DWORD extraStyle = 0) {
        put32(DS_MODALFRAME | DS_SETFONT | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU |
              extraStyle);
        put32(0);
        put16(items);
        put16(0), put16(0), put16(static_cast<WORD>(cx)), put16(static_cast<WORD>(cy));
        put16(0), put16(0);  // no menu, the default class
        putText(title);
        put16(9);
        putText(L"MS Shell Dlg");
    }
    // A control of a predefined class, by its atom.
    void control(WORD atom, DWORD style, short x, short y, short cx, short cy, WORD id,
                 const wchar_t* text) {
        head(style, x, y, cx, cy, id);
        put16(0xFFFF), put16(atom);
        putText(text);
        put16(0);
    }
    // A control of a class named, such as the list view's.
    void control(const wchar_t* className, DWORD style, short x, short y, short cx, short cy,
                 WORD id, const wchar_t* text) {
        head(style, x, y, cx, cy, id);
        putText(className);
        putText(text);
        put16(0);
    }
    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void head(DWORD style, short x, short y, short cx, short cy, WORD id) {
        while (words_.size() % 2) words_.push_back(0);
        put32(style | WS_CHILD | WS_VISIBLE);
        put32(0);
        put16(static_cast<WORD>(x)), put16(static_cast<WORD>(y));
        put16(static_cast<WORD>(cx)), put16(static_cast<WORD>(cy));
        put16(id);
    }
    void put16(WORD w) { words_.push_back(w); }
    void put32(DWORD d) { put16(LOWORD(d)), put16(HIWORD(d)); }
    void putText(const wchar_t* t) {
        for (; *t; ++t) put16(static_cast<WORD>(*t));
        put16(0);
    }
    std::vector<WORD> words_;
};

}  // namespace pw
