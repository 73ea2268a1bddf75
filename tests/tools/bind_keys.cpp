// Gives every character of TEXT that the display's keyboard map lacks a key of its own, on key codes
// that have no symbols, so that `xdotool type TEXT` then finds each character on a key. Left to
// itself, xdotool types such a character by binding it to one spare key just before pressing it and
// unbinding it after: a program that reads its input a frame later looks the key up in a map that has
// moved on, and types other letters than were sent.
//   bind_keys TEXT     (UTF-8; exits 1 when the display cannot be opened or no key code is free)
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace {

std::vector<std::uint32_t> code_points(const std::string& text) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        std::uint32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < text.size(); ++k) cp = (cp << 6) | (text[i + k] & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bind_keys TEXT\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bind_keys: cannot open the display\n");
        return 1;
    }
    int low = 0, high = 0, per_code = 0;
    XDisplayKeycodes(display, &low, &high);
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(low), high - low + 1, &per_code);
    std::set<KeySym> mapped;
    std::vector<int> free_codes;
    for (int code = low; code <= high; ++code) {
        bool empty = true;
        for (int k = 0; k < per_code; ++k) {
            const KeySym sym = map[(code - low) * per_code + k];
            if (sym != NoSymbol) {
                mapped.insert(sym);
                empty = false;
            }
        }
        if (empty) free_codes.push_back(code);
    }
    XFree(map);
    int status = 0;
    std::size_t next = 0;
    for (const std::uint32_t cp : code_points(argv[1])) {
        if (cp < 0x80) continue;  // every ASCII character the test types is on the keyboard
        const KeySym sym = static_cast<KeySym>(0x01000000 | cp);
        if (mapped.count(sym)) continue;
        if (next == free_codes.size()) {
            std::fprintf(stderr, "bind_keys: no free key code for U+%04X\n", cp);
            status = 1;
            break;
        }
        // The same symbol on both levels, so that Shift cannot change what the key types.
        KeySym syms[2] = {sym, sym};
        XChangeKeyboardMapping(display, free_codes[next++], 2, syms, 1);
        mapped.insert(sym);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return status;
}
