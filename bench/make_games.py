#!/usr/bin/env python3
"""Writes a PGN file of about SIZE megabytes of varied games to PATH.

usage: make_games.py PATH SIZE_MB [SEED]
"""
import random
import sys

path, size_mb = sys.argv[1], float(sys.argv[2])
rng = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 1)
sites = ["Moskva URS", "Moscow", "Berlin GER", "GER Hamburg", "Leningrad",
         "Hastings", "Reykjavik ISL", "London ENG", "Wijk aan Zee NED", "?"]
events = ["Ch URS", "Hastings 1895/96", "Bundesliga 2001/02", "Open", "Cup",
          "Club match", "Olympiad", "Reykjavik op"]
moves = ("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 5. O-O Be7 6. Re1 b5 7. Bb3 d6 "
         "8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 11. Nbd2 Bb7 12. Bc2 Re8").split()
limit = int(size_mb * 1024 * 1024)
written = 0
with open(path, "wb") as out:
    n = 0
    while written < limit:
        n += 1
        result = rng.choice(["1-0", "0-1", "1/2-1/2"])
        body = " ".join(moves[: rng.randint(8, len(moves))])
        lines = [
            '[Event "%s"]' % rng.choice(events),
            '[Site "%s"]' % rng.choice(sites),
            '[Date "%d.%02d.%02d"]' % (rng.randint(1890, 2020), rng.randint(1, 12), rng.randint(1, 28)),
            '[Round "%d.%d"]' % (rng.randint(1, 13), rng.randint(1, 4)),
            '[White "Player %d"]' % rng.randint(1, 5000),
            '[Black "Player %d"]' % rng.randint(1, 5000),
            '[Result "%s"]' % result,
            '[WhiteElo "%d"]' % rng.randint(1800, 2800),
            "",
            body,
            "{game %d} %s" % (n, result),
            "",
        ]
        chunk = ("\r\n".join(lines) + "\r\n").encode()
        out.write(chunk)
        written += len(chunk)
