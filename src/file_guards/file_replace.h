// Replacing a player's file whole where the player keeps it: the new contents
// go to a temporary file of this write's own beside the file the name finally
// stands for, through its symbolic links, take that file's permission bits,
// and are renamed over it. Copies of the game sharing a folder each write
// their own temporary; a lock lets one of them read, change and write a file
// while the others wait.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <sys/types.h>

// One file being replaced. Made by begin_file_replacement; the caller writes
// the temporary whole and synced, through `descriptor` or by its name, then
// calls the two steps below.
struct FileReplacement {
    std::string target;      // the file the name stands for, its links followed
    std::string temporary;   // the target's name, the suffix and a part unique to this write
    bool had_target = false; // the target existed: the new file takes its bits
    mode_t mode = 0;         // the target's permission bits, when it existed
    int descriptor = -1;     // the temporary open for writing, or -1 when none is
};

// Follows `name` through its symbolic links (a bounded chain; a loop fails)
// and makes a new, empty temporary in the target's folder, named after the
// target and `suffix` with a unique ending. A link to a missing file names
// that file, which the write then makes (a player's fresh shared folder).
// Returns false, with errno set, when the chain cannot be followed, the
// target is unreadable or not a plain file (EINVAL), or the temporary cannot be made (a missing,
// full or read-only folder). No other file is touched: a temporary of another write is that
// write's.
bool begin_file_replacement(const char *name, const char *suffix, FileReplacement &replacement);

// Writes the temporary through `write`, then flushes, syncs and closes it.
// Returns false, with errno saying why, when any of that fails.
bool write_replacement(FileReplacement &replacement, const std::function<bool(FILE *)> &write);

// Gives the written temporary the old target's permission bits; a new file
// gets the bits the umask leaves of rw-rw-rw-, as any file the game makes.
// Returns false when they cannot be set.
bool keep_target_mode(const FileReplacement &replacement);

// Closes the temporary and renames it over the target. Returns false, with
// errno set, when it cannot.
bool put_replacement_in_place(FileReplacement &replacement);

// Closes and removes the temporary after a failed step; the target is left as
// it was, and errno as the failed step left it.
void abandon_file_replacement(FileReplacement &replacement);

// The whole replacement for a file written as text or bytes: `write` fills
// the temporary, which is then synced, given the old bits and renamed over
// the target. On any failure the temporary is removed and the target is left
// as it was. Returns whether the new contents are in place; errno says why not.
bool replace_file(const char *name, const char *suffix, const std::function<bool(FILE *)> &write);

// Removes temporaries of `name` written with `suffix` that are more than a
// day old, beside the file the name leads to: left by a write that was cut
// off, as no write still running is. Called once at start-up.
void remove_stale_temporaries(const char *name, const char *suffix);

// A temporary this old is a leftover (seconds).
constexpr long STALE_TEMPORARY_AGE = 24L * 60 * 60;

// An exclusive advisory lock on the plain file `name` leads to, made empty
// when it is missing. Copies of the game that read, change and write the same
// file take it in turn. `descriptor` reads the locked file.
struct FileLock {
    int descriptor; // -1 when not held
};

// Waits for the lock, up to LOCK_WAIT_MS; the file held is the one the name
// leads to once the lock is had (a writer that renamed a new file in place
// meanwhile is followed). False, with errno set, when the target cannot be
// opened, is not a plain file of at most `limit` bytes, or stays locked.
bool lock_file(const char *name, size_t limit, FileLock &lock);
constexpr int LOCK_WAIT_MS = 10000;

// Releases the lock; harmless when none is held.
void unlock_file(FileLock &lock);

// 0 when a new file can be made in `folder` (one is made and removed at
// once), otherwise the error that stops it.
int folder_write_error(const char *folder);

// The few words that say why a write failed, from its errno: "the disk is
// full", "the folder is read-only", or a general phrase.
const char *write_failure_reason(int error);
