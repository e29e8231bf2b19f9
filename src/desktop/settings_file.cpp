// The settings file, read whole and written one section at a time.
#include "desktop/settings_file.h"

#include <allegro.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "file_guards/file_replace.h"
#include "file_guards/whole_file.h"

const char *const SETTINGS_FILE = "quasmoor.cfg";
const char *const SETTINGS_TEMP_SUFFIX = ".tmp";

namespace
{

// A real settings file is a few hundred bytes; anything far larger is not one.
constexpr size_t SETTINGS_LIMIT = 4096;

// The library's reading of a line: its first word, after any blanks, runs
// up to a blank, '=', '#' or a zero byte, and a word in brackets opens a section.
constexpr const char *BLANKS = " \t\r\n\f\v";
const std::string WORD_ENDS = std::string(BLANKS) + "=#" + '\0';

// True when `line` opens a section, as the library reads it ("[keys]",
// "  [Keys] # mine" and "[keys]=" alike); `section` is then its name.
bool opens_section(const std::string &line, std::string &section)
{
    const size_t start = line.find_first_not_of(BLANKS);
    if (start == std::string::npos) {
        return false;
    }
    const size_t end = line.find_first_of(WORD_ENDS, start);
    const std::string word = line.substr(start, end == std::string::npos ? end : end - start);
    if (word.size() < 2 || word.front() != '[' || word.back() != ']') {
        return false;
    }
    section = word.substr(1, word.size() - 2);
    return true;
}

// Section names are compared as the library compares them: in any case.
bool same_section(const std::string &a, const char *b)
{
    const auto same_letter = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    };
    return a.size() == std::strlen(b) && std::equal(a.begin(), a.end(), b, same_letter);
}

// Where the line starting at `start` ends, its line break included. The
// library ends a line at CR or LF; a CR LF pair makes an empty line more
// here, which opens no section and is kept or dropped with its neighbours.
size_t line_end(const std::string &text, size_t start)
{
    const size_t brk = text.find_first_of("\r\n", start);
    return brk == std::string::npos ? text.size() : brk + 1;
}

} // namespace

bool read_settings_text(std::string &text)
{
    text.clear();
    std::vector<uint8_t> bytes;
    errno = 0;
    if (!read_whole_file(SETTINGS_FILE, SETTINGS_LIMIT, bytes)) {
        return errno == ENOENT;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

void begin_settings_reading(const std::string &text)
{
    push_config_state();
    set_config_data(text.data(), static_cast<int>(text.size()));
}

void end_settings_reading()
{
    pop_config_state();
}

std::string replace_settings_section(const std::string &text, const char *section,
                                     const std::string &body)
{
    std::string kept;
    bool inside = false;
    bool replaced = false;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = line_end(text, start);
        std::string line = text.substr(start, end - start);
        start = end;
        std::string header;
        const bool opens = opens_section(line, header);
        if (opens) {
            inside = same_section(header, section);
        }
        if (inside) {
            // The new section stands where the first old one stood, the one
            // the library reads first; any repeated one goes.
            if (opens && !replaced) {
                kept += "[" + std::string(section) + "]\n" + body;
                replaced = true;
            }
            continue;
        }
        const char last = line.back();
        if (last != '\n' && last != '\r') {
            line += '\n';
        }
        kept += line;
    }
    if (!replaced) {
        kept += "[" + std::string(section) + "]\n" + body;
    }
    return kept;
}

bool write_settings_section(const char *section, const std::string &body)
{
    std::string old_text;
    if (!read_settings_text(old_text)) {
        return false;
    }
    const std::string text = replace_settings_section(old_text, section, body);
    // As the player's other files: through their links, keeping their bits.
    return replace_file(SETTINGS_FILE, SETTINGS_TEMP_SUFFIX, [&text](FILE *file) {
        return std::fwrite(text.data(), 1, text.size(), file) == text.size();
    });
}
