// The keys of play and their names, and the [keys] section that changes them.
#include "desktop/key_bindings.h"

#include <allegro.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "desktop/key_presses.h"
#include "desktop/settings_file.h"

// Ties each action of play to at most four keys and carries them to and from the [keys] section by
// name. read_key_bindings starts from the defaults, puts in each entry that parses, then takes
// back chosen keys that clash; key_section_body goes the other way through the same KEY_NAMES
// table. Bindings that were read count in play only once use_key_bindings has stored them, since
// keys_hold looks at bindings_in_use alone. The rows here are indexed by PlayAction, so they have
// to keep the order of that enum.
const std::array<PlayActionInfo, ACTION_COUNT> PLAY_ACTIONS = {{
    {"left", "move the ship left", KEY_LEFT},
    {"right", "move the ship right", KEY_RIGHT},
    {"fire", "fire", KEY_SPACE},
    {"pause", "pause", KEY_P},
    {"quit", "save the game and return to the title menu", KEY_ESC},
}};

namespace
{

constexpr const char *SECTION = "keys";

struct KeyName {
    int scancode;
    // Has to be in upper case, as same_name raises only the letters of the name it is given.
    const char *name;
};

// Every key the library knows, by the name of its KEY_ constant.
constexpr KeyName KEY_NAMES[] = {
    {KEY_A, "A"},
    {KEY_B, "B"},
    {KEY_C, "C"},
    {KEY_D, "D"},
    {KEY_E, "E"},
    {KEY_F, "F"},
    {KEY_G, "G"},
    {KEY_H, "H"},
    {KEY_I, "I"},
    {KEY_J, "J"},
    {KEY_K, "K"},
    {KEY_L, "L"},
    {KEY_M, "M"},
    {KEY_N, "N"},
    {KEY_O, "O"},
    {KEY_P, "P"},
    {KEY_Q, "Q"},
    {KEY_R, "R"},
    {KEY_S, "S"},
    {KEY_T, "T"},
    {KEY_U, "U"},
    {KEY_V, "V"},
    {KEY_W, "W"},
    {KEY_X, "X"},
    {KEY_Y, "Y"},
    {KEY_Z, "Z"},
    {KEY_0, "0"},
    {KEY_1, "1"},
    {KEY_2, "2"},
    {KEY_3, "3"},
    {KEY_4, "4"},
    {KEY_5, "5"},
    {KEY_6, "6"},
    {KEY_7, "7"},
    {KEY_8, "8"},
    {KEY_9, "9"},
    {KEY_0_PAD, "0_PAD"},
    {KEY_1_PAD, "1_PAD"},
    {KEY_2_PAD, "2_PAD"},
    {KEY_3_PAD, "3_PAD"},
    {KEY_4_PAD, "4_PAD"},
    {KEY_5_PAD, "5_PAD"},
    {KEY_6_PAD, "6_PAD"},
    {KEY_7_PAD, "7_PAD"},
    {KEY_8_PAD, "8_PAD"},
    {KEY_9_PAD, "9_PAD"},
    {KEY_F1, "F1"},
    {KEY_F2, "F2"},
    {KEY_F3, "F3"},
    {KEY_F4, "F4"},
    {KEY_F5, "F5"},
    {KEY_F6, "F6"},
    {KEY_F7, "F7"},
    {KEY_F8, "F8"},
    {KEY_F9, "F9"},
    {KEY_F10, "F10"},
    {KEY_F11, "F11"},
    {KEY_F12, "F12"},
    {KEY_ESC, "ESC"},
    {KEY_TILDE, "TILDE"},
    {KEY_MINUS, "MINUS"},
    {KEY_EQUALS, "EQUALS"},
    {KEY_BACKSPACE, "BACKSPACE"},
    {KEY_TAB, "TAB"},
    {KEY_OPENBRACE, "OPENBRACE"},
    {KEY_CLOSEBRACE, "CLOSEBRACE"},
    {KEY_ENTER, "ENTER"},
    {KEY_COLON, "COLON"},
    {KEY_QUOTE, "QUOTE"},
    {KEY_BACKSLASH, "BACKSLASH"},
    {KEY_BACKSLASH2, "BACKSLASH2"},
    {KEY_COMMA, "COMMA"},
    {KEY_STOP, "STOP"},
    {KEY_SLASH, "SLASH"},
    {KEY_SPACE, "SPACE"},
    {KEY_INSERT, "INSERT"},
    {KEY_DEL, "DEL"},
    {KEY_HOME, "HOME"},
    {KEY_END, "END"},
    {KEY_PGUP, "PGUP"},
    {KEY_PGDN, "PGDN"},
    {KEY_LEFT, "LEFT"},
    {KEY_RIGHT, "RIGHT"},
    {KEY_UP, "UP"},
    {KEY_DOWN, "DOWN"},
    {KEY_SLASH_PAD, "SLASH_PAD"},
    {KEY_ASTERISK, "ASTERISK"},
    {KEY_MINUS_PAD, "MINUS_PAD"},
    {KEY_PLUS_PAD, "PLUS_PAD"},
    {KEY_DEL_PAD, "DEL_PAD"},
    {KEY_ENTER_PAD, "ENTER_PAD"},
    {KEY_PRTSCR, "PRTSCR"},
    {KEY_PAUSE, "PAUSE"},
    {KEY_ABNT_C1, "ABNT_C1"},
    {KEY_YEN, "YEN"},
    {KEY_KANA, "KANA"},
    {KEY_CONVERT, "CONVERT"},
    {KEY_NOCONVERT, "NOCONVERT"},
    {KEY_AT, "AT"},
    {KEY_CIRCUMFLEX, "CIRCUMFLEX"},
    {KEY_COLON2, "COLON2"},
    {KEY_KANJI, "KANJI"},
    {KEY_EQUALS_PAD, "EQUALS_PAD"},
    {KEY_BACKQUOTE, "BACKQUOTE"},
    {KEY_SEMICOLON, "SEMICOLON"},
    {KEY_COMMAND, "COMMAND"},
    {KEY_LSHIFT, "LSHIFT"},
    {KEY_RSHIFT, "RSHIFT"},
    {KEY_LCONTROL, "LCONTROL"},
    {KEY_RCONTROL, "RCONTROL"},
    {KEY_ALT, "ALT"},
    {KEY_ALTGR, "ALTGR"},
    {KEY_LWIN, "LWIN"},
    {KEY_RWIN, "RWIN"},
    {KEY_MENU, "MENU"},
    {KEY_SCRLOCK, "SCRLOCK"},
    {KEY_NUMLOCK, "NUMLOCK"},
    {KEY_CAPSLOCK, "CAPSLOCK"},
};

// Holds the defaults from start-up, so keys_hold has keys to look at before use_key_bindings is
// first called.
KeyBindings bindings_in_use = default_key_bindings();

bool same_name(const std::string &given, const char *name)
{
    // Equal lengths keep "F1" from matching "F10" and keep the loop below inside both texts.
    if (given.size() != std::strlen(name)) {
        return false;
    }
    for (size_t i = 0; i < given.size(); ++i) {
        // The cast is needed because toupper is undefined for negative values, which a byte beyond
        // ASCII in the settings file becomes where char is signed.
        if (std::toupper(static_cast<unsigned char>(given[i])) != name[i]) {
            return false;
        }
    }
    return true;
}

// A scancode of 0 would match any unused place, so callers rule it out before asking.
bool has_key(const ActionKeys &keys, int scancode)
{
    for (int key : keys) {
        if (key == scancode) {
            return true;
        }
    }
    return false;
}

// The keys an entry names, or an empty string in `why` on success.
ActionKeys parse_entry(const char *value, std::string &why)
{
    ActionKeys keys{};
    int count = 0;
    std::istringstream words(value);
    std::string word;
    while (words >> word) {
        const int scancode = key_scancode(word);
        if (scancode == 0) {
            why = "there is no key named \"" + word + "\"";
            return ActionKeys{};
        }
        if (scancode == KEY_F11) {
            why = "F11 switches between window and full screen";
            return ActionKeys{};
        }
        // Tested before the limit, so a repeated key takes up no place: "A B C D a" gives four
        // keys and no complaint.
        if (has_key(keys, scancode)) {
            continue;
        }
        if (count == KEYS_PER_ACTION) {
            why = "more than " + std::to_string(KEYS_PER_ACTION) + " keys";
            return ActionKeys{};
        }
        keys[count++] = scancode;
    }
    // An entry that is empty or all blanks ends here, as the loop above found no word in it.
    if (count == 0) {
        why = "it names no key";
    }
    return keys;
}

// The first action other than `action` that shares a key with it, or -1.
int sharing_action(const KeyBindings &bindings, int action)
{
    for (int other = 0; other < ACTION_COUNT; ++other) {
        if (other == action) {
            continue;
        }
        for (int key : bindings[action]) {
            // Without the test for 0, two actions that each have an unused place would seem to
            // share a key.
            if (key != 0 && has_key(bindings[other], key)) {
                return other;
            }
        }
    }
    return -1;
}

} // namespace

KeyBindings default_key_bindings()
{
    KeyBindings bindings{};
    for (int action = 0; action < ACTION_COUNT; ++action) {
        // The other places stay 0, which marks them unused.
        bindings[action][0] = PLAY_ACTIONS[action].default_key;
    }
    return bindings;
}

int key_scancode(const std::string &name)
{
    for (const KeyName &key : KEY_NAMES) {
        if (same_name(name, key.name)) {
            return key.scancode;
        }
    }
    return 0;
}

const char *key_name(int scancode)
{
    for (const KeyName &key : KEY_NAMES) {
        if (key.scancode == scancode) {
            return key.name;
        }
    }
    // An empty string rather than a null pointer, so callers can append the result to a
    // std::string unchecked.
    return "";
}

KeyBindings read_key_bindings(const std::string &settings_text, std::string &complaints)
{
    const KeyBindings defaults = default_key_bindings();
    KeyBindings bindings = defaults;
    // Marks the actions whose keys came from the file. Only these can be put back to their
    // defaults below, and each at most once.
    std::array<bool, ACTION_COUNT> chosen{};
    begin_settings_reading(settings_text);
    // Listed rather than looked up: the library reads an empty entry as a
    // missing one, and an empty entry names no key.
    const char **entries = nullptr;
    const int entry_count = list_config_entries(SECTION, &entries);
    for (int n = 0; n < entry_count; ++n) {
        int action = 0;
        // Action names are compared with their case, unlike key names: an entry called "Fire" is
        // reported as no action.
        while (action < ACTION_COUNT && std::strcmp(entries[n], PLAY_ACTIONS[action].name) != 0) {
            ++action;
        }
        if (action == ACTION_COUNT) {
            complaints += std::string("\"") + entries[n] + "\" is no action; it is ignored\n";
            continue;
        }
        std::string why;
        const ActionKeys keys = parse_entry(get_config_string(SECTION, entries[n], ""), why);
        if (!why.empty()) {
            // The action still has its defaults from the start of the function, so a bad entry
            // only needs its complaint.
            complaints += std::string(entries[n]) + " keeps its default key: " + why + "\n";
            continue;
        }
        bindings[action] = keys;
        chosen[action] = true;
    }
    // What outlives the reading is scancodes and copied text; the entry names and values are used
    // only inside the loop, before the list is freed and the reading ended.
    free_config_entries(&entries);
    end_settings_reading();

    // A key shared by two actions: each chosen one of them goes back to its
    // defaults, all at once. The defaults share no key, so this ends.
    for (bool changed = true; changed;) {
        changed = false;
        std::array<int, ACTION_COUNT> shares_with{};
        for (int action = 0; action < ACTION_COUNT; ++action) {
            // All clashes are found before any is put back, so with "left = A" and "right = A"
            // both lose the key; otherwise the first would give way and the second would keep it.
            shares_with[action] = chosen[action] ? sharing_action(bindings, action) : -1;
        }
        for (int action = 0; action < ACTION_COUNT; ++action) {
            if (shares_with[action] < 0) {
                continue;
            }
            complaints += std::string(PLAY_ACTIONS[action].name) +
                          " keeps its default key: it shares a key with " +
                          PLAY_ACTIONS[shares_with[action]].name + "\n";
            bindings[action] = defaults[action];
            chosen[action] = false;
            // Another round is needed because a restored default can clash in its turn. With "left
            // = A", "right = A" and "fire = LEFT", the first round gives left and right their
            // defaults; the second finds fire sharing LEFT with left and puts it back to SPACE.
            changed = true;
        }
    }
    return bindings;
}

KeyBindings read_key_settings(const std::string &settings_text)
{
    std::string complaints;
    const KeyBindings bindings = read_key_bindings(settings_text, complaints);
    std::istringstream lines(complaints);
    std::string line;
    while (std::getline(lines, line)) {
        // The complaint is passed as an argument and not as the format, since it can quote words
        // of the file that hold a percent sign.
        std::fprintf(stderr, "quasmoor: %s [%s]: %s\n", SETTINGS_FILE, SECTION, line.c_str());
    }
    return bindings;
}

std::string describe_key_bindings(const KeyBindings &bindings)
{
    std::string text;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        std::string keys;
        for (int key : bindings[action]) {
            if (key != 0) {
                keys += std::string(keys.empty() ? "" : " ") + key_name(key);
            }
        }
        char line[160];
        // The widths are minimums, so a long list of keys pushes the meaning to the right. Four
        // names of ten letters take 43 characters with their spaces, and with the longest meaning
        // the line comes to 96, well within the buffer.
        std::snprintf(line, sizeof line, "  %-6s %-20s %s\n", PLAY_ACTIONS[action].name,
                      keys.c_str(), PLAY_ACTIONS[action].meaning);
        text += line;
    }
    return text;
}

void use_key_bindings(const KeyBindings &bindings)
{
    bindings_in_use = bindings;
}

// The reference is to the live bindings, so a later use_key_bindings shows through it; copy them
// to keep the old ones.
const KeyBindings &key_bindings_in_use()
{
    return bindings_in_use;
}

std::string key_section_body(const KeyBindings &bindings)
{
    std::string body;
    for (int action = 0; action < ACTION_COUNT; ++action) {
        std::string keys;
        for (int key : bindings[action]) {
            if (key != 0) {
                keys += std::string(keys.empty() ? "" : " ") + key_name(key);
            }
        }
        // An action without keys would be written as an empty entry, which read_key_bindings
        // answers with a complaint and the default key.
        body += std::string(PLAY_ACTIONS[action].name) + " = " + keys + "\n";
    }
    return body;
}

// Leaves bindings_in_use as it is; for the new keys to count in the running game, use_key_bindings
// has to be called too.
bool write_key_bindings(const KeyBindings &bindings)
{
    return write_settings_section(SECTION, key_section_body(bindings));
}

bool keys_hold(PlayAction action)
{
    // Enter with Alt switches the display and is no key of play.
    const bool alt = key[KEY_ALT] != 0 || key[KEY_ALTGR] != 0;
    for (int scancode : bindings_in_use[action]) {
        // Only the Enter keys are passed over while Alt is down; another key bound to the same
        // action still counts, Alt itself included.
        if (alt && (scancode == KEY_ENTER || scancode == KEY_ENTER_PAD)) {
            continue;
        }
        // A key held through a change of mode is held, though the library forgot it.
        if (scancode != 0 && (key[scancode] != 0 || key_held_through_switch(scancode))) {
            return true;
        }
    }
    return false;
}
