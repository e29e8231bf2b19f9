"""Reads the game's screens from captures: the title menu, the play field, the
pause box, the two stories, the name entry and the high-score table; and the
game moves the tests make on them (menu choices, new, saved, lost and won
games, steering, firing).
"""
import os
import time

import harness

ENTRY_TOP = [None] + [105 + 13 * i for i in range(1, 8)]
MENU_TEXT_ROWS = range(ENTRY_TOP[1], ENTRY_TOP[7] + 13)
NAMES = ['', 'highlighted', 'other', 'unavailable']
BLACK = 0x000000
WHITE = 0xffffff


def game_palette(game):
    return harness.read_palette_file(game.path('quasmoor.pal'))


def colours(palette, first, last):
    return {palette.rgb[i] for i in range(first, last + 1)}


# The title menu -----------------------------------------------------------------------

class MenuView:
    def __init__(self, states, masks):
        self.states = states  # entry -> 'highlighted', 'other' or 'unavailable'
        self.masks = masks    # entry -> the text's pixel positions, relative to its line
        self.highlight = [i for i in range(1, 8) if states[i] == 'highlighted'][0]


class MenuReader:
    """Knows the title picture behind the menu and its three entry colours."""

    def __init__(self, game, picture_rows=None, entry_colours=None):
        if picture_rows is None:
            title = harness.read_bmp(game.path('title.bmp'))
            picture_rows = title.shown_rows()
            entry_colours = [title.palette.rgb[i] for i in (253, 254, 255)]
        self.picture_rows = picture_rows
        self.entry_colours = entry_colours

    def __call__(self, screen):
        """The menu on screen once faded in, or None."""
        for y in range(screen.height):
            if y not in MENU_TEXT_ROWS and screen.rows[y] != self.picture_rows[y]:
                return None
        states, masks = {}, {}
        for entry in range(1, 8):
            found, mask = set(), set()
            for y in range(ENTRY_TOP[entry], ENTRY_TOP[entry] + 13):
                row, picture = screen.rows[y], self.picture_rows[y]
                if row == picture:
                    continue
                for x in range(screen.width):
                    if row[x] != picture[x]:
                        found.add(row[x])
                        mask.add((x, y - ENTRY_TOP[entry]))
            colour = found.pop() if len(found) == 1 else None
            if colour not in self.entry_colours:
                return None
            states[entry] = NAMES[1 + self.entry_colours.index(colour)]
            masks[entry] = frozenset(mask)
        if list(states.values()).count('highlighted') != 1:
            return None
        return MenuView(states, masks)


def black_menu_reader(game, settle=0.5):
    """A reader for the menu drawn on black: its colours are learnt from the
    first menu, which starts on entry 1 with "Continue Game" unavailable, once
    they have held for `settle` seconds (a fade changes them every few
    hundredths of a second)."""
    rows = [[BLACK] * harness.SCREEN_W for _ in range(harness.SCREEN_H)]
    since = {}

    def first_colours(screen):
        found = None
        if all(screen.rows[y] == rows[y] for y in range(screen.height)
               if y not in MENU_TEXT_ROWS):
            found = []
            for entry in (1, 2, 3):
                lit = {v for y in range(ENTRY_TOP[entry], ENTRY_TOP[entry] + 13)
                       for v in screen.rows[y] if v != BLACK}
                found.append(lit.pop() if len(lit) == 1 else None)
        if not found or None in found:
            since.clear()
            return None
        if since.get('colours') != found:
            since.update(colours=found, at=time.monotonic())
        return found if time.monotonic() - since['at'] >= settle else None

    highlighted, unavailable, other = game.wait_for(first_colours, 'the menu on black')
    return MenuReader(game, rows, [highlighted, other, unavailable])


def wait_for_menu(game, reader, what='the title menu'):
    return game.wait_for(reader, what)


def send(game, key):
    """Gives one input: a key name is pressed and released, anything else (a
    pad's push) is called."""
    if callable(key):
        key()
    else:
        game.key(key)


def menu_key(game, reader, key, before, changes=True, grace=0.6):
    """Presses one key (or gives another input, as send does) on the menu and
    returns the menu as it then shows. A key that should change the picture
    is waited for; one that should not is given a short grace, and must have
    left the picture as it was. With changes=None either may be: a setting
    already at its end changes nothing, and the menu is returned as it shows
    when it changed or the grace ran out."""
    send(game, key)
    if changes is None:
        end = time.monotonic() + grace
        view = before
        while time.monotonic() < end:
            view = reader(game.capture()) or view
            if view.states != before.states or view.masks != before.masks:
                break
        return view
    if changes:
        def changed(screen):
            view = reader(screen)
            if view and (view.states != before.states or view.masks != before.masks):
                return view
            return None
        return game.wait_for(changed, 'the menu to change after %s' % key, harness.DEADLINE)
    end = time.monotonic() + grace
    view = before
    while time.monotonic() < end:
        view = reader(game.capture()) or view
        if view.states != before.states or view.masks != before.masks:
            game.fail('the menu changed after %s, which should change nothing' % key)
    return view


def move_highlight_to(game, reader, view, entry, down='Down', up='Up'):
    while view.highlight != entry:
        view = menu_key(game, reader, down if entry > view.highlight else up, view)
    return view


def set_a_quick_game(game, reader, view, from_defaults=True):
    """Level 8, which fires fast, and one ship, which leaves none in reserve: a
    game that ends soon. Returns the menu with the highlight on the lives.
    From a menu whose settings may have been changed (from_defaults False),
    the level goes to at least 8 and the ships down to as few as they go,
    each key allowed to change nothing at the end of its range."""
    changes = True if from_defaults else None
    view = move_highlight_to(game, reader, view, 5)
    for _ in range(7):
        view = menu_key(game, reader, 'Right', view, changes)
    view = menu_key(game, reader, 'Down', view)
    for _ in range(3 if from_defaults else 6):
        view = menu_key(game, reader, 'Left', view, changes)
    return view


# The play field -----------------------------------------------------------------------

class Field:
    """Reads the play field under the game palette."""

    def __init__(self, game):
        self.palette = game_palette(game)
        p = self.palette
        self.player_shot = colours(p, 39, 47)
        self.enemy_shot = colours(p, 55, 63)
        self.stars = colours(p, 16, 25)
        moving = self.player_shot | self.enemy_shot | self.stars | {BLACK}
        self.sprite = colours(p, 64, 194) - moving
        self.caption = p.rgb[31]

    def caption_pixels(self, screen):
        return screen.count(0, 88, 319, 113, [self.caption])

    def ship_columns(self, screen):
        return [x for x in range(20, 300)
                if any(screen.rows[y][x] in self.sprite for y in range(216, 240))]

    def ship_left(self, screen):
        columns = self.ship_columns(screen)
        return min(columns) if columns else None

    def alien_columns(self, screen):
        counts = {}
        for y in range(24, 186):
            row = screen.rows[y]
            for x in range(screen.width):
                if row[x] in self.sprite:
                    counts[x] = counts.get(x, 0) + 1
        return counts

    def shot_column(self, screen):
        """The column of the player's shot in flight, or None."""
        for y in range(20, 214):
            row = screen.rows[y]
            for x in range(screen.width):
                if row[x] in self.player_shot:
                    return x
        return None

    def field_area(self, screen):
        """Where the formation and the shots move."""
        return screen.region(0, 24, 319, 185)

    def free_columns(self, screen):
        """Columns that a shot from the ship would climb without meeting a bunker."""
        return [x for x in range(screen.width)
                if all(screen.rows[y][x] not in self.sprite for y in range(186, 215))]

    def bunkers(self, screen):
        """The band of the bunkers, which a shot chips."""
        return screen.region(0, 186, 319, 214)

    def panel(self, screen):
        return screen.region(0, 0, 159, 19)  # the score; stars begin at row 20

    def pause_box(self, screen):
        """The "Pause" box fully open: its frame, its fill and its text."""
        frame, fill, text = (self.palette.rgb[i] for i in (36, 18, 15))
        edges = screen.rows[98][131:190] + screen.rows[122][131:190]
        if any(v != frame for v in edges):
            return None
        inside = {v for y in range(101, 120) for v in screen.rows[y][134:187]}
        return inside == {fill, text} or None

    def save_failure_page(self, screen):
        """The page of a failed save fully open, or None: the text of each of
        its five lines as pixel positions relative to the page's text."""
        frame, fill, text = (self.palette.rgb[i] for i in (36, 18, 15))
        middle = screen.rows[110]
        lefts = [x for x in range(160) if middle[x] == frame]
        tops = [y for y in range(110) if screen.rows[y][160] == frame]
        if not lefts or not tops:
            return None
        left, top = lefts[0], tops[0]
        right, bottom = 320 - left, 220 - top
        if bottom - top < 60 or any(screen.rows[bottom][x] != frame
                                    for x in range(left, right + 1)):
            return None
        inside = [(x, y) for y in range(top + 3, bottom - 2) for x in range(left + 3, right - 2)]
        if {screen.rows[y][x] for x, y in inside} != {fill, text}:
            return None
        lit = [(x, y) for x, y in inside if screen.rows[y][x] == text]
        first_x, first_y = min(x for x, _ in lit), min(y for _, y in lit)
        lines = [set() for _ in range(5)]
        for x, y in lit:
            line = (y - first_y) // 12
            if line >= 5:
                return None
            lines[line].add((x - first_x, y - first_y - 12 * line))
        return [frozenset(line) for line in lines]

    def playing(self, screen):
        """The field with aliens and the ship on it, caption gone."""
        return (self.caption_pixels(screen) == 0 and self.alien_columns(screen) and
                self.ship_columns(screen))


def steer_to(game, field, left, tolerance=2):
    """Moves the ship until its leftmost visible column is within tolerance of
    `left`: held arrows for the long way, short taps for the last pixels."""
    for _ in range(60):
        now = game.wait_for(field.ship_left, 'the ship')
        if abs(now - left) <= tolerance:
            return now
        key = 'Right' if left > now else 'Left'
        if abs(now - left) > 20:
            target = left - 10 if key == 'Right' else left + 10
            game.hold_until(key, lambda s: _reached(field.ship_left(s), key, target),
                            'the ship to move %s' % key)
        else:
            game.tap(key)
    game.fail('could not steer the ship to %d' % left)


def _reached(position, key, target):
    if position is None:
        return None
    return (position >= target if key == 'Right' else position <= target) or None


def fire(game, field):
    """Holds SPACE until the player's shot shows, or the score changes or a
    bunker chips, then lets go; returns the shot's column, or None when it
    struck at once (a shot into the bunker just above the ship ends within a
    few frames, before a capture on a busy machine may see it)."""
    before = game.wait_for(lambda s: field.shot_column(s) is None and s, 'no shot in flight')
    panel, bunkers = field.panel(before), field.bunkers(before)

    def fired(screen):
        column = field.shot_column(screen)
        if column is not None:
            return column
        struck = field.panel(screen) != panel or field.bunkers(screen) != bunkers
        return -1 if struck else None
    column = game.hold_until('space', fired, 'the player\'s shot')
    return None if column == -1 else column


# Full-screen pages --------------------------------------------------------------------

GAME_OVER_LINES = [(84, 31), (108, 199), (120, 198), (132, 197), (144, 196), (156, 195)]


def game_over_story(palette):
    """A reader of the game-over page: six lines in their colours over black and
    the alien above them, once faded in."""
    def look(screen):
        for top, index in GAME_OVER_LINES:
            lit = {v for y in range(top, top + 12) for v in screen.rows[y] if v != BLACK}
            if lit != {palette.rgb[index]}:
                return None
        alien = screen.count(140, 44, 180, 83, [v for v in palette.rgb if v != BLACK])
        rest = [v for y in range(screen.height) for x, v in enumerate(screen.rows[y])
                if v != BLACK and not 84 <= y < 168 and not (140 <= x <= 180 and 44 <= y < 84)]
        return alien > 20 and not rest
    return look


def name_entry(palette):
    """A reader of the name entry page; gives (the name line's pixel positions,)."""
    white = palette.rgb[15]

    def look(screen):
        lit = {v for row in screen.rows[:200] for v in row if v != BLACK}
        if lit != {white}:
            return None
        for top in (84, 96, 118):
            if screen.count(0, top, 319, top + 9, [white]) == 0:
                return None
        return (frozenset((x, y - 132) for y in range(132, 145)
                          for x, v in enumerate(screen.rows[y]) if v == white),)
    return look


def typed_name(palette):
    """A reader of the name entry page once some name shows: its pixel positions."""
    entry = name_entry(palette)

    def look(screen):
        seen = entry(screen)
        return seen[0] if seen else None
    return look


def high_score_table(screen):
    """The table over its rings, or None: the text positions of the title and of
    each of the fifteen rows, keyed 0 (title) and 1..15."""
    for row in screen.rows:
        for v in row:
            if v != WHITE and v >> 8 != 0:  # the rings are shades of blue only
                return None
    bands = {0: range(10, 23)}
    bands.update({i: range(27 + 13 * i, 40 + 13 * i) for i in range(1, 16)})
    text = {}
    for i, rows in bands.items():
        text[i] = frozenset((x, y - rows[0]) for y in rows
                            for x, v in enumerate(screen.rows[y]) if v == WHITE)
        if not text[i]:
            return None
    return text


def table_note(screen):
    """The white pixels of the line between the table's title and its first
    row, where it says that a score could not be kept."""
    return frozenset((x, y) for y in range(24, 38) for x, v in enumerate(screen.rows[y])
                     if v == WHITE)


def cycling_table(game):
    """Waits for the table and for its rings to move, which shows that it now
    waits for a key; returns the table's text positions."""
    first = game.wait_for(high_score_table, 'the high-score table')
    rings = game.last_screen.region(150, 0, 170, 8)
    game.wait_for(lambda s: high_score_table(s) is not None and
                  s.region(150, 0, 170, 8) != rings, 'the rings to cycle')
    return first


def victory_story(game):
    """A reader of the victory page over its picture: only white text and its
    grey shadow differ from the picture, and only on the story's lines."""
    picture = harness.read_bmp(game.path('wongame.bmp'))
    components = list(picture.palette.components)
    components[254] = (23, 23, 23)
    components[255] = (63, 63, 63)
    palette = harness.Palette(components)
    rows = picture.shown_rows(palette)
    text = {palette.rgb[254], palette.rgb[255]}

    def look(screen):
        white = 0
        for y in range(screen.height):
            if screen.rows[y] == rows[y]:
                continue
            if not 50 <= y < 195:
                return None
            for x in range(screen.width):
                v = screen.rows[y][x]
                if v != rows[y][x]:
                    if v not in text:
                        return None
                    white += v == palette.rgb[255]
        return white > 500
    return look


def settled(look, seconds=0.5):
    """A reader that gives look's value once it has held for some seconds."""
    since = {}

    def read(screen):
        value = look(screen)
        if value is None or since.get('value') != value:
            since.update(value=value, at=time.monotonic())
            return None
        return value if time.monotonic() - since['at'] >= seconds else None
    return read


def holds(game, look, what, seconds=0.8):
    """Captures for some seconds, failing with `what` on the first capture
    where look(screen) is false: for an input that must change nothing."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not look(game.capture()):
            game.fail(what)


def read_scores(game):
    """hiscores.lst as (name, score) rows."""
    lines = game.read('hiscores.lst').decode('latin-1').split('\n')
    return [(lines[2 * i], int(lines[2 * i + 1])) for i in range(15)]


def write_scores(rows):
    return ''.join('%s\n%d\n' % row for row in rows).encode('latin-1')


def exists_empty(game, name):
    return os.path.exists(game.path(name)) and os.path.getsize(game.path(name)) == 0


# Moves through the game --------------------------------------------------------------

def press_until(game, key, gone, what, tries=3):
    """Presses a key (or gives another input, as send does) until
    gone(screen) is true. A page empties the keyboard buffer once it is
    drawn, so a key that arrives while the page still looks finished on
    screen but has not reached that point is lost: it is sent again (a key
    that was taken changes the screen within a few frames)."""
    for _ in range(tries):
        send(game, key)
        end = time.monotonic() + 2.0
        while time.monotonic() < end:
            if gone(game.capture()):
                return
    game.fail('%s did not take %s' % (what, key))


def choose(game, reader, menu, entry):
    """Moves the highlight to `entry` and presses RETURN until the menu goes;
    returns the menu as it last showed."""
    menu = move_highlight_to(game, reader, menu, entry)
    press_until(game, 'Return', lambda s: reader(s) is None, 'the menu')
    return menu


def new_game(game, reader, field, menu=None):
    """From the title menu to a level in play."""
    menu = menu or wait_for_menu(game, reader)
    choose(game, reader, menu, 1)
    game.wait_for(lambda s: field.caption_pixels(s) > 0, 'the level caption')
    press_until(game, 'Return', lambda s: field.caption_pixels(s) == 0, 'the level caption')
    game.wait_for(field.playing, 'play to begin')


def escape_to_menu(game, reader):
    """ESC during play: the game saves and returns to the title menu."""
    return game.hold_until('Escape', reader, 'the menu after ESC')


def escape_to_failure_page(game, field):
    """ESC during play with writes failing: the page that says so."""
    return game.hold_until('Escape', field.save_failure_page, 'the page of the failed save')


def move_ship(game, field, key, pixels=6):
    start = game.wait_for(field.ship_left, 'the ship')

    def moved(screen):
        now = field.ship_left(screen)
        return now is not None and abs(now - start) >= pixels
    game.hold_until(key, moved, 'the ship to move %s' % key)


def continue_game(game, reader, field, menu):
    choose(game, reader, menu, 2)
    game.wait_for(field.playing, 'the continued game')


def menu_again(game, reader, menu):
    """Through the high-score table and back, which makes the menu look at
    "game.sav" afresh."""
    choose(game, reader, menu, 3)
    cycling_table(game)
    press_until(game, 'space', lambda s: high_score_table(s) is None, 'the table')
    return wait_for_menu(game, reader, 'the menu after the table')


def lethal(saved):
    """A saved game changed so that continuing it loses the last ship at once:
    no ship in reserve and an alien's shot just above the ship's middle."""
    state = harness.parse_saved_game(saved)
    state['lives'] = 0
    state['fire_odds'] = 1000000
    shot = {'x': state['player_x'] + 11, 'y': state['player_y'] - 10, 'length': 8,
            'colour': 57, 'colour_rising': 0, 'active': -1}
    state['enemy_shots'] = [{}] + [shot] + [{} for _ in range(98)]
    return harness.saved_game_bytes(state)


def start_a_lost_game(game, score=None):
    """Starts the game and plays it to the game-over story: a new game saved
    with ESC, made lethal (no ship left, a shot about to strike), continued.
    With a score, the saved game holds that score when it is lost."""
    game.start()
    reader, field = MenuReader(game), Field(game)
    new_game(game, reader, field)
    menu = escape_to_menu(game, reader)
    saved = lethal(game.read('game.sav'))
    if score is not None:
        state = harness.parse_saved_game(saved)
        state['score'] = score
        saved = harness.saved_game_bytes(state)
    game.write('game.sav', saved)
    lose_the_game(game, reader, field, menu)
    return reader, field


def lose_the_game(game, reader, field, menu):
    """Continues a lethal saved game; returns once the game-over story shows."""
    choose(game, reader, menu, 2)
    game.wait_for(game_over_story(field.palette), 'the game-over story')


def write_winning_game(game):
    """Writes a saved game of level ten with one alien left and the ship's shot
    already climbing into it, over a black picture: continuing it clears the
    level at once, which is the victory."""
    width, height, rows = harness.datafile_bitmaps(game.path('sprites.dat'))[3]  # kind 0, frame 0
    opaque = {x: max(y for y in range(height) if rows[y][x])
              for x in range(width) if any(rows[y][x] for y in range(height))}
    column = min(opaque, key=lambda x: abs(x - width // 2))
    enemies = [{}]
    for n in range(1, 25):
        enemies.append({'x': 150 if n == 1 else 5 + 31 * ((n - 1) % 4),
                        'y': 60 if n == 1 else 26 + 27 * ((n - 1) // 4),
                        'w': width, 'h': height, 'sprite_base': 18, 'frame': 0,
                        'cooldown': 1, 'alive': -1 if n == 1 else 0})
    shot = {'x': 150 + column, 'y': 60 + opaque[column] + 12, 'length': 8, 'colour': 39,
            'colour_rising': -1, 'active': -1}
    game.write('game.sav', harness.saved_game_bytes({
        'level': 10, 'lives': 2, 'columns': 4, 'rows': 6, 'score': 0, 'player_x': 140,
        'player_y': 215, 'player_frame': 0, 'shots_in_flight': 1, 'march_direction': 1,
        'fire_odds': 1000000, 'march_period': 1000000, 'enemies': enemies,
        'player_shots': [{}, shot] + [{} for _ in range(8)], 'enemy_shots': []}))
    palette = harness.read_palette_file(game.path('quasmoor.pal'))
    game.write('dump.scr', harness.bmp_bytes(320, 240, bytes(320 * 240), palette.components))


STORY_WHITE = harness.shown(63) * 0x10101
STORY_SHADOW = harness.shown(23) * 0x10101


def story_on_black(screen):
    """The victory story in white over its grey shadow on black, once faded in."""
    white = 0
    for y, row in enumerate(screen.rows):
        for v in row:
            if v == BLACK:
                continue
            if v not in (STORY_WHITE, STORY_SHADOW) or not 50 <= y < 196:
                return False
            white += v == STORY_WHITE
    return white > 500


# The settings page --------------------------------------------------------------------

SETTINGS_ROW_TOP = [42 + 14 * i for i in range(9)]
# With a pad connected the page has three rows more (its buttons of play,
# after the keys), closer together.
SETTINGS_PAD_ROW_TOP = [34 + 12 * i for i in range(12)]


def settings_question_top(pad=False):
    """Where the page's line for a question or a refusal begins."""
    rows = SETTINGS_PAD_ROW_TOP if pad else SETTINGS_ROW_TOP
    return 2 * rows[-1] - rows[-2] + 4


def settings_page(game, pad=False):
    """A reader of the settings page under the game palette: the highlighted
    row (0 for "Screen"), the shape of each row's choice (its lit pixels,
    whatever their colour) and the screen, or None when the page is not
    shown whole. With `pad`, the page of a game with a pad connected."""
    rows = SETTINGS_PAD_ROW_TOP if pad else SETTINGS_ROW_TOP
    palette = game_palette(game)
    frame, gold, white, cyan, grey = (palette.rgb[i] for i in (36, 31, 15, 14, 8))
    question = settings_question_top(pad)
    # Each part of the page in its own colours: the entries white and gold,
    # the question cyan, the notes grey.
    parts = [(rows[0], rows[-1] + 9, {BLACK, white, gold}), (question, question + 9, {BLACK, cyan}),
             (question + 16, question + 49, {BLACK, grey})]

    def in_its_colours(screen):
        return all(set(v for y in range(top, bottom + 1) for v in screen.rows[y][9:311]) <= colours
                   for top, bottom, colours in parts)

    def laid_out(screen):
        """The title centred at the top; every row's name from x 40 and its
        capitals from the row's second line; the choices from x 168."""
        def lit_columns(top, x1, x2):
            return [x for x in range(x1, x2) if any(screen.rows[y][x] != BLACK
                                                    for y in range(top, top + 10))]
        title = lit_columns(16, 9, 311)
        if title[:1] != [139] or title[-1:] != [179] or gold in screen.rows[16][139:180] or \
                gold not in screen.rows[17][139:180]:
            return False
        for top in rows:
            names = lit_columns(top, 36, 166)
            lines = [y for y in range(top - 2, top + 10)
                     if any(v != BLACK for v in screen.rows[y][36:311])]
            if not names or names[0] != 40 or lines[0] != top + 1:
                return False
        # The three notes, centred, each from its line's second row.
        for top, first, last in ((question + 16, 68, 250), (question + 28, 57, 261),
                                 (question + 40, 55, 264)):
            lit = lit_columns(top, 9, 311)
            if lit[:1] != [first] or lit[-1:] != [last] or \
                    any(v != BLACK for v in screen.rows[top][9:311]) or \
                    all(v == BLACK for v in screen.rows[top + 1][9:311]):
                return False
        return min(lit_columns(top, 166, 311)[:1] or [999] for top in rows) == [168]

    def look(screen):
        if screen.rows[6][8] != frame or screen.rows[233][311] != frame:
            return None
        if screen.count(120, 16, 200, 26, [gold]) == 0 or not in_its_colours(screen):
            return None
        if not laid_out(screen):
            return None
        lit = [screen.count(26, y, 160, y + 9, [gold]) for y in rows]
        highlighted = [i for i, n in enumerate(lit) if n]
        marked = [i for i, y in enumerate(rows)
                  if any(v != BLACK for dy in range(10) for v in screen.rows[y + dy][26:36])]
        if len(highlighted) != 1 or marked != highlighted:
            return None
        mark = [x for x in range(20, 36) if any(screen.rows[y][x] != BLACK for y in
                                                range(rows[highlighted[0]], rows[highlighted[0]] + 10))]
        if mark[:1] != [26]:
            return None
        choices = tuple(frozenset((x, dy) for dy in range(10) for x in range(168, 311)
                                  if screen.rows[y + dy][x] != BLACK)
                        for y in rows)
        return highlighted[0], choices, screen
    return look


def page_view(view):
    highlighted, choices, _ = view
    return highlighted, choices


def page_key(game, page, key, before, changes=True):
    """Presses a key on the page and returns the page as it then shows: one
    that changes the page is sent again when the page drops it (it empties
    the keyboard buffer each time it is drawn); one that changes nothing is
    given a short grace."""
    if not changes:
        game.key(key)
        end = time.monotonic() + 0.6
        while time.monotonic() < end:
            view = page(game.capture())
            if view and page_view(view) != page_view(before):
                game.fail('the page changed after %s' % key)
        return before
    for _ in range(3):
        game.key(key)
        end = time.monotonic() + 2.0
        while time.monotonic() < end:
            view = page(game.capture())
            if view and page_view(view) != page_view(before):
                return view
    game.fail('the page did not take %s' % key)


def open_page(game, reader, menu):
    page = settings_page(game)
    press_until(game, 'F1', lambda s: reader(s) is None, 'the menu')
    return page, game.wait_for(page, 'the settings page')


def down_to(game, page, view, entry):
    while view[0] < entry:
        view = page_key(game, page, 'Down', view)
    return view
