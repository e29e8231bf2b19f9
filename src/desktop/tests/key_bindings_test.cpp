// The keys of play from the settings file's [keys] section: names read in any
// case, the player's choices taken, and every entry that would leave the game
// unplayable answered by the defaults with a complaint.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "desktop/key_bindings.h"
#include "desktop/settings_file.h"
#include "tests/support/test_support.h"

namespace
{

// One action's keys, in order, without the unused places.
std::vector<int> keys_of(const KeyBindings &bindings, PlayAction action)
{
    std::vector<int> keys;
    // A 0 marks an unused place, as no key has scancode 0.
    for (int key : bindings[action]) {
        if (key != 0) {
            keys.push_back(key);
        }
    }
    return keys;
}

// Counts line ends, not lines, so a last line without its newline would not be counted.
int lines_in(const std::string &text)
{
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// One settings text with the keys each action should end up with and the complaints it should
// cause.
struct BindingsCase {
    const char *name;
    std::string settings;
    std::vector<std::vector<int>> expected; // left, right, fire, pause, quit
    std::vector<std::string> complaints;    // each found in the complaints, one line each
};

// The default keys by action. A row that puts RIGHT in the first place, as the swap does, means
// that the left action holds the right arrow.
const std::vector<int> LEFT{KEY_LEFT};
const std::vector<int> RIGHT{KEY_RIGHT};
const std::vector<int> FIRE{KEY_SPACE};
const std::vector<int> PAUSE{KEY_P};
const std::vector<int> QUIT{KEY_ESC};

} // namespace

TEST(KeyBindings, TheSettingsChooseTheKeysAndFaultyEntriesKeepTheDefaults)
{
    // The row where a default shares a key in turn shows why one pass over the clashes is not
    // enough. Left and fire both choose A, so both go back to their defaults, the left arrow and
    // Space. Only then does right's choice of the left arrow clash, and right falls back too.
    // Where fire alone chooses the left arrow, only fire gets a complaint, since left has made no
    // choice that could be refused.
    const BindingsCase cases[] = {
        {"no file", "", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"no [keys] section", "[display]\nmode = window\n", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"keys in another section", "[display]\nfire = A\n", {LEFT, RIGHT, FIRE, PAUSE, QUIT}, {}},
        {"two keys for fire",
         "[keys]\nfire = SPACE LCONTROL\n",
         {LEFT, RIGHT, {KEY_SPACE, KEY_LCONTROL}, PAUSE, QUIT},
         {}},
        {"every action, any case",
         "[keys]\nleft = a\nright = d\nfire = Lcontrol\npause = pause\nquit = q\n",
         {{KEY_A}, {KEY_D}, {KEY_LCONTROL}, {KEY_PAUSE}, {KEY_Q}},
         {}},
        {"a key named twice counts once",
         "[keys]\nfire = W W\n",
         {LEFT, RIGHT, {KEY_W}, PAUSE, QUIT},
         {}},
        {"four keys",
         "[keys]\nfire = A B C D\n",
         {LEFT, RIGHT, {KEY_A, KEY_B, KEY_C, KEY_D}, PAUSE, QUIT},
         {}},
        {"two actions swap their keys",
         "[keys]\nleft = RIGHT\nright = LEFT\n",
         {RIGHT, LEFT, FIRE, PAUSE, QUIT},
         {}},
        {"an unknown name",
         "[keys]\nfire = SPACEBAR\nleft = A\n",
         {{KEY_A}, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: there is no key named \"SPACEBAR\""}},
        {"an entry naming no key",
         "[keys]\nquit =\nleft =   \n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"quit keeps its default key: it names no key",
          "left keeps its default key: it names no key"}},
        {"five keys",
         "[keys]\nfire = A B C D E\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: more than 4 keys"}},
        {"the display switch key",
         "[keys]\npause = F11\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"pause keeps its default key: F11 switches"}},
        {"one key for two actions",
         "[keys]\nfire = X\npause = X\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: it shares a key with pause",
          "pause keeps its default key: it shares a key with fire"}},
        {"a key another action keeps by default",
         "[keys]\nfire = LEFT\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"fire keeps its default key: it shares a key with left"}},
        {"a default given back shares a key in turn",
         "[keys]\nright = LEFT\nleft = A\nfire = A\n",
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {"left keeps its default key: it shares a key with fire",
          "fire keeps its default key: it shares a key with left",
          "right keeps its default key: it shares a key with left"}},
        {"an entry that is no action",
         "[keys]\njump = X\nfire = Z\n",
         {LEFT, RIGHT, {KEY_Z}, PAUSE, QUIT},
         {"\"jump\" is no action; it is ignored"}},
        {"bytes that are no settings file",
         std::string("\x00\xff[keys\n=\n\x01fire", 15),
         {LEFT, RIGHT, FIRE, PAUSE, QUIT},
         {}},
    };
    for (const BindingsCase &c : cases) {
        std::string complaints;
        const KeyBindings bindings = read_key_bindings(c.settings, complaints);
        // The expected lists are indexed by the action's number, so their order must stay that of
        // the actions.
        for (int action = 0; action < ACTION_COUNT; ++action) {
            EXPECT_EQ(keys_of(bindings, static_cast<PlayAction>(action)), c.expected[action])
                << c.name << ": " << PLAY_ACTIONS[action].name;
        }
        for (const std::string &complaint : c.complaints) {
            // The complaints are searched for parts of lines, so a row need not spell out the
            // whole wording.
            EXPECT_NE(complaints.find(complaint), std::string::npos)
                << c.name << ": missing \"" << complaint << "\" in:\n"
                << complaints;
        }
        // The search above cannot notice a complaint too many; the count of lines does.
        EXPECT_EQ(lines_in(complaints), static_cast<int>(c.complaints.size())) << c.name << ":\n"
                                                                               << complaints;
    }
}

TEST(KeyBindings, EveryKeyNameStandsForOneKeyAndBack)
{
    std::set<int> seen;
    int named = 0;
    // Scancodes run from 1, as 0 stands for no key, up to but not including KEY_MAX.
    for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
        const std::string name = key_name(scancode);
        if (name.empty()) {
            continue;
        }
        ++named;
        // Going from scancode to name and back also shows that no two keys share a name: the
        // lookup could return only one of them, and the other would fail here.
        EXPECT_EQ(key_scancode(name), scancode) << name;
        std::string lower;
        for (char c : name) {
            // tolower is defined only for unsigned char values and EOF, and a plain char may be
            // negative, hence the inner cast.
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        EXPECT_EQ(key_scancode(lower), scancode) << lower;
        seen.insert(scancode);
    }
    // The library's keys apart from its eight unnamed ones.
    EXPECT_EQ(named, KEY_MAX - 1 - 8);
    // What is no name gives 0. The prefix of the library's constants is not part of a name, and
    // "SPACEX" must not pass for the SPACE it begins with.
    EXPECT_EQ(key_scancode(""), 0);
    EXPECT_EQ(key_scancode("KEY_A"), 0);
    EXPECT_EQ(key_scancode("SPACEX"), 0);
    EXPECT_EQ(key_name(0), std::string(""));
}

// Any two actions, quit included, that share a key both keep their defaults,
// each with its complaint; one that takes another's default key keeps its own.
// The others keep what they chose.
TEST(KeyBindings, EveryPairOfActionsThatShareAKeyKeepTheirDefaults)
{
    const KeyBindings defaults = default_key_bindings();
    // One letter for each action, by its number. None is a default key and none is X, so the only
    // clashes are those the test makes. A new action needs another letter here.
    const char *const others[] = {"A", "B", "C", "D", "E"};
    for (int a = 0; a < ACTION_COUNT; ++a) {
        // Both orders of a pair are run. They give the same `shared` text but different `taken`
        // ones, as there a takes b's key and not the reverse.
        for (int b = 0; b < ACTION_COUNT; ++b) {
            if (a == b) {
                continue;
            }
            const std::string name_a = PLAY_ACTIONS[a].name;
            const std::string name_b = PLAY_ACTIONS[b].name;
            // Every action chooses a key of its own; then a and b share X.
            std::string shared = "[keys]\n";
            std::string taken = "[keys]\n";
            // With fire as a and left as b, `shared` has left = X, right = B, fire = X, pause = D,
            // quit = E, and `taken` has left = A, right = B, fire = LEFT, pause = D, quit = E.
            for (int n = 0; n < ACTION_COUNT; ++n) {
                const std::string name = PLAY_ACTIONS[n].name;
                shared += name + " = " + (n == a || n == b ? "X" : others[n]) + "\n";
                taken += name + " = " +
                         (n == a ? key_name(PLAY_ACTIONS[b].default_key) : others[n]) + "\n";
            }
            std::string complaints;
            KeyBindings bindings = read_key_bindings(shared, complaints);
            const std::string pair = name_a + " and " + name_b + ":\n" + complaints;
            for (int n = 0; n < ACTION_COUNT; ++n) {
                // The two that share X fall back to their defaults; each other action keeps its
                // letter.
                const std::vector<int> expected =
                    n == a || n == b ? keys_of(defaults, static_cast<PlayAction>(n))
                                     : std::vector<int>{key_scancode(others[n])};
                EXPECT_EQ(keys_of(bindings, static_cast<PlayAction>(n)), expected) << pair;
            }
            // One line each, in the order of the actions.
            const std::string &first = a < b ? name_a : name_b;
            // The complaints follow the order of the actions, not that of a and b, so the lower
            // number is named first.
            const std::string &second = a < b ? name_b : name_a;
            EXPECT_EQ(complaints,
                      first + " keeps its default key: it shares a key with " + second + "\n" +
                          second + " keeps its default key: it shares a key with " + first + "\n")
                << pair;
            // With every other action away from its default, a's choice of
            // b's default key clashes with nothing; b choosing it too does.
            complaints.clear();
            // No clash arises although the key is b's default, because b has chosen a letter and
            // no longer holds it. Defaults count in a clash only for an action that still uses
            // them.
            bindings = read_key_bindings(taken, complaints);
            EXPECT_EQ(keys_of(bindings, static_cast<PlayAction>(a)),
                      keys_of(defaults, static_cast<PlayAction>(b)))
                << name_a << " takes " << name_b << "'s default:\n"
                << complaints;
            EXPECT_EQ(complaints, "") << name_a << " takes " << name_b << "'s default";
        }
    }
}

// Each name stands for the key the library's own header gives that name:
// `__allegro_KEY_SPACE = 75` makes SPACE key 75. Its unnamed keys have none;
// MODIFIERS and MAX mark places in the list, not keys.
TEST(KeyBindings, EachNameIsTheLibrarysKeyOfThatName)
{
    // The path comes from the build, so the names are compared with the header of the library in
    // use there.
    std::ifstream header(QUASMOOR_ALLEGRO_KEYBOARD_H);
    ASSERT_TRUE(header) << QUASMOOR_ALLEGRO_KEYBOARD_H;
    // The first group is the name without its prefix, the second the scancode in decimal. The
    // pattern is tied to the start of the line, so a line that mentions such a constant further
    // on, as a #define does, is passed over.
    const std::regex key_line(R"(^\s*__allegro_KEY_(\w+)\s*=\s*(\d+))");
    int keys = 0;
    for (std::string line; std::getline(header, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, key_line) || m[1] == "MAX" || m[1] == "MODIFIERS") {
            continue;
        }
        const std::string name = m[1];
        const int scancode = std::stoi(m[2]);
        // rfind with position 0 looks only at the start of the text, so this asks whether the name
        // begins with UNKNOWN. Such keys must have no name in either direction.
        if (name.rfind("UNKNOWN", 0) == 0) {
            EXPECT_EQ(key_name(scancode), std::string("")) << name;
            EXPECT_EQ(key_scancode(name), 0) << name;
            continue;
        }
        ++keys;
        EXPECT_EQ(key_scancode(name), scancode) << name;
        EXPECT_EQ(key_name(scancode), name) << name;
    }
    // Without this count the test would pass on a header whose lines the pattern did not match.
    // Scancodes 1 to KEY_MAX - 1, less the eight unnamed ones, must all have been met.
    EXPECT_EQ(keys, KEY_MAX - 1 - 8);
}

TEST(KeyBindings, HelpListsEachActionWithItsKeys)
{
    std::string complaints;
    // Fire has two keys, left one in lower case, pause three that overrun the column, and quit is
    // not mentioned, so its default must be listed.
    const KeyBindings bindings = read_key_bindings("[keys]\nfire = SPACE LCONTROL\nleft = a\n"
                                                   "pause = RCONTROL ENTER_PAD ALTGR\n",
                                                   complaints);
    const std::string text = describe_key_bindings(bindings);
    // Keys wider than their column: one blank still parts them from the meaning.
    EXPECT_NE(text.find(std::string("  pause  RCONTROL ENTER_PAD ALTGR ") +
                        PLAY_ACTIONS[ACTION_PAUSE].meaning + "\n"),
              std::string::npos)
        << text;
    // The blank after the key is part of what is looked for: it shows that the list of keys ends
    // there. The name comes out in capitals although the settings had "a".
    EXPECT_NE(text.find("  left   A "), std::string::npos) << text;
    EXPECT_NE(text.find("  fire   SPACE LCONTROL "), std::string::npos) << text;
    EXPECT_NE(text.find("  quit   ESC "), std::string::npos) << text;
    EXPECT_NE(text.find("save the game and return to the title menu"), std::string::npos) << text;
    EXPECT_EQ(lines_in(text), ACTION_COUNT);
}

TEST(KeyBindings, ChosenKeysHoldTheirActionAndTheOldOnesNoLonger)
{
    std::string complaints;
    // The bindings set here are shared state that keys_hold reads, so the defaults are put back at
    // the end for the tests that follow.
    use_key_bindings(read_key_bindings("[keys]\nleft = A\nfire = LCONTROL RCONTROL\n", complaints));
    struct Case {
        int held;
        PlayAction action;
        bool holds;
    };
    // A choice replaces the default instead of adding to it: the left arrow and Space no longer
    // act. Either of two chosen keys is enough, and right and quit, not mentioned in the settings,
    // keep their own.
    const Case cases[] = {
        {KEY_A, ACTION_LEFT, true},        {KEY_LEFT, ACTION_LEFT, false},
        {KEY_RCONTROL, ACTION_FIRE, true}, {KEY_LCONTROL, ACTION_FIRE, true},
        {KEY_SPACE, ACTION_FIRE, false},   {KEY_RIGHT, ACTION_RIGHT, true},
        {KEY_A, ACTION_RIGHT, false},      {KEY_ESC, ACTION_QUIT, true},
    };
    for (const Case &c : cases) {
        // Keys stay held from one row to the next unless let go, and an earlier row's key could
        // then answer for this one.
        release_all_keys();
        hold_key(c.held, true);
        EXPECT_EQ(keys_hold(c.action), c.holds)
            << key_name(c.held) << " for " << PLAY_ACTIONS[c.action].name;
    }
    release_all_keys();
    use_key_bindings(default_key_bindings());
}

// What the settings page writes: each action's keys by name, one blank
// apart, nothing after the last, in the order the file lists them.
TEST(KeyBindings, TheKeysSectionNamesEachActionsKeysAndNothingMore)
{
    std::string complaints;
    const KeyBindings chosen =
        read_key_bindings("[keys]\nleft = A\nfire = LCONTROL RCONTROL\n", complaints);
    // The exact text below means something only if every entry was accepted, so a complaint ends
    // the test here.
    ASSERT_EQ(complaints, "");
    // Right, pause and quit were not in the text read, yet their default keys are written out: the
    // section names all the actions.
    EXPECT_EQ(key_section_body(chosen), "left = A\n"
                                        "right = RIGHT\n"
                                        "fire = LCONTROL RCONTROL\n"
                                        "pause = P\n"
                                        "quit = ESC\n");
}

TEST(KeyBindings, EnterWithAltIsNoKeyOfPlay)
{
    std::string complaints;
    use_key_bindings(read_key_bindings("[keys]\nfire = ENTER ENTER_PAD SPACE\n", complaints));
    struct Case {
        int held;
        int alt; // 0, KEY_ALT or KEY_ALTGR held beside it
        bool holds;
    };
    // Both Enter keys fire alone but not beside an Alt key. Space with Alt still fires, so it is
    // the pair that is excluded and not Alt itself.
    const Case cases[] = {
        {KEY_ENTER, 0, true},     {KEY_ENTER, KEY_ALT, false},     {KEY_ENTER, KEY_ALTGR, false},
        {KEY_ENTER_PAD, 0, true}, {KEY_ENTER_PAD, KEY_ALT, false}, {KEY_SPACE, KEY_ALT, true},
    };
    for (const Case &c : cases) {
        release_all_keys();
        hold_key(c.held, true);
        if (c.alt != 0) {
            hold_key(c.alt, true);
        }
        EXPECT_EQ(keys_hold(ACTION_FIRE), c.holds) << key_name(c.held) << " with " << c.alt;
    }
    release_all_keys();
    use_key_bindings(default_key_bindings());
}

TEST(KeyBindings, TheSettingsFileIsReadFromTheWorkingFolder)
{
    // Another section stands before [keys], as in a file that holds the display's settings too.
    write_file(SETTINGS_FILE, "[display]\nmode = window\n[keys]\npause = ENTER\n");
    const KeyBindings chosen = read_key_settings(settings_file_text());
    EXPECT_EQ(keys_of(chosen, ACTION_PAUSE), std::vector<int>{KEY_ENTER});
    // Far larger than a settings file: not one, the defaults.
    write_file(SETTINGS_FILE, "[keys]\npause = ENTER\n" + std::string(5000, '#'));
    // The long file begins with a valid entry, so getting P and not Enter shows that the text was
    // refused as a whole, not cut short.
    EXPECT_EQ(keys_of(read_key_settings(settings_file_text()), ACTION_PAUSE), PAUSE);
    std::remove(SETTINGS_FILE);
    // With no file the whole set of bindings must equal the defaults, not just the pause.
    EXPECT_EQ(read_key_settings(settings_file_text()), default_key_bindings());
}

// The library reads its sound and joystick set-up from its own configuration
// after the keys are read: that must still be its own.
TEST(KeyBindings, ReadingTheKeysLeavesTheLibrarysOwnConfigurationInPlace)
{
    push_config_state();
    const std::string own = "[sound]\nquality = 2\n";
    set_config_data(own.data(), static_cast<int>(own.size()));
    std::string complaints;
    // The bindings are not looked at; only what the call does to the library's configuration
    // matters. Its text gives a different sound quality, so a leak would show as "0" below.
    read_key_bindings("[keys]\nfire = A\n[sound]\nquality = 0\n", complaints);
    EXPECT_STREQ(get_config_string("sound", "quality", ""), "2");
    // The library's own text has no [keys] section, so the fallback must come back.
    EXPECT_STREQ(get_config_string("keys", "fire", "none"), "none");
    pop_config_state();
}

// Every complaint reaches standard error, each on its own line, naming the file.
TEST(KeyBindings, EveryComplaintIsSaidOnStandardError)
{
    // Five entries that between them cause each kind of complaint looked for below: an entry that
    // is no action, an unknown key name and a shared key. Pause has a good one, which must survive
    // the others.
    write_file(SETTINGS_FILE, "[keys]\njump = X\nfire = SPACEBAR\nleft = Q\nquit = Q\npause = O\n");
    // Text still waiting in the stream belongs to the old standard error, so it is sent out before
    // the descriptor changes.
    std::fflush(stderr);
    // Keeps a second descriptor for the real standard error, the only way back to it once 2 points
    // to the file.
    const int kept_stderr = dup(2);
    const int said = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Checked before 2 is redirected, so a failure here is still reported in the usual place.
    ASSERT_GE(said, 0);
    dup2(said, 2);
    const KeyBindings bindings = read_key_settings(settings_file_text());
    // Anything still buffered must reach the file before 2 is put back, or it would be missing
    // from the comparison.
    std::fflush(stderr);
    dup2(kept_stderr, 2);
    close(kept_stderr);
    close(said);
    // The order is part of the check: the unknown entry first, then the unknown key name, then the
    // shared key, once for each of its two actions.
    EXPECT_EQ(
        read_file("stderr.txt"),
        "quasmoor: quasmoor.cfg [keys]: \"jump\" is no action; it is ignored\n"
        "quasmoor: quasmoor.cfg [keys]: fire keeps its default key: there is no key named "
        "\"SPACEBAR\"\n"
        "quasmoor: quasmoor.cfg [keys]: left keeps its default key: it shares a key with quit\n"
        "quasmoor: quasmoor.cfg [keys]: quit keeps its default key: it shares a key with left\n");
    EXPECT_EQ(keys_of(bindings, ACTION_PAUSE), std::vector<int>{KEY_O});
    std::remove("stderr.txt");
    std::remove(SETTINGS_FILE);
}

namespace
{

// The key names a document lists after "Key names, in any case:", up to the
// full stop that ends the list.
std::set<std::string> names_listed_in(const std::string &path)
{
    std::ifstream in(path);
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();
    const std::string lead = "Key names, in any case:";
    const size_t start = text.find(lead);
    std::set<std::string> names;
    // Without the lead the set is empty, so a document that lost its list fails the comparison
    // with the known names.
    if (start == std::string::npos) {
        return names;
    }
    // Only a full stop at the end of a line ends the list. If there is none, `end` is npos, larger
    // than any index, and the loop's second bound stops it at the end of the text.
    const size_t end = text.find(".\n", start);
    std::string name;
    for (size_t i = start + lead.size(); i < end && i < text.size(); ++i) {
        const char c = text[i];
        // Capitals, digits and underscores build up a name, and any other character closes it. "A,
        // F1,\nENTER_PAD" gives A, F1 and ENTER_PAD, while lower-case words between them add
        // nothing.
        if (std::isupper(static_cast<unsigned char>(c)) ||
            std::isdigit(static_cast<unsigned char>(c)) || c == '_') {
            name += c;
        } else if (!name.empty()) {
            names.insert(name);
            name.clear();
        }
    }
    // The last name touches the closing full stop, where the loop has already ended, so it is
    // still waiting to be added.
    if (!name.empty()) {
        names.insert(name);
    }
    return names;
}

} // namespace

TEST(KeyBindings, TheReadmeAndTheManualListTheNamesTheGameKnows)
{
    std::set<std::string> known;
    for (int scancode = 1; scancode < KEY_MAX; ++scancode) {
        // An unnamed key has an empty text for its name, and must not enter the set.
        if (*key_name(scancode) != '\0') {
            known.insert(key_name(scancode));
        }
    }
    for (const char *document : {QUASMOOR_README, QUASMOOR_MANUAL}) {
        // Sets are compared, so order and repeats in the document do not matter. A key it leaves
        // out fails the test, and so does a name the game does not know.
        EXPECT_EQ(names_listed_in(document), known) << document;
    }
}
