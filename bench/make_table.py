#!/usr/bin/env python3
"""Writes a change table of ENTRIES entries (default 5000) to PATH.

usage: make_table.py PATH [--entries N] [--seed N] [--games N] [--game-seed N]

The entries cover all twelve section kinds and read as users write them:
country codes in several forms, abbreviations, misspellings, doubled
blanks, seasons such as nnnn/nn > nnnn-nn and Round patterns. About half of
the Replace and Substitution entries are taken from the Site and Event
values of the first GAMES games that make_games.py writes with GAME-SEED
(so they match), the other half from values those games never hold. No
entry's new text holds its old text, a ':' entry never lengthens a value,
and a lengthening entry's new text holds no entry's old text, so no value
grows without end or past what a header value holds.
"""
import argparse
import random
import re
import sys

sys.dont_write_bytecode = True  # keep the worktree clean
import make_games as mg  # noqa: E402

KINDS = [  # header, share of the entries
    ("Site Replace", 28), ("Event Replace", 24), ("SE Replace", 10),
    ("Site Substitution", 6), ("Event Substitution", 6), ("SE Substitution", 3),
    ("Site Pattern Replace", 3), ("Event Pattern Replace", 5), ("SE Pattern Replace", 2),
    ("Site Exchange", 3), ("Round Pattern Replace", 6), ("Round Drop", 4),
]
ABBREVIATIONS = [("ch", "Ch"), ("ch", "Champ"), ("Ch", "ch"), ("Championship", "ch"),
                 ("op", "Open"), ("Open", "op"), ("open", "op"), ("tt", "Team"),
                 ("zt", "Zonal"), ("Int", "International"), ("jr", "Junior"),
                 ("Jr", "jr"), ("Tournament", "tourn"), ("Masters", "Masters"),
                 ("Memorial", "mem"), ("Festival", "fest"), ("Chess Congress", "Congress"),
                 ("Club ch", "club ch")]
RESPELL = [("k", "c"), ("c", "k"), ("v", "w"), ("w", "v"), ("ö", "oe"), ("ü", "ue"),
           ("ó", "o"), ("é", "e"), ("í", "i"), ("ș", "s"), ("ø", "o"), ("y", "i"),
           ("ij", "y"), ("sch", "sh"), ("ph", "f")]
DELIMS = set(chr(c) for c in list(range(0x20, 0x30)) + list(range(0x3A, 0x41)) + list(range(0x7B, 0x80)))


def squeeze(s):
    return " ".join(s.replace("\t", " ").split())


def country_forms():
    forms = {}
    for i, (code, alts, name) in enumerate(mg.COUNTRIES):
        for f in [code, "(" + code + ")", name] + alts:
            forms[f] = i
    return forms


FORMS = country_forms()
TOWN_FIX = {}
for c, name, variants in mg.ALL_TOWNS:
    for v in variants:
        TOWN_FIX.setdefault(v, name)


def transform(rng, f):
    """A correction a user would write for the text f, or None."""
    if f in FORMS:
        code, alts, name = mg.COUNTRIES[FORMS[f]]
        return rng.choice([x for x in [code, "(" + code + ")", name] + alts if x != f] or [None])
    if f in TOWN_FIX:
        return TOWN_FIX[f]
    for a, b in ABBREVIATIONS:
        if f == a and rng.random() < 0.5:
            return b
    m = re.fullmatch(r"(\d{4})/(\d\d)", f)
    if m:
        return m.group(1) + "-" + m.group(2)
    r = rng.random()
    if r < 0.08:
        return ""  # drop the text
    if r < 0.16 and len(f) > 4:
        return f[:-1]
    if r < 0.22:
        return f.upper() if f != f.upper() else f.capitalize()
    if r < 0.3:
        return mg.misspell(f)
    for a, b in rng.sample(RESPELL, len(RESPELL)):
        if a in f:
            return f.replace(a, b, 1)
    return mg.misspell(f)


def span(rng, value):
    words = value.split(" ")
    n = rng.choice([1, 1, 1, 2, 2, 3])
    i = rng.randrange(len(words))
    return " ".join(words[i:i + n])


def valid_text(s, sep):
    if len(s) > 31 or ">" in s or (sep == ":" and ":" in s) or " ;" in s:
        return False
    if s[:1] in ("*", ";") or (len(s) > 1 and s[0] == "'" and s[-1] == "'"):
        return False
    return "'" not in s or s[0] != "'"


class Table:
    def __init__(self, rng, sites, events, rounds):
        self.rng = rng
        self.sites = sites
        self.events = events
        self.big = {"S": "\n".join('"%s"' % v for v in sites),
                    "E": "\n".join('"%s"' % v for v in events),
                    "R": "\n".join('"%s"' % v for v in rounds)}
        self.big["SE"] = self.big["S"] + "\n" + self.big["E"]

    def fields(self, header):
        if header.startswith("SE"):
            return "SE"
        return header[0]

    def replace_entry(self, header, matching):
        """An entry of a Replace or Substitution kind taken from a value that
        occurs (matching) or from one the games never hold."""
        rng = self.rng
        field = self.fields(header)
        if field == "SE":
            field = rng.choice("SE")
        for _ in range(50):
            if matching:
                value = rng.choice(self.sites if field == "S" else self.events)
            else:
                town = rng.choice(mg.TOWNS)
                year = rng.randint(1851, 2025)
                value = squeeze(mg.site_of(rng, town) if field == "S" else mg.event_of(rng, town, year))
            f = span(rng, value)
            if not f or f == "?" or not any(ch.isalnum() for ch in f):
                continue
            if not matching and f in self.big[self.fields(header)]:
                continue
            t = transform(rng, f)
            if t is None or t == f or f in t:
                continue
            sep = ">"
            if "Replace" in header and len(f) >= 4 and len(t) <= len(f) and rng.random() < 0.25:
                sep = ":"
            if not valid_text(f, sep) or not valid_text(t, sep) or len(t) - len(f) > 10:
                continue
            if "Substitution" in header and rng.random() < 0.4 and matching:
                words = value.split(" ")
                code = mg.COUNTRIES[rng.randrange(len(mg.COUNTRIES))][0]
                t2 = (t + " " + code).strip()
                if f not in t2 and valid_text(t2, sep) and len(t2) - len(f) <= 10 and len(words) > 1:
                    t = t2
            return (f, sep, t)
        return None

    def matches(self, header, f, sep):
        """Whether the pattern entry f matches a value of its field."""
        field = "R" if header.startswith("Round") else self.fields(header)
        if header == "Site Exchange":
            rx = '^"' + re.escape(f) + (" " if sep == ">" else "")
            return re.search(rx, self.big["S"], re.M) is not None
        rx = "".join("[A-Z]" if c == "A" else "[a-z]" if c == "a" else "[0-9]" if c in "nN"
                     else re.escape(c) for c in f)
        if sep == ">" and not header.startswith("Round Drop"):
            d = '[ -/:-@{-\x7f]'
            rx = "(?:(?<=%s)|^)%s(?=%s|$)" % (d, rx, d)
        return re.search(rx, self.big[field], re.M) is not None


def pattern_pool(header):
    """Pattern entries of the pattern, exchange and round kinds: shapes,
    some with literal digits or letters to vary them."""
    pool = []
    if header in ("Event Pattern Replace", "SE Pattern Replace"):
        pool += ["nnnn/nn > nnnn-nn", "nnnn-nn > nnnn/nn", "nnnn/nnnn > nnnn-nnnn",
                 "nnnn/n > nnnn", "'nn > 19nn", "(nnnn) > nnnn", "nnnn. > nnnn", "nnth > nn."]
        for y in range(18, 21):
            pool += ["%dnn/nn > %dnn-nn" % (y, y), "(%dnn) > %dnn" % (y, y),
                     "%dnn/n > %dnn" % (y, y), "'nn : %dnn" % y]
        for y in range(1850, 2026):
            pool.append("%d/nn > %d-nn" % (y, y) if y % 3 else "%d/nnnn > %d" % (y, y))
        for c in "BCDEFGHIJKLMOPRSTUVWXYZ":
            pool += ["%sAA-ch > %sAA ch" % (c, c), "%sAA-op : %sAA op" % (c, c)]
    if header in ("Site Pattern Replace", "SE Pattern Replace"):
        pool += ["(AAA) > AAA", "(AAA) : AAA", "AAA- > AAA", ", AAA > AAA", "AAA. > AAA"]
        for c in "BCDEFGHIJKLMOPRSTUVWXYZ":
            pool += ["(%sAA) > %sAA" % (c, c), "(%sAA) : %sAA" % (c, c), "%sAA, > %sAA" % (c, c),
                     "(%sAAA) > %sAAA" % (c, c)]
    if header == "Site Exchange":
        for code, alts, name in mg.COUNTRIES:
            pool += [code, code + " >", code + ":", "(" + code + ")", name] + alts
    if header == "Round Pattern Replace":
        pool += ["(n) > n", "(nn) > nn", "Rn > n", "Rnn > nn", "n-n > n.n", "nn-n > nn.n",
                 "n-nn > n.nn", "n,n > n.n", "n.n.n > n.n", "nn.n.n > nn.n", "n. > n"]
        for d in range(1, 41):
            pool += ["%d-n > %d.n" % (d, d), "%d,n > %d.n" % (d, d), "(%dn) > %dn" % (d, d),
                     "R%dn > %dn" % (d, d), "%d.n.n > %d.n" % (d, d), "Rd %dn > %dn" % (d, d)]
    if header == "Round Drop":
        pool += ["nnnn", "n.n.n", "nnn", "n.n.n.n", "Rn", "a", "nn.nn.nn", "n/n", "n-n"]
        for d in range(1, 41):
            pool += ["%d.n.n" % d, "%dnnn" % d, "R%dn" % d, "%d/n" % d]
        for y in range(185, 203):
            pool.append("%dn" % y)
    return pool


def split_entry(line):
    for sep in (">", ":"):
        if sep in line:
            f, t = line.split(sep, 1)
            return squeeze(f), sep, squeeze(t)
    return squeeze(line), ">", ""


def main():
    ap = argparse.ArgumentParser(description="Write a generated change table.")
    ap.add_argument("path")
    ap.add_argument("--entries", type=int, default=5000)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--games", type=int, default=1000000,
                    help="games whose values the matching entries are taken from")
    ap.add_argument("--game-seed", type=int, default=1)
    a = ap.parse_args()
    rng = random.Random(a.seed)
    sites, events, rounds = set(), set(), set()
    for site, event, rnd, _, online in mg.header_stream(a.games, a.game_seed):
        if not online:
            sites.add(squeeze(site))
        events.add(squeeze(event))
        rounds.add(rnd)
    tab = Table(rng, sorted(sites), sorted(events), sorted(rounds))
    total = sum(w for _, w in KINDS)
    chosen = []  # (header, from, sep, to, matching)
    for header, weight in KINDS:
        want = a.entries * weight // total
        got = []
        if "Pattern" in header or header in ("Site Exchange", "Round Drop"):
            pool = list(dict.fromkeys(pattern_pool(header)))
            rng.shuffle(pool)
            for line in pool[:want]:
                f, sep, t = split_entry(line)
                got.append((header, f, sep, t, tab.matches(header, f, sep)))
            while len(got) < want:  # a small pool repeats, as merged tables do
                got.append(got[rng.randrange(len(got))])
        else:
            seen = set()
            while len(got) < want:
                e = tab.replace_entry(header, len(got) % 2 == 0)
                if e and e[0] not in seen:
                    seen.add(e[0])
                    got.append((header, e[0], e[1], e[2], len(got) % 2 == 0))
        chosen += got
    while len(chosen) < a.entries:
        e = tab.replace_entry("Site Replace", False)
        if e:
            chosen.append(("Site Replace", e[0], e[1], e[2], False))
    # A lengthening entry must not insert text that some entry looks for.
    olds = set(e[1] for e in chosen)

    def safe(e):
        t = e[3]
        if len(t) <= len(e[1]):
            return True
        return not any(t[i:j] in olds for i in range(len(t)) for j in range(i + 1, len(t) + 1))

    kept = [e for e in chosen if safe(e)]
    while len(kept) < a.entries:
        e = tab.replace_entry("Event Replace", False)
        if e and len(e[2]) <= len(e[0]):
            kept.append(("Event Replace", e[0], e[1], e[2], False))
    # Sections appear in a few runs each, in a mixed order.
    groups = {}
    for e in kept:
        groups.setdefault(e[0], []).append(e)
    runs = []
    for header, es in groups.items():
        parts = rng.randint(1, 3)
        step = (len(es) + parts - 1) // parts
        runs += [(header, es[i:i + step]) for i in range(0, len(es), step)]
    rng.shuffle(runs)
    lines = ["; Site and Event corrections, generated", ""]
    for header, es in runs:
        lines.append("*" + header)
        for _, f, sep, t, _ in es:
            text = f
            if rng.random() < 0.05 and " " in text:
                text = text.replace(" ", "  ", 1)  # doubled blank; the loader squeezes it
            if t or sep == ":":
                gap = rng.choice([" ", " ", "", "  "])
                text += gap + sep + gap + t
            if rng.random() < 0.03:
                text += " ; checked"
            lines.append(text)
        lines.append("")
    with open(a.path, "w", encoding="utf-8", newline="") as out:
        out.write("\r\n".join(lines) + "\r\n")
    matching = sum(1 for e in kept if e[4])
    print("%d entries, %d taken from values of the games" % (len(kept), matching), file=sys.stderr)


if __name__ == "__main__":
    main()
