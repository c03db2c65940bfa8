#!/usr/bin/env python3
"""Writes GAMES chess games in PGN to PATH, laid out as real exports are.

usage: make_games.py PATH GAMES [--seed N] [--eol lf|crlf]

The same seed always gives the same file, and a smaller count gives the
first games of a larger one. The games come in tournaments: runs of
consecutive games that share a Site and an Event, with Rounds such as "1",
"2.3" or "?". Sites and Events come in the forms real collections hold:
country codes as "URS", "(URS)" or "USSR", a country code before the town,
abbreviations ("ch", "op"), doubled blanks, misspellings, seasons such as
"1895/96" and UTF-8 names. A share of the games comes from online servers,
whose Site is a game address, distinct per game. Beyond the seven-tag roster
games carry Elo ratings, ECO codes and other tags; the movetext is wrapped
at 80 columns or stands on one long line, with comments and variations.

Imported by make_table.py, which reads the header values of the games
through header_stream() to write entries that match them.
"""
import argparse
import random

# Countries: the code, the other ways collections write it, and the name.
COUNTRIES = [
    ("URS", ["USSR", "SU"], "USSR"), ("GER", ["FRG", "BRD"], "Germany"),
    ("NED", ["HOL"], "Netherlands"), ("ENG", ["GBR"], "England"),
    ("ISL", ["ICE"], "Iceland"), ("ESP", ["SPA"], "Spain"),
    ("YUG", ["JUG"], "Yugoslavia"), ("HUN", ["HUNG"], "Hungary"),
    ("USA", ["U.S.A.", "US"], "USA"), ("FRA", ["FR"], "France"),
    ("SUI", ["SWZ", "CH"], "Switzerland"), ("SWE", ["SVE"], "Sweden"),
    ("NOR", ["NOR."], "Norway"), ("DEN", ["DK"], "Denmark"),
    ("POL", ["PL"], "Poland"), ("TCH", ["CSR", "CSSR"], "Czechoslovakia"),
    ("AUT", ["OST"], "Austria"), ("ITA", ["IT"], "Italy"),
    ("ARG", ["ARG."], "Argentina"), ("BRA", ["BR"], "Brazil"),
    ("CUB", ["CU"], "Cuba"), ("ROM", ["ROU"], "Romania"),
    ("BUL", ["BG"], "Bulgaria"), ("RUS", ["RF"], "Russia"),
    ("UKR", ["UA"], "Ukraine"), ("IND", ["IN"], "India"),
    ("CHN", ["PRC"], "China"), ("ISR", ["IL"], "Israel"),
    ("BEL", ["BE"], "Belgium"), ("SCO", ["SCOT"], "Scotland"),
]

# Real towns: country index, the name, and other spellings collections use.
CITIES = [
    (0, "Moscow", ["Moskva", "Moskau", "Moscou"]), (0, "Leningrad", ["Leningrd"]),
    (0, "Tbilisi", ["Tiflis"]), (0, "Kiev", ["Kyiv", "Kijev"]),
    (0, "Riga", ["Rīga"]), (0, "Tallinn", ["Tallin", "Reval"]),
    (1, "Berlin", ["Berlín"]), (1, "Hamburg", ["Hamburgo"]),
    (1, "München", ["Munich", "Muenchen", "Munchen"]), (1, "Köln", ["Cologne", "Koeln"]),
    (1, "Dortmund", ["Dortmnud"]), (1, "Bad Wiessee", ["Bad Wiesee"]),
    (2, "Wijk aan Zee", ["Wijk aan  Zee", "Wijk an Zee"]), (2, "Amsterdam", ["Amsterdm"]),
    (2, "The Hague", ["Den Haag", "'s-Gravenhage"]), (2, "Groningen", ["Groningn"]),
    (3, "London", ["Londres", "Londen"]), (3, "Hastings", ["Hastngs"]),
    (3, "Nottingham", ["Notingham"]), (4, "Reykjavík", ["Reykjavik", "Reikjavik"]),
    (5, "Linares", ["Linars"]), (5, "Madrid", ["Madri"]),
    (6, "Belgrade", ["Beograd", "Belgrad"]), (6, "Zagreb", ["Zagreb."]),
    (6, "Bled", ["Bled."]), (7, "Budapest", ["Budapesth"]),
    (8, "New York", ["New York City", "NY"]), (8, "San Francisco", ["San Fransisco"]),
    (9, "Paris", ["Parijs"]), (10, "Zürich", ["Zurich", "Zuerich"]),
    (10, "Biel", ["Bienne", "Biel/Bienne"]), (11, "Stockholm", ["Stokholm"]),
    (11, "Malmö", ["Malmo", "Malmoe"]), (12, "Oslo", ["Kristiania"]),
    (13, "København", ["Copenhagen", "Kopenhagen"]), (14, "Kraków", ["Krakow", "Cracow"]),
    (14, "Warszawa", ["Warsaw", "Warschau"]), (15, "Praha", ["Prague", "Prag"]),
    (16, "Wien", ["Vienna", "Vienne"]), (17, "Venezia", ["Venice", "Venedig"]),
    (18, "Buenos Aires", ["Buenos Aries"]), (19, "São Paulo", ["Sao Paulo"]),
    (20, "La Habana", ["Havana", "Habana"]), (21, "București", ["Bucharest", "Bucuresti"]),
    (22, "Sofia", ["Sofija"]), (23, "Sankt-Peterburg", ["St Petersburg", "St. Petersburg"]),
    (24, "Lviv", ["Lvov", "Lwów", "Lemberg"]), (25, "Chennai", ["Madras"]),
    (26, "Beijing", ["Peking"]), (27, "Tel Aviv", ["Tel-Aviv"]),
    (28, "Antwerpen", ["Antwerp", "Anvers"]), (29, "Glasgow", ["Glasgo"]),
]

SYLLABLES = ["ka", "ro", "vel", "no", "gra", "dor", "mi", "sel", "ber", "ha", "lin", "sk",
             "ov", "an", "te", "ri", "bur", "wald", "ste", "ma", "lo", "ze", "ny", "kov",
             "bo", "ur", "ta", "vik", "hol", "men", "ge", "dal", "fe", "li", "pe", "stad"]
SUFFIXES = ["", "", "", "", "grad", "burg", "ice", "ovo", "heim", "dorf", "ville",
            "sk", "by", "ów", "ești", "hausen"]
PREFIXES = ["", "", "", "", "", "", "Bad ", "Nova ", "Stary ", "San ", "Le ", "Kis"]

SURNAMES = ["Müller", "Nuñez", "Dvořák", "Kowalski", "Petrosian", "Smirnov", "Ivanchuk",
            "García", "Hansen", "Nielsen", "Horváth", "Novák", "Şahin", "Öztürk", "Lévy",
            "Østergaard", "Björk", "Popescu", "Kuznetsov", "Fischer", "Larsen", "Nakamura",
            "Tal", "Keres", "Portisch", "Andersson", "Timman", "Ljubojević", "Gligorić",
            "Rossolimo", "Żukowski", "Yılmaz", "Đukić", "O'Kelly", "van der Berg",
            "de la Villa", "Иванов", "Sokolov", "Ribli", "Sax", "Polgár", "Hübner"]
FIRST = ["Jörg", "José", "Jiří", "Łukasz", "Tigran", "Pavel", "Vasyl", "María", "Bent",
         "Peter", "Zoltán", "Jan", "Ayşe", "Emre", "Jean", "Søren", "Åsa", "Ion", "Anna",
         "Robert", "Hikaru", "Mikhail", "Paul", "Lajos", "Ulf", "Jan H.", "Ljubomir",
         "Svetozar", "Nicolas", "Ewa", "Oğuz", "Dragan", "Conel", "Erik", "Пётр", "A.", "J."]

EVENT_KINDS = ["ch", "Ch", "Championship", "op", "Open", "open", "Cup", "Tournament",
               "tt", "Team ch", "zt", "Masters", "Memorial", "Festival", "Club ch",
               "jr ch", "Jr Ch", "Chess Congress", "Blitz", "Rapid", "Int", "GM", "sim"]
ONLINE_EVENTS = ["Rated Blitz game", "Rated Rapid game", "Rated Bullet game", "Casual game",
                 "Live Chess", "Rated Classical game", "Titled Arena", "Bullet Arena"]
ECO = ["A%02d" % i for i in range(100)] + ["B%02d" % i for i in range(100)] + \
      ["C%02d" % i for i in range(100)] + ["D%02d" % i for i in range(100)] + \
      ["E%02d" % i for i in range(100)]
PIECES = ["", "", "", "N", "B", "R", "Q", "K"]
FILES = "abcdefgh"
COMMENTS = ["{Better is the quiet move.}", "{The only move.}", "{Zeitnot}",
            "{A novelty; White had prepared it at home.}", "{Time trouble.}",
            "{Der entscheidende Fehler.}", "{Schwarz steht besser.}", "{!?}",
            "{[%clk 0:02:31]}", "{[%eval 0.35]}", "{Fischer's suggestion}"]

GLOBAL = random.Random(20261222)  # fixed: the vocabulary is the same for every seed


def _town(rng):
    name = "".join(rng.choice(SYLLABLES) for _ in range(rng.randint(2, 3)))
    name = (rng.choice(PREFIXES) + name.capitalize() + rng.choice(SUFFIXES)).strip()
    return name[:24]


def misspell(word):
    """The one misspelling of a word that collections hold: a letter dropped
    or two letters swapped, chosen by the word itself."""
    if len(word) < 5:
        return word + word[-1]
    h = sum(ord(c) for c in word)
    i = 1 + h % (len(word) - 2)
    if h % 2:
        return word[:i] + word[i + 1:]
    return word[:i] + word[i + 1] + word[i] + word[i + 2:]


# Synthetic towns: a large pool gives tens of thousands of Sites and Events.
TOWNS = []
_seen = set()
while len(TOWNS) < 30000:
    t = _town(GLOBAL)
    if t not in _seen and len(t) >= 4:
        _seen.add(t)
        TOWNS.append((GLOBAL.randrange(len(COUNTRIES)), t, [misspell(t)]))
ALL_TOWNS = CITIES + TOWNS


def country_form(rng, c):
    """A country in one of the forms collections write it in."""
    code, alts, name = COUNTRIES[c]
    r = rng.random()
    if r < 0.45:
        return code
    if r < 0.65:
        return "(" + code + ")"
    if r < 0.85:
        return rng.choice(alts)
    return name


def site_of(rng, town):
    c, name, variants = town
    if variants and rng.random() < 0.25:
        name = rng.choice(variants)
    r = rng.random()
    if r < 0.55:
        return name + " " + country_form(rng, c)
    if r < 0.70:
        return COUNTRIES[c][0] + " " + name
    if r < 0.78:
        return name + "  " + country_form(rng, c)
    if r < 0.85:
        return name + ", " + COUNTRIES[c][2]
    return name


def season(rng, year):
    r = rng.random()
    if r < 0.5:
        return "%d/%02d" % (year, (year + 1) % 100)
    if r < 0.7:
        return "%d-%02d" % (year, (year + 1) % 100)
    if r < 0.85:
        return "%d/%d" % (year, year + 1)
    return "%d/%d" % (year, (year + 1) % 10)


def event_of(rng, town, year):
    c, name, variants = town
    if variants and rng.random() < 0.15:
        name = rng.choice(variants)
    kind = rng.choice(EVENT_KINDS)
    code = COUNTRIES[c][0]
    r = rng.random()
    if r < 0.25:
        return "%s %s %d" % (name, kind, year)
    if r < 0.35:
        return "%s-%s %d" % (code, kind, year)
    if r < 0.45:
        return "%s %s" % (kind.capitalize(), country_form(rng, c))
    if r < 0.55:
        return "%s %s" % (name, season(rng, year))
    if r < 0.62:
        return "%s %s Memorial %d" % (rng.choice(FIRST), rng.choice(SURNAMES), year)
    if r < 0.68:
        return "%s  %s" % (name, kind)
    if r < 0.74:
        return "%s %s '%02d" % (name, kind, year % 100)
    if r < 0.80:
        return "%dth %s %s" % (rng.randint(2, 60), name, kind)
    if r < 0.85:
        return "%s %s (%d)" % (name, kind, year)
    if r < 0.90:
        return "Bundesliga %s" % season(rng, year)
    if r < 0.95:
        return "%s %s" % (misspell(name), kind)
    return "%s %d" % (name, year)


def header_stream(games, seed):
    """Yields (site, event, round, date, online) for each game, in order."""
    rng = random.Random(seed)
    made = 0
    while made < games:
        if rng.random() < 0.01:
            # A block of online games: every game has its own address.
            n = rng.randint(50, 2000)
            ev = rng.choice(ONLINE_EVENTS)
            year = rng.randint(2008, 2025)
            for _ in range(min(n, games - made)):
                gid = "%08x" % rng.getrandbits(32)
                date = "%d.%02d.%02d" % (year, rng.randint(1, 12), rng.randint(1, 28))
                event = ev if ev[-5:] != "Arena" else "%s %s" % (ev, date)
                yield ("https://server.example/" + gid, event, rng.choice("-?"), date, True)
                made += 1
            continue
        town = rng.choice(CITIES) if rng.random() < 0.3 else rng.choice(TOWNS)
        year = rng.randint(1851, 2025)
        site = site_of(rng, town)
        event = event_of(rng, town, year)
        size = rng.random()
        if size < 0.35:
            rounds, boards = rng.randint(1, 6), 1
        elif size < 0.9:
            rounds, boards = rng.randint(5, 11), rng.randint(2, 8)
        else:
            rounds, boards = rng.randint(7, 13), rng.randint(10, 40)
        style = rng.random()
        month, day = rng.randint(1, 12), rng.randint(1, 20)
        mixed = rng.random() < 0.1  # a merged database: the Site's form varies per game
        for r in range(1, rounds + 1):
            date = "%d.%02d.%02d" % (year, month, min(day + r, 28)) if style < 0.9 else "%d.??.??" % year
            for b in range(1, boards + 1):
                if made >= games:
                    return
                if style < 0.45:
                    rnd = "%d" % r
                elif style < 0.75:
                    rnd = "%d.%d" % (r, b)
                elif style < 0.85:
                    rnd = "?"
                elif style < 0.88:
                    rnd = "(%d)" % r
                elif style < 0.91:
                    rnd = "%d-%d" % (r, b)
                elif style < 0.93:
                    rnd = "%d.%d.%d" % (r, b, 1 + b % 2)
                elif style < 0.95:
                    rnd = "R%d" % r
                elif style < 0.97:
                    rnd = "%d" % year
                else:
                    rnd = "-"
                yield (site_of(rng, town) if mixed else site, event, rnd, date, False)
                made += 1


def _san(rng):
    p = rng.choice(PIECES)
    sq = rng.choice(FILES) + str(rng.randint(1, 8))
    r = rng.random()
    if r < 0.15:
        return p + "x" + sq if p else rng.choice(FILES) + "x" + sq
    if r < 0.2:
        return p + sq + "+"
    if r < 0.22:
        return "O-O"
    return p + sq


def _movetext(rng):
    """One movetext without its result, as a list of tokens."""
    out = []
    for n in range(1, rng.randint(20, 85)):
        out.append("%d." % n)
        out.append(_san(rng))
        if rng.random() < 0.04:
            out.append(rng.choice(COMMENTS))
        if rng.random() < 0.03:
            out.append("(%d... %s %d. %s %s)" % (n, _san(rng), n + 1, _san(rng), _san(rng)))
            out.append("%d..." % n)
        out.append(_san(rng))
        if rng.random() < 0.02:
            out.append("$%d" % rng.randint(1, 18))
    return out


def _wrap(tokens, eol):
    lines, line = [], ""
    for t in tokens:
        if line and len(line) + 1 + len(t) > 80:
            lines.append(line)
            line = t
        else:
            line = line + " " + t if line else t
    lines.append(line)
    return eol.join(lines)


def main():
    ap = argparse.ArgumentParser(description="Write generated PGN games.")
    ap.add_argument("path")
    ap.add_argument("games", type=int)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--eol", choices=["lf", "crlf"], default="crlf")
    a = ap.parse_args()
    eol = "\r\n" if a.eol == "crlf" else "\n"
    rng = random.Random(a.seed * 7919 + 1)
    results = ["1-0", "0-1", "1/2-1/2"]
    # Movetexts are made once and picked per game: wrapped at 80 columns, or
    # one long line. The result is added at the end of the last line.
    bodies = []
    for _ in range(4000):
        tokens = _movetext(rng)
        bodies.append(_wrap(tokens, eol) if rng.random() < 0.8 else " ".join(tokens))
    players = ["%s, %s" % (s, f) for s in SURNAMES for f in FIRST]
    players += ["%s%d" % (rng.choice(SYLLABLES).capitalize(), i) for i in range(3000)]
    nplayers = len(players)
    nbodies = len(bodies)
    rand = rng.random
    getbits = rng.getrandbits
    chunk = []
    size = 0
    with open(a.path, "wb") as out:
        for site, event, rnd, date, online in header_stream(a.games, a.seed):
            bits = getbits(64)
            white = players[bits % nplayers]
            black = players[(bits >> 16) % nplayers]
            result = results[(bits >> 32) % 3]
            body = bodies[(bits >> 36) % nbodies]
            welo = 1400 + (bits >> 48) % 1400
            belo = 1400 + (bits >> 20) % 1400
            parts = ['[Event "', event, '"]', eol, '[Site "', site, '"]', eol,
                     '[Date "', date, '"]', eol, '[Round "', rnd, '"]', eol,
                     '[White "', white, '"]', eol, '[Black "', black, '"]', eol,
                     '[Result "', result, '"]', eol,
                     '[WhiteElo "', str(welo), '"]', eol, '[BlackElo "', str(belo), '"]', eol,
                     '[ECO "', ECO[(bits >> 8) % 500], '"]', eol]
            if online:
                parts += ['[TimeControl "', "180+2" if bits & 1 else "60", '"]', eol,
                          '[Termination "Normal"]', eol]
            elif rand() < 0.3:
                parts += ['[EventDate "', date[:4], '.??.??"]', eol,
                          '[PlyCount "', str(40 + bits % 80), '"]', eol]
            parts += [eol, body, " ", result, eol, eol]
            s = "".join(parts)
            chunk.append(s)
            size += len(s)
            if size > 1 << 23:
                out.write("".join(chunk).encode())
                chunk, size = [], 0
        out.write("".join(chunk).encode())


if __name__ == "__main__":
    main()
