// Replacing a player's file whole where the player keeps it: the new contents
// go to a temporary file beside the file the name finally stands for, through
// its symbolic links, take that file's permission bits, and are renamed over it.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

// One file being replaced. Made by begin_file_replacement; the caller fills
// the temporary with write_replacement, then calls the two steps below.
struct FileReplacement {
    std::string target;    // the file the name stands for, its links followed
    std::string temporary; // the target's name and a suffix, in the target's folder
    bool had_target;       // the target existed: the new file takes its bits
    mode_t mode;           // the target's permission bits, when it existed
};

// Follows `name` through its symbolic links (a bounded chain; a loop fails)
// and removes a stale temporary left by an interrupted write. A link to a
// missing file names that file, which the write then makes (a player's fresh
// shared folder); when its folder is missing too, writing the temporary fails.
// Returns false when the chain cannot be followed or the target is unreadable.
bool begin_file_replacement(const char *name, const char *suffix, FileReplacement &replacement);

// Makes the temporary (only where nothing stands in its place), fills it with
// `write`, and flushes and syncs it. False on any failure; a temporary it
// made is then removed, and one it could not make is left alone.
bool write_replacement(const FileReplacement &replacement,
                       const std::function<bool(FILE *)> &write);

// Gives the written temporary the old target's permission bits; a new file
// keeps the bits it was made with. Returns false when they cannot be set.
bool keep_target_mode(const FileReplacement &replacement);

// Renames the temporary over the target. Returns false when it cannot.
bool put_replacement_in_place(const FileReplacement &replacement);

// Removes the temporary after a failed step; the target is left as it was.
void abandon_file_replacement(const FileReplacement &replacement);

// The whole replacement for a file written as text or bytes: `write` fills
// the temporary, which is then synced, given the old bits and renamed over
// the target. On any failure the temporary is removed and the target is left
// as it was. Returns whether the new contents are in place.
bool replace_file(const char *name, const char *suffix, const std::function<bool(FILE *)> &write);
