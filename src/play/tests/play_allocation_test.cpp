// Play and the heap, over every level from its caption to its end with shots,
// hits, lost ships and the pause box: plain frames allocate nothing, in C++ or
// in C (the library); fades and retrace waits allocate only in the X client.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/main_loop.h"
#include "app/present.h"
#include "play/level.h"
#include "tests/support/test_support.h"

namespace
{

// Allocations are counted only on the thread that asked for it: the library's
// own background threads (X events, sound mixing) are not play.
thread_local bool counting = false;
std::atomic<long> counted{0};
// Who called the allocator, for the first allocations since the last reset.
constexpr long KEPT_CALLERS = 4096;
std::array<void *, KEPT_CALLERS> callers{};

void note_allocation(void *caller)
{
    if (!counting) {
        return;
    }
    long n = counted.fetch_add(1);
    if (n < KEPT_CALLERS) {
        callers[static_cast<size_t>(n)] = caller;
    }
}

} // namespace

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc; its hook sees every allocation, C and C++ alike.
// Declared here: gcc's runtime exports it but ships no header for it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void *,
                                                                             size_t),
                                                         void (*free_hook)(const volatile void *));
static void sanitizer_malloc_hook(const volatile void *, size_t)
{
    note_allocation(nullptr);
}
static void sanitizer_free_hook(const volatile void *) {}
static const int hooks_installed =
    __sanitizer_install_malloc_and_free_hooks(sanitizer_malloc_hook, sanitizer_free_hook);
#else
// Interposed C allocator: the executable's definitions win over the C
// library's for every shared library too, so the library's calls count.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);

void *malloc(size_t size)
{
    note_allocation(__builtin_return_address(0));
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
    note_allocation(__builtin_return_address(0));
    return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size)
{
    note_allocation(__builtin_return_address(0));
    return __libc_realloc(block, size);
}

void *memalign(size_t alignment, size_t size)
{
    note_allocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

void *aligned_alloc(size_t alignment, size_t size)
{
    note_allocation(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void **result, size_t alignment, size_t size)
{
    note_allocation(__builtin_return_address(0));
    void *block = __libc_memalign(alignment, size);
    if (block == nullptr) {
        return ENOMEM;
    }
    *result = block;
    return 0;
}

void free(void *block)
{
    __libc_free(block);
}
}

void *operator new(size_t size)
{
    note_allocation(__builtin_return_address(0));
    void *block = __libc_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void *operator new[](size_t size)
{
    return operator new(size);
}

void operator delete(void *block) noexcept
{
    __libc_free(block);
}

void operator delete[](void *block) noexcept
{
    __libc_free(block);
}

void operator delete(void *block, size_t) noexcept
{
    __libc_free(block);
}

void operator delete[](void *block, size_t) noexcept
{
    __libc_free(block);
}
#endif

namespace
{

// Allocations made by the X client libraries, or by the library's X driver
// for a palette change, rather than by the game or the library's drawing.
bool from_x_client(void *caller)
{
    Dl_info info{};
    if (caller == nullptr || dladdr(caller, &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    if (std::strstr(info.dli_fname, "libX11.so") != nullptr ||
        std::strstr(info.dli_fname, "libxcb.so") != nullptr) {
        return true;
    }
    return info.dli_sname != nullptr && std::strncmp(info.dli_sname, "_xwin_", 6) == 0;
}

std::string describe(void *caller)
{
    Dl_info info{};
    char text[512];
    if (caller != nullptr && dladdr(caller, &info) != 0 && info.dli_fname != nullptr) {
        long offset = static_cast<char *>(caller) - static_cast<char *>(info.dli_fbase);
        std::snprintf(text, sizeof text, "%s (%s+0x%lx)",
                      info.dli_sname != nullptr ? info.dli_sname : "?", info.dli_fname, offset);
    } else {
        std::snprintf(text, sizeof text, "%p", caller);
    }
    return text;
}

constexpr int LEVELS = 10;
constexpr int FRAMES_BEFORE_CLEARING = 700;

struct LevelRun {
    int frames = 0;
    int hits = 0;
    int ships_lost = 0;
    int pauses = 0;
    bool cleared = false;
    long plain_frame_allocations = 0;   // frames that neither lose a ship nor end the level
    std::vector<int> allocating_frames; // the first few of those that allocated
    long transition_allocations = 0;    // level start, lost ships, level end
    std::vector<std::string> foreign;   // transition allocations outside the X client
};

std::array<LevelRun, LEVELS + 1> runs;
bool played = false;

// The middle of the live alien nearest the ship's gun, or -1 when none is left.
int target_column()
{
    int gun = game.player_x + 12;
    int best = -1;
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        const Enemy &e = game.enemies[n];
        if (e.alive == FLAG_TRUE) {
            int middle = e.x + e.w / 2;
            if (best < 0 || std::abs(middle - gun) < std::abs(best - gun)) {
                best = middle;
            }
        }
    }
    return best;
}

// Steers under the nearest alien and fires whenever the fire key may count.
void autopilot(int frame)
{
    int target = target_column();
    int gun = game.player_x + 12;
    hold_key(KEY_RIGHT, target > gun);
    hold_key(KEY_LEFT, target >= 0 && target < gun);
    hold_key(KEY_SPACE, frame % 2 == 0);
}

// Takes the aliens left off the field, as their last hits would.
void clear_formation()
{
    for (int n = 1; n <= game.columns * game.rows; ++n) {
        Enemy &e = game.enemies[n];
        if (e.alive == FLAG_TRUE) {
            draw_character_ex(game.back_buffer, game.sprite_slots[e.sprite_base + e.frame], e.x,
                              e.y, 0, -1);
            e.alive = FLAG_FALSE;
        }
    }
}

// Counts what the play thread allocates from here on, forgetting earlier counts.
void start_counting()
{
    counted = 0;
    counting = true;
}

long stop_counting()
{
    counting = false;
    return counted.load();
}

void note_transition(LevelRun &run, long allocations)
{
    run.transition_allocations += allocations;
    for (long i = 0; i < allocations && i < KEPT_CALLERS; ++i) {
        void *caller = callers[static_cast<size_t>(i)];
        if (!from_x_client(caller) && run.foreign.size() < 8) {
            run.foreign.push_back(describe(caller));
        }
    }
}

// One level as the main loop plays it, from its caption to its end, with the
// frames shown as the game shows them but without the rest between them.
void play_level(int level, LevelRun &run)
{
    press_key(KEY_ENTER, 13);
    start_counting();
    start_level();
    note_transition(run, stop_counting());
    while (game.level_over == FLAG_FALSE) {
        autopilot(run.frames);
        bool pausing = run.frames == FRAMES_BEFORE_CLEARING / 2;
        if (pausing) {
            // The pause box, closed at once.
            hold_key(KEY_P, true);
            press_key(KEY_SPACE, ' ');
            ++run.pauses;
        }
        if (run.frames == FRAMES_BEFORE_CLEARING) {
            clear_formation();
        }
        int score = game.score;
        int lives = game.lives;
        start_counting();
        play_frame();
        if (game.quit_to_menu == FLAG_FALSE) {
            present_frame();
        }
        long allocations = stop_counting();
        hold_key(KEY_P, false);
        ++run.frames;
        run.hits += (game.score - score) / 100;
        bool ship_lost = game.lives < lives;
        run.ships_lost += ship_lost ? 1 : 0;
        if (ship_lost || game.level_over == FLAG_TRUE) {
            note_transition(run, allocations);
        } else {
            run.plain_frame_allocations += allocations;
            if (allocations != 0 && run.allocating_frames.size() < 8) {
                run.allocating_frames.push_back(run.frames);
            }
        }
        if (game.quit_to_menu == FLAG_TRUE) {
            break;
        }
    }
    run.cleared = game.level == level + 1;
    release_all_keys();
}

// Plays every level once, for all the tests below.
void play_every_level()
{
    if (played) {
        return;
    }
    played = true;
    for (int level = 1; level <= LEVELS; ++level) {
        reset_play_state();
        game.level = level;
        game.lives = 40; // enough that no level ends the game
        LevelRun &run = runs[static_cast<size_t>(level)];
        play_level(level, run);
        std::printf("level %d: %d frames, %d hits, %d ships lost, %d pause; "
                    "%ld allocations in plain frames, %ld in transitions\n",
                    level, run.frames, run.hits, run.ships_lost, run.pauses,
                    run.plain_frame_allocations, run.transition_allocations);
    }
}

} // namespace

// The counter itself must see what the library allocates, or a zero below
// would mean nothing.
TEST(PlayAllocations, TheCounterSeesTheLibrarysAllocations)
{
    start_counting();
    BITMAP *bitmap = create_bitmap(8, 8);
    destroy_bitmap(bitmap);
    void *block = std::malloc(16);
    std::free(block);
    delete new int(1);
    EXPECT_GE(stop_counting(), 3);
}

TEST(PlayAllocations, EveryLevelIsPlayedWithShotsHitsLostShipsAndAPause)
{
    play_every_level();
    int ships_lost = 0;
    int hits = 0;
    for (int level = 1; level <= LEVELS; ++level) {
        const LevelRun &run = runs[static_cast<size_t>(level)];
        EXPECT_TRUE(run.cleared) << "level " << level;
        EXPECT_GT(run.frames, FRAMES_BEFORE_CLEARING) << "level " << level;
        EXPECT_EQ(run.pauses, 1) << "level " << level;
        ships_lost += run.ships_lost;
        hits += run.hits;
    }
    // Bunkers and luck decide a single level's hits; over ten levels there are many.
    EXPECT_GE(hits, LEVELS);
    EXPECT_GT(ships_lost, 0);
    EXPECT_EQ(keys_left(), 0);
}

TEST(PlayAllocations, PlainFramesAllocateNothing)
{
    play_every_level();
    for (int level = 1; level <= LEVELS; ++level) {
        const LevelRun &run = runs[static_cast<size_t>(level)];
        std::string frames;
        for (int frame : run.allocating_frames) {
            frames += " " + std::to_string(frame);
        }
        EXPECT_EQ(run.plain_frame_allocations, 0)
            << "level " << level << ", first frames that allocated:" << frames;
    }
}

TEST(PlayAllocations, FadesAndRetraceWaitsAllocateOnlyInTheXClient)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocation hook does not say who called the allocator";
#endif
    play_every_level();
    for (int level = 1; level <= LEVELS; ++level) {
        const LevelRun &run = runs[static_cast<size_t>(level)];
        std::string foreign;
        for (const std::string &caller : run.foreign) {
            foreign += "\n  " + caller;
        }
        EXPECT_TRUE(run.foreign.empty())
            << "level " << level << ": allocations outside the X client:" << foreign;
    }
}
